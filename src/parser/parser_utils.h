// Translation helpers that the record constructors call: numbers, the symbol table, value atoms, the
// equality translation, the texts of declarations, trace lines and messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "parser/records.h"
#include "parser/translator.h"

// The decimal digits of v, with a '-' for negative values; returns how many bytes were written (at most 11).
std::size_t format_int(int v, char* out);
// The decimal text of v as a new text.
text_t itoa(int v);

// The names that the declarations introduced, with an index for the lookup by name and arity.
struct symbol_table {
    enum class found : unsigned char { nothing, sort, function };

    // The largest number of arguments an entry can have.
    static constexpr int max_arity = (1 << 23) - 1;

    // s.name must outlive the table. A function entry wins over a sort's of the same name and arity.
    void insert(const symbol& s);
    found lookup(std::string_view name, int arity) const;
    std::size_t size() const { return used; }

  private:
    // Open addressing over a power-of-two table, at most three quarters full: one slot per name and
    // arity. The name is the entry's own NUL-terminated copy.
    // 16 bytes: the arity and the kind share a word.
    struct slot {
        const char* name;
        std::uint32_t hash;
        std::uint32_t arity : 24;
        std::uint32_t kind : 8;  // a found

        found what() const { return static_cast<found>(kind); }
    };
    static_assert(sizeof(slot) == 16);
    std::vector<slot> slots;
    std::size_t used = 0;

    static std::uint32_t hash_of(std::string_view name, int arity);
    void grow();
};
extern symbol_table symTab;

// Enters a name with a copy of its text that lives to the end of the run. An arity past
// symbol_table::max_arity is reported as an error and not entered.
void enter_symbol(const char* name, bool is_function, int arity);
int argument_count(const atom* a);
// True when the term (an atom) names a declared function with as many arguments.
bool inFunctionSymTab(const term* t);

// A name as a text (no copy).
text_t name_text(const char* name);

// The fact that function name, applied to args (null: none), has the given value.
text_t value_atom(text_t name, text_t args, text_t value);
// The text of left = right, and (when form is given) whether it became a value atom.
text_t translate_equality(const arithmetic_expression* left, const arithmetic_expression* right,
                          equality_form* form = nullptr);
// Fills the form, flags and text of the equality of a lone atom a (left side) with true.
void lone_atom_text(equality* eq, const atom* a);

// The texts of declarations.
text_t sort_text(text_t name, text_t subsort);
text_t constant_group_text(const constant_value_list* values, const sort* value_sort);
text_t translate_constant_declaration(const constant_value* c, const sort* value_sort);
text_t domain_lines_text(const variable_value_list* values, const sort* s);

// A debug trace line (when debug is 2): the parts, then a line feed.
void trace_line(std::initializer_list<text_t> parts);
#define TRACE(...)                                 \
    do {                                           \
        if (debug == 2) trace_line({__VA_ARGS__}); \
    } while (0)
// The trace line of a sort, which shows the lexeme read last.
void trace_sort();
// A message about the input: "LINE: MESSAGE at LEXEME"; for a checked model, on standard error in
// the diagnostics' format, at the token just read.
void report_error(const char* message);
// A syntax error at the token where: the default message, or for a checked model the unexpected
// token and the n expected ones (by their grammar names; period: "." among them), with a note when
// a period at the end of the line before would have helped.
void report_syntax_error(span where, const char* unexpected, const char* const* expected, int n, bool period);
