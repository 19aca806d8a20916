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

// Keeps a text after the kept texts, followed by a line feed (in place when it stands in the open
// tail, see below); returns the kept copy.
text_t keep_text(text_t t, arena& a = permanent_arena);
// The kept texts from the start of first to the end of last, which follows it (line feeds between).
rope kept_span(text_t first, text_t last);
// Gives back the kept texts (for another translation in the same process).
void forget_kept_texts();

// The open tail: flat texts of the statement being parsed, written after the kept texts, so that a
// huge statement is held once, in the place where it will be kept. keep_text keeps a text that is
// already the tail's start in place, and closes the tail.
extern std::size_t kept_size;  // the end of the kept texts: the open tail's start
extern std::size_t tail_size;  // the end of the open tail
inline std::size_t tail_mark() { return tail_size; }
// The plan of a text laid out flat in the tail from a mark on. The one leaf that already stands at
// the mark (if any) stays where it is, moved up only when bytes come before it. The other bytes are
// written in place when no other leaf stands in the tail past the mark, else copied out first.
struct flat_plan {
    text_t text = nullptr;
    std::size_t kept = 0;  // the size of the leaf at the mark that stays
    std::size_t before_size = 0;
    std::size_t after_size = 0;
    bool direct = true;
    std::string before;  // when not direct: the bytes before and after the kept leaf
    std::string after;
};
// Fills plan when laying t out costs at most limit bytes copied or moved; false otherwise.
bool plan_flat(text_t t, std::size_t mark, std::size_t limit, flat_plan& plan);
// Lays the planned text out from the mark on and drops the tail after it; returns its size. Every
// leaf in the tail past the mark is written over. Allocates nothing in any arena.
std::size_t lay_out(const flat_plan& plan, std::size_t mark);
// The leaf of size bytes in the tail from the mark on.
text_t tail_leaf(std::size_t mark, std::size_t size, arena& a = statement_arena);

std::size_t text_size(text_t t);
std::string text_string(text_t t);

// Calls sink(bytes, size) for every leaf in order, as long as it returns true; returns whether it
// always did. Iterative: nesting depth costs heap, not stack.
template <class Sink>
bool text_write_while(text_t t, Sink&& sink) {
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
        if (t && t->count() && !sink(t->bytes(), t->count())) {
            stack.resize(base);
            return false;
        }
        if (stack.size() == base) return true;
        frame& f = stack.back();
        t = *f.next++;
        if (f.next == f.end) stack.pop_back();
    }
}

// Calls sink(bytes, size) for every leaf in order.
template <class Sink>
void text_write(text_t t, Sink&& sink) {
    text_write_while(t, [&](const char* p, std::size_t n) {
        sink(p, n);
        return true;
    });
}
