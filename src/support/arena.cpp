// Bump allocation in chunks that grow geometrically; reset keeps the chunks for reuse.
#include "support/arena.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr std::size_t first_chunk_size = 64 * 1024;
constexpr std::size_t largest_chunk_size = 64 * 1024 * 1024;

#if defined(MODASP_ARENA_CHECKS)
// What memory given back holds until it is handed out again: a record read past its statement shows
// as this pattern, not as the record it was.
constexpr int given_back_byte = 0xdb;
#endif

// Debug builds: memory that no allocation has handed out (a fresh chunk, a part given back) cannot
// be read or written under AddressSanitizer.
void poison(char* bytes, std::size_t size) {
#if defined(MODASP_ARENA_CHECKS) && defined(MODASP_ARENA_ASAN)
    ASAN_POISON_MEMORY_REGION(bytes, size);
#else
    (void)bytes;
    (void)size;
#endif
}

void unpoison(char* bytes, std::size_t size) {
#if defined(MODASP_ARENA_CHECKS) && defined(MODASP_ARENA_ASAN)
    ASAN_UNPOISON_MEMORY_REGION(bytes, size);
#else
    (void)bytes;
    (void)size;
#endif
}

arena_chunk* new_chunk(std::size_t size, memory_budget* budget) {
    if (budget)
        budget->charge(size);
    else if (!memory_budget_allows(size))
        throw std::bad_alloc();
    auto* c = static_cast<arena_chunk*>(std::malloc(offsetof(arena_chunk, data) + size));
    if (!c) {
        if (budget) budget->refund(size);
        throw std::bad_alloc();
    }
    c->next = nullptr;
    c->size = size;
    c->base = 0;
    poison(c->data, size);
    return c;
}
}  // namespace

// Weak: a program that links the library may replace it (the allocation-failure sweep does).
__attribute__((weak)) bool memory_budget_allows(std::size_t) { return true; }

void* arena::allocate_slow(std::size_t size, std::size_t align) {
    std::size_t need = size + align;
    // Reuse the chunks after the current one that a reset freed, as long as they are large enough.
    arena_chunk* next = current ? current->next : first;
    if (!next || next->size < need) {
        std::size_t grow = current ? current->size * 2 : first_chunk_size;
        if (grow > largest_chunk_size) grow = largest_chunk_size;
        arena_chunk* c = new_chunk(need > grow ? need : grow, budget);
        if (current) {
            c->next = current->next;
            current->next = c;
        } else {
            c->next = first;
            first = c;
        }
        next = c;
    }
    next->base = current ? current->base + current->size : 0;
    current = next;
    cursor = current->data;
    limit = current->data + current->size;
    return allocate(size, align);
}

arena::~arena() {
    while (first) {
        arena_chunk* next = first->next;
        if (budget) budget->refund(first->size);
        unpoison(first->data, first->size);
        std::free(first);
        first = next;
    }
}

void arena::give_back(std::size_t p) {
#if defined(MODASP_ARENA_CHECKS)
    // The chunks in use, first to current, hold the positions in order; all of a chunk before the
    // current one counts as used, its tail that nothing fitted in included.
    for (arena_chunk* c = first; c; c = c->next) {
        std::size_t used = c == current ? static_cast<std::size_t>(cursor - c->data) : c->size;
        if (p < c->base + used) {
            std::size_t from = p > c->base ? p - c->base : 0;
            unpoison(c->data + from, used - from);
            std::memset(c->data + from, given_back_byte, used - from);
            poison(c->data + from, used - from);
        }
        if (c == current) break;
    }
#else
    (void)p;
#endif
}

void arena::rewind(std::size_t p) {
    if (!current) return;
    // A position past the end was never handed out, or was taken before the last reset.
    assert(p <= position());
    give_back(p);
    // The chunks in use, first to current, hold the positions in order.
    arena_chunk* c = first;
    while (c != current && p >= c->base + c->size) c = c->next;
    current = c;
    cursor = c->data + (p - c->base);
    limit = c->data + c->size;
}

void arena::reset() {
    give_back(0);
    if (first) first->base = 0;
    current = first;
    cursor = first ? first->data : nullptr;
    limit = first ? first->data + first->size : nullptr;
}
