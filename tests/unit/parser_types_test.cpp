// Tests of the classic builder's actions on hand-built records: each record's form, kind and text.
// The form and kind are the tree builder's, the text the classic builder keeps beside the record.
#include <gtest/gtest.h>

#include <string>

#include "classic/builder.h"
#include "session/session.h"

namespace {
// Fetches the text kept beside a record, whatever the record type, so that an expectation compares
// the whole text and even one changed space fails it.
template <class T>
std::string str(const T* r) {
    return text_string(text_of(r));
}

// A session to build records in: the builder's actions, its options and its symbol table.
struct Records : ::testing::Test {
    // The order of these members matters: out is given the address of program, s is built on out
    // and b on s. Members are constructed in order of declaration and destroyed in reverse, so
    // whatever is referred to outlives its user.
    std::string program;
    output out{&program};
    session s{translation_options{}, out};
    classic_builder b{s};
    // One span of zeros serves for all the records, as no test here looks at where a record was
    // read.
    const span at{0, 0};

    // The length is counted without the closing null, and the characters go through the session's
    // statement arena rather than a buffer of the test's own.
    text_t name(const char* n) { return text_copy(n, std::char_traits<char>::length(n), s.statement_arena); }
    // A variable takes two actions, first the term and then the factor, because the arithmetic
    // actions take expressions and not bare terms.
    arithmetic_expression* var(const char* n) { return b.on_arithmetic_factor(b.on_variable_term(name(n), at)); }
    atom* make_atom(const char* n, term_list* args = nullptr) { return b.on_atom(name(n), args, at); }
    // An atom wrapped as an arithmetic expression, the shape that the sides of an equality or
    // inequality need. It differs from fact, which makes a whole formula of the atom.
    arithmetic_expression* lone(const char* n, term_list* args = nullptr) {
        return b.on_arithmetic_factor(b.on_term(make_atom(n, args), at));
    }
    // The resulting text depends on the symbol table: a name not entered reads `a = true`, one
    // entered as a constant gets true as its last argument, and one entered as a sort keeps its
    // plain text.
    atomic_formula* fact(const char* n, term_list* args = nullptr) { return b.on_atomic_formula(make_atom(n, args)); }
};
}  // namespace

TEST_F(Records, ArithmeticKindsAndTexts) {
    arithmetic_expression* sum = b.on_arithmetic(var("X"), '+', var("Y"));
    EXPECT_EQ(sum->kind, expression_kind::operation);
    // The sum goes in as the left operand and its text is joined on without parentheses. The
    // operator character is translated on the way: '%' is written as #mod, and further down '^' as
    // **.
    EXPECT_EQ(str(b.on_arithmetic(sum, '%', var("Z"))), "X + Y #mod Z");

    arithmetic_expression* minus = b.on_negative_arithmetic(var("X"));
    EXPECT_EQ(minus->kind, expression_kind::unary_minus);
    // The operand of a unary minus hangs on the right. The text is a product with -1 that brings
    // its own parentheses, so wrapping it in parentheses and then in an absolute value gives three
    // pairs.
    EXPECT_EQ(minus->right->kind, expression_kind::single_term);
    EXPECT_EQ(str(minus), "(-1 * X)");
    EXPECT_EQ(str(b.on_absolute_arithmetic(b.on_parenthesised_arithmetic(minus))), "#abs(((-1 * X)))");
    EXPECT_EQ(str(b.on_arithmetic(var("A"), '^', var("B"))), "A ** B");
}

TEST_F(Records, FormulaFormsAndSeparators) {
    formula* fa = b.on_formula_factor(fact("a"));
    formula* fb = b.on_formula_factor(fact("b"));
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
        // The operand records fa and fb are used again in every row, so a connective must leave
        // their texts as they were. The 7 is a position that has to come back unchanged in op_at.
        formula* f = b.on_connective(fa, row.form, fb, 7);
        EXPECT_EQ(f->form, row.form);
        EXPECT_EQ(f->op_at, 7u);
        EXPECT_EQ(str(f), row.text);
    }
    // The negation adds no parentheses of its own; the pair in the text comes from the
    // parenthesised formula below it.
    formula* n = b.on_negated_formula(b.on_parenthesised_formula(fa));
    EXPECT_EQ(n->form, formula_form::negation);
    EXPECT_EQ(n->left->form, formula_form::parentheses);
    EXPECT_EQ(str(n), "not (a = true)");
    // With true as the second argument the formula is written as a constraint, behind an arrow and
    // closed by a full stop.
    EXPECT_EQ(str(b.on_formula_rule(n, true)), "<- not (a = true).");
}

