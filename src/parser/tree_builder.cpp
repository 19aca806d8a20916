// The tree builder's actions: records without texts, and the entries of the symbol table.
#include "parser/tree_builder.h"

#include "parser/symbols.h"
#include "session/session.h"

// The records built here go in the permanent arena, because those from record() live in the
// statement arena and are recycled statement by statement, while these are pointed to by
// expressions of many statements.
tree_builder::tree_builder(session& s) : s_(s), statement_level_(&s.budget) {
    // The atom true as a single-term expression, and the constant -1: one of each for the run.
    auto* truth = new_record<atom>(s.permanent_arena);
    truth->name = "true";
    auto* truth_term = new_record<term>(s.permanent_arena);
    truth_term->kind = term_kind::atom;
    truth_term->child.atom = truth;
    truth_ = new_record<arithmetic_expression>(s.permanent_arena);
    truth_->kind = expression_kind::single_term;
    truth_->left.term = truth_term;
    // A blank op marks an expression without an operator, as in on_arithmetic_factor.
    truth_->op = ' ';
    auto* minus_one_range = new_record<number_range>(s.permanent_arena);
    minus_one_range->low = -1;
    // With high at no_bound the record is a single number, not a range, the same shape that
    // on_number_range(int) gives.
    minus_one_range->high = no_bound;
    minus_one_ = new_record<term>(s.permanent_arena);
    minus_one_->kind = term_kind::number_or_variable;
    minus_one_->child.number_range = minus_one_range;
}

// Every record made here lives in the statement arena, so a pointer to it must not be kept past
// the end of its statement. Fields that an action leaves alone keep what new_record gave them.
template <class T>
T* tree_builder::record() {
    return new_record<T>(s_.statement_arena);
}

// Puts the new cell in front of rest, in constant time, so the tail must be built first: cells
// made for c, then b, then a read a, b, c. A null rest ends the list. The member pointer says
// which field takes the item, since each list type names its own.
template <class List, class Item>
List* tree_builder::list_cell(Item* List::*field, Item* item, List* rest) {
    List* l = record<List>();
    l->*field = item;
    l->next = rest;
    return l;
}

// Statements.

program* tree_builder::on_program(statement_sequence* seq) {
    // The program and its sequence are permanent because they outlast the statements. The
    // consumers are told of the end of input only after the program record is filled in, in the
    // order in which the session holds them.
    program* p = new_record<program>(s_.permanent_arena);
    p->statement_sequence = seq;
    for (consumer* c : s_.consumers) c->end_of_input();
    return p;
}

// No chain of statements is built: one record is made on the first call, when seq is null, and
// then updated in place. After three statements it has length 3 and points at the third alone, the
// earlier statement records having been overwritten. The count relies on a new record starting
// with length zero.
statement_sequence* tree_builder::make_statement_sequence(statement_sequence* seq, statement* next) {
    if (!seq) seq = new_record<statement_sequence>(s_.permanent_arena);
    seq->statement = next;
    ++seq->length;
    return seq;
}

// The statement's record lives in the session's statement level until the next is finished; its
// readers see it, then its records are recycled.
statement* tree_builder::finish(statement_kind kind, span where) {
    // This ends the life of the previous statement's record, so a pointer returned by an earlier
    // on_statement must not be read after this point.
    statement_level_.reset();
    statement* st = new_record<statement>(statement_level_);
    st->kind = kind;
    st->line = s_.scan.statement_line;
    st->where = where;
    return st;
}

namespace {
// The statement returned is still good, since it lives in statement_level_, but the declaration or
// rule it points to is in the statement arena and must be read while statement_done runs, not
// afterwards.
statement* recycle(session& s, statement* st, bool ahead) {
    s.statement_done(*st, ahead);
    return st;
}
}  // namespace

// All the on_statement overloads follow the same order: make the record, set the one child that
// matches its kind, then hand it over. The child has to be in place before recycle, because that
// call is when the readers look at it. A reader picks the child to read by kind.
statement* tree_builder::on_statement(const sort_declaration* d, span where, bool ahead) {
    statement* st = finish(statement_kind::sort_declaration, where);
    st->child.sort_declaration = d;
    return recycle(s_, st, ahead);
}

