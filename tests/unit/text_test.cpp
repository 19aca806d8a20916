// Ropes: joining shares parts, and reading back is iterative whatever the depth; the kept texts and
// the open tail; output through one buffer into a string or a sink.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/output.h"
#include "support/text.h"

TEST(Text, JoinKeepsOrderAndSharesParts) {
    arena a;
    text_t name = text_copy("p", 1, a);
    text_t args = text_join({LIT("X"), LIT(","), LIT("Y")}, a);
    text_t atom = text_join({name, LIT("("), args, LIT(")")}, a);
    text_t twice = text_join({atom, LIT(" & "), atom}, a);
    EXPECT_EQ(text_string(twice), "p(X,Y) & p(X,Y)");
    EXPECT_EQ(text_size(twice), 15u);
    EXPECT_EQ(text_string(text_join({}, a)), "");
    EXPECT_EQ(text_string(text_join(std::vector<text_t>{}, a)), "");
    EXPECT_EQ(text_string(LIT("")), "");
}

TEST(Text, CopyHoldsItsOwnTerminatedBytes) {
    arena a;
    std::string source = "hello";
    text_t t = text_copy(source.data(), source.size(), a);
    source[0] = 'j';
    EXPECT_STREQ(t->bytes(), "hello");
    EXPECT_EQ(t->count(), 5u);
}

TEST(Text, DeepNestingReadsBackWithoutRecursion) {
    // A million levels would overflow the stack of a recursive walk.
    arena a;
    text_t t = LIT("x");
    for (int i = 0; i < 1000000; ++i) t = text_join({LIT("("), t, LIT(")")}, a);
    std::string s = text_string(t);
    ASSERT_EQ(s.size(), 2000001u);
    EXPECT_EQ(s.substr(999998, 5), "((x))");
}

namespace {
// The kept texts and the open tail, with an arena for their ropes.
struct Store : ::testing::Test {
    arena a;
    text_store store;
    flat_plan plan;

    // Lays t out flat in the open tail from mark on, as the compaction of a statement's part does.
    text_t flat(text_t t, std::size_t mark, std::size_t limit = SIZE_MAX) {
        if (!store.plan_flat(t, mark, limit, plan)) return nullptr;
        return store.tail_leaf(mark, store.lay_out(plan, mark), a);
    }
    text_t copy(const std::string& s) { return text_copy(s.data(), s.size(), a); }
    text_t join(std::initializer_list<text_t> parts) { return text_join(parts, a); }
};
}  // namespace

TEST_F(Store, FlatTextsInTheTailAreKeptWhereTheyStand) {
    text_t first = store.keep(LIT("a."), a);
    std::size_t start = store.tail_mark();
    EXPECT_EQ(start, store.kept_size());
    // A list grows from the left: the text so far stays where it is, the new part goes after it.
    text_t list = flat(join({LIT("p("), copy("x")}), start);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->offset(), start);
    for (const char* item : {"y", "z"}) list = flat(join({list, LIT(";"), copy(item)}), start);
    EXPECT_EQ(text_string(list), "p(x;y;z");
    // Bytes before it move it up.
    list = flat(join({LIT("#"), list, LIT(")")}), start);
    EXPECT_EQ(text_string(list), "#p(x;y;z)");
    // Another tail text past the mark is read before it is written over.
    std::size_t inner = store.tail_mark();
    text_t second = flat(LIT("q"), inner);
    text_t both = flat(join({second, LIT(" <- "), list, LIT(" & "), second}), start);
    EXPECT_EQ(text_string(both), "q <- #p(x;y;z) & q");
    // Kept in place, with the texts before it unchanged.
    text_t kept = store.keep(join({both, LIT(".")}), a);
    EXPECT_EQ(kept->offset(), start);
    EXPECT_EQ(text_string(kept), "q <- #p(x;y;z) & q.");
    EXPECT_EQ(text_string(first), "a.");
    EXPECT_EQ(store.tail_mark(), start + kept->count() + 1);
    EXPECT_EQ(store.kept_size(), store.tail_mark());
    // A text whose parts stand in the tail in another order is kept whole too.
    text_t one = flat(LIT("one"), store.tail_mark());
    text_t two = flat(LIT("two"), store.tail_mark());
    EXPECT_EQ(text_string(store.keep(join({two, LIT(" "), one}), a)), "two one");
    EXPECT_EQ(text_string(first), "a.");
}

