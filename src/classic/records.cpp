// The records of every grammar rule, with their texts.
#include <vector>

#include "classic/builder.h"
#include "session/session.h"

// Builds a statement's tree from the leaves up: finished parts are handed in, a record for the
// whole is allocated in the statement arena and linked to them, and its text is joined from
// theirs. Formulas, operations, object value lists, rules and declaration groups then go through
// compacted(), which may return another record with its child pointers cleared. So callers must go
// on with the returned pointer and rely on its text, not on its children. The statement sequence
// is kept in the permanent arena instead, because it outlasts the statements.
#define TRACE(...)                                        \
    do {                                                  \
        if (s_.opt.debug == 2) trace_line({__VA_ARGS__}); \
    } while (0)

// A list cell's text: its element's text, or the element, sep and the rest's text.
template <class List, class Item>
List* classic_builder::list_cell(Item* List::*field, Item* item, List* rest, text_t sep) {
    // rest is complete before this cell is made, so the cells are linked front to back: item a, a
    // comma as sep and a rest with the text b,c give a,b,c. A last cell shares its item's text
    // pointer.
    List* l = new_record<List>(records());
    l->*field = item;
    l->next = rest;
    l->text = rest ? join({item->text, sep, rest->text}) : item->text;
    return l;
}

// One record serves the whole program: the first call creates it, later calls extend its span and
// return the same pointer. statement is the latest one only, as finish() gives back the one
// before. With the first text at offset 100 and the newest at 130 with 20 bytes, the span is 50
// bytes long; it takes in the line feeds between statements but not the one after the last.
statement_sequence* classic_builder::make_statement_sequence(statement_sequence* seq, statement* next) {
    if (!seq) {
        seq = new_record<statement_sequence>(s_.permanent_arena);
        // Without program printing a statement has no text; seq->text then stays null and later
        // calls leave the span alone.
        if (next->text) {
            // The statement's own record of where its text stands is recycled with it.
            seq->place = *static_cast<const kept_place*>(next->text->ptr);
            seq->span = rope{&seq->place, next->text->n};
            seq->text = &seq->span;
        }
    } else if (seq->text && next->text) {
        // The kept texts of the statements stand one after another, with a line feed after each.
        seq->span =
            rope{&seq->place, rope::kept_bit | (next->text->offset() + next->text->count() - seq->place.offset)};
    }
    seq->statement = next;
    ++seq->length;
    return seq;
}

void classic_builder::trace_sequence(const statement_sequence* seq) {
    // Written as a right-recursive list would be reduced: one line per statement, at the end.
    for (std::size_t i = 0; i < seq->length; ++i) TRACE(LIT("statement sequence found"));
}

// Declarations.

sort_declaration* classic_builder::make_sort_declaration(sort_list* list) {
    sort_declaration* d = new_record<sort_declaration>(records());
    d->sort_list = list;
    d->text = list->text;
    return d;
}

sort_list* classic_builder::make_sort_list(sort* s, sort_list* rest, text_t sep) {
    return list_cell(&sort_list::sort, s, rest, sep);
}

sort* classic_builder::make_sort(text_t name, text_t subsort) {
    sort* s = new_record<sort>(records());
    s->name = name->bytes();
    s->subsort_name = subsort ? subsort->bytes() : nullptr;
    s->text = sort_text(name, subsort);
    return s;
}

object_declaration* classic_builder::make_object_declaration(object_list* list) {
    object_declaration* d = new_record<object_declaration>(records());
    d->object_list = list;
    d->text = list->text;
    return d;
}

object_list* classic_builder::make_object_list(object* o, object_list* rest) {
    return list_cell(&object_list::object, o, rest, LIT("\n"));
}

object* classic_builder::make_object(object_value_list* values, sort* s) {
    object* o = new_record<object>(records());
    o->object_value_list = values;
    o->sort = s;
    o->text = join({word(s->name), LIT("("), values->text, LIT(").")});
    // Has to come before compacted(), which can rewind the arena over the sort record s, so that
    // s->name could no longer be read. The arity is 1, as in the text above: sort block with the
    // values a;b gives block(a;b).
    s_.enter_symbol(s->name, false, 1);
    return compacted(o);
}

