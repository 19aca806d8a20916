// Output texts as ropes: a text is a leaf of bytes or a join of other texts. Texts never change once
// built, so a join holds its parts without copying them, and joining costs one node whatever the lengths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/arena.h"

struct rope {
    static constexpr std::uint64_t join_bit = std::uint64_t{1} << 63;
    static constexpr std::uint64_t kept_bit = std::uint64_t{1} << 62;
    const void* ptr;  // a leaf's bytes, a join's array of parts, or a kept_place in the kept texts
    std::uint64_t n;  // a leaf's byte count, join_bit | the number of parts, or kept_bit | the byte count

    bool is_join() const { return n & join_bit; }
    bool is_kept() const { return n & kept_bit; }
    std::size_t count() const { return static_cast<std::size_t>(n & ~(join_bit | kept_bit)); }
    inline std::size_t offset() const;
    inline const char* bytes() const;
    const rope* const* parts() const { return static_cast<const rope* const*>(ptr); }
};

// Where a kept text stands: the store may move as it grows, so it is held as an offset from the
// store's base.
struct kept_place {
    char* const* base;
    std::size_t offset;
};
inline std::size_t rope::offset() const { return static_cast<const kept_place*>(ptr)->offset; }
inline const char* rope::bytes() const {
    if (!is_kept()) return static_cast<const char*>(ptr);
    const auto* k = static_cast<const kept_place*>(ptr);
    return *k->base + k->offset;
}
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

// The decimal digits of v, with a '-' for negative values; returns how many bytes were written (at most 11).
std::size_t format_int(int v, char* out);

// A leaf over bytes that outlive it (no copy).
text_t text_leaf(const char* bytes, std::size_t size, arena& a);
// A leaf holding its own NUL-terminated copy of the bytes.
text_t text_copy(const char* bytes, std::size_t size, arena& a);
// The parts written one after another.
text_t text_join(std::initializer_list<text_t> parts, arena& a);
text_t text_join(const std::vector<text_t>& parts, arena& a);
text_t text_join(const text_t* parts, std::size_t count, arena& a);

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

// The kept texts: finished statement texts, one after another, each followed by a line feed, in
// one buffer that grows by doubling. Large blocks are moved by remapping pages, not by copying, so
// growing it costs neither time nor a second copy in memory.
//
// The open tail: flat texts of the statement being parsed, written after the kept texts, so that a
// huge statement is held once, in the place where it will be kept. keep keeps a text that is
// already the tail's start in place, and closes the tail.
class text_store {
  public:
    explicit text_store(memory_budget* budget = nullptr) : budget_(budget) {}
    text_store(const text_store&) = delete;
    text_store& operator=(const text_store&) = delete;
    ~text_store();

    // Keeps a text after the kept texts, followed by a line feed (in place when it stands in the
    // open tail); returns the kept copy, a rope allocated in a.
    text_t keep(text_t t, arena& a);

    std::size_t kept_size() const { return kept_size_; }  // the end of the kept texts: the open tail's start
    std::size_t tail_mark() const { return tail_size_; }  // the end of the open tail

    // Fills plan when laying t out costs at most limit bytes copied or moved; false otherwise.
    bool plan_flat(text_t t, std::size_t mark, std::size_t limit, flat_plan& plan) const;
    // Lays the planned text out from the mark on and drops the tail after it; returns its size. Every
    // leaf in the tail past the mark is written over. Allocates nothing in any arena.
    std::size_t lay_out(const flat_plan& plan, std::size_t mark);
    // The leaf of size bytes in the tail from the mark on.
    text_t tail_leaf(std::size_t mark, std::size_t size, arena& a) const { return kept_rope(mark, size, a); }

  private:
    void reserve(std::size_t more);
    text_t kept_rope(std::size_t offset, std::size_t size, arena& a) const;

    memory_budget* budget_;
    char* bytes_ = nullptr;
    std::size_t kept_size_ = 0;
    std::size_t tail_size_ = 0;
    std::size_t capacity_ = 0;
    flat_plan plan_;
};

std::size_t text_size(text_t t);
std::string text_string(text_t t);

// A stack whose first frames need no allocation.
template <class Frame>
class frame_stack {
  public:
    frame_stack() = default;
    frame_stack(const frame_stack&) = delete;
    frame_stack& operator=(const frame_stack&) = delete;
    std::size_t size() const { return size_; }
    void push_back(const Frame& f) {
        if (size_ < local_frames)
            local_[size_] = f;
        else
            heap_.push_back(f);
        ++size_;
    }
    Frame& back() { return size_ <= local_frames ? local_[size_ - 1] : heap_.back(); }
    void pop_back() {
        if (size_ > local_frames) heap_.pop_back();
        --size_;
    }
    void resize(std::size_t n) {
        while (size_ > n) pop_back();
    }

  private:
    static constexpr std::size_t local_frames = 32;
    Frame local_[local_frames];
    std::vector<Frame> heap_;
    std::size_t size_ = 0;
};

// Calls sink(bytes, size) for every leaf in order, as long as it returns true; returns whether it
// always did. Iterative: nesting depth costs heap, not stack.
template <class Sink>
bool text_write_while(text_t t, Sink&& sink) {
    struct frame {
        const rope* const* next;
        const rope* const* end;
    };
    // Most texts nest a few levels: the first frames stand here, deeper ones on the heap.
    frame_stack<frame> stack;
    std::size_t base = 0;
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
