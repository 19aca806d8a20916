// Tests of the readers' interface: what a consumer of the parse is shown, and in which order.
// A second printer sees every statement's records, whole, before they are recycled, whether or not
// the default program is printed, and a reader that takes parts sees them as they are reduced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/session.h"
#include "library/run.h"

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
        s.run(input_source{-1, input, sizeof input - 1}, parse_for_mode);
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
    s.run(input_source{-1, input, sizeof input - 1}, parse_for_mode);
    EXPECT_EQ(s.exit_status, 1);
    EXPECT_TRUE(s.syntax_error_seen);
    EXPECT_EQ(r.statements.size(), 1u);
    EXPECT_EQ(r.ends, 0);
    EXPECT_EQ(r.finishes, 1);
}

namespace {
// A reader that takes the parts of statements too: every call in order, as one line each.
class part_recorder : public consumer {
  public:
    std::vector<std::string> calls;

    bool takes_parts() const override { return true; }
    void object_element(const object_value_list& cell) override {
        if (cell.number_range)
            calls.push_back("element " + std::to_string(cell.number_range->low) + ".." +
                            std::to_string(cell.number_range->high));
        else if (cell.object_value->name)
            calls.push_back(std::string("element ") + cell.object_value->name);
        else
            calls.push_back("element " + std::to_string(cell.object_value->number));
    }
    void conjunct(const formula& part) override { calls.push_back("conjunct " + describe(part)); }
    void statement(const ::statement& s) override {
        calls.push_back("statement " + std::to_string(static_cast<int>(s.kind)));
    }

  private:
    // An atomic part by its atom's name; any other by its form.
    static std::string describe(const formula& f) {
        if (f.form != formula_form::atomic) return "form " + std::to_string(static_cast<int>(f.form));
        const equality* e = f.atomic_formula->child.equality;
        return e->left->left.term->child.atom->name;
    }
};

// A reader of whole statements only.
class statement_counter : public consumer {
  public:
    int statements = 0;
    void statement(const ::statement&) override { ++statements; }
};
}  // namespace

TEST(Consumer, TakesListElementsAndConjunctsAsTheyAreRead) {
    const char input[] =
        ":- sorts s; t.\n"
        ":- objects a, 7, b, 3..5 :: s; 2..4 :: t; c :: t.\n"
        "p <- q & (r & u | v) & -w & x.\n"
        "y | z.\n";
    const std::vector<std::string> expected = {
        "statement 1",
        "element a",
        "element 7",
        "element b",
        "element 3..5",
        "element 2..4",
        "element c",
        "statement 2",
        // The conjunction inside the parentheses is reduced first; then q with the parentheses,
        // which are one part, as the negation is.
        "conjunct r",
        "conjunct u",
        "conjunct q",
        "conjunct form 1",
        "conjunct form 2",
        "conjunct x",
        "statement 5",
        "statement 5",
    };
    // The tree builder alone, and the classic builder, which makes its records through it.
    for (bool tree : {true, false}) {
        SCOPED_TRACE(tree ? "tree builder" : "classic builder");
        translation_options opt;
        opt.tree = tree;
        opt.print_program = !tree;
        std::string program;
        output out(&program);
        session s(opt, out);
        part_recorder parts;
        statement_counter whole;  // a reader of whole statements beside it sees them as ever
        s.consumers.push_back(&parts);
        s.consumers.push_back(&whole);
        s.run(input_source{-1, input, sizeof input - 1}, parse_for_mode);
        EXPECT_EQ(s.exit_status, 0);
        EXPECT_EQ(parts.calls, expected);
        EXPECT_EQ(whole.statements, 4);
    }
}
