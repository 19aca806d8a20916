// Record constructors. new_T returns a fresh, zeroed record; the make_ functions build and fill one
// record of each grammar rule, with its text, so that every grammar action is its trace line and one
// call. The statement level lives to the end of the run; every other record lives until its
// statement's text is kept.
#pragma once

#include <new>

#include "parser/records.h"
#include "support/arena.h"

template <class T>
inline T* new_record(arena& a) {
    return new (a.allocate(sizeof(T), alignof(T))) T();
}

#define MODASP_RECORD(type, where) \
    inline type* new_##type() { return new_record<type>(where); }

MODASP_RECORD(program, permanent_arena)
MODASP_RECORD(statement_sequence, permanent_arena)
MODASP_RECORD(sort_declaration, statement_arena)
MODASP_RECORD(sort_list, statement_arena)
MODASP_RECORD(sort, statement_arena)
MODASP_RECORD(object_declaration, statement_arena)
MODASP_RECORD(object_list, statement_arena)
MODASP_RECORD(object, statement_arena)
MODASP_RECORD(object_value_list, statement_arena)
MODASP_RECORD(number_range, statement_arena)
MODASP_RECORD(object_value, statement_arena)
MODASP_RECORD(constant_declaration, statement_arena)
MODASP_RECORD(constant_list, statement_arena)
MODASP_RECORD(constant, statement_arena)
MODASP_RECORD(constant_value_list, statement_arena)
MODASP_RECORD(constant_value, statement_arena)
MODASP_RECORD(variable_declaration, statement_arena)
MODASP_RECORD(variable_list, statement_arena)
MODASP_RECORD(variable, statement_arena)
MODASP_RECORD(variable_value_list, statement_arena)
MODASP_RECORD(variable_value, statement_arena)
MODASP_RECORD(rule, statement_arena)
MODASP_RECORD(formula_rule, statement_arena)
MODASP_RECORD(formula, statement_arena)
MODASP_RECORD(atomic_formula, statement_arena)
MODASP_RECORD(aggregate, statement_arena)
MODASP_RECORD(atomic_formula_colon_list, statement_arena)
MODASP_RECORD(possibly_negated_atomic_formula_and_list, statement_arena)
MODASP_RECORD(atom, statement_arena)
MODASP_RECORD(term_list, statement_arena)
MODASP_RECORD(term, statement_arena)
MODASP_RECORD(equality, statement_arena)
MODASP_RECORD(inequality, statement_arena)
MODASP_RECORD(arithmetic_expression, statement_arena)

#undef MODASP_RECORD

inline symbol new_symbol() { return symbol{nullptr, false, 0}; }

// Statements. A list cell's text is its element's, or the element, sep and the rest's text.
program* make_program(statement_sequence* seq);  // prints the program
// The sequence with one more statement (seq null for the first); the list is built from the left.
statement_sequence* make_statement_sequence(statement_sequence* seq, statement* next);
// The trace lines of the sequence, written once the whole input has been read.
void trace_sequence(const statement_sequence* seq);
statement* finish_statement(const sort_declaration* d);
statement* finish_statement(const object_declaration* d);
statement* finish_statement(const constant_declaration* d);
statement* finish_statement(const variable_declaration* d);
statement* finish_statement(const rule* r);
statement* finish_statement(text_t asp_text);

// Declarations.
sort_declaration* make_sort_declaration(sort_list* list);
sort_list* make_sort_list(sort* s, sort_list* rest, text_t sep);
sort* make_sort(text_t name, text_t subsort);
object_declaration* make_object_declaration(object_list* list);
object_list* make_object_list(object* o, object_list* rest);
object* make_object(object_value_list* values, sort* s);
object_value_list* make_object_range(number_range* r);
// The list is built from the left: add_object_value returns the newest cell, linked to the one before
// and holding the text so far; finish_object_values, with the range that may end the list, links the
// cells from the first on and writes the list's trace lines.
object_value_list* add_object_value(object_value_list* before, object_value* v);
object_value_list* finish_object_values(object_value_list* last, number_range* r);
// A bound written as a name passes no_bound as the integer; "low..high-less" passes has_less.
number_range* make_range(int low, int high, text_t low_name, text_t high_name, int less, bool has_less);
number_range* make_number(int n);
object_value* make_name_value(text_t name);
object_value* make_number_value(int n);
constant_declaration* make_constant_declaration(constant_list* list);
constant_list* make_constant_list(constant* c, constant_list* rest);
constant* make_constant(constant_value_list* values, sort* value_sort);
constant_value_list* make_constant_value_list(constant_value* v, constant_value_list* rest);
constant_value* make_constant_value(text_t name, sort_list* argument_sorts);  // enters the symbol
variable_declaration* make_variable_declaration(variable_list* list);
variable_list* make_variable_list(variable* v, variable_list* rest);
variable* make_variable(variable_value_list* values, sort* s);
variable_value_list* make_variable_value_list(variable_value* v, variable_value_list* rest);
variable_value* make_variable_value(text_t name);

// Rules and formulas.
rule* make_rule(formula_rule* f);
formula_rule* make_formula_rule(formula* f, bool constraint);
formula* connective(formula* left, formula_form form, formula* right);
formula* negation(formula* f);
formula* parenthesised(formula* f);
formula* atomic(atomic_formula* a);
atomic_formula* make_atomic_formula(equality* e);
atomic_formula* make_atomic_formula(inequality* c);
atomic_formula* make_atomic_formula(aggregate* a);
// The records of a lone atom read as the equation atom = true.
atomic_formula* boolean_abbreviation(atom* a);
aggregate* make_aggregate(object_value* lower, possibly_negated_atomic_formula_and_list* and_list,
                          atomic_formula_colon_list* colon_list, object_value* upper);
atomic_formula_colon_list* make_colon_list(atomic_formula* f, atomic_formula_colon_list* rest);
possibly_negated_atomic_formula_and_list* and_element(bool negated, atomic_formula* f,
                                                      possibly_negated_atomic_formula_and_list* next);
equality* make_equality(arithmetic_expression* left, arithmetic_expression* right, bool double_equal);
inequality* comparison(arithmetic_expression* left, comparison_op op, arithmetic_expression* right);

// Atoms, terms and arithmetic.
atom* make_atom(text_t name, term_list* args);
term_list* make_term_list(arithmetic_expression* e, term_list* rest);
term* make_atom_term(atom* a);
term* make_range_term(number_range* r);
term* make_variable_term(text_t name);
arithmetic_expression* term_expression(term* t);
arithmetic_expression* binary(arithmetic_expression* left, char op, arithmetic_expression* right);
arithmetic_expression* parenthesised_expression(arithmetic_expression* e);
arithmetic_expression* absolute_value(arithmetic_expression* e);
arithmetic_expression* unary_minus(arithmetic_expression* e);
