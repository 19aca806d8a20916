// The model's index: every declared name with its declaration and its uses, collected from the
// records of each statement and resolved once the input is complete (a sort or a variable may be
// declared after its use).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "parser/walk.h"
#include "session/session.h"

class symbol_index : public consumer {
  public:
    enum class kind : unsigned char { sort, object, constant, variable };

    // Integers a sort holds by one object declaration: a range or one integer (high empty). A
    // bound written as a name takes its value from the model's #const lines when entries() resolves it.
    struct integers {
        std::string low, high;  // as written
        std::optional<long long> first, last;
    };

    struct entry {
        kind what;
        std::string name;
        int arity = 0;
        std::vector<std::string> argument_sorts;
        std::string value_sort;
        std::vector<std::string> sorts;     // an object's sorts, one per declaration
        std::vector<std::string> subsorts;  // a sort's subsorts (a >> b)
        position declaration;
        std::vector<position> uses;
        std::vector<position> directive_uses;  // the name in #show, #hide and #const lines, in input order
        std::vector<integers> numbers;         // a sort's integers, by declaration in input order
    };

    explicit symbol_index(session& s) : s_(s) {}
    void statement(const ::statement& st) override;
    // The entries in the order of their first declaration, with their uses in input order.
    std::vector<entry> entries();

    // Names by number, each distinct name once: what the uses and the keys of the entries hold, so
    // that a use costs no copy of its name and is resolved by numbers.
    class name_table {
      public:
        std::uint32_t id(std::string_view name);

      private:
        std::deque<std::string> names_;  // a deque: the views that ids_ keys on stay valid
        std::unordered_map<std::string_view, std::uint32_t> ids_;
    };

    // A name where a statement uses it, resolved by entries().
    struct use {
        std::uint32_t name;  // in the name table
        int arity;           // -1: a variable
        span where;
        bool sort_only;  // a sort named in a declaration
    };

    // A name in a #show, #hide or #const line: name/N (arity N) or the name alone (arity -1).
    struct directive_use {
        std::string name;
        int arity;
        span where;
    };

  private:

    entry& declare(kind what, std::string_view name, int arity, span where);
    void read_directive_line(const ::statement& st);
    void resolve_directive_uses();
    void read_const_values(const ::statement& st);
    void add_integers(entry& sort, const ::object_value_list* values);
    void resolve_number_bounds();
    span subsort_span(const ::sort& s) const;
    void walk_rule(const ::rule* r);
    void walk_optimization(const optimization* o);

    session& s_;
    // What an entry is known by: its kind, its name's number and its arity.
    struct entry_key {
        std::uint32_t name;
        int arity;
        kind what;
        bool operator==(const entry_key&) const = default;
    };
    struct entry_key_hash {
        std::size_t operator()(const entry_key& k) const {
            return std::hash<std::uint64_t>()((std::uint64_t{k.name} << 32 | static_cast<std::uint32_t>(k.arity)) * 4 +
                                              static_cast<std::uint64_t>(k.what));
        }
    };
    entry* find(kind what, std::uint32_t name, int arity);  // null where none

    std::vector<entry> entries_;
    name_table names_;
    std::unordered_map<entry_key, std::size_t, entry_key_hash> by_key_;  // the index in entries_
    std::vector<use> uses_;
    std::vector<directive_use> directive_uses_;
    // The integer values of #const names (the first line that defines each), and the named bounds
    // of number ranges waiting for them: the sort's entry, the declaration's place in its numbers,
    // and which bound with how much taken off it ("1..n-1").
    std::unordered_map<std::string, long long> const_values_;
    struct named_bound {
        std::size_t sort, range;
        bool high;
        std::string name;
        long long less;
    };
    std::vector<named_bound> named_bounds_;
    walk::walker<> walk_;
};