statement* tree_builder::on_statement(const object_declaration* d, span where, bool ahead) {
    statement* st = finish(statement_kind::object_declaration, where);
    st->child.object_declaration = d;
    return recycle(s_, st, ahead);
}

statement* tree_builder::on_statement(const constant_declaration* d, span where, bool ahead) {
    statement* st = finish(statement_kind::constant_declaration, where);
    st->child.constant_declaration = d;
    return recycle(s_, st, ahead);
}

statement* tree_builder::on_statement(const variable_declaration* d, span where, bool ahead) {
    statement* st = finish(statement_kind::variable_declaration, where);
    st->child.variable_declaration = d;
    return recycle(s_, st, ahead);
}

statement* tree_builder::on_statement(const rule* r, span where, bool ahead) {
    statement* st = finish(statement_kind::rule, where);
    st->child.rule = r;
    return recycle(s_, st, ahead);
}

// Unlike the other overloads this one does not keep the record it is given: the text and its kind
// are taken out of the token.
statement* tree_builder::on_statement(const text_token* t, span where, bool ahead) {
    statement* st = finish(statement_kind::asp_text, where);
    st->child.asp_text = t->text;
    st->asp_kind = t->kind;
    return recycle(s_, st, ahead);
}

// Declarations.

sort_declaration* tree_builder::on_sort_declaration(sort_list* list) {
    sort_declaration* d = record<sort_declaration>();
    d->sort_list = list;
    return d;
}

// The separator has no influence on the record, so it is left unnamed.
sort_list* tree_builder::on_sort_list(sort* s, sort_list* rest, text_t) { return list_cell(&sort_list::sort, s, rest); }

// The name must be a leaf, because the ptr of a join is an array of parts and not bytes. Only the
// pointer is kept and the size is dropped, so the bytes must end in a NUL and live as long as the
// record. The other actions that take a name ask the same of it. A sort without a subsort gets a
// null subsort_name.
sort* tree_builder::on_sort(text_t name, text_t subsort, span where) {
    sort* s = record<sort>();
    s->name = name->bytes();
    s->subsort_name = subsort ? subsort->bytes() : nullptr;
    s->where = where;
    return s;
}

object_declaration* tree_builder::on_object_declaration(object_list* list) {
    object_declaration* d = record<object_declaration>();
    d->object_list = list;
    return d;
}

object_list* tree_builder::on_object_list(object* o, object_list* rest) {
    return list_cell(&object_list::object, o, rest);
}

object* tree_builder::on_object(object_value_list* values, sort* s) {
    object* o = record<object>();
    o->object_value_list = values;
    o->sort = s;
    // The sort's name enters the symbol table here, not in on_sort, with arity 1, as its predicate
    // takes one argument. From then on a lone atom with this name and one argument can be
    // recognised as a sort atom. The sort must not be null.
    s_.enter_symbol(s->name, false, 1);
    return o;
}

object_value_list* tree_builder::on_object_value_list(number_range* r) {
    object_value_list* l = record<object_value_list>();
    l->number_range = r;
    l->length = 1;
    return l;
}

// Values are chained backwards, each new cell pointing at the one before: adding a, b, c gives c,
// b, a with lengths 3, 2, 1. The newest cell therefore holds the total, and the list is not in
// source order until finish_object_values has run.
object_value_list* tree_builder::add_object_value(object_value_list* before, object_value* v) {
    object_value_list* l = record<object_value_list>();
    l->object_value = v;
    l->next = before;
    l->length = before ? before->length + 1 : 1;
    return l;
}

object_value_list* tree_builder::finish_object_values(object_value_list* last, number_range* r) {
    // The range's cell comes last.
    return turn_round(last, r ? on_object_value_list(r) : nullptr);
}

