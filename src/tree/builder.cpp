// The tree builder's actions: records without texts, the symbol table's entries, the statements.
// Each statement is handed to the readers, and so are its parts to those that take them.
#include "tree/builder.h"

#include "parser/symbols.h"
#include "session/session.h"

// Builds linked records from the pieces the parser recognises and tells the session's consumers
// about them. Parts are made before the records that hold them, so an action mostly links finished
// children. Declarations enter their names in the symbol table as they are built, and atoms and
// equalities look names up there to choose their form, so the order of the calls decides the
// result. Object elements and conjuncts can reach consumers early, a finished statement goes to
// the session through hand_over, and on_program announces the end. The constructor prepares what
// statements share: the expression true and the term -1.
template <class Extra>
basic_tree_builder<Extra>::basic_tree_builder(session& s)
    : s_(s), records_(s.statement_arena), statement_level_(&s.budget) {
    // Asked once, here: the consumers must be in the session before the builder is made, or
    // element_read and conjunction_read may skip them for the whole run.
    for (const consumer* c : s.consumers) parts_taken_ = parts_taken_ || c->takes_parts();
    // The atom true as a single-term expression, and the constant -1: one of each for the run.
    auto* truth = record<atom>(s.permanent_arena);
    truth->name = "true";
    auto* truth_term = record<term>(s.permanent_arena);
    truth_term->kind = term_kind::atom;
    truth_term->child.atom = truth;
    // Every lone atom's equation points to this one expression as its right side, in whatever
    // statement it stands. It therefore lives in the permanent arena, and changing it would change
    // all of them.
    truth_ = record<arithmetic_expression>(s.permanent_arena);
    truth_->kind = expression_kind::single_term;
    truth_->left.term = truth_term;
    truth_->op = ' ';
    // The same shape that on_number_range(-1) gives a single number: the value in low and no_bound
    // in high.
    auto* minus_one_range = record<number_range>(s.permanent_arena);
    minus_one_range->low = -1;
    minus_one_range->high = no_bound;
    minus_one_ = record<term>(s.permanent_arena);
    minus_one_->kind = term_kind::number_or_variable;
    minus_one_->child.number_range = minus_one_range;
}

// Statements.

template <class Extra>
void basic_tree_builder<Extra>::element_read(const object_value_list* cell) {
    // A consumer sees the cell while the list is still growing: for a value added by
    // add_object_value, next leads back to the cell made before it, not on to the one that follows
    // in the source.
    if (!parts_taken_) return;
    for (consumer* c : s_.consumers)
        if (c->takes_parts()) c->object_element(*cell);
}

// For "a & b & c" the first call gives a and b; the second, whose left operand is "a & b", gives c
// alone, so each operand is given once and in order. A right operand that is itself a conjunction
// is still given whole, after its own operands were given when it was built.
template <class Extra>
void basic_tree_builder<Extra>::conjunction_read(const formula* left, const formula* right) {
    if (!parts_taken_) return;
    for (consumer* c : s_.consumers) {
        if (!c->takes_parts()) continue;
        // The left operand of "a & b & c" is "a & b", whose operands were given already.
        if (left->form != formula_form::conjunction) c->conjunct(*left);
        c->conjunct(*right);
    }
}

template <class Extra>
program* basic_tree_builder<Extra>::on_program(statement_sequence* seq) {
    program* p = record<program>(s_.permanent_arena);
    p->statement_sequence = seq;
    // All consumers are told, whether they take parts or not.
    for (consumer* c : s_.consumers) c->end_of_input();
    return p;
}

// The run has one sequence record, not a chain: statement is overwritten each time and length goes
// up by one. After three statements it points to the third, the one whose record start_statement
// has not yet reset.
template <class Extra>
statement_sequence* basic_tree_builder<Extra>::make_statement_sequence(statement_sequence* seq, statement* next) {
    if (!seq) seq = record<statement_sequence>(s_.permanent_arena);
    seq->statement = next;
    ++seq->length;
    return seq;
}

