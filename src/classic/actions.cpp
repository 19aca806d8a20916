// The classic builder's grammar actions: each writes its rule's trace line (debug level 2), then
// builds the rule's record and notes its span.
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

// The order of the calls is the order of the output: first the lines held back for the sequence,
// then this rule's own line, and last make_program, which prints the program.
program* classic_builder::on_program(statement_sequence* seq) {
    trace_sequence(seq);
    TRACE(LIT("program found"));
    return make_program(seq);
}

// The trace line goes first because finish_statement ends the life of the records: it shows d to
// the consumers and then recycles it, so nothing reached through d may be used after the call. The
// flag ahead is handed on because the text of a token already read lives in the same arena and has
// to survive that recycling. The overloads differ only in the record type, which selects the
// matching finish_statement.
statement* classic_builder::on_statement(const sort_declaration* d, span where, bool ahead) {
    TRACE(LIT("statement found"));
    return finish_statement(d, where, ahead);
}
statement* classic_builder::on_statement(const object_declaration* d, span where, bool ahead) {
    TRACE(LIT("statement found"));
    return finish_statement(d, where, ahead);
}
statement* classic_builder::on_statement(const constant_declaration* d, span where, bool ahead) {
    TRACE(LIT("statement found"));
    return finish_statement(d, where, ahead);
}
statement* classic_builder::on_statement(const variable_declaration* d, span where, bool ahead) {
    TRACE(LIT("statement found"));
    return finish_statement(d, where, ahead);
}
statement* classic_builder::on_statement(const rule* r, span where, bool ahead) {
    TRACE(LIT("statement found"));
    return finish_statement(r, where, ahead);
}
// Here the statement is a single token's text instead of a tree of records, but it is finished and
// recycled in the same way.
statement* classic_builder::on_statement(const text_token* t, span where, bool ahead) {
    TRACE(LIT("statement found"));
    return finish_statement(t, where, ahead);
}

// Declarations.

sort_declaration* classic_builder::on_sort_declaration(sort_list* list) {
    TRACE(LIT("sort_declaration found"));
    return make_sort_declaration(list);
}

// A cell is built after the rest of its list, so the last sort comes first, with rest null. The
// separator is a parameter because it becomes part of the text: sort a, separator "," and a rest
// reading "b,c" give "a,b,c".
sort_list* classic_builder::on_sort_list(sort* s, sort_list* rest, text_t sep) {
    TRACE(LIT("sort_list found"));
    return make_sort_list(s, rest, sep);
}

sort* classic_builder::on_sort(text_t name, text_t subsort, span where) {
    // Called without TRACE because the line shows the lexeme read last, not name; it thus depends
    // on how far the scanner has read when the reduction happens.
    trace_sort();
    sort* s = make_sort(name, subsort);
    // The make functions take no position, so the action sets the span on the new record. Code
    // that calls make_sort directly has to do this itself if the position is wanted.
    s->where = where;
    return s;
}

object_declaration* classic_builder::on_object_declaration(object_list* list) {
    TRACE(LIT("object declaration found"));
    return make_object_declaration(list);
}

object_list* classic_builder::on_object_list(object* o, object_list* rest) {
    TRACE(LIT("object list found"));
    return make_object_list(o, rest);
}

object* classic_builder::on_object(object_value_list* values, sort* s) {
    TRACE(LIT("object found"));
    return make_object(values, s);
}

// Covers only a list that consists of one range. Longer lists go through add_object_value and
// finish_object_values, which writes their trace lines itself.
object_value_list* classic_builder::on_object_value_list(number_range* r) {
    TRACE(LIT("object value list found"));
    return make_object_range(r);
}

// For 3..n-1 the arguments are low 3, high no_bound, high_name n, less 1 and has_less true. A
// name's integer is no_bound, so low and high must not be used as numbers before that is checked.
number_range* classic_builder::on_number_range(int low, int high, text_t low_name, text_t high_name, int less,
                                               bool has_less) {
    TRACE(LIT("number range found"));
    return make_range(low, high, low_name, high_name, less, has_less);
}

// A lone number is held as a number_range too and writes the same trace line as a real range, so
// the trace does not tell them apart.
number_range* classic_builder::on_number_range(int n) {
    TRACE(LIT("number range found"));
    return make_number(n);
}

object_value* classic_builder::on_object_value(text_t name, span where) {
    TRACE(LIT("object value found"));
    object_value* v = make_name_value(name);
    v->where = where;
    return v;
}

object_value* classic_builder::on_object_value(int n, span where) {
    TRACE(LIT("object value found"));
    object_value* v = make_number_value(n);
    v->where = where;
    return v;
}

constant_declaration* classic_builder::on_constant_declaration(constant_list* list) {
    TRACE(LIT("constant declaration found"));
    return make_constant_declaration(list);
}

constant_list* classic_builder::on_constant_list(constant* c, constant_list* rest) {
    TRACE(LIT("constant list found"));
    return make_constant_list(c, rest);
}

constant* classic_builder::on_constant(constant_value_list* values, sort* value_sort) {
    TRACE(LIT("constant found"));
    return make_constant(values, value_sort);
}

