// The classic builder: what the grammar's actions call, one method per rule. It builds one record
// per reduction with the construct's text, so that the default program is the statements' texts
// joined; finishes statements one at a time (their text kept, their records shown to the run's
// consumers, then recycled); compacts huge statements; and writes the trace lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "parser/records.h"
#include "support/arena.h"
#include "support/text.h"

class session;

// A name as a text (no copy).
text_t name_text(const char* name, arena& a);

namespace compaction {
// Where a stack entry's subtree ended: the record arena's position and the open tail's size, each
// in 32 bits (none when unknown or larger). The marks hold for one statement: they are forgotten
// when it is finished.
struct mark {
    std::uint32_t records;
    std::uint32_t text;
};
constexpr std::uint32_t none = ~std::uint32_t{0};
// The size of a part's records from which compaction is worth its while (a quarter of a megabyte).
constexpr std::size_t usual_threshold = std::size_t{1} << 18;
}  // namespace compaction

class classic_builder {
  public:
    explicit classic_builder(session& s);
    classic_builder(const classic_builder&) = delete;
    classic_builder& operator=(const classic_builder&) = delete;
    ~classic_builder();

    // The grammar's actions, one per rule (or a few rules alike): the trace line, then the record.
    program* on_program(statement_sequence* seq);
    // where: the statement's span; ahead: whether the parser already holds the token after it.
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
    atom* on_atom(text_t name, term_list* args, span where);
    term_list* on_term_list(arithmetic_expression* e, term_list* rest);
    term* on_term(atom* a, span where);
    term* on_term(number_range* r, span where);
    term* on_variable_term(text_t name, span where);
    equality* on_equality(arithmetic_expression* left, arithmetic_expression* right, bool double_equal, span where);
    inequality* on_inequality(arithmetic_expression* left, comparison_op op, arithmetic_expression* right, span where);
    formula_rule* on_formula_rule(formula* f, bool constraint);
    // op_at: the offset of the connective's token.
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

    // The records, with their texts.
    // Statements. A list cell's text is its element's, or the element, sep and the rest's text.
    program* make_program(statement_sequence* seq);  // prints the program
    // The sequence with one more statement (seq null for the first); the list is built from the left.
    statement_sequence* make_statement_sequence(statement_sequence* seq, statement* next);
    // The trace lines of the sequence, written once the whole input has been read.
    void trace_sequence(const statement_sequence* seq);
    // where: the statement's span; ahead: whether the parser already holds the token after it.
    statement* finish_statement(const sort_declaration* d, span where, bool ahead);
    statement* finish_statement(const object_declaration* d, span where, bool ahead);
    statement* finish_statement(const constant_declaration* d, span where, bool ahead);
    statement* finish_statement(const variable_declaration* d, span where, bool ahead);
    statement* finish_statement(const rule* r, span where, bool ahead);
    statement* finish_statement(const text_token* t, span where, bool ahead);

    // Declarations.
    sort_declaration* make_sort_declaration(sort_list* list);
    sort_list* make_sort_list(sort* s, sort_list* rest, text_t sep);
    sort* make_sort(text_t name, text_t subsort);
    object_declaration* make_object_declaration(object_list* list);
    object_list* make_object_list(object* o, object_list* rest);
    object* make_object(object_value_list* values, sort* s);
    object_value_list* make_object_range(number_range* r);
    // The list is built from the left: add_object_value returns the newest cell, linked to the one
    // before and holding the text so far; finish_object_values, with the range that may end the
    // list, links the cells from the first on and writes the list's trace lines.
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

    // Trace lines (debug level 2): the parts, then a line feed; a sort's shows the lexeme read last.
    void trace_line(std::initializer_list<text_t> parts);
    void trace_sort();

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
    // Tests and the fuzzer set it small, so that small inputs are compacted too.
    void set_compaction_threshold(std::size_t bytes) { threshold_ = bytes; }

    // The text of left = right, and (when form is given) whether it became a value atom.
    text_t translate_equality(const arithmetic_expression* left, const arithmetic_expression* right,
                              equality_form* form = nullptr);
    text_t translate_constant_declaration(const constant_value* c, const sort* value_sort);
    text_t itoa(int v);

  private:
    arena& records();
    text_t join(std::initializer_list<text_t> parts) { return text_join(parts, records()); }
    text_t join(const std::vector<text_t>& parts) { return text_join(parts, records()); }
    text_t word(const char* n) { return name_text(n, records()); }
    template <class List, class Item>
    List* list_cell(Item* List::*field, Item* item, List* rest, text_t sep);
    text_t value_atom(text_t name, text_t args, text_t value);
    text_t value_atom_of(const atom* a, const arithmetic_expression* right);
    bool in_function_table(const term* t) const;
    void lone_atom_text(equality* eq, const atom* a);
    text_t sort_text(text_t name, text_t subsort);
    text_t constant_group_text(const constant_value_list* values, const sort* value_sort);
    text_t domain_lines_text(const variable_value_list* values, const sort* s);

    statement* finish(statement_kind kind, span where, text_t text);
    statement* recycle(statement* s, bool ahead);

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
    // The record of the statement being finished and its kept text: the statement sequence takes
    // what it needs of them before the next statement is finished.
    arena statement_level_;

    // The right side of every lone atom's equation (the atom true) and the -1 of every unary minus:
    // records never change once built, so one of each serves the whole run.
    arithmetic_expression* truth_ = nullptr;
    term* minus_one_ = nullptr;

    // Scratch lists, reused from call to call: models declare constants by the hundred thousand.
    std::vector<text_t> parts_, lines_, sorts_, vars_;

    // Compaction: marks_[i] for i < known_ is the mark of the stack entry at index i, taken when the
    // token after it was read; everything allocated after it belongs to the entries above it and to
    // the token read ahead. The array grows like the parser's stacks, by reallocation.
    compaction::mark* marks_ = nullptr;
    std::size_t known_ = 0;
    std::size_t capacity_ = 0;
    // The index of the entry below the first symbol of the rule being reduced.
    std::ptrdiff_t below_ = -1;
    std::size_t threshold_ = compaction::usual_threshold;
    std::size_t retry_after_ = 0;
    flat_plan plan_;
    // The read-ahead token's text lives in the record arena: the bytes to put back after a rewind.
    std::string ahead_;
};