// The statement's record lives in the builder's statement level until the next is finished.
template <class Extra>
statement* basic_tree_builder<Extra>::start_statement(statement_kind kind, span where) {
    // This ends the life of the record made by the call before, so a consumer must take what it
    // needs from a statement while hand_over runs and keep no pointer to it.
    statement_level_.reset();
    statement* st = record<statement>(statement_level_);
    st->kind = kind;
    st->line = s_.scan.statement_line;
    st->where = where;
    return st;
}

// The statement must be filled in completely before this call, since the session passes on what it
// finds in it. The same pointer comes back for make_statement_sequence to store.
template <class Extra>
statement* basic_tree_builder<Extra>::hand_over(statement* st, bool ahead) {
    s_.statement_done(*st, ahead);
    return st;
}

// Declarations.

template <class Extra>
sort_declaration* basic_tree_builder<Extra>::on_sort_declaration(sort_list* list) {
    sort_declaration* d = record<sort_declaration>();
    d->sort_list = list;
    return d;
}

template <class Extra>
sort* basic_tree_builder<Extra>::on_sort(text_t name, text_t subsort, span where) {
    sort* s = record<sort>();
    // The length is not passed on, so the name must be a leaf whose bytes end in NUL, as text_copy
    // makes them. For a join, bytes() would give its array of parts instead. The other actions
    // that take a name rely on the same.
    s->name = name->bytes();
    s->subsort_name = subsort ? subsort->bytes() : nullptr;
    s->where = where;
    return s;
}

template <class Extra>
object_declaration* basic_tree_builder<Extra>::on_object_declaration(object_list* list) {
    object_declaration* d = record<object_declaration>();
    d->object_list = list;
    return d;
}

template <class Extra>
object* basic_tree_builder<Extra>::on_object(object_value_list* values, sort* s) {
    object* o = record<object>();
    o->object_value_list = values;
    o->sort = s;
    // A sort's own predicate has one argument, hence arity 1: an atom such as block(X) is later
    // looked up by on_atomic_formula with one argument. The name is entered here, when the sort
    // gets its objects; on_sort enters nothing.
    s_.enter_symbol(s->name, false, 1);
    return o;
}

template <class Extra>
object_value_list* basic_tree_builder<Extra>::on_object_value_list(number_range* r) {
    object_value_list* l = record<object_value_list>();
    l->number_range = r;
    // length counts cells, not values: a range 1..5 is one cell of length 1.
    l->length = 1;
    element_read(l);
    return l;
}

// Puts the new cell in front of the ones before it, so that adding costs the same however long the
// list is. Reading a, b, c leaves c -> b -> a with lengths 3, 2 and 1; before is null for the
// first value.
template <class Extra>
object_value_list* basic_tree_builder<Extra>::add_object_value(object_value_list* before, object_value* v) {
    object_value_list* l = record<object_value_list>();
    l->object_value = v;
    l->next = before;
    l->length = before ? before->length + 1 : 1;
    element_read(l);
    return l;
}

// Takes the cell made last, from which next leads back to the first. A range gets its cell only
// now, so consumers that take parts see it after all the other elements.
template <class Extra>
object_value_list* basic_tree_builder<Extra>::finish_object_values(object_value_list* last, number_range* r) {
    // The range's cell comes last.
    return turn_round(last, r ? on_object_value_list(r) : nullptr);
}

template <class Extra>
number_range* basic_tree_builder<Extra>::on_number_range(int low, int high, text_t low_name, text_t high_name, int less,
                                                         bool has_less) {
    number_range* r = record<number_range>();
    r->low = low;
    r->high = high;
    r->low_name = low_name ? low_name->bytes() : nullptr;
    r->high_name = high_name ? high_name->bytes() : nullptr;
    r->less = less;
    // Kept beside less, so that a less of 0 need not stand for having none.
    r->has_less = has_less;
    return r;
}

template <class Extra>
number_range* basic_tree_builder<Extra>::on_number_range(int n) {
    number_range* r = record<number_range>();
    r->low = n;
    // no_bound marks a single number: 7 is stored as low 7 and high no_bound, while a range 7..7
    // comes through the other overload with high 7.
    r->high = no_bound;
    return r;
}

