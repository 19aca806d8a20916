// Ropes: joining shares parts, and reading back is iterative whatever the depth.
#include <gtest/gtest.h>

#include <cstdint>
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

namespace {
// Lays t out flat in the open tail from mark on, as the compaction of a statement's part does.
text_t flat(text_t t, std::size_t mark, std::size_t limit = SIZE_MAX) {
    static flat_plan plan;
    if (!plan_flat(t, mark, limit, plan)) return nullptr;
    return tail_leaf(mark, lay_out(plan, mark));
}
}  // namespace

TEST(Text, FlatTextsInTheTailAreKeptWhereTheyStand) {
    forget_kept_texts();
    text_t first = keep_text(LIT("a."));
    std::size_t start = tail_mark();
    // A list grows from the left: the text so far stays where it is, the new part goes after it.
    text_t list = flat(text_join({LIT("p("), text_copy("x", 1)}), start);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->offset(), start);
    for (const char* item : {"y", "z"}) list = flat(text_join({list, LIT(";"), text_copy(item, 1)}), start);
    EXPECT_EQ(text_string(list), "p(x;y;z");
    // Bytes before it move it up.
    list = flat(text_join({LIT("#"), list, LIT(")")}), start);
    EXPECT_EQ(text_string(list), "#p(x;y;z)");
    // Another tail text past the mark is read before it is written over.
    std::size_t inner = tail_mark();
    text_t second = flat(LIT("q"), inner);
    text_t both = flat(text_join({second, LIT(" <- "), list, LIT(" & "), second}), start);
    EXPECT_EQ(text_string(both), "q <- #p(x;y;z) & q");
    // Kept in place, with the texts before it unchanged.
    text_t kept = keep_text(text_join({both, LIT(".")}));
    EXPECT_EQ(kept->offset(), start);
    EXPECT_EQ(text_string(kept), "q <- #p(x;y;z) & q.");
    EXPECT_EQ(text_string(first), "a.");
    EXPECT_EQ(tail_mark(), start + kept->count() + 1);
    // A text whose parts stand in the tail in another order is kept whole too.
    text_t one = flat(LIT("one"), tail_mark());
    text_t two = flat(LIT("two"), tail_mark());
    EXPECT_EQ(text_string(keep_text(text_join({two, LIT(" "), one}))), "two one");
    forget_kept_texts();
    statement_arena.reset();
}

TEST(Text, LayingOutRefusesWhatCostsMoreThanTheLimit) {
    forget_kept_texts();
    std::size_t start = tail_mark();
    text_t big = flat(text_copy(std::string(1000, 'b').c_str(), 1000), start);
    // Appending is cheap; a prefix moves the whole text.
    EXPECT_TRUE(flat(text_join({big, LIT("!")}), start, 10));
    EXPECT_FALSE(flat(text_join({LIT("("), big, LIT(")")}), start, 10));
    // Nothing outside the open tail is written over.
    keep_text(LIT("done"));
    EXPECT_FALSE(flat(LIT("x"), start, SIZE_MAX));
    forget_kept_texts();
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
