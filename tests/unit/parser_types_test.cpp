// The record constructors on hand-built records: the form and kind each record gets, and its text.
#include <gtest/gtest.h>

#include <string>

#include "session/session.h"

namespace {
// Calls the classic builder directly, with no parser in between, and checks the form or kind of
// each record and the text it carries. The Records fixture gives every test a new session, with
// its own options and symbol table. Both are set before a record is built, because they decide its
// form: the same f(X) = V becomes f(X,V), h(eql(f(X),V)) or stays an equation. Larger records are
// made from smaller ones, so tests build from the inside out.
std::string str(text_t t) { return text_string(t); }

// A session to build records in: the builder's methods, its options and its symbol table.
struct Records : ::testing::Test {
    std::string program;
    // The order of these members matters: out takes the address of program, s takes out, and b
    // refers into s. Members are initialised in this order and destroyed in reverse.
    output out{&program};
    session s{translation_options{}, out};
    classic_builder& b = s.build;

    // The length leaves out the terminating zero. The text is made in the session's statement
    // arena, so the names belong to the session the records are built in.
    text_t name(const char* n) { return text_copy(n, std::char_traits<char>::length(n), s.statement_arena); }
    arithmetic_expression* var(const char* n) { return b.term_expression(b.make_variable_term(name(n))); }
    // Wraps an atom as a term and then as an expression, the shape make_equality and comparison
    // take for a side. Null args stand for a name without arguments.
    arithmetic_expression* lone(const char* n, term_list* args = nullptr) {
        return b.term_expression(b.make_atom_term(b.make_atom(name(n), args)));
    }
};
}  // namespace

TEST_F(Records, ArithmeticKindsAndTexts) {
    arithmetic_expression* sum = b.binary(var("X"), '+', var("Y"));
    EXPECT_EQ(sum->kind, expression_kind::operation);
    // binary joins the texts of its operands as they are and adds no parentheses. The operator
    // characters are translated: % prints as #mod and ^ as **.
    EXPECT_EQ(str(b.binary(sum, '%', b.make_number_value(2) ? var("Z") : nullptr)->text), "X + Y #mod Z");

    arithmetic_expression* minus = b.unary_minus(var("X"));
    EXPECT_EQ(minus->kind, expression_kind::unary_minus);
    EXPECT_EQ(minus->right->kind, expression_kind::single_term);
    EXPECT_EQ(str(minus->text), "(-1 * X)");
    // Of the three pairs of parentheses, the innermost comes from unary_minus, the next from
    // parenthesised_expression and the outer from #abs.
    EXPECT_EQ(str(b.absolute_value(b.parenthesised_expression(minus))->text), "#abs(((-1 * X)))");
    EXPECT_EQ(str(b.binary(var("A"), '^', var("B"))->text), "A ** B");
}

TEST_F(Records, FormulaFormsAndSeparators) {
    // The name a was never entered as a symbol, so its abbreviation is written as the equation a =
    // true.
    formula* fa = b.atomic(b.boolean_abbreviation(b.make_atom(name("a"), nullptr)));
    formula* fb = b.atomic(b.boolean_abbreviation(b.make_atom(name("b"), nullptr)));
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
        // fa and fb are used again in each row, so connective must leave its operands unchanged.
        formula* f = b.connective(fa, row.form, fb);
        EXPECT_EQ(f->form, row.form);
        EXPECT_EQ(str(f->text), row.text);
    }
    formula* n = b.negation(b.parenthesised(fa));
    EXPECT_EQ(n->form, formula_form::negation);
    EXPECT_EQ(n->left->form, formula_form::parentheses);
    EXPECT_EQ(str(n->text), "not (a = true)");
    // The flag true puts the arrow before the formula, making it a constraint; the rule also adds
    // the period.
    EXPECT_EQ(str(b.make_formula_rule(n, true)->text), "<- not (a = true).");
}