template <class Extra>
object_value* basic_tree_builder<Extra>::on_object_value(text_t name, span where) {
    object_value* v = record<object_value>();
    v->name = name->bytes();
    v->where = where;
    return v;
}

template <class Extra>
object_value* basic_tree_builder<Extra>::on_object_value(int n, span where) {
    object_value* v = record<object_value>();
    v->number = n;
    v->where = where;
    return v;
}

template <class Extra>
constant_declaration* basic_tree_builder<Extra>::on_constant_declaration(constant_list* list) {
    constant_declaration* d = record<constant_declaration>();
    d->constant_list = list;
    return d;
}

template <class Extra>
constant* basic_tree_builder<Extra>::on_constant(constant_value_list* values, sort* value_sort) {
    constant* c = record<constant>();
    c->constant_value_list = values;
    c->sort = value_sort;
    return c;
}

template <class Extra>
constant_value* basic_tree_builder<Extra>::on_constant_value(text_t name, sort_list* argument_sorts, span where) {
    constant_value* c = record<constant_value>();
    c->name = name->bytes();
    c->argument_sort_list = argument_sorts;
    c->where = where;
    // One cell per argument sort: a null list gives arity 0, and f(s, t) gives 2. The name is
    // entered before on_constant learns the value sort, so atoms and equalities read from now on
    // find it, while those read earlier were given their form without it.
    int arity = 0;
    for (const sort_list* l = argument_sorts; l; l = l->next) ++arity;
    s_.enter_symbol(c->name, true, arity);
    return c;
}

template <class Extra>
variable_declaration* basic_tree_builder<Extra>::on_variable_declaration(variable_list* list) {
    variable_declaration* d = record<variable_declaration>();
    d->variable_list = list;
    return d;
}

template <class Extra>
variable* basic_tree_builder<Extra>::on_variable(variable_value_list* values, sort* s) {
    variable* v = record<variable>();
    v->variable_value_list = values;
    v->sort = s;
    return v;
}

template <class Extra>
variable_value* basic_tree_builder<Extra>::on_variable_value(text_t name, span where) {
    variable_value* v = record<variable_value>();
    v->name = name->bytes();
    v->where = where;
    return v;
}

// Rules, atomic formulas and aggregates.

template <class Extra>
rule* basic_tree_builder<Extra>::on_rule(formula_rule* f) {
    rule* r = record<rule>();
    r->kind = rule_kind::formula_rule;
    r->formula_rule = f;
    return r;
}

template <class Extra>
atomic_formula* basic_tree_builder<Extra>::on_atomic_formula(atom* a) {
    // A lone atom is the equation atom = true; a sort's own predicate stays a plain atom.
    equality* eq = record<equality>();
    // Keeps the atom apart from an equation written out as "a = true", which on_equality builds
    // without this mark.
    eq->lone_atom = true;
    eq->where = a->where;
    term* t = on_term(a, a->where);
    eq->left = on_arithmetic_factor(t);
    eq->right = truth_;
    int n = argument_count(a);
    // An atom with more than max_arity arguments is never looked up and counts as undeclared.
    symbol_table::found declared =
        n > symbol_table::max_arity ? symbol_table::found::nothing : s_.symbols.lookup(a->name, n);
    eq->sort_atom = declared == symbol_table::found::sort;
    // Without -s, a declared constant p becomes a value_atom. A sort's predicate gets sort_atom
    // and the form equation, and an undeclared name is an equation without sort_atom. With -s the
    // form is equation for all three, but sort_atom is still set.
    bool value = !s_.opt.smt && declared == symbol_table::found::function;
    eq->form = value ? equality_form::value_atom : equality_form::equation;
    return on_atomic_formula(eq);
}

// kind and the child member must be set as a pair, here and in the two overloads that follow,
// because kind is what tells a reader which member of child to use.
template <class Extra>
atomic_formula* basic_tree_builder<Extra>::on_atomic_formula(equality* e) {
    atomic_formula* f = record<atomic_formula>();
    f->kind = atomic_formula_kind::equality;
    f->child.equality = e;
    return f;
}

