// Bump allocation for records, names and texts: memory is handed out in order and given back
// only all at once, when a whole arena is reset.
#pragma once

#include <cassert>
#include <cstddef>
#include <new>

// Debug builds check the arena's use: memory given back is filled with a pattern and, under
// AddressSanitizer, poisoned until it is handed out again, so that a reader that keeps a record past
// its statement reads garbage or is stopped at once; a rewind must go back, never forward.
#if !defined(NDEBUG)
#define MODASP_ARENA_CHECKS 1
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MODASP_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MODASP_ARENA_ASAN 1
#endif
#endif
#if defined(MODASP_ARENA_CHECKS) && defined(MODASP_ARENA_ASAN)
#include <sanitizer/asan_interface.h>
#endif

// Asked before every charge of every budget, whatever its limit; false fails the charge as the
// limit would. The library's own definition is weak and allows everything: the allocation-failure
// sweep (tests/alloc) defines it to fail the charge that its count of allocations has come to.
bool memory_budget_allows(std::size_t bytes);

// A limit on the memory a run may take for its records and texts: past it, an allocation throws
// std::bad_alloc, as the system's own allocator does when memory runs out. Zero: no limit.
class memory_budget {
  public:
    explicit memory_budget(std::size_t limit = 0) : limit_(limit) {}
    memory_budget(const memory_budget&) = delete;
    memory_budget& operator=(const memory_budget&) = delete;
    // Whatever was charged has been refunded: the arenas and the text store that draw on a budget
    // are given back before it.
    ~memory_budget() { assert(used_ == 0); }
    void charge(std::size_t bytes) {
        if (!memory_budget_allows(bytes)) throw std::bad_alloc();
        if (limit_ && (bytes > limit_ || used_ > limit_ - bytes)) throw std::bad_alloc();
        used_ += bytes;
    }
    void refund(std::size_t bytes) {
        assert(bytes <= used_);
        used_ -= bytes < used_ ? bytes : used_;
    }

  private:
    std::size_t limit_;
    std::size_t used_ = 0;
};

struct arena_chunk {
    arena_chunk* next;
    std::size_t size;
    std::size_t base;  // the position of data[0]: the sizes of the chunks before it since the last reset
    alignas(std::max_align_t) char data[1];
};

struct arena {
    arena_chunk* first = nullptr;
    arena_chunk* current = nullptr;
    char* cursor = nullptr;
    char* limit = nullptr;

    memory_budget* budget = nullptr;

    arena() = default;
    explicit arena(memory_budget* b) : budget(b) {}
    arena(const arena&) = delete;
    arena& operator=(const arena&) = delete;
    ~arena();

    void* allocate(std::size_t size, std::size_t align = alignof(std::max_align_t));
    // Makes all memory handed out so far free for reuse; the chunks stay for the next round.
    void reset();
    // How far the arena is filled since the last reset: grows with every allocation.
    std::size_t position() const {
        return current ? current->base + static_cast<std::size_t>(cursor - current->data) : 0;
    }
    // Gives back everything handed out after position p (a value that position() returned since
    // the last reset, no greater than it is now).
    void rewind(std::size_t p);

  private:
    void* allocate_slow(std::size_t size, std::size_t align);
    // Debug builds: the memory from position p to the end of the chunks in use is given back.
    void give_back(std::size_t p);
};

inline void* arena::allocate(std::size_t size, std::size_t align) {
    assert(align != 0 && (align & (align - 1)) == 0);
    // Aligning may step past the end of the chunk: compare addresses as numbers before subtracting.
    std::size_t p = (reinterpret_cast<std::size_t>(cursor) + align - 1) & ~(align - 1);
    std::size_t end = reinterpret_cast<std::size_t>(limit);
    if (cursor && p <= end && size <= end - p) {
        cursor = reinterpret_cast<char*>(p + size);
#if defined(MODASP_ARENA_CHECKS) && defined(MODASP_ARENA_ASAN)
        ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<char*>(p), size);
#endif
        return reinterpret_cast<char*>(p);
    }
    return allocate_slow(size, align);
}