constant_value_list* classic_builder::on_constant_value_list(constant_value* v, constant_value_list* rest) {
    TRACE(LIT("constant value list found"));
    return make_constant_value_list(v, rest);
}

// Unlike most actions this one has an effect beyond its record: make_constant_value also enters
// the symbol. It must run once for each constant declared, and not merely to obtain a record.
constant_value* classic_builder::on_constant_value(text_t name, sort_list* argument_sorts, span where) {
    TRACE(LIT("constant value found"));
    constant_value* c = make_constant_value(name, argument_sorts);
    c->where = where;
    return c;
}

variable_declaration* classic_builder::on_variable_declaration(variable_list* list) {
    TRACE(LIT("variable declaration found"));
    return make_variable_declaration(list);
}

variable_list* classic_builder::on_variable_list(variable* v, variable_list* rest) {
    TRACE(LIT("variable list found"));
    return make_variable_list(v, rest);
}

variable* classic_builder::on_variable(variable_value_list* values, sort* s) {
    TRACE(LIT("variable found"));
    return make_variable(values, s);
}

variable_value_list* classic_builder::on_variable_value_list(variable_value* v, variable_value_list* rest) {
    TRACE(LIT("variable value list found"));
    return make_variable_value_list(v, rest);
}

variable_value* classic_builder::on_variable_value(text_t name, span where) {
    TRACE(LIT("variable value found"));
    variable_value* v = make_variable_value(name);
    v->where = where;
    return v;
}

// Rules, atomic formulas and aggregates.

rule* classic_builder::on_rule(formula_rule* f) {
    TRACE(LIT("rule found"));
    return make_rule(f);
}

// The line shows the atom as it stands, before boolean_abbreviation turns it into the equation
// atom = true: for a lone p the trace ends in "p", although the record built is an equation.
atomic_formula* classic_builder::on_atomic_formula(atom* a) {
    TRACE(LIT("Atomic formula found (boolean abbrev): "), a->text);
    return boolean_abbreviation(a);
}

atomic_formula* classic_builder::on_atomic_formula(equality* e) {
    TRACE(LIT("Atomic formula found (equality): "), e->text);
    return make_atomic_formula(e);
}

atomic_formula* classic_builder::on_atomic_formula(inequality* c) {
    TRACE(LIT("Atomic formula found (inequality): "), c->text);
    return make_atomic_formula(c);
}

atomic_formula* classic_builder::on_atomic_formula(aggregate* a) {
    TRACE(LIT("atomic formula found"));
    return make_atomic_formula(a);
}

aggregate* classic_builder::on_aggregate(object_value* lower, possibly_negated_atomic_formula_and_list* and_list,
                                         atomic_formula_colon_list* colon_list, object_value* upper, span where) {
    TRACE(LIT("aggregate found"));
    aggregate* a = make_aggregate(lower, and_list, colon_list, upper);
    a->where = where;
    return a;
}

atomic_formula_colon_list* classic_builder::on_colon_list(atomic_formula* f, atomic_formula_colon_list* rest) {
    TRACE(LIT("atomic formula colon list found"));
    return make_colon_list(f, rest);
}

possibly_negated_atomic_formula_and_list* classic_builder::on_and_list(bool negated, atomic_formula* f,
                                                                       possibly_negated_atomic_formula_and_list* rest) {
    // The two lines differ only in the space at the end, written when more elements follow; rest
    // is null for the last element of the list. Anything that compares traces byte by byte depends
    // on that space.
    if (rest)
        TRACE(LIT("atomic formula and list found "));
    else
        TRACE(LIT("atomic formula and list found"));
    return and_element(negated, f, rest);
}

// Atoms and terms.

atom* classic_builder::on_atom(text_t name, term_list* args, span where) {
    TRACE(LIT("atom found"));
    atom* a = make_atom(name, args);
    a->where = where;
    return a;
}

term_list* classic_builder::on_term_list(arithmetic_expression* e, term_list* rest) {
    TRACE(LIT("term list found"));
    return make_term_list(e, rest);
}

// Atom and range terms write a space at the end of their trace line, while on_variable_term does
// not.
term* classic_builder::on_term(atom* a, span where) {
    TRACE(LIT("term found "));
    term* t = make_atom_term(a);
    t->where = where;
    return t;
}

term* classic_builder::on_term(number_range* r, span where) {
    TRACE(LIT("term found "));
    term* t = make_range_term(r);
    t->where = where;
    return t;
}

term* classic_builder::on_variable_term(text_t name, span where) {
    TRACE(LIT("term found"));
    term* t = make_variable_term(name);
    t->where = where;
    return t;
}

equality* classic_builder::on_equality(arithmetic_expression* left, arithmetic_expression* right, bool double_equal,
                                       span where) {
    TRACE(LIT("equality found"));
    equality* e = make_equality(left, right, double_equal);
    e->where = where;
    return e;
}

inequality* classic_builder::on_inequality(arithmetic_expression* left, comparison_op op, arithmetic_expression* right,
                                           span where) {
    TRACE(LIT("equality found"));
    inequality* c = comparison(left, op, right);
    c->where = where;
    return c;
}

// Formulas.