// A bound without a name gets a null name pointer. Since has_less is stored beside less, a less of
// 0 can be told from none at all.
number_range* tree_builder::on_number_range(int low, int high, text_t low_name, text_t high_name, int less,
                                            bool has_less) {
    number_range* r = record<number_range>();
    r->low = low;
    r->high = high;
    r->low_name = low_name ? low_name->bytes() : nullptr;
    r->high_name = high_name ? high_name->bytes() : nullptr;
    r->less = less;
    r->has_less = has_less;
    return r;
}

// The number 5 becomes low 5 and high no_bound, not the range 5..5, so a reader must test high for
// no_bound before using it as a limit.
number_range* tree_builder::on_number_range(int n) {
    number_range* r = record<number_range>();
    r->low = n;
    r->high = no_bound;
    return r;
}

object_value* tree_builder::on_object_value(text_t name, span where) {
    object_value* v = record<object_value>();
    v->name = name->bytes();
    v->where = where;
    return v;
}

object_value* tree_builder::on_object_value(int n, span where) {
    object_value* v = record<object_value>();
    v->number = n;
    v->where = where;
    return v;
}

constant_declaration* tree_builder::on_constant_declaration(constant_list* list) {
    constant_declaration* d = record<constant_declaration>();
    d->constant_list = list;
    return d;
}

constant_list* tree_builder::on_constant_list(constant* c, constant_list* rest) {
    return list_cell(&constant_list::constant, c, rest);
}

constant* tree_builder::on_constant(constant_value_list* values, sort* value_sort) {
    constant* c = record<constant>();
    c->constant_value_list = values;
    c->sort = value_sort;
    return c;
}

constant_value_list* tree_builder::on_constant_value_list(constant_value* v, constant_value_list* rest) {
    return list_cell(&constant_value_list::constant_value, v, rest);
}

constant_value* tree_builder::on_constant_value(text_t name, sort_list* argument_sorts, span where) {
    constant_value* c = record<constant_value>();
    c->name = name->bytes();
    c->argument_sort_list = argument_sorts;
    c->where = where;
    // The arity is the length of the sort list: two argument sorts give 2, and a null list gives
    // 0. Name and arity together are what on_atomic_formula and on_equality look up later, so a
    // function has to be declared before the formulas that use it; a form once chosen is not
    // revised.
    int arity = 0;
    for (const sort_list* l = argument_sorts; l; l = l->next) ++arity;
    s_.enter_symbol(c->name, true, arity);
    return c;
}

variable_declaration* tree_builder::on_variable_declaration(variable_list* list) {
    variable_declaration* d = record<variable_declaration>();
    d->variable_list = list;
    return d;
}

variable_list* tree_builder::on_variable_list(variable* v, variable_list* rest) {
    return list_cell(&variable_list::variable, v, rest);
}

variable* tree_builder::on_variable(variable_value_list* values, sort* s) {
    variable* v = record<variable>();
    v->variable_value_list = values;
    v->sort = s;
    return v;
}

variable_value_list* tree_builder::on_variable_value_list(variable_value* v, variable_value_list* rest) {
    return list_cell(&variable_value_list::variable_value, v, rest);
}

variable_value* tree_builder::on_variable_value(text_t name, span where) {
    variable_value* v = record<variable_value>();
    v->name = name->bytes();
    v->where = where;
    return v;
}

// Rules, atomic formulas and aggregates.

rule* tree_builder::on_rule(formula_rule* f) {
    rule* r = record<rule>();
    r->kind = rule_kind::formula_rule;
    r->formula_rule = f;
    return r;
}

atomic_formula* tree_builder::on_atomic_formula(atom* a) {
    // A lone atom is the equation atom = true; a sort's own predicate stays a plain atom.
    equality* eq = record<equality>();
    eq->lone_atom = true;
    eq->where = a->where;
    term* t = on_term(a, a->where);
    // The left side gets a fresh term and expression, but the right side is the one shared truth_
    // record, which must not be changed through this equality.
    eq->left = on_arithmetic_factor(t);
    eq->right = truth_;
    int n = argument_count(a);
    // An atom with more than max_arity arguments is not looked up at all and counts as undeclared,
    // which makes it an equation and no sort atom.
    symbol_table::found declared =
        n > symbol_table::max_arity ? symbol_table::found::nothing : s_.symbols.lookup(a->name, n);
    eq->sort_atom = declared == symbol_table::found::sort;
    // Take p(a): if p is declared as a function of arity 1 this is a value atom, and if p is a
    // sort it is an equation with sort_atom set. The smt option turns off only the value atom;
    // sort_atom is set either way.
    bool value = !s_.opt.smt && declared == symbol_table::found::function;
    eq->form = value ? equality_form::value_atom : equality_form::equation;
    return on_atomic_formula(eq);
}

