// The classic builder: the grammar's actions that make the default program and its trace lines.
// Each action writes its rule's trace line (-dd), has the tree builder make the rule's record, and
// keeps the construct's output text beside that record; statements are finished by the tree builder
// after their text is kept, so the default program is the statements' texts joined; huge statements
// are compacted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "classic/texts.h"
#include "parser/actions.h"
#include "parser/records.h"
#include "support/arena.h"
#include "support/text.h"
#include "tree/builder.h"

class session;

namespace compaction {
// Where a stack entry's subtree ended: the record arena's position and the open tail's size, each
// in 32 bits (none when unknown or larger). The marks hold for one statement: they are forgotten
// when it is finished.
struct mark {
    std::uint32_t records;
    std::uint32_t text;
};
constexpr std::uint32_t none = ~std::uint32_t{0};
}  // namespace compaction

class classic_builder {
  public:
    explicit classic_builder(session& s);
    classic_builder(const classic_builder&) = delete;
    classic_builder& operator=(const classic_builder&) = delete;
    ~classic_builder();

    // The grammar's actions (parser/actions.h): the trace line, the tree's record, its text.
    program* on_program(statement_sequence* seq);  // prints the program
    // The sequence with one more statement (seq null for the first); the list is built from the left.
    statement_sequence* make_statement_sequence(statement_sequence* seq, statement* next);
    // child: the statement's declaration, rule or text token, whose text is kept.
    template <class Child>
    statement* on_statement(const Child* child, span where, bool ahead) {
        trace_statement();
        return finish(tree_.new_statement(child, where), statement_text(child), ahead);
    }
    sort_declaration* on_sort_declaration(sort_list* list);
    sort_list* on_sort_list(sort* s, sort_list* rest, text_t sep);
    sort* on_sort(text_t name, text_t subsort, span where);
    object_declaration* on_object_declaration(object_list* list);
    object_list* on_object_list(object* o, object_list* rest);
    object* on_object(object_value_list* values, sort* s);
    object_value_list* on_object_value_list(number_range* r);
    // The list is built from the left: add_object_value returns the newest cell, linked to the one
    // before and holding the text so far; finish_object_values, with the range that may end the
    // list, links the cells from the first on, gives the first the whole text and writes the list's
    // trace lines.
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
    atomic_formula* on_atomic_formula(atom* a);  // a lone atom, read as atom = true
    atomic_formula* on_atomic_formula(equality* e);
    atomic_formula* on_atomic_formula(inequality* c);
    atomic_formula* on_atomic_formula(aggregate* a);
    aggregate* on_aggregate(object_value* lower, possibly_negated_atomic_formula_and_list* and_list,
                            atomic_formula_colon_list* colon_list, object_value* upper, span where);
    atomic_formula_colon_list* on_colon_list(atomic_formula* f, atomic_formula_colon_list* rest);
    possibly_negated_atomic_formula_and_list* on_and_list(bool negated, atomic_formula* f,
                                                          possibly_negated_atomic_formula_and_list* rest);
    // Optimisation statements: the scanner gives their tokens in the positioned modes alone, which
    // never run this builder; the records come without texts.
    optimization* on_optimization(bool maximize, optimization_element_list* elements) {
        return tree_.on_optimization(maximize, elements);
    }
    optimization_element_list* on_optimization_elements(optimization_element* e, optimization_element_list* rest) {
        return tree_.on_optimization_elements(e, rest);
    }
    optimization_element* on_optimization_weight(arithmetic_expression* weight, arithmetic_expression* priority,
                                                 span where) {
        return tree_.on_optimization_weight(weight, priority, where);
    }
    optimization_element* on_optimization_element(optimization_element* e, term_list* terms, formula* condition,
                                                  span where) {
        return tree_.on_optimization_element(e, terms, condition, where);
    }
    atom* on_atom(text_t name, term_list* args, span where);
    term_list* on_term_list(arithmetic_expression* e, term_list* rest);
    term* on_term(atom* a, span where);
    term* on_term(number_range* r, span where);
    term* on_variable_term(text_t name, span where);
    equality* on_equality(arithmetic_expression* left, arithmetic_expression* right, bool double_equal, span where);
    inequality* on_inequality(arithmetic_expression* left, comparison_op op, arithmetic_expression* right, span where);
    formula_rule* on_formula_rule(formula* f, bool constraint);
    formula* on_connective(formula* left, formula_form form, formula* right, std::size_t op_at);
    formula* on_formula(formula* f);       // formula: formula_term
    formula* on_formula_term(formula* f);  // formula_term: formula_factor
    formula* on_formula_factor(atomic_formula* a);
    formula* on_parenthesised_formula(formula* f);
    formula* on_negated_formula(formula* f);  // "not", "~" or "-"
    arithmetic_expression* on_arithmetic(arithmetic_expression* left, char op, arithmetic_expression* right);
    arithmetic_expression* on_arithmetic_expression(arithmetic_expression* t);  // expression: term
    arithmetic_expression* on_arithmetic_term(arithmetic_expression* f);        // term: factor
    arithmetic_expression* on_arithmetic_factor(term* t);
    arithmetic_expression* on_parenthesised_arithmetic(arithmetic_expression* e);
    arithmetic_expression* on_absolute_arithmetic(arithmetic_expression* e);
    arithmetic_expression* on_negative_arithmetic(arithmetic_expression* f);

