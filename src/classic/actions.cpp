// The classic builder's grammar actions, one per rule.
// Each writes its rule's trace line (debug level 2), has the tree builder make the rule's record,
// and keeps the construct's output text beside it.
#include "classic/builder.h"
#include "session/session.h"

// Wraps the test and the call in do/while so that a use with its semicolon is one statement, as
// the unbraced if/else in on_and_list needs. The arguments stand inside the test, so the text
// members they name are read only when the level is exactly 2; an argument must therefore have no
// side effect the builder depends on.
#define TRACE(...)                                        \
    do {                                                  \
        if (s_.opt.debug == 2) trace_line({__VA_ARGS__}); \
    } while (0)

template <class List, class Item>
List* classic_builder::with_list_text(List* l, const Item* item, text_t sep) {
    text_of(l) = l->next ? join({text_of(item), sep, text_of(l->next)}) : text_of(item);
    return l;
}

// Declarations.

sort_declaration* classic_builder::on_sort_declaration(sort_list* list) {
    TRACE(LIT("sort_declaration found"));
    sort_declaration* d = tree_.on_sort_declaration(list);
    text_of(d) = text_of(list);
    return d;
}

sort_list* classic_builder::on_sort_list(sort* s, sort_list* rest, text_t sep) {
    TRACE(LIT("sort_list found"));
    return with_list_text(tree_.on_sort_list(s, rest, sep), s, sep);
}

sort* classic_builder::on_sort(text_t name, text_t subsort, span where) {
    trace_sort();
    sort* s = tree_.on_sort(name, subsort, where);
    text_of(s) = texts_.sort_text(name, subsort);
    return s;
}

object_declaration* classic_builder::on_object_declaration(object_list* list) {
    TRACE(LIT("object declaration found"));
    object_declaration* d = tree_.on_object_declaration(list);
    text_of(d) = text_of(list);
    return d;
}

object_list* classic_builder::on_object_list(object* o, object_list* rest) {
    TRACE(LIT("object list found"));
    return with_list_text(tree_.on_object_list(o, rest), o, LIT("\n"));
}

object* classic_builder::on_object(object_value_list* values, sort* s) {
    TRACE(LIT("object found"));
    object* o = tree_.on_object(values, s);
    text_of(o) = join({texts_.word(s->name), LIT("("), text_of(values), LIT(").")});
    return compacted(o);
}

object_value_list* classic_builder::on_object_value_list(number_range* r) {
    TRACE(LIT("object value list found"));
    object_value_list* l = tree_.on_object_value_list(r);
    text_of(l) = text_of(r);
    return l;
}

object_value_list* classic_builder::add_object_value(object_value_list* before, object_value* v) {
    object_value_list* l = tree_.add_object_value(before, v);
    text_of(l) = before ? join({text_of(before), LIT(";"), text_of(v)}) : text_of(v);
    return compacted(l);
}

object_value_list* classic_builder::finish_object_values(object_value_list* last, number_range* r) {
    std::size_t length = last->length;
    text_t text = r ? join({text_of(last), LIT(";"), text_of(r)}) : text_of(last);
    // The first cell holds the whole list's text, the only one read after. Compacted, the list is
    // its last cell alone.
    object_value_list* first = tree_.finish_object_values(last, r);
    text_of(first) = text;
    for (std::size_t i = 0; i < length + (r ? 1 : 0); ++i) TRACE(LIT("object value list found"));
    return first;
}

number_range* classic_builder::on_number_range(int low, int high, text_t low_name, text_t high_name, int less,
                                               bool has_less) {
    TRACE(LIT("number range found"));
    number_range* r = tree_.on_number_range(low, high, low_name, high_name, less, has_less);
    text_of(r) = texts_.range_text(r, low_name, high_name);
    return r;
}

number_range* classic_builder::on_number_range(int n) {
    TRACE(LIT("number range found"));
    number_range* r = tree_.on_number_range(n);
    text_of(r) = texts_.itoa(n);
    return r;
}

object_value* classic_builder::on_object_value(text_t name, span where) {
    TRACE(LIT("object value found"));
    object_value* v = tree_.on_object_value(name, where);
    text_of(v) = name;
    return v;
}

object_value* classic_builder::on_object_value(int n, span where) {
    TRACE(LIT("object value found"));
    object_value* v = tree_.on_object_value(n, where);
    text_of(v) = texts_.itoa(n);
    return v;
}

constant_declaration* classic_builder::on_constant_declaration(constant_list* list) {
    TRACE(LIT("constant declaration found"));
    constant_declaration* d = tree_.on_constant_declaration(list);
    text_of(d) = join({text_of(list), LIT("\n")});
    return d;
}