object_value_list* classic_builder::make_object_range(number_range* r) {
    object_value_list* l = new_record<object_value_list>(records());
    l->number_range = r;
    l->length = 1;
    l->text = r->text;
    return l;
}

// next points to the value before this one, so the chain runs backwards while the text is in
// reading order: a;b followed by c gives a cell of length 3 with the text a;b;c. Compaction clears
// next but keeps length, so the count must be read from the cell, not found by walking.
object_value_list* classic_builder::add_object_value(object_value_list* before, object_value* v) {
    object_value_list* l = new_record<object_value_list>(records());
    l->object_value = v;
    l->next = before;
    l->length = before ? before->length + 1 : 1;
    l->text = before ? join({before->text, LIT(";"), v->text}) : v->text;
    return compacted(l);
}

object_value_list* classic_builder::finish_object_values(object_value_list* last, number_range* r) {
    // Both are read before turn_round() relinks the chain, since the cell added last is the one
    // with the full count and text. last must not be null.
    std::size_t length = last->length;
    text_t text = r ? join({last->text, LIT(";"), r->text}) : last->text;
    // The range's cell comes last.
    object_value_list* rest = turn_round(last, r ? make_object_range(r) : nullptr);
    // The first cell holds the whole list's text. Compacted, the list is its last cell alone.
    rest->text = text;
    // Goes by the stored count, as a compacted chain has fewer cells than values: three values and
    // a range give four lines.
    for (std::size_t i = 0; i < length + (r ? 1 : 0); ++i) TRACE(LIT("object value list found"));
    return rest;
}

// A bound with a name is printed by that name, otherwise by its number: low 1, high_name n and
// less 1 give 1..n-1. Without has_less, less is left out of the text.
number_range* classic_builder::make_range(int low, int high, text_t low_name, text_t high_name, int less,
                                          bool has_less) {
    number_range* r = new_record<number_range>(records());
    r->low = low;
    r->high = high;
    r->low_name = low_name ? low_name->bytes() : nullptr;
    r->high_name = high_name ? high_name->bytes() : nullptr;
    r->less = less;
    r->has_less = has_less;
    text_t from = low_name ? low_name : itoa(low);
    text_t to = high_name ? high_name : itoa(high);
    r->text = has_less ? join({from, LIT(".."), to, LIT("-"), itoa(less)}) : join({from, LIT(".."), to});
    return r;
}

number_range* classic_builder::make_number(int n) {
    number_range* r = new_record<number_range>(records());
    r->low = n;
    // no_bound marks a single number as opposed to a range, so high must not be read as a value
    // here.
    r->high = no_bound;
    r->text = itoa(n);
    return r;
}

object_value* classic_builder::make_name_value(text_t name) {
    object_value* v = new_record<object_value>(records());
    v->name = name->bytes();
    v->text = name;
    return v;
}

object_value* classic_builder::make_number_value(int n) {
    object_value* v = new_record<object_value>(records());
    v->number = n;
    v->text = itoa(n);
    return v;
}

// Adds a line feed of its own to the one that follows each kept statement, unlike sort and object
// declarations, which share their list's text.
constant_declaration* classic_builder::make_constant_declaration(constant_list* list) {
    constant_declaration* d = new_record<constant_declaration>(records());
    d->constant_list = list;
    d->text = join({list->text, LIT("\n")});
    return d;
}

constant_list* classic_builder::make_constant_list(constant* c, constant_list* rest) {
    return list_cell(&constant_list::constant, c, rest, LIT("\n"));
}

constant* classic_builder::make_constant(constant_value_list* values, sort* value_sort) {
    constant* c = new_record<constant>(records());
    c->constant_value_list = values;
    c->sort = value_sort;
    // Made while the values and the sort can still be read; compacted() may clear both pointers.
    // The names were entered as symbols earlier, by make_constant_value(). make_variable() keeps
    // the same order for its text.
    c->text = constant_group_text(values, value_sort);
    return compacted(c);
}

constant_value_list* classic_builder::make_constant_value_list(constant_value* v, constant_value_list* rest) {
    return list_cell(&constant_value_list::constant_value, v, rest, LIT(","));
}