// The overload for a lone atom ends here too, so both ways of writing an equation reach the
// readers as the same kind, and lone_atom tells them apart.
atomic_formula* tree_builder::on_atomic_formula(equality* e) {
    atomic_formula* f = record<atomic_formula>();
    f->kind = atomic_formula_kind::equality;
    f->child.equality = e;
    return f;
}

atomic_formula* tree_builder::on_atomic_formula(inequality* c) {
    atomic_formula* f = record<atomic_formula>();
    f->kind = atomic_formula_kind::comparison;
    f->child.inequality = c;
    return f;
}

atomic_formula* tree_builder::on_atomic_formula(aggregate* a) {
    atomic_formula* f = record<atomic_formula>();
    f->kind = atomic_formula_kind::aggregate;
    f->child.aggregate = a;
    return f;
}

aggregate* tree_builder::on_aggregate(object_value* lower, possibly_negated_atomic_formula_and_list* and_list,
                                      atomic_formula_colon_list* colon_list, object_value* upper, span where) {
    aggregate* a = record<aggregate>();
    a->lower = lower;
    a->upper = upper;
    a->and_list = and_list;
    a->colon_list = colon_list;
    a->where = where;
    return a;
}

atomic_formula_colon_list* tree_builder::on_colon_list(atomic_formula* f, atomic_formula_colon_list* rest) {
    return list_cell(&atomic_formula_colon_list::atomic_formula, f, rest);
}

possibly_negated_atomic_formula_and_list* tree_builder::on_and_list(bool negated, atomic_formula* f,
                                                                    possibly_negated_atomic_formula_and_list* rest) {
    auto* l = list_cell(&possibly_negated_atomic_formula_and_list::atomic_formula, f, rest);
    // The negation belongs to the list cell and not to the formula, so a reader that goes straight
    // to the atomic formula misses it.
    l->negated = negated;
    return l;
}

// Atoms and terms.

atom* tree_builder::on_atom(text_t name, term_list* args, span where) {
    // The symbol table is not asked here, because the atom may still become an argument or one
    // side of an equality. The choice of form is left to on_atomic_formula and on_equality, which
    // see where it stands.
    atom* a = record<atom>();
    a->name = name->bytes();
    a->term_list = args;
    a->where = where;
    return a;
}

term_list* tree_builder::on_term_list(arithmetic_expression* e, term_list* rest) {
    return list_cell(&term_list::arithmetic_expression, e, rest);
}

term* tree_builder::on_term(atom* a, span where) {
    term* t = record<term>();
    t->kind = term_kind::atom;
    t->child.atom = a;
    t->where = where;
    return t;
}

term* tree_builder::on_term(number_range* r, span where) {
    term* t = record<term>();
    t->kind = term_kind::number_or_variable;
    t->child.number_range = r;
    t->where = where;
    return t;
}

term* tree_builder::on_variable_term(text_t name, span where) {
    term* t = record<term>();
    t->kind = term_kind::number_or_variable;
    // A variable has the same kind as a number range, so is_variable must be tested before child
    // is read: it decides between child.variable and child.number_range.
    t->is_variable = true;
    t->child.variable = name->bytes();
    t->where = where;
    return t;
}

