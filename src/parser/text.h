// Output texts as ropes: a text is a leaf of bytes or a join of other texts. Texts never change once
// built, so a join holds its parts without copying them, and joining costs one node whatever the lengths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "arena.h"

struct rope {
    static constexpr std::uint64_t join_bit = std::uint64_t{1} << 63;
    const void* ptr;     // a leaf's bytes, or a join's array of parts
    std::uint64_t n;     // a leaf's byte count, or join_bit | the number of parts

    bool is_join() const { return n & join_bit; }
    std::size_t count() const { return static_cast<std::size_t>(n & ~join_bit); }
    const char* bytes() const { return static_cast<const char*>(ptr); }
    const rope* const* parts() const { return static_cast<const rope* const*>(ptr); }
};
using text_t = const rope*;

// A literal text with static storage: LIT(", ") costs nothing at run time.
template <std::size_t N>
struct literal_chars {
    char s[N];
    constexpr literal_chars(const char (&in)[N]) {
        for (std::size_t i = 0; i < N; ++i) s[i] = in[i];
    }
};
template <literal_chars S>
inline constexpr rope literal_rope{S.s, sizeof(S.s) - 1};
#define LIT(s) (&literal_rope<s>)

// A leaf over bytes that outlive it (no copy).
text_t text_leaf(const char* bytes, std::size_t size, arena& a = statement_arena);
// A leaf holding its own NUL-terminated copy of the bytes.
text_t text_copy(const char* bytes, std::size_t size, arena& a = statement_arena);
// The parts written one after another.
text_t text_join(std::initializer_list<text_t> parts, arena& a = statement_arena);
text_t text_join(const std::vector<text_t>& parts, arena& a = statement_arena);

std::size_t text_size(text_t t);
std::string text_string(text_t t);

// Calls sink(bytes, size) for every leaf in order. Iterative: nesting depth costs heap, not stack.
template <class Sink>
void text_write(text_t t, Sink&& sink) {
    struct frame {
        const rope* const* next;
        const rope* const* end;
    };
    thread_local std::vector<frame> stack;
    std::size_t base = stack.size();
    for (;;) {
        while (t->is_join()) {
            const rope* const* p = t->parts();
            std::size_t k = t->count();
            if (k == 0) {
                t = nullptr;
                break;
            }
            if (k > 1) stack.push_back({p + 1, p + k});
            t = p[0];
        }
        if (t && t->n) sink(t->bytes(), static_cast<std::size_t>(t->n));
        if (stack.size() == base) return;
        frame& f = stack.back();
        t = *f.next++;
        if (f.next == f.end) stack.pop_back();
    }
}