formula_rule* classic_builder::on_formula_rule(formula* f, bool constraint) {
    TRACE(LIT("formula rule found"));
    return make_formula_rule(f, constraint);
}

// The words before the colon follow the level of the grammar: implications are reported as a
// formula, the other two as a formula term. With operands p and q a left implication ends in
// "p<-q", without spaces. Any form not listed is traced as a disjunction, so a new connective
// needs its own case.
formula* classic_builder::on_connective(formula* left, formula_form form, formula* right, std::size_t op_at) {
    switch (form) {
    case formula_form::left_implication:
        TRACE(LIT("formula found (left implication): "), left->text, LIT("<-"), right->text);
        break;
    case formula_form::right_implication:
        TRACE(LIT("formula found (right implication): "), left->text, LIT("->"), right->text);
        break;
    case formula_form::conjunction:
        TRACE(LIT("formula term found (conjunction): "), left->text, LIT("&"), right->text);
        break;
    default: TRACE(LIT("formula term found (disjunction): "), left->text, LIT("|"), right->text); break;
    }
    formula* f = connective(left, form, right);
    // connective takes no offset, so the place of the operator is stored afterwards, on the record
    // it returns.
    f->op_at = op_at;
    return f;
}

// A step up the grammar with nothing to build: the same record is returned, and only the trace
// shows the step. An atomic formula that becomes a whole formula thus writes a factor, a term and
// a formula line, in that order, for one formula record.
formula* classic_builder::on_formula(formula* f) {
    TRACE(LIT("formula found (formula term): "), f->text);
    return f;
}

formula* classic_builder::on_formula_term(formula* f) {
    TRACE(LIT("formula term found (formula factor): "), f->text);
    return f;
}

formula* classic_builder::on_formula_factor(atomic_formula* a) {
    TRACE(LIT("formula factor found (atomic_formula): "), a->text);
    return atomic(a);
}

// The parentheses in the line are literals because the text of f does not include them;
// parenthesised makes the record that stands for the bracketed formula.
formula* classic_builder::on_parenthesised_formula(formula* f) {
    TRACE(LIT("formula factor found (parens): ("), f->text, LIT(")"));
    return parenthesised(f);
}

// The line says "not" whichever of the three spellings the input used.
formula* classic_builder::on_negated_formula(formula* f) {
    TRACE(LIT("formula factor found (negation): not "), f->text);
    return negation(f);
}

// Arithmetic.

arithmetic_expression* classic_builder::on_arithmetic(arithmetic_expression* left, char op,
                                                      arithmetic_expression* right) {
    // The modulus arrives as '%' but is traced as #mod, so 7 and 2 give "7 #mod 2". Exponentiation
    // is the default, so an operator without a case of its own is traced as a power; it is the one
    // line without spaces around the sign.
    switch (op) {
    case '+': TRACE(LIT("arithmetic expression (addition) found "), left->text, LIT(" + "), right->text); break;
    case '-': TRACE(LIT("arithmetic expression (subtraction) found "), left->text, LIT(" - "), right->text); break;
    case '*': TRACE(LIT("arithmetic term (multiplication) found "), left->text, LIT(" * "), right->text); break;
    case '/': TRACE(LIT("arithmetic term (division) found "), left->text, LIT(" / "), right->text); break;
    case '%': TRACE(LIT("arithmetic term (modulus) found "), left->text, LIT(" #mod "), right->text); break;
    default: TRACE(LIT("arithmetic factor (exponentiation) found "), left->text, LIT("^"), right->text); break;
    }
    return binary(left, op, right);
}

// Like on_formula, this returns its argument unchanged, so the caller gets the very record it
// passed and not a copy.
arithmetic_expression* classic_builder::on_arithmetic_expression(arithmetic_expression* t) {
    TRACE(LIT("arithmetic expression (arithmetic term) found "), t->text);
    return t;
}

arithmetic_expression* classic_builder::on_arithmetic_term(arithmetic_expression* f) {
    TRACE(LIT("arithmetic term (arithmetic factor) found "), f->text);
    return f;
}

// Here the type changes from term to arithmetic_expression, so a wrapping record is needed, unlike
// in the two steps above.
arithmetic_expression* classic_builder::on_arithmetic_factor(term* t) {
    TRACE(LIT("arithmetic factor (term) found "), t->text);
    return term_expression(t);
}

arithmetic_expression* classic_builder::on_parenthesised_arithmetic(arithmetic_expression* e) {
    TRACE(LIT("arithmetic factor (parens) found ("), e->text, LIT(")"));
    return parenthesised_expression(e);
}

arithmetic_expression* classic_builder::on_absolute_arithmetic(arithmetic_expression* e) {
    TRACE(LIT("arithmetic factor (absolute) found #abs("), e->text, LIT(")"));
    return absolute_value(e);
}

// The trace puts a bare minus before the operand, so x gives "-x", while the record is built with
// a term -1 that the whole run shares and that must not be modified.
arithmetic_expression* classic_builder::on_negative_arithmetic(arithmetic_expression* f) {
    TRACE(LIT("arithmetic factor (negative) found -"), f->text);
    return unary_minus(f);
}