template <class Extra>
atomic_formula* basic_tree_builder<Extra>::on_atomic_formula(inequality* c) {
    atomic_formula* f = record<atomic_formula>();
    f->kind = atomic_formula_kind::comparison;
    f->child.inequality = c;
    return f;
}

template <class Extra>
atomic_formula* basic_tree_builder<Extra>::on_atomic_formula(aggregate* a) {
    atomic_formula* f = record<atomic_formula>();
    f->kind = atomic_formula_kind::aggregate;
    f->child.aggregate = a;
    return f;
}

template <class Extra>
aggregate* basic_tree_builder<Extra>::on_aggregate(object_value* lower,
                                                   possibly_negated_atomic_formula_and_list* and_list,
                                                   atomic_formula_colon_list* colon_list, object_value* upper,
                                                   span where) {
    aggregate* a = record<aggregate>();
    a->lower = lower;
    a->upper = upper;
    a->and_list = and_list;
    a->colon_list = colon_list;
    a->where = where;
    return a;
}

// Each call puts one formula before rest, so the list is built from its end and is already in
// order when the first formula is added. The negation belongs to the cell; the formula's own
// record does not show it.
template <class Extra>
possibly_negated_atomic_formula_and_list* basic_tree_builder<Extra>::on_and_list(
    bool negated, atomic_formula* f, possibly_negated_atomic_formula_and_list* rest) {
    auto* l = list_cell(&possibly_negated_atomic_formula_and_list::atomic_formula, f, rest);
    l->negated = negated;
    return l;
}

// Optimisation statements.

template <class Extra>
optimization* basic_tree_builder<Extra>::on_optimization(bool maximize, optimization_element_list* elements) {
    optimization* o = record<optimization>();
    o->maximize = maximize;
    o->elements = elements;
    return o;
}

// The first of two steps: terms and condition stay null until on_optimization_element completes
// this same record, which also replaces the span given here with its own.
template <class Extra>
optimization_element* basic_tree_builder<Extra>::on_optimization_weight(arithmetic_expression* weight,
                                                                        arithmetic_expression* priority, span where) {
    optimization_element* e = record<optimization_element>();
    *e = optimization_element{weight, priority, nullptr, nullptr, where};
    return e;
}

template <class Extra>
optimization_element* basic_tree_builder<Extra>::on_optimization_element(optimization_element* e, term_list* terms,
                                                                         formula* condition, span where) {
    e->terms = terms;
    e->condition = condition;
    e->where = where;
    return e;
}

// Atoms and terms.

template <class Extra>
atom* basic_tree_builder<Extra>::on_atom(text_t name, term_list* args, span where) {
    atom* a = record<atom>();
    a->name = name->bytes();
    a->term_list = args;
    a->where = where;
    return a;
}

template <class Extra>
term* basic_tree_builder<Extra>::on_term(atom* a, span where) {
    term* t = record<term>();
    t->kind = term_kind::atom;
    t->child.atom = a;
    t->where = where;
    return t;
}

template <class Extra>
term* basic_tree_builder<Extra>::on_term(number_range* r, span where) {
    term* t = record<term>();
    t->kind = term_kind::number_or_variable;
    t->child.number_range = r;
    t->where = where;
    return t;
}

template <class Extra>
term* basic_tree_builder<Extra>::on_variable_term(text_t name, span where) {
    term* t = record<term>();
    t->kind = term_kind::number_or_variable;
    // Numbers and variables share one term kind, so this flag decides which member of child holds:
    // variable when set, number_range otherwise.
    t->is_variable = true;
    t->child.variable = name->bytes();
    t->where = where;
    return t;
}

