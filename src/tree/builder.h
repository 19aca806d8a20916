// The tree builder: the grammar's actions that make the text-free records for the readers.
// It makes the records, with every kind, form, flag and span the readers need (a value atom or an
// equation, a sort atom, the symbol table's entries), and finishes each statement: its readers see
// it, then its records are recycled. The classic builder makes its records here too and adds its
// texts beside them.
#pragma once

#include <cstddef>
#include <type_traits>

#include "parser/actions.h"
#include "parser/records.h"
#include "support/arena.h"
#include "support/text.h"

class session;

// A record with a field of the builder's after it: the tree builder makes its records so for a
// builder that keeps something of its own beside each (the classic builder, their texts).
template <class T, class Extra>
struct extended {
    T record;
    Extra extra;
};
// The tree builder's own records have nothing after them.
struct no_extra {};

template <class Extra>
class basic_tree_builder {
  public:
    explicit basic_tree_builder(session& s);
    basic_tree_builder(const basic_tree_builder&) = delete;
    basic_tree_builder& operator=(const basic_tree_builder&) = delete;

    // The grammar's actions (parser/actions.h).
    program* on_program(statement_sequence* seq);  // tells the readers the input is complete
    statement_sequence* make_statement_sequence(statement_sequence* seq, statement* next);
    // child: the statement's declaration, rule or text token.
    template <class Child>
    statement* on_statement(const Child* child, span where, bool ahead) {
        return hand_over(new_statement(child, where), ahead);
    }
    sort_declaration* on_sort_declaration(sort_list* list);
    sort_list* on_sort_list(sort* s, sort_list* rest, text_t) { return list_cell(&sort_list::sort, s, rest); }
    sort* on_sort(text_t name, text_t subsort, span where);
    object_declaration* on_object_declaration(object_list* list);
    object_list* on_object_list(object* o, object_list* rest) { return list_cell(&object_list::object, o, rest); }
    object* on_object(object_value_list* values, sort* s);  // enters the sort
    object_value_list* on_object_value_list(number_range* r);
    object_value_list* add_object_value(object_value_list* before, object_value* v);
    object_value_list* finish_object_values(object_value_list* last, number_range* r);
    number_range* on_number_range(int low, int high, text_t low_name, text_t high_name, int less, bool has_less);
    number_range* on_number_range(int n);
    object_value* on_object_value(text_t name, span where);
    object_value* on_object_value(int n, span where);
    constant_declaration* on_constant_declaration(constant_list* list);
    constant_list* on_constant_list(constant* c, constant_list* rest) {
        return list_cell(&constant_list::constant, c, rest);
    }
    constant* on_constant(constant_value_list* values, sort* value_sort);
    constant_value_list* on_constant_value_list(constant_value* v, constant_value_list* rest) {
        return list_cell(&constant_value_list::constant_value, v, rest);
    }
    constant_value* on_constant_value(text_t name, sort_list* argument_sorts, span where);  // enters the symbol
    variable_declaration* on_variable_declaration(variable_list* list);
    variable_list* on_variable_list(variable* v, variable_list* rest) {
        return list_cell(&variable_list::variable, v, rest);
    }
    variable* on_variable(variable_value_list* values, sort* s);
    variable_value_list* on_variable_value_list(variable_value* v, variable_value_list* rest) {
        return list_cell(&variable_value_list::variable_value, v, rest);
    }
    variable_value* on_variable_value(text_t name, span where);
    rule* on_rule(formula_rule* f);
    // A lone atom: the records of atom = true, its form from the symbol table.
    atomic_formula* on_atomic_formula(atom* a);
    atomic_formula* on_atomic_formula(equality* e);
    atomic_formula* on_atomic_formula(inequality* c);
    atomic_formula* on_atomic_formula(aggregate* a);
    aggregate* on_aggregate(object_value* lower, possibly_negated_atomic_formula_and_list* and_list,
                            atomic_formula_colon_list* colon_list, object_value* upper, span where);
    atomic_formula_colon_list* on_colon_list(atomic_formula* f, atomic_formula_colon_list* rest) {
        return list_cell(&atomic_formula_colon_list::atomic_formula, f, rest);
    }
    possibly_negated_atomic_formula_and_list* on_and_list(bool negated, atomic_formula* f,
                                                          possibly_negated_atomic_formula_and_list* rest);
    optimization* on_optimization(bool maximize, optimization_element_list* elements);
    optimization_element_list* on_optimization_elements(optimization_element* e, optimization_element_list* rest) {
        return list_cell(&optimization_element_list::element, e, rest);
    }
    optimization_element* on_optimization_weight(arithmetic_expression* weight, arithmetic_expression* priority,
                                                 span where);
    // The element that the weight's record starts, with the rest of its tuple and its condition.
    optimization_element* on_optimization_element(optimization_element* e, term_list* terms, formula* condition,
                                                  span where);
    atom* on_atom(text_t name, term_list* args, span where);
    term_list* on_term_list(arithmetic_expression* e, term_list* rest) {
        return list_cell(&term_list::arithmetic_expression, e, rest);
    }
    term* on_term(atom* a, span where);
    term* on_term(number_range* r, span where);
    term* on_variable_term(text_t name, span where);
    // An equality's form: a value atom when its left side is an atom of a declared constant.
    equality* on_equality(arithmetic_expression* left, arithmetic_expression* right, bool double_equal, span where);
    inequality* on_inequality(arithmetic_expression* left, comparison_op op, arithmetic_expression* right, span where);
    formula_rule* on_formula_rule(formula* f, bool constraint);
    formula* on_connective(formula* left, formula_form form, formula* right, std::size_t op_at);
    formula* on_formula(formula* f) { return f; }
    formula* on_formula_term(formula* f) { return f; }
    formula* on_formula_factor(atomic_formula* a);
    formula* on_parenthesised_formula(formula* f) { return formula_of(formula_form::parentheses, f, nullptr); }
    formula* on_negated_formula(formula* f) { return formula_of(formula_form::negation, f, nullptr); }
    arithmetic_expression* on_arithmetic(arithmetic_expression* left, char op, arithmetic_expression* right) {
        return expression(expression_kind::operation, left, op, right);
    }
    arithmetic_expression* on_arithmetic_expression(arithmetic_expression* t) { return t; }
    arithmetic_expression* on_arithmetic_term(arithmetic_expression* f) { return f; }
    arithmetic_expression* on_arithmetic_factor(term* t);
    arithmetic_expression* on_parenthesised_arithmetic(arithmetic_expression* e) {
        return expression(expression_kind::parentheses, e, ' ', nullptr);
    }
    arithmetic_expression* on_absolute_arithmetic(arithmetic_expression* e) {
        return expression(expression_kind::absolute, e, 'a', nullptr);
    }
    arithmetic_expression* on_negative_arithmetic(arithmetic_expression* f);  // the product with -1