TEST_F(Store, LayingOutRefusesWhatCostsMoreThanTheLimit) {
    std::size_t start = store.tail_mark();
    text_t big = flat(copy(std::string(1000, 'b')), start);
    // Appending is cheap; a prefix moves the whole text.
    EXPECT_TRUE(flat(join({big, LIT("!")}), start, 10));
    EXPECT_FALSE(flat(join({LIT("("), big, LIT(")")}), start, 10));
    // Nothing outside the open tail is written over.
    store.keep(LIT("done"), a);
    EXPECT_FALSE(flat(LIT("x"), start, SIZE_MAX));
}

TEST_F(Store, KeptTextsSurviveTheStoreGrowing) {
    // Kept texts are held by their offset: they read back after the store has moved many times.
    std::vector<text_t> kept;
    std::string line(1000, 'k');
    for (int i = 0; i < 5000; ++i) {
        line[0] = static_cast<char>('a' + i % 26);
        kept.push_back(store.keep(copy(line), a));
    }
    EXPECT_EQ(store.kept_size(), 5000u * 1001u);
    for (int i = 0; i < 5000; i += 499) {
        line[0] = static_cast<char>('a' + i % 26);
        EXPECT_EQ(text_string(kept[static_cast<std::size_t>(i)]), line);
    }
}

namespace {
// A sink that records every write it is sent.
struct recording_sink : byte_sink {
    std::vector<std::string> writes;
    void write(const char* bytes, std::size_t size) override { writes.emplace_back(bytes, size); }
    std::string all() const {
        std::string s;
        for (const std::string& w : writes) s += w;
        return s;
    }
};

void write_some(output& o, arena& a) {
    o.write("a.");
    o.write("\n", 1);
    o.text(text_join({LIT("b"), LIT(".\n")}, a));
    o.integer(-12);
}
}  // namespace

TEST(Output, StringTakesEveryWriteAtOnce) {
    arena a;
    std::string program;
    output o(&program);
    write_some(o, a);
    EXPECT_EQ(program, "a.\nb.\n-12");
    EXPECT_EQ(o.size(), program.size());
    o.flush();
    EXPECT_EQ(program, "a.\nb.\n-12");
}

TEST(Output, SinkGetsTheBufferOnFlushInOrder) {
    arena a;
    recording_sink sink;
    output o(&sink);
    write_some(o, a);
    EXPECT_TRUE(sink.writes.empty());  // held until a flush
    EXPECT_EQ(o.size(), 9u);
    o.flush();
    EXPECT_EQ(sink.all(), "a.\nb.\n-12");
    o.flush();  // nothing buffered: nothing sent
    EXPECT_EQ(sink.writes.size(), 1u);

    // A write larger than the buffer goes straight through, after what was buffered before it.
    std::string big(100000, 'x');
    o.write("<");
    o.write(big);
    o.write(">");
    o.flush();
    EXPECT_EQ(sink.all(), "a.\nb.\n-12<" + big + ">");
    EXPECT_EQ(o.size(), 9u + big.size() + 2);
}

TEST(Output, FailedWriteThrowsOnce) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    {
        // The read end of a pipe takes no writes.
        output o(fds[0]);
        o.write("lost");
        EXPECT_THROW(o.flush(), run_failure);
        // The output is dead after it: what is written later is dropped, however much it is.
        std::string block(1000, 'm');
        for (int i = 0; i < 200; ++i) o.write(block);
        EXPECT_NO_THROW(o.flush());
    }
    close(fds[0]);
    close(fds[1]);
}
