// The NUL bytes the scanner's buffer hides: read in blocks, given back to matches of any alignment.
#include "scanner/nul_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {
// The input read in blocks of block bytes, then cut into matches of match bytes, each given back.
std::string read_and_match(const std::string& input, std::size_t block, std::size_t match) {
    nul_bytes nuls;
    std::string buffer = input;
    for (std::size_t at = 0; at < buffer.size(); at += block)
        nuls.hide(buffer.data() + at, std::min(block, buffer.size() - at), at);
    EXPECT_EQ(buffer.find('\0'), std::string::npos);
    for (std::size_t at = 0; at < buffer.size(); at += match)
        nuls.restore(buffer.data() + at, at, std::min(at + match, buffer.size()));
    return buffer;
}
}  // namespace

TEST(NulBytes, MatchesGetTheirNulsBackAtEveryAlignment) {
    std::string input;
    for (int i = 0; i < 300; ++i) input += i % 3 == 0 || i % 64 == 63 || (i >= 128 && i < 200) ? '\0' : '\x01';
    for (std::size_t block : {1, 7, 64, 1000})
        for (std::size_t match : {1, 5, 63, 64, 65, 300}) EXPECT_EQ(read_and_match(input, block, match), input);
}

TEST(NulBytes, BytesThatWereNotNulStayAsTheyAre) {
    nul_bytes nuls;
    std::string buffer("a\0b\x01", 4);
    nuls.hide(buffer.data(), buffer.size(), 0);
    EXPECT_EQ(buffer, (std::string{'a', '\x01', 'b', '\x01'}));
    nuls.restore(buffer.data(), 0, buffer.size());
    EXPECT_EQ(buffer, std::string("a\0b\x01", 4));
}