    // Nothing is compacted: every statement's records are recycled once its readers have seen it.
    void note_scan(std::ptrdiff_t) {}
    void note_reduction(std::ptrdiff_t, int) {}

    // A statement in two steps, for a builder that keeps something of it before it is recycled:
    // its record (the one before it is recycled then), and its hand-over to the readers, after which
    // its records are recycled unless the parser already holds the token after it (ahead).
    template <class Child>
    statement* new_statement(const Child* child, span where) {
        statement* st = start_statement(kind_of(child), where);
        set_child(st, child);
        return st;
    }
    statement* hand_over(statement* st, bool ahead);

    // The right side of every lone atom's equation (the atom true) and the -1 of every unary minus:
    // records never change once built, so one of each serves the whole run.
    arithmetic_expression* truth() const { return truth_; }
    term* minus_one() const { return minus_one_; }

  private:
    template <class T>
    T* record(arena& a);
    template <class T>
    T* record();  // in the statement's arena
    template <class List, class Item>
    List* list_cell(Item* List::*field, Item* item, List* rest) {
        List* l = record<List>();
        l->*field = item;
        l->next = rest;
        return l;
    }
    arithmetic_expression* expression(expression_kind kind, arithmetic_expression* left, char op,
                                      arithmetic_expression* right);
    formula* formula_of(formula_form form, formula* left, formula* right);
    statement* start_statement(statement_kind kind, span where);
    // A statement's kind and its child, by the child's type.
    static statement_kind kind_of(const sort_declaration*) { return statement_kind::sort_declaration; }
    static statement_kind kind_of(const object_declaration*) { return statement_kind::object_declaration; }
    static statement_kind kind_of(const constant_declaration*) { return statement_kind::constant_declaration; }
    static statement_kind kind_of(const variable_declaration*) { return statement_kind::variable_declaration; }
    static statement_kind kind_of(const rule*) { return statement_kind::rule; }
    static statement_kind kind_of(const text_token*) { return statement_kind::asp_text; }
    static statement_kind kind_of(const optimization*) { return statement_kind::optimization; }
    static void set_child(statement* s, const sort_declaration* d) { s->child.sort_declaration = d; }
    static void set_child(statement* s, const object_declaration* d) { s->child.object_declaration = d; }
    static void set_child(statement* s, const constant_declaration* d) { s->child.constant_declaration = d; }
    static void set_child(statement* s, const variable_declaration* d) { s->child.variable_declaration = d; }
    static void set_child(statement* s, const rule* r) { s->child.rule = r; }
    static void set_child(statement* s, const optimization* o) { s->child.optimization = o; }
    static void set_child(statement* s, const text_token* t) {
        s->child.asp_text = t->bytes;
        s->asp_kind = t->kind;
    }

    // The readers' calls for the parts of a statement, made only when one of them takes them.
    void element_read(const object_value_list* cell);
    void conjunction_read(const formula* left, const formula* right);

    session& s_;
    arena& records_;            // the session's statement arena
    bool parts_taken_ = false;  // by one of the session's consumers at least
    // The record of the statement being finished, until the next one is.
    arena statement_level_;
    arithmetic_expression* truth_ = nullptr;
    term* minus_one_ = nullptr;
};

template <class Extra>
template <class T>
T* basic_tree_builder<Extra>::record(arena& a) {
    if constexpr (std::is_same_v<Extra, no_extra>)
        return new_record<T>(a);
    else
        return &new_record<extended<T, Extra>>(a)->record;
}

template <class Extra>
template <class T>
T* basic_tree_builder<Extra>::record() {
    return record<T>(records_);
}

using tree_builder = basic_tree_builder<no_extra>;
extern template class basic_tree_builder<no_extra>;
extern template class basic_tree_builder<text_t>;

// The parser with the tree builder (tree_parser.cpp), and with its recovery from syntax errors,
// for checking (checking_parser.cpp).
int parse_tree(tree_builder& b, parse_host& s);
int parse_checking(tree_builder& b, parse_host& s);
