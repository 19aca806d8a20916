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