constant_list* classic_builder::on_constant_list(constant* c, constant_list* rest) {
    TRACE(LIT("constant list found"));
    return with_list_text(tree_.on_constant_list(c, rest), c, LIT("\n"));
}

constant* classic_builder::on_constant(constant_value_list* values, sort* value_sort) {
    TRACE(LIT("constant found"));
    constant* c = tree_.on_constant(values, value_sort);
    text_of(c) = texts_.constant_group_text(values, value_sort);
    return compacted(c);
}

constant_value_list* classic_builder::on_constant_value_list(constant_value* v, constant_value_list* rest) {
    TRACE(LIT("constant value list found"));
    return with_list_text(tree_.on_constant_value_list(v, rest), v, LIT(","));
}

constant_value* classic_builder::on_constant_value(text_t name, sort_list* argument_sorts, span where) {
    TRACE(LIT("constant value found"));
    constant_value* c = tree_.on_constant_value(name, argument_sorts, where);
    text_of(c) = argument_sorts ? join({name, LIT("("), text_of(argument_sorts), LIT(")")}) : name;
    return c;
}

variable_declaration* classic_builder::on_variable_declaration(variable_list* list) {
    TRACE(LIT("variable declaration found"));
    variable_declaration* d = tree_.on_variable_declaration(list);
    text_of(d) = join({text_of(list), LIT("\n")});
    return d;
}

variable_list* classic_builder::on_variable_list(variable* v, variable_list* rest) {
    TRACE(LIT("variable list found"));
    return with_list_text(tree_.on_variable_list(v, rest), v, LIT("\n"));
}

variable* classic_builder::on_variable(variable_value_list* values, sort* s) {
    TRACE(LIT("variable found"));
    variable* v = tree_.on_variable(values, s);
    text_of(v) = texts_.domain_lines_text(values, s);
    return compacted(v);
}

variable_value_list* classic_builder::on_variable_value_list(variable_value* v, variable_value_list* rest) {
    TRACE(LIT("variable value list found"));
    return with_list_text(tree_.on_variable_value_list(v, rest), v, LIT(","));
}

variable_value* classic_builder::on_variable_value(text_t name, span where) {
    TRACE(LIT("variable value found"));
    variable_value* v = tree_.on_variable_value(name, where);
    text_of(v) = name;
    return v;
}

// Rules, atomic formulas and aggregates.

rule* classic_builder::on_rule(formula_rule* f) {
    TRACE(LIT("rule found"));
    rule* r = tree_.on_rule(f);
    text_of(r) = text_of(f);
    return r;
}

atomic_formula* classic_builder::on_atomic_formula(atom* a) {
    TRACE(LIT("Atomic formula found (boolean abbrev): "), text_of(a));
    atomic_formula* f = tree_.on_atomic_formula(a);
    // The tree's records of atom = true: the term and the expression on the left read as the atom.
    equality* eq = f->child.equality;
    text_of(eq->left->left.term) = text_of(a);
    text_of(eq->left) = text_of(a);
    text_of(eq) = texts_.lone_atom_text(eq, a);
    text_of(f) = text_of(eq);
    return compacted(f);
}

atomic_formula* classic_builder::on_atomic_formula(equality* e) {
    TRACE(LIT("Atomic formula found (equality): "), text_of(e));
    atomic_formula* f = tree_.on_atomic_formula(e);
    text_of(f) = text_of(e);
    return compacted(f);
}

atomic_formula* classic_builder::on_atomic_formula(inequality* c) {
    TRACE(LIT("Atomic formula found (inequality): "), text_of(c));
    atomic_formula* f = tree_.on_atomic_formula(c);
    text_of(f) = text_of(c);
    return compacted(f);
}

atomic_formula* classic_builder::on_atomic_formula(aggregate* a) {
    TRACE(LIT("atomic formula found"));
    atomic_formula* f = tree_.on_atomic_formula(a);
    text_of(f) = text_of(a);
    return compacted(f);
}

aggregate* classic_builder::on_aggregate(object_value* lower, possibly_negated_atomic_formula_and_list* and_list,
                                         atomic_formula_colon_list* colon_list, object_value* upper, span where) {
    TRACE(LIT("aggregate found"));
    aggregate* a = tree_.on_aggregate(lower, and_list, colon_list, upper, where);
    text_of(a) = texts_.aggregate_text(a);
    return a;
}