equality* tree_builder::on_equality(arithmetic_expression* left, arithmetic_expression* right, bool double_equal,
                                    span where) {
    equality* e = record<equality>();
    e->left = left;
    e->right = right;
    e->where = where;
    // A double equal is settled by its operator alone and returns before any lookup, whatever the
    // left side is.
    if (double_equal) {
        e->form = equality_form::double_equal;
        return e;
    }
    // Only the left side is examined; with -s equalities stay equations.
    bool value = false;
    // The order of these tests matters: left->left holds a term only for some kinds of expression,
    // and the term holds an atom only for its own kind. With f declared as a function of arity 1,
    // f(X)=3 is a value atom, while f(X)+1=3 and 3=f(X) are equations.
    if (!s_.opt.smt && left->kind == expression_kind::single_term && left->left.term->kind == term_kind::atom) {
        const atom* a = left->left.term->child.atom;
        int n = argument_count(a);
        value = n <= symbol_table::max_arity && s_.symbols.lookup(a->name, n) == symbol_table::found::function;
    }
    e->form = value ? equality_form::value_atom : equality_form::equation;
    return e;
}

inequality* tree_builder::on_inequality(arithmetic_expression* left, comparison_op op, arithmetic_expression* right,
                                        span where) {
    inequality* c = record<inequality>();
    c->left = left;
    c->op = op;
    c->right = right;
    c->where = where;
    return c;
}

// Formulas.

formula_rule* tree_builder::on_formula_rule(formula* f, bool constraint) {
    formula_rule* r = record<formula_rule>();
    r->formula = f;
    r->constraint = constraint;
    return r;
}

formula* tree_builder::formula_of(formula_form form, formula* left, formula* right) {
    formula* f = record<formula>();
    f->form = form;
    f->left = left;
    f->right = right;
    return f;
}

formula* tree_builder::on_connective(formula* left, formula_form form, formula* right, std::size_t op_at) {
    formula* f = formula_of(form, left, right);
    // Only connectives record op_at; the other formula nodes leave it as new_record made it.
    f->op_at = op_at;
    return f;
}

formula* tree_builder::on_formula_factor(atomic_formula* a) {
    formula* f = formula_of(formula_form::atomic, nullptr, nullptr);
    f->atomic_formula = a;
    return f;
}

// Parentheses get a node of their own, so the grouping of the source stays visible and readers
// have to step through it. The inner formula is in left and right is null, as for a negation.
formula* tree_builder::on_parenthesised_formula(formula* f) {
    return formula_of(formula_form::parentheses, f, nullptr);
}

formula* tree_builder::on_negated_formula(formula* f) { return formula_of(formula_form::negation, f, nullptr); }

// Arithmetic.

arithmetic_expression* tree_builder::expression(expression_kind kind, arithmetic_expression* left, char op,
                                                arithmetic_expression* right) {
    // The left operand is stored as an expression, which is why single terms and unary minus,
    // whose left is a term, do not go through this helper.
    arithmetic_expression* e = record<arithmetic_expression>();
    e->kind = kind;
    e->left.expression = left;
    e->right = right;
    e->op = op;
    return e;
}

arithmetic_expression* tree_builder::on_arithmetic(arithmetic_expression* left, char op, arithmetic_expression* right) {
    return expression(expression_kind::operation, left, op, right);
}

arithmetic_expression* tree_builder::on_arithmetic_factor(term* t) {
    arithmetic_expression* e = record<arithmetic_expression>();
    e->kind = expression_kind::single_term;
    e->left.term = t;
    e->op = ' ';
    return e;
}

arithmetic_expression* tree_builder::on_parenthesised_arithmetic(arithmetic_expression* inner) {
    return expression(expression_kind::parentheses, inner, ' ', nullptr);
}

// The operand is in left and right is null, as for parentheses; kind and the op 'a' set the two
// apart.
arithmetic_expression* tree_builder::on_absolute_arithmetic(arithmetic_expression* inner) {
    return expression(expression_kind::absolute, inner, 'a', nullptr);
}

arithmetic_expression* tree_builder::on_negative_arithmetic(arithmetic_expression* operand) {
    // The product with the constant -1.
    arithmetic_expression* e = record<arithmetic_expression>();
    e->kind = expression_kind::unary_minus;
    // For -X the operand X is on the right and the left is the shared term -1, so the node reads
    // -1 * X. Although it has an operator, its left must be read as a term, unlike that of an
    // ordinary operation.
    e->left.term = minus_one_;
    e->right = operand;
    e->op = '*';
    return e;
}