    // Compaction. Called with the parser's stack depth (the index of its top entry) before each
    // token is read.
    void note_scan(std::ptrdiff_t depth);
    // Called at the start of each reduction, with the index of the top entry and the rule's length.
    void note_reduction(std::ptrdiff_t depth, int length) {
        below_ = depth - length;
        // The rule's symbol takes the place of its first; where it ends is known at the next read.
        auto i = static_cast<std::size_t>(depth - length + 1);
        if (i < known_) marks_[i].records = compaction::none;
    }

  private:
    arena& records();
    text_t join(std::initializer_list<text_t> parts) { return texts_.join(parts); }
    // A list cell's text: its element's, or the element, sep and the rest's text.
    template <class List, class Item>
    List* with_list_text(List* l, const Item* item, text_t sep);

    // Trace lines (debug level 2): the parts, then a line feed; a sort's shows the lexeme read last.
    void trace_line(std::initializer_list<text_t> parts);
    void trace_sort();
    void trace_sequence(const statement_sequence* seq);
    void trace_statement();

    // A statement's text: its record's, or a comment's, directive's or raw block's as it stands.
    template <class Child>
    static text_t statement_text(const Child* child) {
        return text_of(child);
    }
    static text_t statement_text(const text_token* t) { return t->bytes; }

    // The statement's text kept (with -dd alone, not kept), then its hand-over to the readers.
    statement* finish(statement* st, text_t text, bool ahead);

    // Compaction.
    bool records_private() const;
    void compaction_reset();
    void grow_marks(std::size_t size);
    template <class T, class Drop>
    T* compact(T* r, bool once, Drop drop_children);
    formula* compacted(formula* f);
    atomic_formula* compacted(atomic_formula* f);
    formula_rule* compacted(formula_rule* r);
    constant* compacted(constant* c);
    variable* compacted(variable* v);
    object* compacted(object* o);
    object_value_list* compacted(object_value_list* l);
    arithmetic_expression* compacted(arithmetic_expression* e);

    session& s_;
    // The records, each with its text after it.
    basic_tree_builder<text_t> tree_;
    // Where the kept text of the statement being finished stands, until the next is finished.
    arena statement_texts_;
    // The kept texts of all statements so far, from where the first one's stands: they stand one
    // after another, with a line feed after each. Null while nothing is kept.
    kept_place first_place_{};
    rope kept_span_{};
    text_t kept_ = nullptr;

    classic_texts texts_;

    // Compaction: marks_[i] for i < known_ is the mark of the stack entry at index i, taken when the
    // token after it was read; everything allocated after it belongs to the entries above it and to
    // the token read ahead. The array grows like the parser's stacks, by reallocation.
    compaction::mark* marks_ = nullptr;
    std::size_t known_ = 0;
    std::size_t capacity_ = 0;
    // The index of the entry below the first symbol of the rule being reduced.
    std::ptrdiff_t below_ = -1;
    std::size_t threshold_;  // the session's compaction_threshold
    std::size_t retry_after_ = 0;
    flat_plan plan_;
    // The read-ahead token's text lives in the record arena: the bytes to put back after a rewind.
    std::string ahead_;
};

// The parser with the classic builder (classic_parser.cpp).
int parse_classic(classic_builder& b, parse_host& s);
