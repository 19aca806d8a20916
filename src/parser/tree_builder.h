// The tree builder: the grammar's actions for the readers alone. It builds the same records as the
// classic builder, with every kind, form, flag and span the readers need (a value atom or an
// equation, a sort atom, the symbol table's entries), but no texts: no program is printed, no
// trace written, and nothing of a statement is kept after its readers have seen it.
#pragma once

#include <cstddef>

#include "parser/records.h"
#include "support/arena.h"

class session;

// The actions work from the bottom up: each takes the records its parts returned and links them
// into a new one, so an argument must be built before the call that uses it. on_statement closes a
// statement and hands it to the readers, make_statement_sequence counts it, and on_program closes
// the input. Pointers from one statement's actions must not be carried into the next.
class tree_builder {
  public:
    explicit tree_builder(session& s);
    // A builder belongs to one session: it owns the arena of the current statement record and
    // keeps pointers into the session's permanent arena, so it is passed by reference and not
    // copied.
    tree_builder(const tree_builder&) = delete;
    tree_builder& operator=(const tree_builder&) = delete;

    program* on_program(statement_sequence* seq);
    // Pass null for the first statement and the returned sequence from then on.
    statement_sequence* make_statement_sequence(statement_sequence* seq, statement* next);
    statement* on_statement(const sort_declaration* d, span where, bool ahead);
    statement* on_statement(const object_declaration* d, span where, bool ahead);
    statement* on_statement(const constant_declaration* d, span where, bool ahead);
    statement* on_statement(const variable_declaration* d, span where, bool ahead);
    statement* on_statement(const rule* r, span where, bool ahead);
    statement* on_statement(const text_token* t, span where, bool ahead);
    sort_declaration* on_sort_declaration(sort_list* list);
    sort_list* on_sort_list(sort* s, sort_list* rest, text_t sep);
    sort* on_sort(text_t name, text_t subsort, span where);
    object_declaration* on_object_declaration(object_list* list);
    object_list* on_object_list(object* o, object_list* rest);
    object* on_object(object_value_list* values, sort* s);
    object_value_list* on_object_value_list(number_range* r);
    // The list under construction is in reverse. Begin with a null before, pass on each result,
    // and call finish_object_values once at the end, with a null range if there is none.
    object_value_list* add_object_value(object_value_list* before, object_value* v);
    object_value_list* finish_object_values(object_value_list* last, number_range* r);
    number_range* on_number_range(int low, int high, text_t low_name, text_t high_name, int less, bool has_less);
    number_range* on_number_range(int n);
    object_value* on_object_value(text_t name, span where);
    object_value* on_object_value(int n, span where);
    constant_declaration* on_constant_declaration(constant_list* list);
    constant_list* on_constant_list(constant* c, constant_list* rest);
    constant* on_constant(constant_value_list* values, sort* value_sort);
    constant_value_list* on_constant_value_list(constant_value* v, constant_value_list* rest);
    constant_value* on_constant_value(text_t name, sort_list* argument_sorts, span where);
    variable_declaration* on_variable_declaration(variable_list* list);
    variable_list* on_variable_list(variable* v, variable_list* rest);
    variable* on_variable(variable_value_list* values, sort* s);
    variable_value_list* on_variable_value_list(variable_value* v, variable_value_list* rest);
    variable_value* on_variable_value(text_t name, span where);
    rule* on_rule(formula_rule* f);
    // Besides wrapping the atom, this overload consults the symbol table, so its result depends on
    // the declarations seen so far. The other three overloads only wrap the record they are given.
    atomic_formula* on_atomic_formula(atom* a);
    atomic_formula* on_atomic_formula(equality* e);
    atomic_formula* on_atomic_formula(inequality* c);
    atomic_formula* on_atomic_formula(aggregate* a);
    aggregate* on_aggregate(object_value* lower, possibly_negated_atomic_formula_and_list* and_list,
                            atomic_formula_colon_list* colon_list, object_value* upper, span where);
    atomic_formula_colon_list* on_colon_list(atomic_formula* f, atomic_formula_colon_list* rest);
    possibly_negated_atomic_formula_and_list* on_and_list(bool negated, atomic_formula* f,
                                                          possibly_negated_atomic_formula_and_list* rest);
    atom* on_atom(text_t name, term_list* args, span where);
    term_list* on_term_list(arithmetic_expression* e, term_list* rest);
    term* on_term(atom* a, span where);
    term* on_term(number_range* r, span where);
    term* on_variable_term(text_t name, span where);
    equality* on_equality(arithmetic_expression* left, arithmetic_expression* right, bool double_equal, span where);
    inequality* on_inequality(arithmetic_expression* left, comparison_op op, arithmetic_expression* right, span where);
    formula_rule* on_formula_rule(formula* f, bool constraint);
    formula* on_connective(formula* left, formula_form form, formula* right, std::size_t op_at);
    // Steps of the grammar that add nothing to the tree return their operand unchanged, so no
    // record is spent on them and readers meet no empty levels.
    formula* on_formula(formula* f) { return f; }
    formula* on_formula_term(formula* f) { return f; }
    formula* on_formula_factor(atomic_formula* a);
    formula* on_parenthesised_formula(formula* f);
    formula* on_negated_formula(formula* f);
    arithmetic_expression* on_arithmetic(arithmetic_expression* left, char op, arithmetic_expression* right);
    // These two pass their operand through in the same way; a lone term gets its expression record
    // in on_arithmetic_factor.
    arithmetic_expression* on_arithmetic_expression(arithmetic_expression* t) { return t; }
    arithmetic_expression* on_arithmetic_term(arithmetic_expression* f) { return f; }
    arithmetic_expression* on_arithmetic_factor(term* t);
    arithmetic_expression* on_parenthesised_arithmetic(arithmetic_expression* e);
    arithmetic_expression* on_absolute_arithmetic(arithmetic_expression* e);
    arithmetic_expression* on_negative_arithmetic(arithmetic_expression* f);

    // Nothing is compacted: every statement's records are recycled once its readers have seen it.
    void note_scan(std::ptrdiff_t) {}
    void note_reduction(std::ptrdiff_t, int) {}

  private:
    // The templates are defined in tree_builder.cpp, so they can be used only from there.
    template <class T>
    T* record();
    template <class List, class Item>
    List* list_cell(Item* List::*field, Item* item, List* rest);
    arithmetic_expression* expression(expression_kind kind, arithmetic_expression* left, char op,
                                      arithmetic_expression* right);
    // Sets the form and both operands; the caller adds what its form needs besides, such as op_at
    // or the atomic formula.
    formula* formula_of(formula_form form, formula* left, formula* right);
    statement* finish(statement_kind kind, span where);

    // Held by reference, so the session must outlive the builder; its arenas, symbol table,
    // options and consumers are used by the actions.
    session& s_;
    // The record of the statement being finished, until the next one is.
    arena statement_level_;
    // The right side of every equality made from a lone atom. It is shared between statements, so
    // treat it as read-only.
    arithmetic_expression* truth_ = nullptr;
    // The left operand of every unary minus, shared in the same way. Both pointers are set once in
    // the constructor and not renewed, so they hold only while the session's permanent arena is
    // not reset.
    term* minus_one_ = nullptr;
};
