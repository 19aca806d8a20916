// Positions and excerpts from the kept input (lines found as far as needed, asked for in any order),
// the positioned text of a message, the command line's renderer with its limit per class, and the
// warning classes of the list by their names.
#include <gtest/gtest.h>

#include <string>

#include "support/diagnostics.h"
#include "support/output.h"

namespace {
std::string at(source_text& src, std::size_t begin, std::size_t end) {
    position p = src.locate(span{begin, end});
    return std::to_string(p.line) + ':' + std::to_string(p.column) + '-' + std::to_string(p.end_column);
}

source_text kept(const std::string& s) {
    source_text src;
    src.append(s.data(), s.size());
    return src;
}
}  // namespace

TEST(Diagnostics, PositionsInAnyOrder) {
    source_text src = kept("ab\r\n\tcd e\nlast");
    EXPECT_EQ(at(src, 10, 14), "3:1-4");  // the last line has no line feed
    EXPECT_EQ(at(src, 0, 2), "1:1-2");    // back to the first line
    EXPECT_EQ(at(src, 5, 7), "2:2-3");    // a tab is one column
    EXPECT_EQ(at(src, 8, 9), "2:5-5");
}

TEST(Diagnostics, ExcerptStopsAtTheLineEnd) {
    source_text src = kept("f(a) = f(\r\n  b).\n");
    EXPECT_EQ(src.excerpt(span{0, 16}), "f(a) = f(");  // no carriage return
    EXPECT_EQ(at(src, 0, 16), "1:1-9");
    EXPECT_EQ(src.excerpt(span{13, 15}), "b)");
}

TEST(Diagnostics, EndOfInput) {
    source_text ended = kept("p <- q\n");
    EXPECT_EQ(at(ended, 7, 7), "2:1-1");  // an empty span after the last line feed
    EXPECT_EQ(ended.excerpt(span{7, 7}), "");
    source_text open = kept("p <- q");
    EXPECT_EQ(at(open, 6, 6), "1:7-7");
    source_text empty;
    EXPECT_EQ(at(empty, 0, 0), "1:1-1");
}

TEST(Diagnostics, InputAppendedInBlocks) {
    // The lines of a block read after a position was asked for are found too.
    source_text src = kept("a.\nb");
    EXPECT_EQ(at(src, 3, 4), "2:1-1");
    src.append(".\nccc.\n", 7);
    EXPECT_EQ(at(src, 6, 9), "3:1-3");
    EXPECT_EQ(at(src, 3, 5), "2:1-2");
    EXPECT_EQ(src.excerpt_at(3, 2, 9), "cc.");
    EXPECT_EQ(src.excerpt_at(2, 1, 2), "b.");
}

TEST(Diagnostics, ExcerptAtALineAndColumns) {
    const std::string source = "first\r\nsecond line\nlast";
    struct row {
        int line, column, end_column;
        const char* excerpt;
    } rows[] = {
        {1, 1, 5, "first"},  // no carriage return
        {1, 2, 99, "irst"},  // cut at the line's end
        {2, 8, 8, "l"},      // one byte
        {2, 8, 3, "l"},      // an end before the column: the byte at the column
        {3, 1, 4, "last"},   // the last line has no line feed
        {1, 6, 6, ""},       // past the line's end
        {4, 1, 1, ""},       // past the last line
        {0, 1, 1, ""},       // no line
        {2, 0, 0, ""},       // only the line known
    };
    // The same from a source whose lines are not found yet and from one whose lines all are.
    source_text fresh = kept(source);
    source_text indexed = kept(source);
    indexed.locate(span{source.size(), source.size()});
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.line) + ":" + std::to_string(r.column) + "-" + std::to_string(r.end_column));
        EXPECT_EQ(excerpt_at(source, r.line, r.column, r.end_column), r.excerpt);
        EXPECT_EQ(fresh.excerpt_at(r.line, r.column, r.end_column), r.excerpt);
        EXPECT_EQ(indexed.excerpt_at(r.line, r.column, r.end_column), r.excerpt);
    }
    // A very long excerpt is cut to 200 bytes.
    std::string wide(300, 'x');
    EXPECT_EQ(excerpt_at(wide, 1, 1, 300), std::string(200, 'x') + "...");
    EXPECT_EQ(excerpt_at(wide, 1, 101, 300), std::string(200, 'x'));
}

