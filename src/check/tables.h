// The checker's tables: names by number, what the model declares (sorts, objects, constants,
// variables) and defines (heads, raw blocks, #const), and the questions the judgements ask of them
// once the model is complete.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "support/diagnostics.h"

namespace check {

// A name with its number of arguments.
using key = std::uint64_t;
inline key key_of(int name, int arity) {
    return (static_cast<key>(static_cast<std::uint32_t>(name)) << 32) | static_cast<std::uint32_t>(arity);
}
inline int key_name(key k) { return static_cast<int>(k >> 32); }
inline int key_arity(key k) { return static_cast<int>(k & 0xffffffffu); }

constexpr int unknown_sort = -1;

// Names by number: each text is copied once, into chunks that never move, and found again by its
// view, so that a lookup allocates nothing and costs one probe of a flat table.
class name_table {
  public:
    int id(std::string_view s);
    std::string_view text(int id) const { return texts_[static_cast<std::size_t>(id)]; }
    // Starts fetching the place where s would be found, for an id asked for soon.
    void prefetch(std::string_view s) const;

  private:
    // The id plus one (0 for a free slot) and the name's hash, which growing reuses.
    struct slot {
        std::uint32_t hash = 0;
        std::uint32_t id_plus_one = 0;
    };
    std::string_view stored(std::string_view s);
    void grow();

    std::vector<slot> slots_;
    std::vector<std::string_view> texts_;
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::size_t chunk_left_ = 0;
    char* chunk_at_ = nullptr;
};

// The sorts each object name was declared in. Nearly every object is declared in one sort: that
// one is kept in a flat vector by name, any further ones in a map.
class object_sort_table {
  public:
    void add(int object, int sort);
    bool contains(int object) const {
        return static_cast<std::size_t>(object) < first_.size() && first_[static_cast<std::size_t>(object)] >= 0;
    }
    // Calls f with each sort of the object, in the order of its declarations, until f says true;
    // true when it did.
    template <class F>
    bool any_of(int object, F&& f) const {
        if (!contains(object)) return false;
        if (f(first_[static_cast<std::size_t>(object)])) return true;
        auto more = more_.find(object);
        if (more == more_.end()) return false;
        for (int s : more->second)
            if (f(s)) return true;
        return false;
    }

  private:
    std::vector<int> first_;  // by name; -1 for a name that is no object
    std::unordered_map<int, std::vector<int>> more_;
};

struct constant_info {
    std::vector<int> argument_sorts;
    int value_sort;
    int line;
    span where;  // the name in its declaration
};
// The values that heads can give a constant: named ones, or any when a head's value is a variable
// or an expression.
struct derived_values {
    bool any = false;  // or a fact gives it a value for every argument
    std::unordered_set<int> names;
    std::unordered_set<int> integers;
};
struct integer_objects {
    std::vector<std::pair<int, int>> ranges;
    bool unknown = false;  // a range with a bound written as a name
};
// What is known of the objects of a sort, its subsorts' included.
struct sort_members {
    bool open;     // no object declaration names the sort or a subsort: its objects come from elsewhere
    bool unknown;  // some integers are bounded by names
    std::vector<std::pair<int, int>> ranges;  // sorted, merged
    std::vector<int> names;                   // the object names, sorted, each once
};

// What a single term stands for: an object name, an integer, a variable, or something else.
enum class value_kind : unsigned char { none, name, integer, variable };
struct value {
    value_kind kind;
    int v;  // the name's number or the integer
};

struct tables {
    // Empty but for the prelude's sort boolean, with true and false.
    tables();

    // Names (of sorts, objects, constants, variables) by number.
    int name_id(std::string_view s) { return names.id(s); }
    void prefetch_name(std::string_view s) const { names.prefetch(s); }
    std::string_view name_of(int id) const { return names.text(id); }
    // A name as a message says it: a very long one is cut, as an excerpt is.
    std::string said(int id) const { return cut_like_excerpt(name_of(id)); }
    std::string shown(key k) const { return said(key_name(k)) + '/' + std::to_string(key_arity(k)); }
    std::string value_text(const value& v) const {
        return v.kind == value_kind::integer ? std::to_string(v.v) : said(v.v);
    }

