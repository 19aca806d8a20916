// The one walk over the records (parser/walk.h), on rules the parser builds: the order of the parts
// (written or last first), the hooks before, between and after them, the context handed down and
// adjusted per aggregate element, skipped parts, and nesting a million deep on a small stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/run.h"
#include "parser/walk.h"
#include "session/session.h"
#include "support/output.h"

namespace {

// Every rule of a model, walked by a visitor as each statement comes.
template <class Walk>
void each_rule(const std::string& model, Walk&& walk) {
    struct reader : consumer {
        Walk& walk;
        explicit reader(Walk& w) : walk(w) {}
        void statement(const ::statement& s) override {
            if (s.kind == statement_kind::rule) walk(s.child.rule->formula_rule->formula);
        }
    } r(walk);
    translation_options opt;
    opt.positioned = true;
    opt.print_program = false;
    std::string program;
    output out(&program);
    session s(opt, out);
    s.diag.keep_source = true;
    s.diag.collect(true);
    s.consumers.push_back(&r);
    s.run(input_source{-1, model.data(), model.size()}, parse_for_mode);
    ASSERT_FALSE(s.syntax_error_seen) << model;
    for (const message& m : s.diag.all()) ADD_FAILURE() << m.text;
}

// The names of atoms and variables as the walk meets them, and before each element of an aggregate
// its part (";" an element, "~" a negated one, ":" a condition), which the context carries to it.
template <walk::order Order>
struct names {
    static constexpr walk::order parts = Order;
    std::string seen;
    void element(const aggregate*, walk::part p, const char*& mark) {
        mark = p == walk::part::condition ? ": " : p == walk::part::negated_element ? "~ " : "; ";
    }
    bool enter(const atomic_formula*, const char*& mark) {
        seen += mark;
        return true;
    }
    bool enter(const term* t, const char*&) {
        seen += t->is_variable ? t->child.variable : t->kind == term_kind::atom ? t->child.atom->name : "#";
        seen += ' ';
        return true;
    }
};

template <class Visitor>
std::string walked(const std::string& rule) {
    Visitor v;
    walk::walker<const char*> w;
    each_rule(rule, [&](const formula* f) { w.formula(f, v, ""); });
    return v.seen;
}

// An expression written back from the hooks alone, every operation and atom in brackets.
struct brackets {
    std::string seen;
    bool enter(const arithmetic_expression* e, walk::no_context&) {
        if (e->kind == expression_kind::operation) seen += '[';
        if (e->kind == expression_kind::unary_minus) seen += '-';
        return true;
    }
    void between(const arithmetic_expression* e, const walk::no_context&) { seen += e->op; }
    void leave(const arithmetic_expression* e, const walk::no_context&) {
        if (e->kind == expression_kind::operation) seen += ']';
    }
    bool enter(const term* t, walk::no_context&) {
        if (t->is_variable)
            seen += t->child.variable;
        else if (t->kind == term_kind::atom)
            seen += std::string(t->child.atom->name) + (t->child.atom->term_list ? "(" : "");
        else
            seen += std::to_string(t->child.number_range->low);
        return true;
    }
    void between(const term*, const walk::no_context&) { seen += ','; }
    void leave(const term* t, const walk::no_context&) {
        if (t->kind == term_kind::atom && t->child.atom->term_list) seen += ')';
    }
};

// A formula in postfix: the connectives as they are left, the atomic formulas as they are met;
// the parts of an atomic formula are not visited.
struct postfix {
    std::string seen;
    bool enter(const formula* f, walk::no_context&) {
        if (f->form != formula_form::atomic) return true;
        const equality* e = f->atomic_formula->child.equality;
        seen += e->left->left.term->child.atom->name;
        seen += ' ';
        return false;
    }
    void leave(const formula* f, const walk::no_context&) {
        static constexpr const char* words[] = {"atomic", "() ", "not ", "& ", "| ", "<- ", "-> "};
        seen += words[static_cast<int>(f->form)];
    }
    // Never called: enter keeps the walk out of atomic formulas.
    bool enter(const atomic_formula*, walk::no_context&) {
        seen += "ATOMIC ";
        return true;
    }
};

// The depth of negations above each atom, handed down as the context.
struct depths {
    std::string seen;
    bool enter(const formula* f, int& depth) {
        if (f->form == formula_form::negation) ++depth;
        return true;
    }
    bool enter(const term* t, int& depth) {
        if (t->kind == term_kind::atom) seen += std::string(t->child.atom->name) + std::to_string(depth) + ' ';
        return false;  // not the arguments
    }
};
}  // namespace

TEST(Walk, PartsInWrittenOrderOrLastFirst) {
    const std::string rule =
        "p(a, f(X)) = b <- not q & 1{r(Y), not s : t(Z)} & g(U) + h(V) > W.\n";
    // A lone atom's right side (the shared true) is no part.
    EXPECT_EQ(walked<names<walk::order::written>>(rule),
              "p a f X b q ; r Y ~ s : t Z g U h V W ");
    // Operands of formulas stay in written order; the parts below them come last first.
    EXPECT_EQ(walked<names<walk::order::last_first>>(rule),
              "b p f X a q : t Z ~ s ; r Y W h V g U ");
}

TEST(Walk, HooksBetweenAndAfterTheParts) {
    brackets v;
    walk::walker<> w;
    each_rule("p <- X = f(1, -Y * 2, g) - (abs(Z) + h(W)).\n", [&](const formula* f) { w.formula(f, v); });
    EXPECT_EQ(v.seen, "pX[f(1,[-Y*2],g)-[Z+h(W)]]");  // -Y * 2 is (-Y) * 2
}

TEST(Walk, LeaveAfterTheOperandsAndEnterFalseSkips) {
    postfix v;
    walk::walker<> w;
    each_rule("a <- not (b & c | d) -> e <- f.\n", [&](const formula* f) { w.formula(f, v); });
    EXPECT_EQ(v.seen, "a b c & d | () not <- e -> f <- ");
}

TEST(Walk, ContextGoesDownToTheParts) {
    depths v;
    walk::walker<int> w;
    each_rule("p(q) <- not (r & not s(t)) & u.\n", [&](const formula* f) { w.formula(f, v, 0); });
    EXPECT_EQ(v.seen, "p0 r1 s2 u0 ");
}

// A walk that recursed would run out of stack here.
TEST(Walk, NestingAMillionDeep) {
    constexpr int depth = 1000000;
    std::string model = "p <- ";
    model.append(depth, '(');
    model += "X = ";
    model.append(depth, '(');
    model += "f(Y)";
    model.append(depth, ')');
    model.append(depth, ')');
    model += ".\n";
    names<walk::order::written> v;
    walk::walker<const char*> w;
    each_rule(model, [&](const formula* f) { w.formula(f, v, ""); });
    EXPECT_EQ(v.seen, "p X f Y ");
}
