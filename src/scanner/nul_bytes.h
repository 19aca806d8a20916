// The NUL bytes of the input, which the scanner's buffer holds as another byte and each match gets back.
// Flex takes a NUL in its buffer for the buffer's end: at each one it matches the token again from its
// start, so a comment or a directive line of NULs would cost the square of its length. The buffer holds
// 0x01 instead, a byte that no rule tells from NUL, and the places of the NULs are marked as they are
// read; each match that covers one has its NULs written back before its action reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

class nul_bytes {
  public:
    // What the buffer holds for a NUL.
    static constexpr char stand_in = '\x01';

    // Replaces the NULs among the size bytes at data, which start at input offset at, and marks them.
    void hide(char* data, std::size_t size, std::size_t at);
    // Writes the NULs back into the match text, the input's bytes from begin to end. Matches come in
    // input order: the marks before begin are forgotten.
    void restore(char* text, std::size_t begin, std::size_t end) {
        if (marked_end_ > begin) restore_marked(text, begin, end);
    }

  private:
    void mark(std::size_t offset);
    void restore_marked(char* text, std::size_t begin, std::size_t end);

    // The input in words of 64 bytes, those that hold a NUL, in order: bit i of a word marks a NUL
    // at offset index * 64 + i. From the word of the match being read to the last NUL read, so they
    // take at most a quarter of what the buffer holds.
    struct marked_word {
        std::size_t index;
        std::uint64_t bits;
    };
    std::deque<marked_word> words_;
    std::size_t marked_end_ = 0;  // the offset after the last NUL marked
};
