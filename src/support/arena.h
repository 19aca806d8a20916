// Bump allocation for records, names and texts: memory is handed out in order and given back
// only all at once, when a whole arena is reset.
#pragma once

#include <cstddef>
#include <new>

// A limit on the memory a run may take for its records and texts: past it, an allocation throws
// std::bad_alloc, as the system's own allocator does when memory runs out. Zero: no limit.
class memory_budget {
  public:
    explicit memory_budget(std::size_t limit = 0) : limit_(limit) {}
    void charge(std::size_t bytes) {
        if (limit_ && (bytes > limit_ || used_ > limit_ - bytes)) throw std::bad_alloc();
        used_ += bytes;
    }
    void refund(std::size_t bytes) { used_ -= bytes < used_ ? bytes : used_; }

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
    // the last reset).
    void rewind(std::size_t p);

  private:
    void* allocate_slow(std::size_t size, std::size_t align);
};

inline void* arena::allocate(std::size_t size, std::size_t align) {
    // Aligning may step past the end of the chunk: compare addresses as numbers before subtracting.
    std::size_t p = (reinterpret_cast<std::size_t>(cursor) + align - 1) & ~(align - 1);
    std::size_t end = reinterpret_cast<std::size_t>(limit);
    if (cursor && p <= end && size <= end - p) {
        cursor = reinterpret_cast<char*>(p + size);
        return reinterpret_cast<char*>(p);
    }
    return allocate_slow(size, align);
}