atomic_formula_colon_list* classic_builder::on_colon_list(atomic_formula* f, atomic_formula_colon_list* rest) {
    TRACE(LIT("atomic formula colon list found"));
    return with_list_text(tree_.on_colon_list(f, rest), f, LIT(" : "));
}

possibly_negated_atomic_formula_and_list* classic_builder::on_and_list(bool negated, atomic_formula* f,
                                                                       possibly_negated_atomic_formula_and_list* rest) {
    if (rest)
        TRACE(LIT("atomic formula and list found "));
    else
        TRACE(LIT("atomic formula and list found"));
    possibly_negated_atomic_formula_and_list* l = tree_.on_and_list(negated, f, rest);
    // A plain element is followed by ", ", a negated one by ",".
    if (!rest)
        text_of(l) = negated ? join({LIT("not "), text_of(f)}) : text_of(f);
    else if (negated)
        text_of(l) = join({LIT("not "), text_of(f), LIT(","), text_of(rest)});
    else
        text_of(l) = join({text_of(f), LIT(", "), text_of(rest)});
    return l;
}

// Atoms and terms.

atom* classic_builder::on_atom(text_t name, term_list* args, span where) {
    TRACE(LIT("atom found"));
    atom* a = tree_.on_atom(name, args, where);
    text_of(a) = args ? join({name, LIT("("), text_of(args), LIT(")")}) : name;
    return a;
}

term_list* classic_builder::on_term_list(arithmetic_expression* e, term_list* rest) {
    TRACE(LIT("term list found"));
    return with_list_text(tree_.on_term_list(e, rest), e, LIT(","));
}

term* classic_builder::on_term(atom* a, span where) {
    TRACE(LIT("term found "));
    term* t = tree_.on_term(a, where);
    text_of(t) = text_of(a);
    return t;
}

term* classic_builder::on_term(number_range* r, span where) {
    TRACE(LIT("term found "));
    term* t = tree_.on_term(r, where);
    text_of(t) = text_of(r);
    return t;
}

term* classic_builder::on_variable_term(text_t name, span where) {
    TRACE(LIT("term found"));
    term* t = tree_.on_variable_term(name, where);
    text_of(t) = name;
    return t;
}

equality* classic_builder::on_equality(arithmetic_expression* left, arithmetic_expression* right, bool double_equal,
                                       span where) {
    TRACE(LIT("equality found"));
    equality* e = tree_.on_equality(left, right, double_equal, where);
    text_of(e) = texts_.equality_text(e);
    return e;
}

inequality* classic_builder::on_inequality(arithmetic_expression* left, comparison_op op, arithmetic_expression* right,
                                           span where) {
    TRACE(LIT("equality found"));
    inequality* c = tree_.on_inequality(left, op, right, where);
    if (op == comparison_op::not_equal) {
        text_of(c) = join({LIT("not ("), texts_.translate_equality(left, right), LIT(")")});
    } else {
        static const rope seps[] = {{" < ", 3}, {" <= ", 4}, {" > ", 3}, {" >= ", 4}};
        text_of(c) = join({text_of(left), &seps[static_cast<int>(op)], text_of(right)});
    }
    return c;
}

// Formulas.

formula_rule* classic_builder::on_formula_rule(formula* f, bool constraint) {
    TRACE(LIT("formula rule found"));
    formula_rule* r = tree_.on_formula_rule(f, constraint);
    text_of(r) = constraint ? join({LIT("<- "), text_of(f), LIT(".")}) : join({text_of(f), LIT(".")});
    return compacted(r);
}

formula* classic_builder::on_connective(formula* left, formula_form form, formula* right, std::size_t op_at) {
    text_t sep = nullptr;
    switch (form) {
    case formula_form::left_implication:
        TRACE(LIT("formula found (left implication): "), text_of(left), LIT("<-"), text_of(right));
        sep = LIT(" <- ");
        break;
    case formula_form::right_implication:
        TRACE(LIT("formula found (right implication): "), text_of(left), LIT("->"), text_of(right));
        sep = LIT(" -> ");
        break;
    case formula_form::conjunction:
        TRACE(LIT("formula term found (conjunction): "), text_of(left), LIT("&"), text_of(right));
        sep = LIT(" & ");
        break;
    default:
        TRACE(LIT("formula term found (disjunction): "), text_of(left), LIT("|"), text_of(right));
        sep = LIT(" | ");
        break;
    }
    formula* f = tree_.on_connective(left, form, right, op_at);
    text_of(f) = join({text_of(left), sep, text_of(right)});
    return compacted(f);
}

