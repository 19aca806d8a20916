// Output texts as ropes: a text is a leaf of bytes or a join of other texts. Texts never change once
// built, so a join holds its parts without copying them, and joining costs one node whatever the lengths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/arena.h"

// The kept texts: finished statement texts, one after another, each followed by a line feed.
// The store may move as it grows, so texts in it are held as offsets.
extern char* kept_bytes;

struct rope {
    static constexpr std::uint64_t join_bit = std::uint64_t{1} << 63;
    static constexpr std::uint64_t kept_bit = std::uint64_t{1} << 62;
    const void* ptr;  // a leaf's bytes, a join's array of parts, or an offset into the kept texts
    std::uint64_t n;  // a leaf's byte count, join_bit | the number of parts, or kept_bit | the byte count

    bool is_join() const { return n & join_bit; }
    bool is_kept() const { return n & kept_bit; }
    std::size_t count() const { return static_cast<std::size_t>(n & ~(join_bit | kept_bit)); }
    std::size_t offset() const { return reinterpret_cast<std::size_t>(ptr); }
    const char* bytes() const { return is_kept() ? kept_bytes + offset() : static_cast<const char*>(ptr); }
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

// Copies a text to the end of the kept texts, followed by a line feed; returns the copy.
text_t keep_text(text_t t, arena& a = permanent_arena);
// The kept texts from the start of first to the end of last, which follows it (line feeds between).
text_t kept_span(text_t first, text_t last, arena& a = permanent_arena);
// Gives back the kept texts (for another translation in the same process).
void forget_kept_texts();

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
        if (t && t->count()) sink(t->bytes(), t->count());
        if (stack.size() == base) return;
        frame& f = stack.back();
        t = *f.next++;
        if (f.next == f.end) stack.pop_back();
    }
}