TEST(Diagnostics, FormatMessage) {
    const std::string source = "p <- q.\n:- sorts s\n";
    auto warning = [](int line, int column, int end_column) {
        message m;
        m.level = severity::warning;
        m.where = position{line, column, end_column};
        m.text = "TEXT";
        return m;
    };
    EXPECT_EQ(format_message(warning(1, 6, 6), "m.ma", source), "m.ma:1:6: warning: TEXT\n  q\n");
    EXPECT_EQ(format_message(warning(1, 1, 6), "m.ma", source), "m.ma:1:1-6: warning: TEXT\n  p <- q\n");
    // Only the line known, or nothing to show there: no excerpt line.
    EXPECT_EQ(format_message(warning(2, 0, 0), "m.ma", source), "m.ma:2: warning: TEXT\n");
    EXPECT_EQ(format_message(warning(2, 11, 11), "m.ma", source), "m.ma:2:11: warning: TEXT\n");
    message error = warning(2, 1, 2);
    error.level = severity::error;
    EXPECT_EQ(format_message(error, "-", source), "-:2:1-2: error: TEXT\n  :-\n");
    message note = warning(1, 3, 4);
    note.level = severity::note;
    EXPECT_EQ(format_with_excerpt(note, "m.ma", "given"), "m.ma:1:3-4: note: TEXT\n  given\n");
}

TEST(Diagnostics, PrinterShowsAtMostTwentyOfAClass) {
    std::string out_bytes, err_bytes;
    output out(&out_bytes), err(&err_bytes);
    message_printer printer(&out, &err, "m.ma");
    auto warn = [&](warning_class c, int line) {
        message m;
        m.level = severity::warning;
        m.has_class = true;
        m.cls = c;
        m.where = position{line, 1, 1};
        m.text = std::string(warning_name(c));
        m.excerpt = "x";
        printer.take(m);
    };
    for (int i = 1; i <= 23; ++i) warn(warning_class::value, i);
    for (int i = 1; i <= 20; ++i) warn(warning_class::arity, i);
    // Errors have no class and no limit; a classic line goes to the output.
    message failure;
    failure.text = "out of memory";
    printer.take(failure);
    message classic;
    classic.classic = "3: syntax error at ;";
    printer.take(classic);
    printer.finish();

    EXPECT_EQ(out_bytes, "3: syntax error at ;\n");
    std::string expected;
    for (int i = 1; i <= 20; ++i) expected += "m.ma:" + std::to_string(i) + ":1: warning: value\n  x\n";
    for (int i = 1; i <= 20; ++i) expected += "m.ma:" + std::to_string(i) + ":1: warning: arity\n  x\n";
    expected += "modasp: out of memory\n";
    expected += "m.ma: warning: 3 more of class value not shown\n";
    EXPECT_EQ(err_bytes, expected);
}

// Every class of the list is found by its name, under no other; --warn's values switch them.
TEST(Diagnostics, WarningClassesByName) {
    for (const warning_class_info& w : warning_classes) {
        warning_class found = warning_class::sort;
        ASSERT_TRUE(warning_by_name(w.name, found)) << w.name;
        EXPECT_EQ(found, w.cls) << w.name;
        EXPECT_EQ(warning_name(w.cls), w.name);
        EXPECT_FALSE(warning_description(w.cls).empty()) << w.name;
    }
    warning_class found = warning_class::sort;
    EXPECT_FALSE(warning_by_name("value_unused", found));  // the enumerator, not the name
    EXPECT_FALSE(warning_by_name("", found));

    warning_set on;
    EXPECT_FALSE(on.any());
    EXPECT_TRUE(on.apply("all"));
    EXPECT_TRUE(on.apply("no-raw-variable"));
    EXPECT_FALSE(on.enabled(warning_class::raw_variable));
    EXPECT_TRUE(on.enabled(warning_class::unsafe));
    EXPECT_TRUE(on.apply("none"));
    EXPECT_TRUE(on.apply("unsafe"));
    EXPECT_TRUE(on.enabled(warning_class::unsafe));
    EXPECT_FALSE(on.enabled(warning_class::sort));
    EXPECT_FALSE(on.apply("no-such"));
    EXPECT_FALSE(on.apply("no-"));
}