formula* classic_builder::on_formula(formula* f) {
    TRACE(LIT("formula found (formula term): "), text_of(f));
    return f;
}

formula* classic_builder::on_formula_term(formula* f) {
    TRACE(LIT("formula term found (formula factor): "), text_of(f));
    return f;
}

formula* classic_builder::on_formula_factor(atomic_formula* a) {
    TRACE(LIT("formula factor found (atomic_formula): "), text_of(a));
    formula* f = tree_.on_formula_factor(a);
    text_of(f) = text_of(a);
    return compacted(f);
}

formula* classic_builder::on_parenthesised_formula(formula* inner) {
    TRACE(LIT("formula factor found (parens): ("), text_of(inner), LIT(")"));
    formula* f = tree_.on_parenthesised_formula(inner);
    text_of(f) = join({LIT("("), text_of(inner), LIT(")")});
    return compacted(f);
}

formula* classic_builder::on_negated_formula(formula* negated) {
    TRACE(LIT("formula factor found (negation): not "), text_of(negated));
    formula* f = tree_.on_negated_formula(negated);
    text_of(f) = join({LIT("not "), text_of(negated)});
    return compacted(f);
}

// Arithmetic.

namespace {
// An operation's trace line (its start, and the operator between the operands) and its text's operator.
struct operation_texts {
    char op;
    text_t found, trace_op, output_op;
};
const operation_texts operations[] = {
    {'+', LIT("arithmetic expression (addition) found "), LIT(" + "), LIT(" + ")},
    {'-', LIT("arithmetic expression (subtraction) found "), LIT(" - "), LIT(" - ")},
    {'*', LIT("arithmetic term (multiplication) found "), LIT(" * "), LIT(" * ")},
    {'/', LIT("arithmetic term (division) found "), LIT(" / "), LIT(" / ")},
    {'%', LIT("arithmetic term (modulus) found "), LIT(" #mod "), LIT(" #mod ")},
    {'^', LIT("arithmetic factor (exponentiation) found "), LIT("^"), LIT(" ** ")},
};

const operation_texts& texts_of(char op) {
    for (const operation_texts& o : operations)
        if (o.op == op) return o;
    return operations[5];  // the power, '^'
}
}  // namespace

arithmetic_expression* classic_builder::on_arithmetic(arithmetic_expression* left, char op,
                                                      arithmetic_expression* right) {
    const operation_texts& texts = texts_of(op);
    TRACE(texts.found, text_of(left), texts.trace_op, text_of(right));
    arithmetic_expression* e = tree_.on_arithmetic(left, op, right);
    text_of(e) = join({text_of(left), texts.output_op, text_of(right)});
    return compacted(e);
}

arithmetic_expression* classic_builder::on_arithmetic_expression(arithmetic_expression* t) {
    TRACE(LIT("arithmetic expression (arithmetic term) found "), text_of(t));
    return t;
}

arithmetic_expression* classic_builder::on_arithmetic_term(arithmetic_expression* f) {
    TRACE(LIT("arithmetic term (arithmetic factor) found "), text_of(f));
    return f;
}

arithmetic_expression* classic_builder::on_arithmetic_factor(term* t) {
    TRACE(LIT("arithmetic factor (term) found "), text_of(t));
    arithmetic_expression* e = tree_.on_arithmetic_factor(t);
    text_of(e) = text_of(t);
    return e;
}

arithmetic_expression* classic_builder::on_parenthesised_arithmetic(arithmetic_expression* inner) {
    TRACE(LIT("arithmetic factor (parens) found ("), text_of(inner), LIT(")"));
    arithmetic_expression* e = tree_.on_parenthesised_arithmetic(inner);
    text_of(e) = join({LIT("("), text_of(inner), LIT(")")});
    return compacted(e);
}

arithmetic_expression* classic_builder::on_absolute_arithmetic(arithmetic_expression* inner) {
    TRACE(LIT("arithmetic factor (absolute) found #abs("), text_of(inner), LIT(")"));
    arithmetic_expression* e = tree_.on_absolute_arithmetic(inner);
    text_of(e) = join({LIT("#abs("), text_of(inner), LIT(")")});
    return compacted(e);
}

arithmetic_expression* classic_builder::on_negative_arithmetic(arithmetic_expression* operand) {
    TRACE(LIT("arithmetic factor (negative) found -"), text_of(operand));
    // The product with the constant -1.
    arithmetic_expression* e = tree_.on_negative_arithmetic(operand);
    text_of(e) = join({LIT("(-1 * "), text_of(operand), LIT(")")});
    return compacted(e);
}
