// The arena: every allocation lies inside memory it owns (the sanitizer build checks the writes),
// aligned as asked, after requests of every size and alignment.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "support/arena.h"

TEST(Arena, AllocationsAfterAnOversizedOneStayInside) {
    arena a;
    // A request larger than any chunk gets a chunk of its own, whose end need not be aligned: the
    // aligned request after it must not start past that end.
    for (std::size_t size : {200001u, 200002u, 200003u, 200005u, 200007u}) {
        char* big = static_cast<char*>(a.allocate(size, 1));
        std::memset(big, 'x', size);
        void* small = a.allocate(16, 8);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(small) % 8, 0u);
        std::memset(small, 'y', 16);
        EXPECT_EQ(big[size - 1], 'x');
    }
    a.reset();
    void* again = a.allocate(1 << 20, 16);
    std::memset(again, 'z', 1 << 20);
}

TEST(Arena, RewindGivesBackWhatCameAfterAPositionAcrossChunks) {
    arena a;
    a.allocate(100, 8);
    std::size_t kept = a.position();
    char* next = static_cast<char*>(a.allocate(8, 8));
    // Enough to fill several chunks, some of them larger than the first.
    std::size_t before = kept;
    for (int i = 0; i < 2000; ++i) {
        a.allocate(1000 + i, 8);
        ASSERT_GT(a.position(), before);
        before = a.position();
    }
    a.rewind(kept);
    EXPECT_EQ(a.position(), kept);
    EXPECT_EQ(a.allocate(8, 8), next);
    // Rewinding to a position inside a later chunk keeps what lies before it there.
    for (int i = 0; i < 300; ++i) a.allocate(1000, 8);
    std::size_t inside = a.position();
    char* there = static_cast<char*>(a.allocate(64, 8));
    std::memset(there, 'k', 64);
    for (int i = 0; i < 500; ++i) std::memset(a.allocate(1000, 8), 'x', 1000);
    a.rewind(inside);
    EXPECT_EQ(a.allocate(64, 8), there);
    a.reset();
    EXPECT_EQ(a.position(), 0u);
}

TEST(Arena, BudgetRefusesPastItsLimitAndTakesBackWhatIsFreed) {
    memory_budget budget(200000);
    {
        arena a(&budget);
        std::memset(a.allocate(1000, 8), 'a', 1000);
        EXPECT_THROW(a.allocate(300000, 8), std::bad_alloc);
        // The arena is whole after the refusal.
        char* after = static_cast<char*>(a.allocate(1000, 8));
        std::memset(after, 'b', 1000);
        arena b(&budget);
        EXPECT_THROW(b.allocate(150000, 8), std::bad_alloc);  // the first arena's chunk counts
    }
    arena c(&budget);
    std::memset(c.allocate(150000, 8), 'c', 150000);
}

// Debug builds check the arena's use; release builds check nothing and pay nothing.
#if defined(MODASP_ARENA_CHECKS)
TEST(ArenaChecks, MemoryGivenBackCannotBeReadAsItWas) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    arena a;
    auto* record = static_cast<char*>(a.allocate(64, 8));
    std::memset(record, 'r', 64);
    a.reset();
#if defined(MODASP_ARENA_ASAN)
    // A reader that kept the record past the reset is stopped at its first read.
    EXPECT_DEATH(
        {
            volatile char c = record[10];
            (void)c;
        },
        "use-after-poison");
#else
    for (int i = 0; i < 64; ++i) ASSERT_EQ(static_cast<unsigned char>(record[i]), 0xdbu) << i;
#endif
    // Handed out again, the memory is the new owner's.
    auto* again = static_cast<char*>(a.allocate(64, 8));
    EXPECT_EQ(again, record);
    std::memset(again, 's', 64);
}

TEST(ArenaChecks, WhatARewindGivesBackIsGivenBack) {
    arena a;
    a.allocate(16, 8);
    std::size_t kept = a.position();
    auto* dropped = static_cast<char*>(a.allocate(32, 8));
    std::memset(dropped, 'd', 32);
    a.rewind(kept);
#if defined(MODASP_ARENA_ASAN)
    EXPECT_TRUE(__asan_address_is_poisoned(dropped + 31));
#else
    EXPECT_EQ(static_cast<unsigned char>(dropped[31]), 0xdbu);
#endif
}

TEST(ArenaChecks, ARewindMustGoBack) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    arena a, other;
    a.allocate(100, 8);
    std::size_t ahead = a.position() + 8;
    EXPECT_DEATH(a.rewind(ahead), "p <= position");
    // A mark from before the last reset, or from another arena, lies past the end here.
    std::size_t stale = a.position();
    a.reset();
    a.allocate(8, 8);
    EXPECT_DEATH(a.rewind(stale), "p <= position");
    other.allocate(8, 8);
    EXPECT_DEATH(other.rewind(stale), "p <= position");
}

TEST(ArenaChecks, ABudgetGetsBackWhatItGave) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            memory_budget budget;
            budget.charge(10);
            budget.refund(20);
        },
        "bytes <= used_");
    // A budget given back with a charge that was never refunded.
    EXPECT_DEATH(
        {
            memory_budget budget;
            budget.charge(10);
        },
        "used_ == 0");
}
#endif