constant_value* classic_builder::make_constant_value(text_t name, sort_list* argument_sorts) {
    constant_value* c = new_record<constant_value>(records());
    c->name = name->bytes();
    c->argument_sort_list = argument_sorts;
    c->text = argument_sorts ? join({name, LIT("("), argument_sorts->text, LIT(")")}) : name;
    // The arity is the number of cells in the sort list: p with the sorts s,t gives the text
    // p(s,t) and arity 2, and a null list gives plain p and arity 0.
    int arity = 0;
    for (const sort_list* l = argument_sorts; l; l = l->next) ++arity;
    s_.enter_symbol(c->name, true, arity);
    return c;
}

variable_declaration* classic_builder::make_variable_declaration(variable_list* list) {
    variable_declaration* d = new_record<variable_declaration>(records());
    d->variable_list = list;
    d->text = join({list->text, LIT("\n")});
    return d;
}

variable_list* classic_builder::make_variable_list(variable* v, variable_list* rest) {
    return list_cell(&variable_list::variable, v, rest, LIT("\n"));
}

variable* classic_builder::make_variable(variable_value_list* values, sort* s) {
    variable* v = new_record<variable>(records());
    v->variable_value_list = values;
    v->sort = s;
    v->text = domain_lines_text(values, s);
    return compacted(v);
}

variable_value_list* classic_builder::make_variable_value_list(variable_value* v, variable_value_list* rest) {
    return list_cell(&variable_value_list::variable_value, v, rest, LIT(","));
}

variable_value* classic_builder::make_variable_value(text_t name) {
    variable_value* v = new_record<variable_value>(records());
    v->name = name->bytes();
    v->text = name;
    return v;
}

// Rules and formulas.

rule* classic_builder::make_rule(formula_rule* f) {
    rule* r = new_record<rule>(records());
    r->kind = rule_kind::formula_rule;
    r->formula_rule = f;
    r->text = f->text;
    return r;
}

formula_rule* classic_builder::make_formula_rule(formula* f, bool constraint) {
    formula_rule* r = new_record<formula_rule>(records());
    r->formula = f;
    r->constraint = constraint;
    r->text = constraint ? join({LIT("<- "), f->text, LIT(".")}) : join({f->text, LIT(".")});
    return compacted(r);
}

// Adds no brackets, so grouping shows only where parenthesised() has put them: (p | q) and r under
// conjunction give (p | q) & r. form has to be one of the four binary forms, the only ones with a
// separator here.
formula* classic_builder::connective(formula* left, formula_form form, formula* right) {
    text_t sep = nullptr;
    switch (form) {
    case formula_form::conjunction: sep = LIT(" & "); break;
    case formula_form::disjunction: sep = LIT(" | "); break;
    case formula_form::left_implication: sep = LIT(" <- "); break;
    case formula_form::right_implication: sep = LIT(" -> "); break;
    default: break;
    }
    formula* f = new_record<formula>(records());
    f->form = form;
    f->left = left;
    f->right = right;
    f->text = join({left->text, sep, right->text});
    return compacted(f);
}

formula* classic_builder::negation(formula* negated) {
    formula* f = new_record<formula>(records());
    f->form = formula_form::negation;
    f->left = negated;
    f->text = join({LIT("not "), negated->text});
    return compacted(f);
}

formula* classic_builder::parenthesised(formula* inner) {
    formula* f = new_record<formula>(records());
    f->form = formula_form::parentheses;
    f->left = inner;
    f->text = join({LIT("("), inner->text, LIT(")")});
    return compacted(f);
}

formula* classic_builder::atomic(atomic_formula* a) {
    formula* f = new_record<formula>(records());
    f->form = formula_form::atomic;
    f->atomic_formula = a;
    f->text = a->text;
    return compacted(f);
}

// kind tells which member of child is set, here and in the two overloads below. A compacted
// formula keeps its kind though child is cleared, so a kind does not promise a child.
atomic_formula* classic_builder::make_atomic_formula(equality* e) {
    atomic_formula* f = new_record<atomic_formula>(records());
    f->kind = atomic_formula_kind::equality;
    f->child.equality = e;
    f->text = e->text;
    return compacted(f);
}

atomic_formula* classic_builder::make_atomic_formula(inequality* c) {
    atomic_formula* f = new_record<atomic_formula>(records());
    f->kind = atomic_formula_kind::comparison;
    f->child.inequality = c;
    f->text = c->text;
    return compacted(f);
}

