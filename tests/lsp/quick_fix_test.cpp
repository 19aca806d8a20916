// Quick fixes from the fixes a diagnostic carries, whatever the check that made them: each fix of
// each diagnostic over the asked range is one action, its edit in the protocol's positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/features.h"

namespace {
using nlohmann::json;
using modasp::lsp::document;
using modasp::lsp::range;

// A diagnostic of the library: 1-based line and byte columns, the end inclusive.
modasp::diagnostic warning_at(int line, int column, int end_column, std::vector<modasp::fix> fixes) {
    modasp::diagnostic d;
    d.line = line;
    d.column = column;
    d.end_line = line;
    d.end_column = end_column;
    d.severity = modasp::severity::warning;
    d.warning_class = "undefined";
    d.text = "a warning";
    d.fixes = std::move(fixes);
    return d;
}

range line_range(int line, int from, int to) { return {{line, from}, {line, to}}; }

// Bytes and UTF-16 units differ after "é€😀 " (10 bytes, 5 units).
const char* const text = "% model\n\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 paint(X) <- colr(X).\n";

TEST(QuickFixes, OneActionPerFixWithItsEditInUtf16Units) {
    document d("file:///m.ma", text, 1);
    // "colr" is bytes 23-26 of line 2, units 17-21; the fix of the second inserts before "X" (byte 17,
    // unit 11): its end is the byte before its start.
    std::vector<modasp::diagnostic> diagnostics = {
        warning_at(2, 23, 26, {{2, 23, 2, 26, "colour"}, {2, 23, 2, 26, "color"}}),
        warning_at(2, 17, 17, {{2, 17, 2, 16, "Y, "}}),
    };
    json actions = modasp::lsp::quick_fixes(d, diagnostics, line_range(1, 0, 30));
    ASSERT_EQ(actions.size(), 3u);
    json first_edit = actions[0]["edit"]["changes"]["file:///m.ma"][0];
    EXPECT_EQ(first_edit["range"], json::parse(R"({"start":{"line":1,"character":17},"end":{"line":1,"character":21}})"));
    EXPECT_EQ(first_edit["newText"], "colour");
    EXPECT_EQ(actions[0]["title"], "Replace 'colr' with 'colour'");
    EXPECT_EQ(actions[1]["title"], "Replace 'colr' with 'color'");
    EXPECT_EQ(actions[0]["kind"], "quickfix");
    // Two fixes for one diagnostic: neither is preferred; the diagnostic travels with each.
    EXPECT_FALSE(actions[0]["isPreferred"].get<bool>());
    EXPECT_EQ(actions[0]["diagnostics"][0]["code"], "undefined");
    EXPECT_EQ(actions[0]["diagnostics"][0]["range"], first_edit["range"]);
    // An insertion: an empty range.
    json insertion = actions[2]["edit"]["changes"]["file:///m.ma"][0];
    EXPECT_EQ(insertion["range"], json::parse(R"({"start":{"line":1,"character":11},"end":{"line":1,"character":11}})"));
    EXPECT_EQ(actions[2]["title"], "Insert 'Y, '");
    EXPECT_TRUE(actions[2]["isPreferred"].get<bool>());
}

TEST(QuickFixes, OnlyForDiagnosticsOverTheRange) {
    document d("file:///m.ma", text, 1);
    std::vector<modasp::diagnostic> diagnostics = {
        warning_at(2, 23, 26, {{2, 23, 2, 26, ""}}),
        warning_at(2, 11, 15, {}),  // "paint": no fix, no action
    };
    struct probe {
        range r;
        std::size_t actions;
    };
    const probe probes[] = {
        {line_range(1, 17, 17), 1},  // the cursor at the start of "colr"
        {line_range(1, 21, 21), 1},  // just after it
        {line_range(1, 22, 23), 0},  // after it
        {line_range(1, 0, 16), 0},   // before it
        {line_range(0, 0, 3), 0},    // another line
        {{{0, 0}, {2, 0}}, 1},       // across it
    };
    for (const probe& p : probes) {
        json actions = modasp::lsp::quick_fixes(d, diagnostics, p.r);
        EXPECT_EQ(actions.size(), p.actions) << p.r.start.line << ":" << p.r.start.character;
    }
    json removal = modasp::lsp::quick_fixes(d, diagnostics, line_range(1, 17, 17));
    EXPECT_EQ(removal[0]["title"], "Remove 'colr'");
}
}  // namespace
