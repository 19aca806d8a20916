// The records of every grammar rule, with their texts.
#include "parser/parser_types.h"

#include <vector>

#include "parser/compaction.h"
#include "parser/parser_utils.h"

namespace {
// The text of a list cell: its element's text, or the element, sep and the rest's text.
text_t cell_text(text_t item, text_t sep, text_t rest) { return rest ? text_join({item, sep, rest}) : item; }

// One template builds the cells of several list kinds: the pointer to member says which field of
// the cell takes the element. The rest must already be finished, since its text becomes the tail
// of this one, so such lists grow from their last element backwards and the head's text covers the
// whole list. A null rest makes the last cell.
template <class List, class Item>
List* list_cell(Item* List::*field, Item* item, List* rest, text_t sep) {
    List* l = new_record<List>(statement_arena);
    l->*field = item;
    l->next = rest;
    l->text = cell_text(item->text, sep, rest ? rest->text : nullptr);
    return l;
}
}  // namespace

// One record serves the whole sequence and is changed in place, so the pointer returned for the
// first statement stays the same for all later ones. It lives in the permanent arena because it
// must outlast the resets between statements.
statement_sequence* make_statement_sequence(statement_sequence* seq, statement* next) {
    if (!seq) {
        seq = new_statement_sequence();
        if (next->text) {
            // The rope record is copied and text points at the copy, so widening span for a later
            // statement shows through text and leaves the statement's own record alone. A first
            // statement without text leaves text null, and the branch below then never extends it.
            seq->span = *next->text;
            seq->text = &seq->span;
        }
    } else if (seq->text && next->text) {
        // The kept texts of the statements stand one after another, with a line feed after each.
        seq->span = kept_span(seq->text, next->text);
    }
    // Only the newest statement is held; the earlier ones remain as the count and the span.
    seq->statement = next;
    ++seq->length;
    return seq;
}

// The sequence has no links to its earlier statements, so length alone decides the number of
// passes: three statements make three.
void trace_sequence(const statement_sequence* seq) {
    // Written as a right-recursive list would be reduced: one line per statement, at the end.
    for (std::size_t i = 0; i < seq->length; ++i) TRACE(LIT("statement sequence found"));
}

// Declarations.

sort_declaration* make_sort_declaration(sort_list* list) {
    sort_declaration* d = new_sort_declaration();
    d->sort_list = list;
    // The same rope is shared, not joined anew; the declaration adds nothing to its list's text.
    d->text = list->text;
    return d;
}

// The separator comes from the caller here, while the other users of list_cell fix theirs.
sort_list* make_sort_list(sort* s, sort_list* rest, text_t sep) { return list_cell(&sort_list::sort, s, rest, sep); }

sort* make_sort(text_t name, text_t subsort) {
    sort* s = new_sort();
    // The record keeps just the characters; make_object turns them into a text again with
    // name_text.
    s->name = name->bytes();
    s->subsort_name = subsort ? subsort->bytes() : nullptr;
    s->text = sort_text(name, subsort);
    return s;
}

object_declaration* make_object_declaration(object_list* list) {
    object_declaration* d = new_object_declaration();
    d->object_list = list;
    d->text = list->text;
    return d;
}

// Each object's text already ends in ")." so a line feed is enough between two of them, and none
// follows the last.
object_list* make_object_list(object* o, object_list* rest) {
    return list_cell(&object_list::object, o, rest, LIT("\n"));
}

object* make_object(object_value_list* values, sort* s) {
    object* o = new_object();
    o->object_value_list = values;
    o->sort = s;
    o->text = text_join({name_text(s->name), LIT("("), values->text, LIT(").")});
    // This stands before compacted, which may give back the memory of the sort's record: s must
    // not be read after that call. A sort is entered with one argument, a constant below with as
    // many as it declares.
    enter_symbol(s->name, false, 1);
    return compacted(o);
}

// A range is a list of one cell: object_value and next stay null from the zeroed record.
object_value_list* make_object_range(number_range* r) {
    object_value_list* l = new_object_value_list();
    l->number_range = r;
    l->length = 1;
    l->text = r->text;
    return l;
}