TEST_F(Records, EqualityTellsValueAtomsFromEquations) {
    // The flag tells a constant (true) from a sort (false). The name g is left out of the table on
    // purpose: that alone makes `g(X) = V` come out differently from `f(X) = V` below.
    s.enter_symbol("f", true, 1);
    s.enter_symbol("item", false, 1);
    term_list* args = b.on_term_list(var("X"), nullptr);

    // As f is a known constant with one argument, the value becomes one more argument: `f(X) = V`
    // turns into f(X,V).
    equality* value = b.on_equality(lone("f", args), var("V"), false, at);
    EXPECT_EQ(value->form, equality_form::value_atom);
    EXPECT_EQ(str(value), "f(X,V)");

    equality* plain = b.on_equality(lone("g", args), var("V"), false, at);
    EXPECT_EQ(plain->form, equality_form::equation);
    EXPECT_EQ(str(plain), "g(X) = V");

    // The fourth argument marks `==`, which keeps its own form even for a known constant.
    equality* same = b.on_equality(lone("f", args), var("V"), true, at);
    EXPECT_EQ(same->form, equality_form::double_equal);
    EXPECT_EQ(str(same), "f(X) == V");

    // The option is read at the time of the action, so switching it between two calls is enough.
    // It is put back for the cases that follow.
    s.opt.eql_atoms = true;
    EXPECT_EQ(str(b.on_equality(lone("f", args), var("V"), false, at)), "h(eql(f(X),V))");
    s.opt.eql_atoms = false;

    // A lone atom: a sort keeps its own text, a constant becomes its value atom with true.
    equality* sort_atom = fact("item", args)->child.equality;
    EXPECT_TRUE(sort_atom->lone_atom);
    EXPECT_TRUE(sort_atom->sort_atom);
    EXPECT_EQ(str(sort_atom), "item(X)");
    equality* value_fact = fact("f", args)->child.equality;
    EXPECT_EQ(value_fact->form, equality_form::value_atom);
    EXPECT_EQ(str(value_fact), "f(X,true)");

    // With smt set, the equality stays an equation even though f is a known constant. Nothing
    // needs restoring, since the next test gets a new fixture.
    s.opt.smt = true;
    EXPECT_EQ(str(b.on_equality(lone("f", args), var("V"), false, at)), "f(X) = V");
}

TEST_F(Records, ComparisonsAndNotEqual) {
    s.enter_symbol("f", true, 0);
    EXPECT_EQ(str(b.on_inequality(var("X"), comparison_op::less_equal, var("Y"), at)), "X <= Y");
    EXPECT_EQ(str(b.on_inequality(var("X"), comparison_op::greater, var("Y"), at)), "X > Y");
    // There is no operator text for "not equal": it becomes a negated equality. That equality
    // follows the symbol table too, so for the constant f the next case gives the value atom f(Y)
    // inside the negation.
    EXPECT_EQ(str(b.on_inequality(var("X"), comparison_op::not_equal, var("Y"), at)), "not (X = Y)");
    EXPECT_EQ(str(b.on_inequality(lone("f"), comparison_op::not_equal, var("Y"), at)), "not (f(Y))");
}

TEST_F(Records, ListsAndAggregates) {
    atomic_formula* p = fact("p");
    atomic_formula* q = fact("q");
    // The list is built from its end, the innermost call making the last element, and the flag
    // negates an element. A negated element is preceded by a comma and a space, a plain one by the
    // comma alone.
    auto* elements = b.on_and_list(false, p, b.on_and_list(true, q, b.on_and_list(false, p, nullptr)));
    EXPECT_EQ(str(elements), "p = true, not q = true,p = true");
    aggregate* a = b.on_aggregate(b.on_object_value(1, at), elements, b.on_colon_list(q, b.on_colon_list(p, nullptr)),
                                  b.on_object_value(name("n"), at), at);
    EXPECT_EQ(str(a), "1{p = true, not q = true,p = true : q = true : p = true}n");
    EXPECT_EQ(b.on_atomic_formula(a)->kind, atomic_formula_kind::aggregate);

    // A bound is either a number or, where the number is no_bound, a name. The last two arguments
    // are an offset to the named upper bound and whether it is subtracted: 1 and true give n-1,
    // while 0 leaves nothing behind.
    EXPECT_EQ(str(b.on_number_range(no_bound, 3, name("a"), nullptr, 0, false)), "a..3");
    EXPECT_EQ(str(b.on_number_range(1, no_bound, nullptr, name("n"), 1, true)), "1..n-1");

    // An object list built from the left: its first cell holds the whole text, the range last.
    object_value_list* values =
        b.add_object_value(b.add_object_value(nullptr, b.on_object_value(name("a"), at)), b.on_object_value(2, at));
    object_value_list* first = b.finish_object_values(values, b.on_number_range(3, 5, nullptr, nullptr, 0, false));
    EXPECT_EQ(str(first), "a;2;3..5");
    // This has to be an ASSERT, because the lines below follow these links and would otherwise
    // dereference null.
    ASSERT_TRUE(first->next && first->next->next);
    EXPECT_EQ(first->object_value->name, std::string("a"));
    EXPECT_EQ(first->next->object_value->number, 2);
    EXPECT_EQ(first->next->next->number_range->low, 3);
    EXPECT_EQ(first->next->next->next, nullptr);
}

TEST_F(Records, ArityPastTheLimitIsAnError) {
    // Messages are gathered so that the test can read their level and text afterwards.
    s.diag.collect(true);
    s.enter_symbol("wide", true, symbol_table::max_arity + 1);
    EXPECT_EQ(s.exit_status, 1);
    ASSERT_EQ(s.diag.all().size(), 1u);
    EXPECT_EQ(s.diag.all()[0].level, severity::error);
    EXPECT_EQ(s.diag.all()[0].text, "too many arguments");
    // The refused symbol must leave no entry behind.
    EXPECT_EQ(s.symbols.lookup("wide", symbol_table::max_arity + 1), symbol_table::found::nothing);
    // An arity equal to the limit is still accepted, and the count of messages stays at one.
    s.enter_symbol("wide", true, symbol_table::max_arity);
    EXPECT_EQ(s.symbols.lookup("wide", symbol_table::max_arity), symbol_table::found::function);
    EXPECT_EQ(s.diag.all().size(), 1u);
}
