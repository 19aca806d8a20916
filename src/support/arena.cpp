// Bump allocation in chunks that grow geometrically; reset keeps the chunks for reuse.
#include "support/arena.h"

#include <cstdlib>

namespace {
constexpr std::size_t first_chunk_size = 64 * 1024;
constexpr std::size_t largest_chunk_size = 64 * 1024 * 1024;

arena_chunk* new_chunk(std::size_t size, memory_budget* budget) {
    if (budget) budget->charge(size);
    auto* c = static_cast<arena_chunk*>(std::malloc(offsetof(arena_chunk, data) + size));
    if (!c) {
        if (budget) budget->refund(size);
        throw std::bad_alloc();
    }
    c->next = nullptr;
    c->size = size;
    c->base = 0;
    return c;
}
}  // namespace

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
        std::free(first);
        first = next;
    }
}

void arena::rewind(std::size_t p) {
    if (!current) return;
    // The chunks in use, first to current, hold the positions in order.
    arena_chunk* c = first;
    while (c != current && p >= c->base + c->size) c = c->next;
    current = c;
    cursor = c->data + (p - c->base);
    limit = c->data + c->size;
}

void arena::reset() {
    if (first) first->base = 0;
    current = first;
    cursor = first ? first->data : nullptr;
    limit = first ? first->data + first->size : nullptr;
}