TEST_F(Records, EqualityTellsValueAtomsFromEquations) {
    // The flag tells a constant (true) from a sort (false), and the last number is the arity. g is
    // left out on purpose, to get the equation below.
    s.enter_symbol("f", true, 1);
    s.enter_symbol("item", false, 1);
    term_list* args = b.make_term_list(var("X"), nullptr);

    // For a declared constant the value becomes one more argument at the end: f(X) = V gives
    // f(X,V). The flag false means a single equals sign.
    equality* value = b.make_equality(lone("f", args), var("V"), false);
    EXPECT_EQ(value->form, equality_form::value_atom);
    EXPECT_EQ(str(value->text), "f(X,V)");

    equality* plain = b.make_equality(lone("g", args), var("V"), false);
    EXPECT_EQ(plain->form, equality_form::equation);
    EXPECT_EQ(str(plain->text), "g(X) = V");

    // A double equals sign keeps both sides apart, even though f is declared.
    equality* same = b.make_equality(lone("f", args), var("V"), true);
    EXPECT_EQ(same->form, equality_form::double_equal);
    EXPECT_EQ(str(same->text), "f(X) == V");

    s.opt.as2trans = true;
    EXPECT_EQ(str(b.make_equality(lone("f", args), var("V"), false)->text), "h(eql(f(X),V))");
    // Switched back because the checks after it expect the value atom form again.
    s.opt.as2trans = false;

    // A lone atom: a sort keeps its own text, a constant becomes its value atom with true.
    equality* sort_atom = b.boolean_abbreviation(b.make_atom(name("item"), args))->child.equality;
    EXPECT_TRUE(sort_atom->lone_atom);
    EXPECT_TRUE(sort_atom->sort_atom);
    EXPECT_EQ(str(sort_atom->text), "item(X)");
    equality* fact = b.boolean_abbreviation(b.make_atom(name("f"), args))->child.equality;
    EXPECT_EQ(fact->form, equality_form::value_atom);
    EXPECT_EQ(str(fact->text), "f(X,true)");

    // With smt on, a declared constant stays an equation too. As the last step it needs no reset,
    // since the next test gets a new session.
    s.opt.smt = true;
    EXPECT_EQ(str(b.make_equality(lone("f", args), var("V"), false)->text), "f(X) = V");
}

TEST_F(Records, ComparisonsAndNotEqual) {
    s.enter_symbol("f", true, 0);
    EXPECT_EQ(str(b.comparison(var("X"), comparison_op::less_equal, var("Y"))->text), "X <= Y");
    EXPECT_EQ(str(b.comparison(var("X"), comparison_op::greater, var("Y"))->text), "X > Y");
    EXPECT_EQ(str(b.comparison(var("X"), comparison_op::not_equal, var("Y"))->text), "not (X = Y)");
    // An inequality is written as a negated equality, and the equality follows the usual rule: the
    // declared f takes its value as an argument, while the variable X above keeps the equals sign.
    EXPECT_EQ(str(b.comparison(lone("f"), comparison_op::not_equal, var("Y"))->text), "not (f(Y))");
}

TEST_F(Records, ListsAndAggregates) {
    atomic_formula* p = b.boolean_abbreviation(b.make_atom(name("p"), nullptr));
    atomic_formula* q = b.boolean_abbreviation(b.make_atom(name("q"), nullptr));
    // The list is built from its last element, which has null after it. The flag true writes "not"
    // before the element.
    auto* elements = b.and_element(false, p, b.and_element(true, q, b.and_element(false, p, nullptr)));
    EXPECT_EQ(str(elements->text), "p = true, not q = true,p = true");
    aggregate* a = b.make_aggregate(b.make_number_value(1), elements,
                                    b.make_colon_list(q, b.make_colon_list(p, nullptr)), b.make_name_value(name("n")));
    EXPECT_EQ(str(a->text), "1{p = true, not q = true,p = true : q = true : p = true}n");
    EXPECT_EQ(b.make_atomic_formula(a)->kind, atomic_formula_kind::aggregate);

    // no_bound says that this end of the range is not a number but the name given further on. The
    // last two arguments are an offset and its sign: 1 and true turn n into n-1.
    EXPECT_EQ(str(b.make_range(no_bound, 3, name("a"), nullptr, 0, false)->text), "a..3");
    EXPECT_EQ(str(b.make_range(1, no_bound, nullptr, name("n"), 1, true)->text), "1..n-1");
}

TEST_F(Records, ArityPastTheLimitIsAnError) {
    // Keeps the messages in the session, so that all() can be examined below.
    s.diag.collect(true);
    s.enter_symbol("wide", true, symbol_table::max_arity + 1);
    EXPECT_EQ(s.exit_status, 1);
    ASSERT_EQ(s.diag.all().size(), 1u);
    EXPECT_EQ(s.diag.all()[0].level, severity::error);
    EXPECT_EQ(s.diag.all()[0].text, "too many arguments");
    // The refused symbol must not have been entered. The limit itself is still accepted, and the
    // count at the end shows that it adds no second message.
    EXPECT_EQ(s.symbols.lookup("wide", symbol_table::max_arity + 1), symbol_table::found::nothing);
    s.enter_symbol("wide", true, symbol_table::max_arity);
    EXPECT_EQ(s.symbols.lookup("wide", symbol_table::max_arity), symbol_table::found::function);
    EXPECT_EQ(s.diag.all().size(), 1u);
}
