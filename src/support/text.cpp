// Building ropes in an arena, and the two walks that read them back.
#include "support/text.h"

#include <cstdint>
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
std::size_t tail_size = 0;

std::size_t kept_size = 0;

namespace {
std::size_t kept_capacity = 0;

// Room for more bytes after the kept texts and the open tail.
void reserve_kept(std::size_t more) {
    if (more <= kept_capacity - tail_size) return;
    std::size_t capacity = kept_capacity ? kept_capacity : std::size_t{1} << 20;
    while (capacity - tail_size < more) capacity *= 2;
    char* grown = static_cast<char*>(std::realloc(kept_bytes, capacity));
    if (!grown) fatal_out_of_memory();
    kept_bytes = grown;
    kept_capacity = capacity;
}
}  // namespace

namespace {
text_t kept_rope(std::size_t offset, std::size_t size, arena& a) {
    return new (a.allocate(sizeof(rope), alignof(rope)))
        rope{reinterpret_cast<const void*>(offset), rope::kept_bit | size};
}
}  // namespace

text_t keep_text(text_t t, arena& a) {
    if (tail_size > kept_size) {
        // Parts of the text may stand in the open tail: it is laid out there, from its start, and
        // kept in place.
        static flat_plan plan;
        plan_flat(t, kept_size, SIZE_MAX, plan);
        std::size_t start = kept_size;
        std::size_t size = lay_out(plan, start);
        kept_size = tail_size = start + size;
        reserve_kept(1);
        kept_bytes[kept_size++] = '\n';
        tail_size = kept_size;
        return kept_rope(start, size, a);
    }
    std::size_t start = kept_size;
    // Local copies of the store's ends, so that the loop keeps them in registers.
    char* base = kept_bytes;
    std::size_t size = kept_size;
    std::size_t capacity = kept_capacity;
    text_write(t, [&](const char* p, std::size_t n) {
        if (n >= capacity - size) {
            kept_size = tail_size = size;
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
    kept_size = tail_size = size;
    reserve_kept(1);
    kept_bytes[kept_size++] = '\n';
    tail_size = kept_size;
    return kept_rope(start, size - start, a);
}

rope kept_span(text_t first, text_t last) {
    std::size_t end = last->offset() + last->count();
    return rope{first->ptr, rope::kept_bit | (end - first->offset())};
}

void forget_kept_texts() {
    std::free(kept_bytes);
    kept_bytes = nullptr;
    kept_size = tail_size = kept_capacity = 0;
}

bool plan_flat(text_t t, std::size_t mark, std::size_t limit, flat_plan& plan) {
    plan.before.clear();
    plan.after.clear();
    plan.kept = plan.before_size = plan.after_size = 0;
    plan.direct = true;
    plan.text = t;
    // Only the open tail may be written over.
    if (mark < kept_size || mark > tail_size) return false;
    // First pass: the sizes, the leaf at the mark, and whether any other leaf stands in the tail
    // past the mark, where laying the text out would write over it before it is read.
    bool seen = false;
    const char* from = kept_bytes + mark;
    const char* to = kept_bytes + tail_size;
    bool within = text_write_while(t, [&](const char* p, std::size_t n) {
        if (!seen && p == from && n <= static_cast<std::size_t>(to - from)) {
            seen = true;
            plan.kept = n;
        } else {
            (seen ? plan.after_size : plan.before_size) += n;
            if (p + n > from && p < to) plan.direct = false;
        }
        std::size_t copied = plan.before_size + plan.after_size;
        return copied <= limit && (plan.before_size == 0 || plan.kept <= limit - copied);
    });
    if (!within || plan.direct) return within;
    // Otherwise the bytes around the kept leaf are copied out first.
    seen = false;
    text_write(t, [&](const char* p, std::size_t n) {
        if (!seen && p == from && n == plan.kept) {
            seen = true;
            return;
        }
        (seen ? plan.after : plan.before).append(p, n);
    });
    return true;
}

std::size_t lay_out(const flat_plan& plan, std::size_t mark) {
    std::size_t size = plan.before_size + plan.kept + plan.after_size;
    tail_size = mark + plan.kept;
    reserve_kept(plan.before_size + plan.after_size);
    char* at = kept_bytes + mark;
    if (plan.before_size && plan.kept) std::memmove(at + plan.before_size, at, plan.kept);
    if (plan.direct) {
        // No leaf but the kept one stands in the tail past the mark: write the others in place.
        bool seen = false;
        char* out = at;
        text_write(plan.text, [&](const char* p, std::size_t n) {
            if (!seen && n == plan.kept && p == at && plan.kept) {
                seen = true;
                out = at + plan.before_size + plan.kept;
                return;
            }
            std::memcpy(out, p, n);
            out += n;
        });
    } else {
        if (plan.before_size) std::memcpy(at, plan.before.data(), plan.before_size);
        if (plan.after_size) std::memcpy(at + plan.before_size + plan.kept, plan.after.data(), plan.after_size);
    }
    tail_size = mark + size;
    return size;
}

text_t tail_leaf(std::size_t mark, std::size_t size, arena& a) { return kept_rope(mark, size, a); }
