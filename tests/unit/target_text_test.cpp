// Reading target-dialect text: the statements of a directive line, the items of a raw block.
#include <gtest/gtest.h>

#include <string>

#include "parser/target_text.h"

namespace {
// Flattens the callbacks into one string, so a single comparison checks the kind, text and order
// of the parts.
std::string parts(std::string_view line) {
    std::string out;
    // The letter is picked by the enum's numeric value: names must follow part_kind's order, and a
    // value above 3 would read past its end.
    target_text::split_directive_line(line, [&](target_text::part_kind k, std::string_view p) {
        static constexpr const char* names[] = {"S", "E", "C", "U"};
        out += names[static_cast<int>(k)];
        out += '[';
        out += p;
        out += ']';
    });
    return out;
}

// Every item is followed by a space, even the last, so expected strings end in one unless no item
// is read.
std::string items(std::string_view text) {
    std::string out;
    target_text::read_items(text, [&](target_text::item_kind k, std::string_view i) {
        static constexpr const char* names[] = {"n", "v", "d", "#", "(", ")", ",", ".", "o"};
        out += names[static_cast<int>(k)];
        out += ':';
        out += i;
        out += ' ';
    });
    return out;
}
}  // namespace

// A statement loses its closing period; a period with nothing before it comes as E, and text no
// period closes comes as U.
TEST(TargetText, DirectiveLinesSplitAtPeriodsNotRanges) {
    struct {
        const char* line;
        const char* want;
    } cases[] = {
        {"#hide p/1.", "S[#hide p/1]"},
        {"#hide p/1. #show q(X) : r(X).", "S[#hide p/1]S[#show q(X) : r(X)]"},
        {"#const n = 1..3.", "S[#const n = 1..3]"},  // the two periods of a range end nothing
        {"#hide. . x", "S[#hide]E[.]U[x]"},
        {"#show p/0. % and a comment. here", "S[#show p/0]C[% and a comment. here]"},
        {"#show p/0 % no period", "U[#show p/0]C[% no period]"},
    };
    for (const auto& c : cases) EXPECT_EQ(parts(c.line), c.want) << c.line;
}

// The escaped quote does not end the string, so "(" is followed directly by ","; an unclosed %*
// swallows the rest.
TEST(TargetText, ItemsSkipCommentsAndStrings) {
    struct {
        const char* text;
        const char* want;
    } cases[] = {
        {"p(X, 1..2) :- not q_1.", "n:p (:( v:X ,:, d:1 o:.. d:2 ):) o:: o:- n:not n:q_1 .:. "},
        {"#show p/1. _x", "#:#show n:p o:/ d:1 .:. d:_x "},
        {"a. % b(X).\nc %* d\n e *% f", "n:a .:. n:c n:f "},
        {"s(\"a \\\" b\", Z).", "n:s (:( ,:, v:Z ):) .:. "},
        {"%* never closed", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(items(c.text), c.want) << c.text;
}
