// Translation helpers that the grammar actions call: numbers, the symbol table, value atoms, the
// equality translation, the lines of a constant declaration, and keeping a statement's text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "modasp.h"

// Option flags, set once from the command line before parsing.
extern int debug;        // 0 silent, 1 scanner lines, 2 also one trace line per reduced rule
extern int partial;      // partial functions: at most one value
extern int strongTypes;  // 1: constants get their typing constraint
extern int hideTypes;    // 1: sort predicates are hidden
extern int toSMT;        // equalities stay equations
extern int as2trans;     // value atoms written h(eql(f(A),v))

// The exit status: 0, raised to 1 by a message about the input, to 2 by a failure of the run.
extern int exit_status;
void raise_status(int status);

// The decimal digits of v, with a '-' for negative values; returns how many bytes were written (at most 11).
std::size_t format_int(int v, char* out);
// The decimal text of v as a new text.
text_t itoa(int v);

// Every entry that the declarations made, in order, with an index for the lookup by name and arity.
struct symbol_table {
    enum class found : unsigned char { nothing, sort, function };

    std::deque<symbol> entries;  // grows without moving what it holds

    void insert(const symbol& s);
    found lookup(std::string_view name, int arity) const;

  private:
    // Open addressing over a power-of-two table, at most three quarters full: one slot per name and
    // arity. The name is the entry's own NUL-terminated copy.
    struct slot {
        const char* name;
        std::uint32_t hash;
        std::int32_t arity : 24;
        found kind;
    };
    std::vector<slot> slots;
    std::size_t used = 0;

    static std::uint32_t hash_of(std::string_view name, int arity);
    void grow();
};
extern symbol_table symTab;

// Enters a name with a copy of its text that lives to the end of the run.
void enter_symbol(const char* name, bool is_function, int arity);
int argument_count(const atom* a);
// True when the term (an atom, kind 1) names a declared function with as many arguments.
bool inFunctionSymTab(const term* t);

// A name as a text (no copy).
text_t name_text(const char* name);

// The fact that function name, applied to args (null: none), has the given value.
text_t value_atom(text_t name, text_t args, text_t value);
text_t translate_equality(const arithmetic_expression* left, const arithmetic_expression* right);
text_t translate_constant_declaration(const constant_value* c, const sort* value_sort);

// The records of a lone atom read as the equation atom = true (grammar rule 49).
atomic_formula* boolean_abbreviation(atom* a);
// A term as an arithmetic factor (grammar rule 101).
arithmetic_expression* term_expression(term* t);

// A debug trace line (when debug is 2): the parts, then a line feed.
void trace_line(std::initializer_list<text_t> parts);
#define TRACE(...) \
    do { \
        if (debug == 2) trace_line({__VA_ARGS__}); \
    } while (0)