// While the list is being read, next points backwards, from the newest cell to the one before. For
// a;b;c the cell returned last is c, with length 3 and the text "a;b;c".
object_value_list* add_object_value(object_value_list* before, object_value* v) {
    object_value_list* l = new_object_value_list();
    l->object_value = v;
    l->next = before;
    // The count is carried from cell to cell because compaction clears next, after which the cells
    // can no longer be counted by walking.
    l->length = before ? before->length + 1 : 1;
    l->text = before ? text_join({before->text, LIT(";"), v->text}) : v->text;
    return compacted(l);
}

// Takes the newest cell, which must not be null, and returns the first. With the values a, b, c
// and the range 1..3, the links c, b, a become a, b, c, range, and the first cell's text becomes
// "a;b;c;1..3". The later value cells keep the text they had while the list grew, so b still says
// "a;b": only the first cell's text stands for the list.
object_value_list* finish_object_values(object_value_list* last, number_range* r) {
    std::size_t length = last->length;
    text_t text = r ? text_join({last->text, LIT(";"), r->text}) : last->text;
    // The cells were linked to the one before: turn the links round, the range's cell last.
    object_value_list* rest = r ? make_object_range(r) : nullptr;
    for (object_value_list* l = last; l;) {
        // The old link is saved before the next line overwrites it; without it the walk would lose
        // the remaining cells.
        object_value_list* before = l->next;
        l->next = rest;
        rest = l;
        l = before;
    }
    // The first cell holds the whole list's text. Compacted, the list is its last cell alone.
    rest->text = text;
    // Counted from length, not from the links, so a compacted list gives as many lines as a full
    // one: three values and a range make four.
    for (std::size_t i = 0; i < length + (r ? 1 : 0); ++i) TRACE(LIT("object value list found"));
    return rest;
}

// A null name means that the integer is the bound and is written in its place. The amount
// subtracted goes into the text alone and is not stored in the record: low 1, high_name n and less
// 1 give "1..n-1".
number_range* make_range(int low, int high, text_t low_name, text_t high_name, int less, bool has_less) {
    number_range* r = new_number_range();
    r->low = low;
    r->high = high;
    r->low_name = low_name ? low_name->bytes() : nullptr;
    r->high_name = high_name ? high_name->bytes() : nullptr;
    text_t from = low_name ? low_name : itoa(low);
    text_t to = high_name ? high_name : itoa(high);
    r->text = has_less ? text_join({from, LIT(".."), to, LIT("-"), itoa(less)}) : text_join({from, LIT(".."), to});
    return r;
}

number_range* make_number(int n) {
    number_range* r = new_number_range();
    r->low = n;
    // no_bound marks a single number, so that it can share the record type of ranges.
    r->high = no_bound;
    r->text = itoa(n);
    return r;
}

object_value* make_name_value(text_t name) {
    object_value* v = new_object_value();
    v->name = name->bytes();
    v->text = name;
    return v;
}

// The name stays null, which is what tells the number 0 from a named value, whose number is also
// 0.
object_value* make_number_value(int n) {
    object_value* v = new_object_value();
    v->number = n;
    v->text = itoa(n);
    return v;
}

constant_declaration* make_constant_declaration(constant_list* list) {
    constant_declaration* d = new_constant_declaration();
    d->constant_list = list;
    // Constant and variable declarations end their text with a line feed of their own; sort and
    // object declarations take their list's text as it is.
    d->text = text_join({list->text, LIT("\n")});
    return d;
}

constant_list* make_constant_list(constant* c, constant_list* rest) {
    return list_cell(&constant_list::constant, c, rest, LIT("\n"));
}

constant* make_constant(constant_value_list* values, sort* value_sort) {
    constant* c = new_constant();
    c->constant_value_list = values;
    c->sort = value_sort;
    // The text is made while the values and the sort can still be read; the compacted copy has
    // neither.
    c->text = constant_group_text(values, value_sort);
    return compacted(c);
}

constant_value_list* make_constant_value_list(constant_value* v, constant_value_list* rest) {
    return list_cell(&constant_value_list::constant_value, v, rest, LIT(","));
}

