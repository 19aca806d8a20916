// Positions and excerpts from the kept input: lines found as far as needed, asked for in any order.
#include <gtest/gtest.h>

#include <string>

#include "support/diagnostics.h"

namespace {
void keep(const std::string& s) {
    forget_source();
    source_read(s.data(), s.size());
}

std::string at(std::size_t begin, std::size_t end) {
    position p = source_position(span{begin, end});
    return std::to_string(p.line) + ':' + std::to_string(p.column) + '-' + std::to_string(p.end_column);
}
}  // namespace

TEST(Diagnostics, PositionsInAnyOrder) {
    keep("ab\r\n\tcd e\nlast");
    EXPECT_EQ(at(10, 14), "3:1-4");  // the last line has no line feed
    EXPECT_EQ(at(0, 2), "1:1-2");    // back to the first line
    EXPECT_EQ(at(5, 7), "2:2-3");    // a tab is one column
    EXPECT_EQ(at(8, 9), "2:5-5");
}

TEST(Diagnostics, ExcerptStopsAtTheLineEnd) {
    keep("f(a) = f(\r\n  b).\n");
    EXPECT_EQ(source_excerpt(span{0, 16}), "f(a) = f(");  // no carriage return
    EXPECT_EQ(at(0, 16), "1:1-9");
    EXPECT_EQ(source_excerpt(span{13, 15}), "b)");
}

TEST(Diagnostics, EndOfInput) {
    keep("p <- q\n");
    EXPECT_EQ(at(7, 7), "2:1-1");  // an empty span after the last line feed
    EXPECT_EQ(source_excerpt(span{7, 7}), "");
    keep("p <- q");
    EXPECT_EQ(at(6, 6), "1:7-7");
    forget_source();
    EXPECT_EQ(at(0, 0), "1:1-1");
}