atomic_formula* classic_builder::make_atomic_formula(aggregate* a) {
    atomic_formula* f = new_record<atomic_formula>(records());
    f->kind = atomic_formula_kind::aggregate;
    f->child.aggregate = a;
    f->text = a->text;
    return compacted(f);
}

// An atom standing alone as a formula becomes an equality with the atom on the left and true on
// the right; lone_atom tells it from an equality that was written out.
atomic_formula* classic_builder::boolean_abbreviation(atom* a) {
    equality* eq = new_record<equality>(records());
    eq->lone_atom = true;
    eq->where = a->where;
    term* t = make_atom_term(a);
    t->where = a->where;
    eq->left = term_expression(t);
    // One record in the permanent arena shared by all such equalities, so it must not be changed
    // through any of them.
    eq->right = truth_;
    // Has to come before make_atomic_formula(), which takes over eq->text; nothing above has set
    // it.
    lone_atom_text(eq, a);
    return make_atomic_formula(eq);
}

// A null bound or colon list leaves its piece out. Bounds 1 and 3, the element p(X) and the colon
// list q(X) give 1{p(X) : q(X)}3, with no space outside the braces.
aggregate* classic_builder::make_aggregate(object_value* lower, possibly_negated_atomic_formula_and_list* and_list,
                                           atomic_formula_colon_list* colon_list, object_value* upper) {
    aggregate* a = new_record<aggregate>(records());
    a->lower = lower;
    a->upper = upper;
    a->and_list = and_list;
    a->colon_list = colon_list;
    // A scratch vector kept between calls. It must be cleared first, or the pieces of the previous
    // aggregate would stand in front of this one's.
    std::vector<text_t>& parts = parts_;
    parts.clear();
    if (lower) parts.push_back(lower->text);
    parts.insert(parts.end(), {LIT("{"), and_list->text});
    if (colon_list) parts.insert(parts.end(), {LIT(" : "), colon_list->text});
    parts.push_back(LIT("}"));
    if (upper) parts.push_back(upper->text);
    a->text = join(parts);
    return a;
}

atomic_formula_colon_list* classic_builder::make_colon_list(atomic_formula* f, atomic_formula_colon_list* rest) {
    return list_cell(&atomic_formula_colon_list::atomic_formula, f, rest, LIT(" : "));
}

possibly_negated_atomic_formula_and_list* classic_builder::and_element(bool negated, atomic_formula* f,
                                                                       possibly_negated_atomic_formula_and_list* next) {
    // Elements are added from the right: after r alone, a plain q gives "q, r", and a negated p in
    // front of that gives "not p,q, r".
    possibly_negated_atomic_formula_and_list* l = new_record<possibly_negated_atomic_formula_and_list>(records());
    l->negated = negated;
    l->atomic_formula = f;
    l->next = next;
    // A plain element is followed by ", ", a negated one by ",".
    if (!next)
        l->text = negated ? join({LIT("not "), f->text}) : f->text;
    else if (negated)
        l->text = join({LIT("not "), f->text, LIT(","), next->text});
    else
        l->text = join({f->text, LIT(", "), next->text});
    return l;
}

equality* classic_builder::make_equality(arithmetic_expression* left, arithmetic_expression* right, bool double_equal) {
    equality* e = new_record<equality>(records());
    e->left = left;
    e->right = right;
    // The double form is printed as written. Otherwise translate_equality() supplies the text and
    // sets e->form through the pointer; it reads a single-term operand's atom, so that record must
    // still be there.
    if (double_equal) {
        e->form = equality_form::double_equal;
        e->text = join({left->text, LIT(" == "), right->text});
    } else {
        e->text = translate_equality(left, right, &e->form);
    }
    return e;
}

inequality* classic_builder::comparison(arithmetic_expression* left, comparison_op op, arithmetic_expression* right) {
    inequality* c = new_record<inequality>(records());
    c->left = left;
    c->op = op;
    c->right = right;
    if (op == comparison_op::not_equal) {
        c->text = join({LIT("not ("), translate_equality(left, right), LIT(")")});
    } else {
        // Indexed by the operator's value, so the four ordering operators must be numbered 0 to 3
        // in this order; not_equal has been handled above. The array is static because a joined
        // text may point into it after the return.
        static const rope seps[] = {{" < ", 3}, {" <= ", 4}, {" > ", 3}, {" >= ", 4}};
        c->text = join({left->text, &seps[static_cast<int>(op)], right->text});
    }
    return c;
}

