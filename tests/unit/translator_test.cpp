// A consumer of the parse: a second printer sees every statement's records, whole, before they are
// recycled, whether or not the default program is printed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/session.h"

namespace {
struct seen {
    statement_kind kind;
    int line;
    std::string detail;
};

class recorder : public consumer {
  public:
    std::vector<seen> statements;
    int ends = 0;
    int finishes = 0;

    void statement(const ::statement& s) override {
        std::string detail;
        if (s.kind == statement_kind::rule) {
            const formula* f = s.child.rule->formula_rule->formula;
            detail = f->form == formula_form::left_implication ? "<-" : "other";
            detail.push_back(' ');
            const equality* e = f->right->right->atomic_formula->child.equality;
            detail.append(e->lone_atom ? e->left->left.term->child.atom->name : "?");
        } else if (s.kind == statement_kind::constant_declaration) {
            detail = s.child.constant_declaration->constant_list->constant->constant_value_list->constant_value->name;
        } else if (s.kind == statement_kind::asp_text) {
            detail = text_string(s.child.asp_text);
        }
        statements.push_back({s.kind, s.line, detail});
    }
    void end_of_input() override { ++ends; }
    void finish() override { ++finishes; }
};
}  // namespace

TEST(Consumer, SeesEveryStatementsRecordsInOrder) {
    const char input[] =
        ":- sorts s.\n"
        "% note\n"
        ":- constants\n  f :: boolean.\n"
        "f <- g &\n  h.\n";
    // Without the program and with it; the second run, in the same process, needs no reset.
    for (bool print : {false, true}) {
        SCOPED_TRACE(print ? "program printed" : "program not printed");
        translation_options opt;
        opt.print_program = print;
        std::string program;
        output out(&program);
        session s(opt, out);
        recorder r;
        s.consumers.push_back(&r);
        s.run(input_source{-1, input, sizeof input - 1});
        out.flush();

        EXPECT_EQ(s.exit_status, 0);
        EXPECT_EQ(r.ends, 1);
        EXPECT_EQ(r.finishes, 1);
        EXPECT_EQ(program.empty(), !print);
        ASSERT_EQ(r.statements.size(), 4u);
        EXPECT_EQ(r.statements[0].kind, statement_kind::sort_declaration);
        EXPECT_EQ(r.statements[1].kind, statement_kind::asp_text);
        EXPECT_EQ(r.statements[1].detail, "% note\n");
        EXPECT_EQ(r.statements[2].kind, statement_kind::constant_declaration);
        EXPECT_EQ(r.statements[2].detail, "f");
        EXPECT_EQ(r.statements[3].kind, statement_kind::rule);
        EXPECT_EQ(r.statements[3].detail, "<- h");
        EXPECT_EQ(program.find("f(true) <- g = true & h = true.") != std::string::npos, print);
        // A statement's line is that of its first token.
        EXPECT_EQ(r.statements[0].line, 1);
        EXPECT_EQ(r.statements[1].line, 2);
        EXPECT_EQ(r.statements[2].line, 3);
        EXPECT_EQ(r.statements[3].line, 5);
    }
}

TEST(Consumer, SyntaxErrorEndsWithoutEndOfInput) {
    const char input[] = ":- sorts s.\np <- .\n";
    translation_options opt;
    std::string program;
    output out(&program);
    session s(opt, out);
    recorder r;
    s.consumers.push_back(&r);
    s.run(input_source{-1, input, sizeof input - 1});
    EXPECT_EQ(s.exit_status, 1);
    EXPECT_TRUE(s.syntax_error_seen);
    EXPECT_EQ(r.statements.size(), 1u);
    EXPECT_EQ(r.ends, 0);
    EXPECT_EQ(r.finishes, 1);
}
