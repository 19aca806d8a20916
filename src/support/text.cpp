// Building ropes in an arena, and the two walks that read them back.
#include "support/text.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "support/fatal.h"

text_t text_leaf(const char* bytes, std::size_t size, arena& a) {
    return new (a.allocate(sizeof(rope), alignof(rope))) rope{bytes, size};
}

text_t text_copy(const char* bytes, std::size_t size, arena& a) {
    // One allocation: the leaf, then its bytes.
    char* memory = static_cast<char*>(a.allocate(sizeof(rope) + size + 1, alignof(rope)));
    char* copy = memory + sizeof(rope);
    if (size) std::memcpy(copy, bytes, size);
    copy[size] = '\0';
    return new (memory) rope{copy, size};
}

namespace {
// One allocation: the node, then its array of parts.
text_t join_array(const text_t* parts, std::size_t count, arena& a) {
    char* memory = static_cast<char*>(a.allocate(sizeof(rope) + count * sizeof(text_t), alignof(rope)));
    auto* array = reinterpret_cast<const rope**>(memory + sizeof(rope));
    for (std::size_t i = 0; i < count; ++i) array[i] = parts[i];
    return new (memory) rope{array, rope::join_bit | count};
}
}  // namespace

text_t text_join(std::initializer_list<text_t> parts, arena& a) { return join_array(parts.begin(), parts.size(), a); }

text_t text_join(const std::vector<text_t>& parts, arena& a) { return join_array(parts.data(), parts.size(), a); }

std::size_t text_size(text_t t) {
    std::size_t size = 0;
    text_write(t, [&](const char*, std::size_t n) { size += n; });
    return size;
}

std::string text_string(text_t t) {
    std::string s;
    text_write(t, [&](const char* p, std::size_t n) { s.append(p, n); });
    return s;
}

// Kept texts: one buffer that grows by doubling. Large blocks are moved by remapping pages, not by
// copying, so growing it costs neither time nor a second copy in memory.

char* kept_bytes = nullptr;

namespace {
std::size_t kept_size = 0;
std::size_t kept_capacity = 0;

void reserve_kept(std::size_t more) {
    if (more <= kept_capacity - kept_size) return;
    std::size_t capacity = kept_capacity ? kept_capacity : std::size_t{1} << 20;
    while (capacity - kept_size < more) capacity *= 2;
    char* grown = static_cast<char*>(std::realloc(kept_bytes, capacity));
    if (!grown) fatal_out_of_memory();
    kept_bytes = grown;
    kept_capacity = capacity;
}
}  // namespace

text_t keep_text(text_t t, arena& a) {
    std::size_t start = kept_size;
    // Local copies of the store's ends, so that the loop keeps them in registers.
    char* base = kept_bytes;
    std::size_t size = kept_size;
    std::size_t capacity = kept_capacity;
    text_write(t, [&](const char* p, std::size_t n) {
        if (n >= capacity - size) {
            kept_size = size;
            reserve_kept(n + 1);
            base = kept_bytes;
            capacity = kept_capacity;
        }
        char* to = base + size;
        // Most pieces are a few bytes long: copy those without a call.
        if (n <= 4) {
            to[0] = p[0];
            if (n > 1) to[1] = p[1];
            if (n > 2) to[2] = p[2];
            if (n > 3) to[3] = p[3];
        } else {
            std::memcpy(to, p, n);
        }
        size += n;
    });
    kept_size = size;
    reserve_kept(1);
    kept_bytes[kept_size++] = '\n';
    return new (a.allocate(sizeof(rope), alignof(rope)))
        rope{reinterpret_cast<const void*>(start), rope::kept_bit | (size - start)};
}

text_t kept_span(text_t first, text_t last, arena& a) {
    std::size_t end = last->offset() + last->count();
    return new (a.allocate(sizeof(rope), alignof(rope))) rope{first->ptr, rope::kept_bit | (end - first->offset())};
}

void forget_kept_texts() {
    std::free(kept_bytes);
    kept_bytes = nullptr;
    kept_size = kept_capacity = 0;
}
