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
        p = static_cast<char*>(std::memchr(p, 0, static_cast<std::size_t>(end - p)));
        if (!p) break;
        *p = stand_in;
        mark(at + static_cast<std::size_t>(p - data));
    }
}

void nul_bytes::mark(std::size_t offset) {
    std::size_t word = offset / word_bits;
    if (words_.empty()) first_word_ = word;
    while (first_word_ + words_.size() <= word) words_.push_back(0);
    words_[word - first_word_] |= std::uint64_t{1} << (offset % word_bits);
    marked_end_ = offset + 1;
}

void nul_bytes::restore_marked(char* text, std::size_t begin, std::size_t end) {
    std::size_t first = begin / word_bits;
    while (!words_.empty() && first_word_ < first) {
        words_.pop_front();
        ++first_word_;
    }
    for (std::size_t k = first > first_word_ ? first - first_word_ : 0; k < words_.size() && (first_word_ + k) * word_bits < end; ++k) {
        std::uint64_t bits = words_[k];
        std::size_t base = (first_word_ + k) * word_bits;
        while (bits) {
            std::size_t offset = base + static_cast<std::size_t>(std::countr_zero(bits));
            bits &= bits - 1;
            if (offset >= begin && offset < end) text[offset - begin] = '\0';
        }
    }
}
