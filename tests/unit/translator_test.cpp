// The statement hook: a second printer sees every statement's records, whole, before they are recycled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser/translator.h"
#include "scanner/scanner.h"

namespace {
struct seen {
    statement_kind kind;
    int line;
    std::string text;
    std::string detail;
};
std::vector<seen> statements;

void record(const statement& s) {
    std::string detail;
    if (s.kind == statement_kind::rule) {
        const formula* f = s.child.rule->formula_rule->formula;
        detail = f->form == formula_form::left_implication ? "<-" : "other";
        detail.push_back(' ');
        detail.append(text_string(f->right->right->atomic_formula->text));
    } else if (s.kind == statement_kind::constant_declaration) {
        detail = s.child.constant_declaration->constant_list->constant->constant_value_list->constant_value->name;
    } else if (s.kind == statement_kind::asp_text) {
        detail = text_string(s.child.asp_text);
    }
    statements.push_back({s.kind, s.line, text_string(s.text), detail});
}

bool quiet() { return false; }
}  // namespace

TEST(StatementHook, SeesEveryStatementsRecordsInOrder) {
    statements.clear();
    set_statement_hook(record);
    set_program_hook(quiet);
    const char input[] =
        ":- sorts s.\n"
        "% note\n"
        ":- constants\n  f :: boolean.\n"
        "f <- g &\n  h.\n";
    scan_memory(input, sizeof input - 1);
    translate();
    clear_hooks();
    translator_reset();

    ASSERT_EQ(statements.size(), 4u);
    EXPECT_EQ(statements[0].kind, statement_kind::sort_declaration);
    EXPECT_EQ(statements[1].kind, statement_kind::asp_text);
    EXPECT_EQ(statements[1].detail, "% note\n");
    EXPECT_EQ(statements[2].kind, statement_kind::constant_declaration);
    EXPECT_EQ(statements[2].detail, "f");
    EXPECT_EQ(statements[3].kind, statement_kind::rule);
    EXPECT_EQ(statements[3].detail, "<- h = true");
    EXPECT_EQ(statements[3].text, "f(true) <- g = true & h = true.");
    // A statement's line is that of its first token.
    EXPECT_EQ(statements[0].line, 1);
    EXPECT_EQ(statements[1].line, 2);
    EXPECT_EQ(statements[2].line, 3);
    EXPECT_EQ(statements[3].line, 5);
}
