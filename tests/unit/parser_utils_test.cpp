// Pure helpers of the translation: decimal texts and the symbol table's answers.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "classic/texts.h"
#include "parser/symbols.h"
#include "session/session.h"

namespace {
// format_int returns the length it wrote, and the string is made from exactly that many
// characters, so no closing null is relied on. Twelve characters are enough for the longest value,
// -2147483648, which has eleven.
std::string decimal(int v) {
    char digits[12];
    return std::string(digits, format_int(v, digits));
}
}  // namespace

TEST(Itoa, WritesPlainDecimal) {
    EXPECT_EQ(decimal(0), "0");
    EXPECT_EQ(decimal(7), "7");
    EXPECT_EQ(decimal(-1), "-1");
    EXPECT_EQ(decimal(10), "10");
    EXPECT_EQ(decimal(INT_MAX), "2147483647");
    // The smallest int has no positive counterpart in int, so a conversion that simply negates its
    // argument would overflow here.
    EXPECT_EQ(decimal(INT_MIN), "-2147483648");
    std::string program;
    output out(&program);
    session s(translation_options{}, out);
    classic_texts texts(s);
    EXPECT_EQ(text_string(texts.itoa(-777)), "-777");
}

TEST(SymbolTable, AnswersByExactNameAndArity) {
    symbol_table table;
    auto enter = [&](const char* name, bool function, int arity) { table.insert(symbol{name, function, arity}); };
    using found = symbol_table::found;
    EXPECT_EQ(table.lookup("f", 0), found::nothing);
    // Eight insertions leave five slots: f/0, f/1, aB/2, lamp/1 and s/1. The repeated ones add
    // nothing, and s is entered as a sort first so that the later constant has something to
    // override.
    enter("f", true, 0);
    enter("f", true, 1);
    enter("f", true, 1);
    enter("aB", true, 2);
    enter("lamp", false, 1);
    enter("lamp", false, 1);
    enter("s", false, 1);
    enter("s", true, 1);
    EXPECT_EQ(table.size(), 5u);  // one slot per name and arity
    EXPECT_EQ(table.lookup("f", 0), found::function);
    EXPECT_EQ(table.lookup("f", 1), found::function);
    EXPECT_EQ(table.lookup("f", 2), found::nothing);
    // Neither a different case nor a mere prefix of an entered name may match.
    EXPECT_EQ(table.lookup("ab", 2), found::nothing);
    EXPECT_EQ(table.lookup("a", 2), found::nothing);
    EXPECT_EQ(table.lookup("lamp", 1), found::sort);
    EXPECT_EQ(table.lookup("lamp", 0), found::nothing);
    EXPECT_EQ(table.lookup("s", 1), found::function);  // a constant of the sort's name and arity wins

    // Growing keeps every entry.
    std::vector<std::string> names;
    // The index settles both properties: n4 is a function with arity 1, so asking for it with
    // arity 2 must find nothing. The total is these 5000 and the five from before.
    for (int i = 0; i < 5000; ++i) names.push_back("n" + std::to_string(i));
    for (int i = 0; i < 5000; ++i) enter(names[i].c_str(), i % 2 == 0, i % 3);
    EXPECT_EQ(table.size(), 5005u);
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(table.lookup(names[i], i % 3), i % 2 == 0 ? found::function : found::sort) << names[i];
        ASSERT_EQ(table.lookup(names[i], i % 3 + 1), found::nothing) << names[i];
    }
    EXPECT_EQ(table.lookup("f", 1), found::function);
}
