// Pure helpers of the translation: decimal texts and the symbol table's answers.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "parser/parser_types.h"
#include "parser/parser_utils.h"

namespace {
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
    EXPECT_EQ(decimal(INT_MIN), "-2147483648");
    EXPECT_EQ(text_string(itoa(-777)), "-777");
}

TEST(SymbolTable, AnswersByExactNameAndArity) {
    symbol_table table;
    auto enter = [&](const char* name, bool function, int arity) {
        symbol s = new_symbol();
        s.name = name;
        s.is_function = function;
        s.arity = arity;
        table.insert(s);
    };
    using found = symbol_table::found;
    EXPECT_EQ(table.lookup("f", 0), found::nothing);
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
    EXPECT_EQ(table.lookup("ab", 2), found::nothing);
    EXPECT_EQ(table.lookup("a", 2), found::nothing);
    EXPECT_EQ(table.lookup("lamp", 1), found::sort);
    EXPECT_EQ(table.lookup("lamp", 0), found::nothing);
    EXPECT_EQ(table.lookup("s", 1), found::function);  // a constant of the sort's name and arity wins
}
