// Ropes: joining shares parts, and reading back is iterative whatever the depth.
#include <gtest/gtest.h>

#include <string>

#include "support/output.h"
#include "support/text.h"

TEST(Text, JoinKeepsOrderAndSharesParts) {
    text_t name = text_copy("p", 1);
    text_t args = text_join({LIT("X"), LIT(","), LIT("Y")});
    text_t atom = text_join({name, LIT("("), args, LIT(")")});
    text_t twice = text_join({atom, LIT(" & "), atom});
    EXPECT_EQ(text_string(twice), "p(X,Y) & p(X,Y)");
    EXPECT_EQ(text_size(twice), 15u);
    EXPECT_EQ(text_string(text_join({})), "");
    EXPECT_EQ(text_string(LIT("")), "");
}

TEST(Text, CopyHoldsItsOwnTerminatedBytes) {
    std::string source = "hello";
    text_t t = text_copy(source.data(), source.size());
    source[0] = 'j';
    EXPECT_STREQ(t->bytes(), "hello");
    EXPECT_EQ(t->count(), 5u);
}

TEST(Text, DeepNestingReadsBackWithoutRecursion) {
    // A million levels would overflow the stack of a recursive walk.
    text_t t = LIT("x");
    for (int i = 0; i < 1000000; ++i) t = text_join({LIT("("), t, LIT(")")});
    std::string s = text_string(t);
    ASSERT_EQ(s.size(), 2000001u);
    EXPECT_EQ(s.substr(999998, 5), "((x))");
    statement_arena.reset();
}

TEST(Output, CaptureTakesEverythingWrittenUntilItEnds) {
    std::string program;
    out_capture(&program);
    out_str("a.");
    out_write("\n", 1);
    out_text(text_join({LIT("b"), LIT(".\n")}));
    out_int(-12);
    out_capture(nullptr);
    EXPECT_EQ(program, "a.\nb.\n-12");
}
