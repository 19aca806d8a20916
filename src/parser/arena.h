// Bump allocation for records, names and texts: memory is handed out in order and given back
// only all at once, when a whole arena is reset.
#pragma once

#include <cstddef>

struct arena_chunk;

struct arena {
    arena_chunk* first = nullptr;
    arena_chunk* current = nullptr;
    char* cursor = nullptr;
    char* limit = nullptr;

    void* allocate(std::size_t size, std::size_t align = alignof(std::max_align_t));
    // Makes all memory handed out so far free for reuse; the chunks stay for the next round.
    void reset();

  private:
    void* allocate_slow(std::size_t size, std::size_t align);
};

// Records and texts of the statement being parsed; reset once a statement's text is kept.
extern arena statement_arena;
// What lives to the end: the statement level, symbol names, kept statement texts.
extern arena permanent_arena;


inline void* arena::allocate(std::size_t size, std::size_t align) {
    char* p = reinterpret_cast<char*>((reinterpret_cast<std::size_t>(cursor) + align - 1) & ~(align - 1));
    if (p && size <= static_cast<std::size_t>(limit - p)) {
        cursor = p + size;
        return p;
    }
    return allocate_slow(size, align);
}
