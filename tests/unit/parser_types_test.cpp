// The record constructors on hand-built records: the form and kind each record gets, and its text.
#include <gtest/gtest.h>

#include <string>

#include "parser/parser_types.h"
#include "parser/parser_utils.h"

namespace {
text_t name(const char* s) { return text_copy(s, std::char_traits<char>::length(s)); }

arithmetic_expression* var(const char* s) { return term_expression(make_variable_term(name(s))); }

arithmetic_expression* lone(const char* s, term_list* args = nullptr) {
    return term_expression(make_atom_term(make_atom(name(s), args)));
}

std::string str(text_t t) { return text_string(t); }

struct Records : ::testing::Test {
    void SetUp() override { symTab = symbol_table(); }
    void TearDown() override {
        symTab = symbol_table();
        statement_arena.reset();
        as2trans = 0;
        toSMT = 0;
    }
};
}  // namespace

TEST_F(Records, ArithmeticKindsAndTexts) {
    arithmetic_expression* sum = binary(var("X"), '+', var("Y"));
    EXPECT_EQ(sum->kind, expression_kind::operation);
    EXPECT_EQ(str(binary(sum, '%', make_number_value(2) ? var("Z") : nullptr)->text), "X + Y #mod Z");

    arithmetic_expression* minus = unary_minus(var("X"));
    EXPECT_EQ(minus->kind, expression_kind::unary_minus);
    EXPECT_EQ(minus->right->kind, expression_kind::single_term);
    EXPECT_EQ(str(minus->text), "(-1 * X)");
    EXPECT_EQ(str(absolute_value(parenthesised_expression(minus))->text), "#abs(((-1 * X)))");
    EXPECT_EQ(str(binary(var("A"), '^', var("B"))->text), "A ** B");
}

TEST_F(Records, FormulaFormsAndSeparators) {
    formula* a = atomic(boolean_abbreviation(make_atom(name("a"), nullptr)));
    formula* b = atomic(boolean_abbreviation(make_atom(name("b"), nullptr)));
    struct {
        formula_form form;
        const char* text;
    } rows[] = {
        {formula_form::conjunction, "a = true & b = true"},
        {formula_form::disjunction, "a = true | b = true"},
        {formula_form::left_implication, "a = true <- b = true"},
        {formula_form::right_implication, "a = true -> b = true"},
    };
    for (const auto& row : rows) {
        formula* f = connective(a, row.form, b);
        EXPECT_EQ(f->form, row.form);
        EXPECT_EQ(str(f->text), row.text);
    }
    formula* n = negation(parenthesised(a));
    EXPECT_EQ(n->form, formula_form::negation);
    EXPECT_EQ(n->left->form, formula_form::parentheses);
    EXPECT_EQ(str(n->text), "not (a = true)");
    EXPECT_EQ(str(make_formula_rule(n, true)->text), "<- not (a = true).");
}

TEST_F(Records, EqualityTellsValueAtomsFromEquations) {
    enter_symbol("f", true, 1);
    enter_symbol("item", false, 1);
    term_list* args = make_term_list(var("X"), nullptr);

    equality* value = make_equality(lone("f", args), var("V"), false);
    EXPECT_EQ(value->form, equality_form::value_atom);
    EXPECT_EQ(str(value->text), "f(X,V)");

    equality* plain = make_equality(lone("g", args), var("V"), false);
    EXPECT_EQ(plain->form, equality_form::equation);
    EXPECT_EQ(str(plain->text), "g(X) = V");

    equality* same = make_equality(lone("f", args), var("V"), true);
    EXPECT_EQ(same->form, equality_form::double_equal);
    EXPECT_EQ(str(same->text), "f(X) == V");

    as2trans = 1;
    EXPECT_EQ(str(make_equality(lone("f", args), var("V"), false)->text), "h(eql(f(X),V))");
    as2trans = 0;

    // A lone atom: a sort keeps its own text, a constant becomes its value atom with true.
    equality* sort_atom = boolean_abbreviation(make_atom(name("item"), args))->child.equality;
    EXPECT_TRUE(sort_atom->lone_atom);
    EXPECT_TRUE(sort_atom->sort_atom);
    EXPECT_EQ(str(sort_atom->text), "item(X)");
    equality* fact = boolean_abbreviation(make_atom(name("f"), args))->child.equality;
    EXPECT_EQ(fact->form, equality_form::value_atom);
    EXPECT_EQ(str(fact->text), "f(X,true)");

    toSMT = 1;
    EXPECT_EQ(str(make_equality(lone("f", args), var("V"), false)->text), "f(X) = V");
}

TEST_F(Records, ComparisonsAndNotEqual) {
    enter_symbol("f", true, 0);
    EXPECT_EQ(str(comparison(var("X"), comparison_op::less_equal, var("Y"))->text), "X <= Y");
    EXPECT_EQ(str(comparison(var("X"), comparison_op::greater, var("Y"))->text), "X > Y");
    EXPECT_EQ(str(comparison(var("X"), comparison_op::not_equal, var("Y"))->text), "not (X = Y)");
    EXPECT_EQ(str(comparison(lone("f"), comparison_op::not_equal, var("Y"))->text), "not (f(Y))");
}

TEST_F(Records, ListsAndAggregates) {
    atomic_formula* p = boolean_abbreviation(make_atom(name("p"), nullptr));
    atomic_formula* q = boolean_abbreviation(make_atom(name("q"), nullptr));
    auto* elements = and_element(false, p, and_element(true, q, and_element(false, p, nullptr)));
    EXPECT_EQ(str(elements->text), "p = true, not q = true,p = true");
    aggregate* a = make_aggregate(make_number_value(1), elements, make_colon_list(q, make_colon_list(p, nullptr)),
                                  make_name_value(name("n")));
    EXPECT_EQ(str(a->text), "1{p = true, not q = true,p = true : q = true : p = true}n");
    EXPECT_EQ(make_atomic_formula(a)->kind, atomic_formula_kind::aggregate);

    EXPECT_EQ(str(make_range(no_bound, 3, name("a"), nullptr, 0, false)->text), "a..3");
    EXPECT_EQ(str(make_range(1, no_bound, nullptr, name("n"), 1, true)->text), "1..n-1");
}

TEST_F(Records, ArityPastTheLimitIsAnError) {
    int before = exit_status;
    enter_symbol("wide", true, symbol_table::max_arity + 1);
    EXPECT_EQ(exit_status, 1);
    EXPECT_EQ(symTab.lookup("wide", symbol_table::max_arity + 1), symbol_table::found::nothing);
    exit_status = before;
    enter_symbol("wide", true, symbol_table::max_arity);
    EXPECT_EQ(symTab.lookup("wide", symbol_table::max_arity), symbol_table::found::function);
}
