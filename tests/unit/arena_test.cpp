// The arena: every allocation lies inside memory it owns (the sanitizer build checks the writes),
// aligned as asked, after requests of every size and alignment.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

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