// Without argument sorts the text is the bare name, with no empty parentheses.
constant_value* make_constant_value(text_t name, sort_list* argument_sorts) {
    constant_value* c = new_constant_value();
    c->name = name->bytes();
    c->argument_sort_list = argument_sorts;
    c->text = argument_sorts ? text_join({name, LIT("("), argument_sorts->text, LIT(")")}) : name;
    // Sort lists are not compacted, so walking the links finds every cell. A constant with two
    // argument sorts is entered with arity 2, one without any with 0.
    int arity = 0;
    for (const sort_list* l = argument_sorts; l; l = l->next) ++arity;
    enter_symbol(c->name, true, arity);
    return c;
}

variable_declaration* make_variable_declaration(variable_list* list) {
    variable_declaration* d = new_variable_declaration();
    d->variable_list = list;
    d->text = text_join({list->text, LIT("\n")});
    return d;
}

variable_list* make_variable_list(variable* v, variable_list* rest) {
    return list_cell(&variable_list::variable, v, rest, LIT("\n"));
}

variable* make_variable(variable_value_list* values, sort* s) {
    variable* v = new_variable();
    v->variable_value_list = values;
    v->sort = s;
    // As for constants, the text comes first, because compaction may drop both children.
    v->text = domain_lines_text(values, s);
    return compacted(v);
}

variable_value_list* make_variable_value_list(variable_value* v, variable_value_list* rest) {
    return list_cell(&variable_value_list::variable_value, v, rest, LIT(","));
}

variable_value* make_variable_value(text_t name) {
    variable_value* v = new_variable_value();
    v->name = name->bytes();
    v->text = name;
    return v;
}

// Rules and formulas.

rule* make_rule(formula_rule* f) {
    rule* r = new_rule();
    r->kind = rule_kind::formula_rule;
    r->formula_rule = f;
    r->text = f->text;
    return r;
}

// A formula p gives "p." as a rule and "<- p." as a constraint.
formula_rule* make_formula_rule(formula* f, bool constraint) {
    formula_rule* r = new_formula_rule();
    r->formula = f;
    r->constraint = constraint;
    r->text = constraint ? text_join({LIT("<- "), f->text, LIT(".")}) : text_join({f->text, LIT(".")});
    return compacted(r);
}

// Takes only the four two-sided forms; any other would leave sep null. The child texts are joined
// as they stand, with no parentheses added for precedence.
formula* connective(formula* left, formula_form form, formula* right) {
    text_t sep = nullptr;
    switch (form) {
    case formula_form::conjunction: sep = LIT(" & "); break;
    case formula_form::disjunction: sep = LIT(" | "); break;
    case formula_form::left_implication: sep = LIT(" <- "); break;
    case formula_form::right_implication: sep = LIT(" -> "); break;
    default: break;
    }
    formula* f = new_formula();
    f->form = form;
    f->left = left;
    f->right = right;
    f->text = text_join({left->text, sep, right->text});
    // The record returned may be a copy at another address, with its children cleared. From here
    // on f, left and right may point into memory that was given back, so callers must go on with
    // the result alone.
    return compacted(f);
}

formula* negation(formula* negated) {
    formula* f = new_formula();
    f->form = formula_form::negation;
    f->left = negated;
    f->text = text_join({LIT("not "), negated->text});
    return compacted(f);
}

// Parentheses get a record and text of their own, which is why the other formula makers can join
// texts without working out where grouping is needed.
formula* parenthesised(formula* inner) {
    formula* f = new_formula();
    f->form = formula_form::parentheses;
    f->left = inner;
    f->text = text_join({LIT("("), inner->text, LIT(")")});
    return compacted(f);
}

formula* atomic(atomic_formula* a) {
    formula* f = new_formula();
    f->form = formula_form::atomic;
    f->atomic_formula = a;
    f->text = a->text;
    return compacted(f);
}

// In the three overloads kind and the member of child are set together: kind is the only sign of
// which pointer is held.
atomic_formula* make_atomic_formula(equality* e) {
    atomic_formula* f = new_atomic_formula();
    f->kind = atomic_formula_kind::equality;
    f->child.equality = e;
    f->text = e->text;
    return compacted(f);
}

atomic_formula* make_atomic_formula(inequality* c) {
    atomic_formula* f = new_atomic_formula();
    f->kind = atomic_formula_kind::comparison;
    f->child.inequality = c;
    f->text = c->text;
    return compacted(f);
}

