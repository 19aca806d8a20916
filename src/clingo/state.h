// What the clingo printer keeps from statement to statement, shared by its source files. Memory is
// proportional to the output: rule texts with the interned variables they hold, the declarations,
// the signatures seen and the messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "parser/records.h"
#include "support/diagnostics.h"

namespace clingo {

// A map from names to numbers that is looked up by string_view: a key is copied only when new.
struct name_hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class T>
using name_map = std::unordered_map<std::string, T, name_hash, std::equal_to<>>;

// The number of key in map, entered as next when new.
template <class T>
std::pair<T, bool> find_or_enter(name_map<T>& map, std::string_view key, T next) {
    auto it = map.find(key);
    if (it != map.end()) return {it->second, false};
    map.emplace(std::string(key), next);
    return {next, true};
}

// One printed line. A rule gets the domain atoms of its variables when the program is printed.
enum class item_kind : std::uint8_t { line, rule_with_body, rule_without_body };

struct item {
    std::size_t text_offset;
    std::size_t text_size;
    std::uint32_t vars_offset;  // into item_vars
    std::uint32_t vars_size;
    item_kind kind;
};

struct state {
    std::string texts;  // the items' texts, one after another
    std::vector<item> items;
    std::vector<std::uint32_t> item_vars;

    std::vector<std::string> variable_names;            // by variable id
    std::vector<std::vector<std::uint32_t>> domain_of;  // variable id -> declaration numbers
    std::vector<std::string> declaration_atoms;         // by declaration number, in file order

    std::vector<std::string> errors;  // "LINE: clingo mode: TEXT"

    // Warnings that need every declaration: the variables, checked against them at the end.
    struct pending_warning {
        int line;
        warning_class cls;
        std::vector<std::uint32_t> vars;
    };
    std::vector<pending_warning> pending;

    std::size_t disjunctive_rules = 0;
    int first_disjunctive_line = 0;
};
extern state the;

// The parts' own state, emptied for another run.
void reset_rules();
void reset_shows();

std::uint32_t intern_variable(std::string_view name);
bool declared(std::uint32_t var);

// Where a message points. Tokens have no columns yet: the statement's line only.
inline position at_line(int line) { return position{line, 0, 0}; }

void add_error(int line, std::string_view text);
void add_line(std::string_view text);
// A rule's text without its period; vars: its variables, whose domain atoms come last in its body.
void add_rule(std::string_view text, bool has_body, const std::vector<std::uint32_t>& vars);

// Declarations: `s(V)` for each of vars when a rule holds any of them.
void add_declaration(std::string atom, const std::vector<std::uint32_t>& vars);

// Visibility (shows.cpp).
void note_signature(std::string_view name, int arity);
void note_atom_signature(std::string_view atom_text);  // "p(a,b)" -> p/2
void set_visibility(std::string_view name, int arity, bool shown);
void read_directive_line(int line, std::string_view text);
void read_raw_block(int line, std::string_view text);
void print_show_block();

// Terms (terms.cpp): the clingo text of a default text: #abs(E) is |E|, #mod is \.
void append_clingo_text(std::string& out, text_t t);
std::string clingo_text(text_t t);
// Appends the variables that a clingo text holds, in order of first occurrence (repeats allowed).
void scan_variables(std::string_view text, std::vector<std::uint32_t>& vars);
// True when the text holds the name `not` as a predicate or function name.
bool names_not(std::string_view text);

// Statements (rules.cpp).
void translate_rule(const statement& s);

}  // namespace clingo