template <class Extra>
equality* basic_tree_builder<Extra>::on_equality(arithmetic_expression* left, arithmetic_expression* right,
                                                 bool double_equal, span where) {
    equality* e = record<equality>();
    e->left = left;
    e->right = right;
    e->where = where;
    // Settled before the symbol table is asked: "==" keeps its own form even when a declared
    // constant stands on the left.
    if (double_equal) {
        e->form = equality_form::double_equal;
        return e;
    }
    // Only the left side is examined; with -s equalities stay equations.
    bool value = false;
    // The order of the tests matters: left.term may be read once the kind is single_term, and
    // child.atom once the term is an atom. With c declared and no -s, "c = 1" is a value_atom,
    // while "1 = c" and "c + 1 = 2" stay equations.
    if (!s_.opt.smt && left->kind == expression_kind::single_term && left->left.term->kind == term_kind::atom) {
        const atom* a = left->left.term->child.atom;
        int n = argument_count(a);
        value = n <= symbol_table::max_arity && s_.symbols.lookup(a->name, n) == symbol_table::found::function;
    }
    e->form = value ? equality_form::value_atom : equality_form::equation;
    return e;
}

// Unlike on_equality, this asks nothing of the symbol table: a comparison is built alike for
// declared and undeclared names.
template <class Extra>
inequality* basic_tree_builder<Extra>::on_inequality(arithmetic_expression* left, comparison_op op,
                                                     arithmetic_expression* right, span where) {
    inequality* c = record<inequality>();
    c->left = left;
    c->op = op;
    c->right = right;
    c->where = where;
    return c;
}

// Formulas.

template <class Extra>
formula_rule* basic_tree_builder<Extra>::on_formula_rule(formula* f, bool constraint) {
    formula_rule* r = record<formula_rule>();
    r->formula = f;
    r->constraint = constraint;
    return r;
}

// Sets the form and the operands only. on_connective adds the operator's place, and
// on_formula_factor passes null operands and adds the atomic formula.
template <class Extra>
formula* basic_tree_builder<Extra>::formula_of(formula_form form, formula* left, formula* right) {
    formula* f = record<formula>();
    f->form = form;
    f->left = left;
    f->right = right;
    return f;
}

template <class Extra>
formula* basic_tree_builder<Extra>::on_connective(formula* left, formula_form form, formula* right, std::size_t op_at) {
    formula* f = formula_of(form, left, right);
    f->op_at = op_at;
    // The operands are given as soon as the conjunction is read, before its statement is finished.
    // What will enclose it is not known here, so a conjunction inside a disjunction or an
    // implication is given in the same way.
    if (form == formula_form::conjunction) conjunction_read(left, right);
    return f;
}

template <class Extra>
formula* basic_tree_builder<Extra>::on_formula_factor(atomic_formula* a) {
    formula* f = formula_of(formula_form::atomic, nullptr, nullptr);
    f->atomic_formula = a;
    return f;
}

// Arithmetic.

template <class Extra>
arithmetic_expression* basic_tree_builder<Extra>::expression(expression_kind kind, arithmetic_expression* left, char op,
                                                             arithmetic_expression* right) {
    arithmetic_expression* e = record<arithmetic_expression>();
    e->kind = kind;
    // Fills left.expression, so it must not be used for single_term or unary_minus, whose left
    // side is held in left.term.
    e->left.expression = left;
    e->right = right;
    e->op = op;
    return e;
}

template <class Extra>
arithmetic_expression* basic_tree_builder<Extra>::on_arithmetic_factor(term* t) {
    arithmetic_expression* e = record<arithmetic_expression>();
    e->kind = expression_kind::single_term;
    e->left.term = t;
    // A blank stands where there is no operator, as in the shared truth_ expression.
    e->op = ' ';
    return e;
}

template <class Extra>
arithmetic_expression* basic_tree_builder<Extra>::on_negative_arithmetic(arithmetic_expression* operand) {
    // The product with the constant -1.
    arithmetic_expression* e = record<arithmetic_expression>();
    e->kind = expression_kind::unary_minus;
    // The left side is the shared term itself, not an expression around it, so a reader must go by
    // the kind unary_minus and not by '*' alone. For -x this gives -1 * x with x in right; the
    // shared term must not be altered.
    e->left.term = minus_one_;
    e->right = operand;
    e->op = '*';
    return e;
}

// The members are defined in this source file, so other sources can link only against the
// instances named here; another Extra needs its own line.
template class basic_tree_builder<no_extra>;
template class basic_tree_builder<text_t>;