atomic_formula* make_atomic_formula(aggregate* a) {
    atomic_formula* f = new_atomic_formula();
    f->kind = atomic_formula_kind::aggregate;
    f->child.aggregate = a;
    f->text = a->text;
    return compacted(f);
}

atomic_formula* boolean_abbreviation(atom* a) {
    // The right side, the atom "true" as a single-term expression, is the same in every abbreviation;
    // records never change once built, so one copy serves them all.
    static atom truth{"true", nullptr, {}, LIT("true")};
    // Being static, these records lie outside the statement arena, so neither a reset nor a rewind
    // takes them away. They are shared by all statements and must not be written to.
    static term truth_term{term_kind::atom, false, {&truth}, {}, truth.text};
    static arithmetic_expression truth_expression{
        expression_kind::single_term, {&truth_term}, nullptr, ' ', truth_term.text};
    equality* eq = new_equality();
    eq->lone_atom = true;
    eq->where = a->where;
    term* t = make_atom_term(a);
    t->where = a->where;
    eq->left = term_expression(t);
    eq->right = &truth_expression;
    // make_atomic_formula reads eq->text, and nothing else here sets it, so this call has to come
    // first.
    lone_atom_text(eq, a);
    return make_atomic_formula(eq);
}

// Both bounds and colon_list may be null, and_list may not. Bounds 1 and 2, elements p and q and a
// colon list r give "1{p, q : r}2", with no space between a bound and its brace.
aggregate* make_aggregate(object_value* lower, possibly_negated_atomic_formula_and_list* and_list,
                          atomic_formula_colon_list* colon_list, object_value* upper) {
    aggregate* a = new_aggregate();
    a->lower = lower;
    a->upper = upper;
    a->and_list = and_list;
    a->colon_list = colon_list;
    static std::vector<text_t> parts;  // scratch, reused
    parts.clear();
    if (lower) parts.push_back(lower->text);
    parts.insert(parts.end(), {LIT("{"), and_list->text});
    if (colon_list) parts.insert(parts.end(), {LIT(" : "), colon_list->text});
    parts.push_back(LIT("}"));
    if (upper) parts.push_back(upper->text);
    a->text = text_join(parts);
    return a;
}

atomic_formula_colon_list* make_colon_list(atomic_formula* f, atomic_formula_colon_list* rest) {
    return list_cell(&atomic_formula_colon_list::atomic_formula, f, rest, LIT(" : "));
}

// The separator depends on this element, not on the next: p, negated q and r, built from the
// right, give "p, not q,r".
possibly_negated_atomic_formula_and_list* and_element(bool negated, atomic_formula* f,
                                                      possibly_negated_atomic_formula_and_list* next) {
    possibly_negated_atomic_formula_and_list* l = new_possibly_negated_atomic_formula_and_list();
    l->negated = negated;
    l->atomic_formula = f;
    l->next = next;
    // A plain element is followed by ", ", a negated one by ",".
    if (!next)
        l->text = negated ? text_join({LIT("not "), f->text}) : f->text;
    else if (negated)
        l->text = text_join({LIT("not "), f->text, LIT(","), next->text});
    else
        l->text = text_join({f->text, LIT(", "), next->text});
    return l;
}

equality* make_equality(arithmetic_expression* left, arithmetic_expression* right, bool double_equal) {
    equality* e = new_equality();
    e->left = left;
    e->right = right;
    if (double_equal) {
        e->form = equality_form::double_equal;
        e->text = text_join({left->text, LIT(" == "), right->text});
    } else {
        // One call yields both results: the text is returned and the form is written through the
        // pointer. With "==" the form is known and the two sides are joined untranslated.
        e->text = translate_equality(left, right, &e->form);
    }
    return e;
}

inequality* comparison(arithmetic_expression* left, comparison_op op, arithmetic_expression* right) {
    inequality* c = new_inequality();
    c->left = left;
    c->op = op;
    c->right = right;
    if (op == comparison_op::not_equal) {
        // Written as a negated equality, so that the two sides go through the same translation as
        // in make_equality; the form it finds is not wanted here.
        c->text = text_join({LIT("not ("), translate_equality(left, right), LIT(")")});
    } else {
        // Indexed by the value of op, so the first four enumerators of comparison_op must keep
        // this order; not_equal has been dealt with above.
        static const rope seps[] = {{" < ", 3}, {" <= ", 4}, {" > ", 3}, {" >= ", 4}};
        c->text = text_join({left->text, &seps[static_cast<int>(op)], right->text});
    }
    return c;
}

