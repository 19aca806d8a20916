// The NUL bytes of the input: hidden from the scanner's buffer as they are read, given back to each match.
#include "scanner/nul_bytes.h"

#include <bit>
#include <cstring>

namespace {
constexpr std::size_t word_bits = 64;
}  // namespace

void nul_bytes::hide(char* data, std::size_t size, std::size_t at) {
    char* end = data + size;
    for (char* p = data; p != end; ++p) {
        // The search resumes from the byte just replaced, which is no longer NUL; a null result
        // means that none is left.
        p = static_cast<char*>(std::memchr(p, 0, static_cast<std::size_t>(end - p)));
        if (!p) break;
        *p = stand_in;
        mark(at + static_cast<std::size_t>(p - data));
    }
}

void nul_bytes::mark(std::size_t offset) {
    std::size_t index = offset / word_bits;
    // Only the last word is compared, so offsets must come in ascending order: 70 after 3 opens
    // word 1 and sets bit 6.
    if (words_.empty() || words_.back().index != index) words_.push_back(marked_word{index, 0});
    words_.back().bits |= std::uint64_t{1} << (offset % word_bits);
    marked_end_ = offset + 1;
}

void nul_bytes::restore_marked(char* text, std::size_t begin, std::size_t end) {
    while (!words_.empty() && words_.front().index < begin / word_bits) words_.pop_front();
    for (const marked_word& w : words_) {
        std::size_t base = w.index * word_bits;
        if (base >= end) break;
        for (std::uint64_t bits = w.bits; bits; bits &= bits - 1) {
            std::size_t offset = base + static_cast<std::size_t>(std::countr_zero(bits));
            // A word can also hold NULs of neighbouring matches: for begin 70 and end 75, word 1
            // with bits 6 and 20 gives 70, written at text[0], and 84, left for later.
            if (offset >= begin && offset < end) text[offset - begin] = '\0';
        }
    }
}