    // Declarations.
    std::unordered_map<key, constant_info> constants;
    std::unordered_map<int, int> constant_arity;             // a constant's name: the arity it was first declared with
    std::unordered_set<int> declared_sorts;                  // introduced by a sort declaration
    std::unordered_set<int> object_group_sorts;              // named by an object declaration
    std::unordered_map<int, std::vector<int>> supersorts;    // b: every a of "a >> b"
    std::unordered_map<int, std::vector<int>> subsorts;      // a: every b of "a >> b"
    object_sort_table object_sorts;  // an object name: the sorts it was declared in
    std::unordered_map<int, std::vector<int>> sort_object_names;  // a sort: the object names declared in it
    std::unordered_map<int, integer_objects> sort_integers;
    std::unordered_set<int> sorts_with_objects;
    std::unordered_map<int, int> variable_sorts;  // a declared variable: its sort, or unknown_sort

    // What the model defines.
    std::unordered_set<key> heads;
    std::unordered_map<key, derived_values> derived;
    std::unordered_set<int> raw_names;    // lower-case words of raw blocks: names defined there
    std::unordered_set<int> const_names;  // names of #const statements, and those given to the solver
    std::unordered_map<int, int> const_values;  // the first #const line's integer value, as clingo reads it
    std::unordered_set<int> given_consts;       // names given to the solver, whose value overrides the #const

    // Questions about sorts, answered from the complete tables (and remembered).
    // True when sort s is sort a or one of its subsorts.
    bool within(int s, int a);
    const sort_members& members(int a);
    // False only when the value is known not to be an object of sort a.
    bool may_be_in(const value& v, int a);
    // True when sorts a and b are known to have no object in common.
    bool disjoint(int a, int b);
    bool is_sort_name(int name) const { return declared_sorts.count(name) || object_group_sorts.count(name); }
    // True when the name, with this arity, is a sort's own predicate.
    bool is_sort_atom(key k) const { return key_arity(k) == 1 && is_sort_name(key_name(k)); }
    // True when the name may stand for something other than an object: a constant of any arity (a
    // term then), a sort, a name of raw text or a #const.
    bool named_elsewhere(int name) const;
    // Questions asked while the model is read, whose answer no later declaration can undo: later
    // declarations only add objects, subsorts and names, so a value that is an object of a sort now
    // stays one, and two sorts that share an object now always will.
    // True when v is already an object of sort a or of a sort within it, or an integer of sort a's own.
    bool surely_in(const value& v, int a);
    // True when sorts s and a already share an object: one is within the other and has objects of
    // its own.
    bool surely_meet(int s, int a);
    // Forgets the answers about subsorts: a declaration added one.
    void subsorts_changed() { subsort_memo.clear(); }
    // True when the value is a name that no declaration makes an object while the objects of sort a
    // are all declared: a misspelling, or a variable written in lower case.
    bool undeclared_object(const value& v, int a);
    // The one object of sort a that is one edit away from the name, or the declared variable of a
    // sort within a that differs from it in the case of its first letter alone (t for T, which is
    // taken before the objects); -1 when there is none or more than one. Searches counts the
    // searches of one class: past a few dozen there is no suggestion.
    int suggestion(int name, int a, int& searches);
    // The one name/arity that #show could have meant by name/arity: the same name with another
    // arity, or a name one edit away with the same arity, among the atoms the model has (the
    // constants' value atoms, the sorts' atoms, the heads); none (0) when there is none or more.
    key shown_suggestion(key written, bool value_atoms, int& searches);

  private:
    name_table names;

    // A sort and its subsorts, by the supersort declarations, followed transitively.
    std::unordered_map<key, bool> subsort_memo;
    std::unordered_map<int, sort_members> members_memo;
    std::unordered_map<key, bool> disjoint_memo;
    std::vector<int> sort_queue;
    std::unordered_set<int> sort_seen;
};

}  // namespace check
