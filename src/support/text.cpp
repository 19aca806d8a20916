// Building ropes in an arena, and the two walks that read them back.
#include "support/text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

std::size_t format_int(int v, char* out) {
    char digits[12];
    std::size_t n = 0;
    // Through unsigned arithmetic, so that the most negative value has a magnitude too.
    unsigned magnitude = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    std::size_t size = 0;
    if (v < 0) out[size++] = '-';
    while (n) out[size++] = digits[--n];
    return size;
}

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

// One allocation: the node, then its array of parts.
text_t text_join(const text_t* parts, std::size_t count, arena& a) {
    char* memory = static_cast<char*>(a.allocate(sizeof(rope) + count * sizeof(text_t), alignof(rope)));
    auto* array = reinterpret_cast<const rope**>(memory + sizeof(rope));
    for (std::size_t i = 0; i < count; ++i) array[i] = parts[i];
    return new (memory) rope{array, rope::join_bit | count};
}

text_t text_join(std::initializer_list<text_t> parts, arena& a) { return text_join(parts.begin(), parts.size(), a); }

text_t text_join(const std::vector<text_t>& parts, arena& a) { return text_join(parts.data(), parts.size(), a); }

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

text_store::~text_store() {
    std::free(bytes_);
    if (budget_) budget_->refund(capacity_);
}

// Room for more bytes after the kept texts and the open tail.
void text_store::reserve(std::size_t more) {
    if (more <= capacity_ - tail_size_) return;
    std::size_t capacity = capacity_ ? capacity_ : std::size_t{1} << 20;
    while (capacity - tail_size_ < more) capacity *= 2;
    if (budget_) budget_->charge(capacity - capacity_);
    char* grown = static_cast<char*>(std::realloc(bytes_, capacity));
    if (!grown) {
        if (budget_) budget_->refund(capacity - capacity_);
        throw std::bad_alloc();
    }
    bytes_ = grown;
    capacity_ = capacity;
}

text_t text_store::kept_rope(std::size_t offset, std::size_t size, arena& a) const {
    auto* place = new (a.allocate(sizeof(kept_place), alignof(kept_place))) kept_place{&bytes_, offset};
    return new (a.allocate(sizeof(rope), alignof(rope))) rope{place, rope::kept_bit | size};
}

text_t text_store::keep(text_t t, arena& a) {
    if (tail_size_ > kept_size_) {
        // Parts of the text may stand in the open tail: it is laid out there, from its start, and
        // kept in place.
        plan_flat(t, kept_size_, SIZE_MAX, plan_);
        std::size_t start = kept_size_;
        std::size_t size = lay_out(plan_, start);
        kept_size_ = tail_size_ = start + size;
        reserve(1);
        bytes_[kept_size_++] = '\n';
        tail_size_ = kept_size_;
        return kept_rope(start, size, a);
    }
    std::size_t start = kept_size_;
    // Local copies of the store's ends, so that the loop keeps them in registers.
    char* base = bytes_;
    std::size_t size = kept_size_;
    std::size_t capacity = capacity_;
    text_write(t, [&](const char* p, std::size_t n) {
        if (n >= capacity - size) {
            kept_size_ = tail_size_ = size;
            reserve(n + 1);
            base = bytes_;
            capacity = capacity_;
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
    kept_size_ = tail_size_ = size;
    reserve(1);
    bytes_[kept_size_++] = '\n';
    tail_size_ = kept_size_;
    return kept_rope(start, size - start, a);
}

bool text_store::plan_flat(text_t t, std::size_t mark, std::size_t limit, flat_plan& plan) const {
    plan.before.clear();
    plan.after.clear();
    plan.kept = plan.before_size = plan.after_size = 0;
    plan.direct = true;
    plan.text = t;
    // Only the open tail may be written over.
    if (mark < kept_size_ || mark > tail_size_) return false;
    // First pass: the sizes, the leaf at the mark, and whether any other leaf stands in the tail
    // past the mark, where laying the text out would write over it before it is read.
    bool seen = false;
    const char* from = bytes_ + mark;
    const char* to = bytes_ + tail_size_;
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

std::size_t text_store::lay_out(const flat_plan& plan, std::size_t mark) {
    std::size_t size = plan.before_size + plan.kept + plan.after_size;
    tail_size_ = mark + plan.kept;
    reserve(plan.before_size + plan.after_size);
    char* at = bytes_ + mark;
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
    tail_size_ = mark + size;
    return size;
}