// Atoms, terms and arithmetic.

atom* make_atom(text_t name, term_list* args) {
    atom* a = new_atom();
    a->name = name->bytes();
    a->term_list = args;
    a->text = args ? text_join({name, LIT("("), args->text, LIT(")")}) : name;
    return a;
}

term_list* make_term_list(arithmetic_expression* e, term_list* rest) {
    return list_cell(&term_list::arithmetic_expression, e, rest, LIT(","));
}

// The term's where is not filled in here; boolean_abbreviation copies it from the atom itself.
term* make_atom_term(atom* a) {
    term* t = new_term();
    t->kind = term_kind::atom;
    t->child.atom = a;
    t->text = a->text;
    return t;
}

term* make_range_term(number_range* r) {
    term* t = new_term();
    t->kind = term_kind::number_or_variable;
    t->child.number_range = r;
    t->text = r->text;
    return t;
}

term* make_variable_term(text_t name) {
    term* t = new_term();
    t->kind = term_kind::number_or_variable;
    // Ranges and variables share one kind, so this flag alone tells whether child holds a name or
    // a number_range.
    t->is_variable = true;
    t->child.variable = name->bytes();
    t->text = name;
    return t;
}

// The result is not passed to compacted, which returns single terms unchanged: the translation of
// an equality still needs the atom below.
arithmetic_expression* term_expression(term* t) {
    arithmetic_expression* e = new_arithmetic_expression();
    e->kind = expression_kind::single_term;
    e->left.term = t;
    e->op = ' ';
    e->text = t->text;
    return e;
}

arithmetic_expression* binary(arithmetic_expression* left, char op, arithmetic_expression* right) {
    text_t sep = nullptr;
    switch (op) {
    case '+': sep = LIT(" + "); break;
    case '-': sep = LIT(" - "); break;
    case '*': sep = LIT(" * "); break;
    case '/': sep = LIT(" / "); break;
    case '%': sep = LIT(" #mod "); break;
    // Every operator not listed above is written as a power, so a new one needs its own case
    // before this line.
    default: sep = LIT(" ** "); break;
    }
    arithmetic_expression* e = new_arithmetic_expression();
    e->kind = expression_kind::operation;
    e->left.expression = left;
    e->right = right;
    e->op = op;
    e->text = text_join({left->text, sep, right->text});
    return compacted(e);
}

arithmetic_expression* parenthesised_expression(arithmetic_expression* inner) {
    arithmetic_expression* e = new_arithmetic_expression();
    e->kind = expression_kind::parentheses;
    e->left.expression = inner;
    e->op = ' ';
    e->text = text_join({LIT("("), inner->text, LIT(")")});
    return compacted(e);
}

arithmetic_expression* absolute_value(arithmetic_expression* inner) {
    arithmetic_expression* e = new_arithmetic_expression();
    e->kind = expression_kind::absolute;
    e->left.expression = inner;
    // An operator code of its own, beside the kind; parentheses and single terms carry a blank
    // instead.
    e->op = 'a';
    e->text = text_join({LIT("#abs("), inner->text, LIT(")")});
    return compacted(e);
}

arithmetic_expression* unary_minus(arithmetic_expression* operand) {
    // The product with the constant -1: one record serves every minus, since records never change
    // once built.
    static number_range minus_one_range{-1, no_bound, nullptr, nullptr, LIT("-1")};
    static term minus_one{
        term_kind::number_or_variable, false, {.number_range = &minus_one_range}, {}, minus_one_range.text};
    arithmetic_expression* e = new_arithmetic_expression();
    e->kind = expression_kind::unary_minus;
    // The left side holds a term here, while the other kinds that are not single terms put an
    // expression there: check kind before following left. Compaction clears the pointer in the
    // copy only, so the shared record is untouched.
    e->left.term = &minus_one;
    e->right = operand;
    e->op = '*';
    // An operand x becomes "(-1 * x)"; the parentheses keep the product together when the text is
    // joined into a larger expression.
    e->text = text_join({LIT("(-1 * "), operand->text, LIT(")")});
    return compacted(e);
}
