// Building ropes in an arena, and the two walks that read them back.
#include "text.h"

#include <cstring>
#include <new>

text_t text_leaf(const char* bytes, std::size_t size, arena& a) {
    return new (a.allocate(sizeof(rope), alignof(rope))) rope{bytes, size};
}

text_t text_copy(const char* bytes, std::size_t size, arena& a) {
    char* copy = static_cast<char*>(a.allocate(size + 1, 1));
    // memcpy must not be given a null pointer even for zero bytes, so an empty text skips the copy
    // and still gets its NUL.
    if (size) std::memcpy(copy, bytes, size);
    copy[size] = '\0';
    return text_leaf(copy, size, a);
}

namespace {
// One allocation: the node, then its array of parts.
text_t join_array(const text_t* parts, std::size_t count, arena& a) {
    // The array can start right after the node because sizeof(rope) is a multiple of rope's
    // alignment, and that alignment already suits the pointers in the array.
    char* memory = static_cast<char*>(a.allocate(sizeof(rope) + count * sizeof(text_t), alignof(rope)));
    auto* array = reinterpret_cast<const rope**>(memory + sizeof(rope));
    for (std::size_t i = 0; i < count; ++i) array[i] = parts[i];
    // The top bit tells a join from a leaf: two parts give join_bit | 2, and an empty list still
    // gives a join, which text_write passes over.
    return new (memory) rope{array, rope::join_bit | count};
}
}  // namespace

text_t text_join(std::initializer_list<text_t> parts, arena& a) {
    return join_array(parts.begin(), parts.size(), a);
}

text_t text_join(const std::vector<text_t>& parts, arena& a) {
    return join_array(parts.data(), parts.size(), a);
}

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