// Atoms, terms and arithmetic.

atom* classic_builder::make_atom(text_t name, term_list* args) {
    atom* a = new_record<atom>(records());
    a->name = name->bytes();
    a->term_list = args;
    a->text = args ? join({name, LIT("("), args->text, LIT(")")}) : name;
    return a;
}

term_list* classic_builder::make_term_list(arithmetic_expression* e, term_list* rest) {
    return list_cell(&term_list::arithmetic_expression, e, rest, LIT(","));
}

term* classic_builder::make_atom_term(atom* a) {
    term* t = new_record<term>(records());
    t->kind = term_kind::atom;
    t->child.atom = a;
    t->text = a->text;
    return t;
}

term* classic_builder::make_range_term(number_range* r) {
    term* t = new_record<term>(records());
    t->kind = term_kind::number_or_variable;
    t->child.number_range = r;
    t->text = r->text;
    return t;
}

term* classic_builder::make_variable_term(text_t name) {
    term* t = new_record<term>(records());
    // make_range_term() uses the same kind, so is_variable has to be checked before child is read:
    // it holds a name here and a number_range there.
    t->kind = term_kind::number_or_variable;
    t->is_variable = true;
    t->child.variable = name->bytes();
    t->text = name;
    return t;
}

// left holds a term here but an expression in an operation, so kind has to be checked first. The
// record is not compacted, which keeps its atom reachable for translate_equality().
arithmetic_expression* classic_builder::term_expression(term* t) {
    arithmetic_expression* e = new_record<arithmetic_expression>(records());
    e->kind = expression_kind::single_term;
    e->left.term = t;
    e->op = ' ';
    e->text = t->text;
    return e;
}

// Adds no brackets, as in connective(). X, % and 2 give X #mod 2; an op outside the five cases is
// printed as **.
arithmetic_expression* classic_builder::binary(arithmetic_expression* left, char op, arithmetic_expression* right) {
    text_t sep = nullptr;
    switch (op) {
    case '+': sep = LIT(" + "); break;
    case '-': sep = LIT(" - "); break;
    case '*': sep = LIT(" * "); break;
    case '/': sep = LIT(" / "); break;
    case '%': sep = LIT(" #mod "); break;
    default: sep = LIT(" ** "); break;
    }
    arithmetic_expression* e = new_record<arithmetic_expression>(records());
    e->kind = expression_kind::operation;
    e->left.expression = left;
    e->right = right;
    e->op = op;
    e->text = join({left->text, sep, right->text});
    return compacted(e);
}

arithmetic_expression* classic_builder::parenthesised_expression(arithmetic_expression* inner) {
    arithmetic_expression* e = new_record<arithmetic_expression>(records());
    e->kind = expression_kind::parentheses;
    e->left.expression = inner;
    e->op = ' ';
    e->text = join({LIT("("), inner->text, LIT(")")});
    return compacted(e);
}

arithmetic_expression* classic_builder::absolute_value(arithmetic_expression* inner) {
    arithmetic_expression* e = new_record<arithmetic_expression>(records());
    e->kind = expression_kind::absolute;
    e->left.expression = inner;
    e->op = 'a';
    e->text = join({LIT("#abs("), inner->text, LIT(")")});
    return compacted(e);
}

// The operand goes in right, while parentheses and absolute values keep theirs in left. The
// brackets hold the product together inside a larger expression: subtracting the negated X from 3
// gives 3 - (-1 * X).
arithmetic_expression* classic_builder::unary_minus(arithmetic_expression* operand) {
    // The product with the constant -1.
    arithmetic_expression* e = new_record<arithmetic_expression>(records());
    e->kind = expression_kind::unary_minus;
    // The constructor's shared term from the permanent arena; it must not be changed through this
    // expression.
    e->left.term = minus_one_;
    e->right = operand;
    e->op = '*';
    e->text = join({LIT("(-1 * "), operand->text, LIT(")")});
    return compacted(e);
}
