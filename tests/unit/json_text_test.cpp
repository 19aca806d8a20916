#include "support/json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

// Every ASCII byte, and UTF-8 beyond it, reads back as it was written.
TEST(JsonText, EveryByteReadsBack) {
    std::string all;
    for (int c = 1; c < 0x80; ++c) all += static_cast<char>(c);
    all += "\xc3\xa9 \xe2\x82\xac";
    std::string written = json_text::quoted(all);
    EXPECT_EQ(nlohmann::json::parse(written).get<std::string>(), all);
    EXPECT_EQ(written.find('\n'), std::string::npos);
}

TEST(JsonText, ShortEscapesAsAJsonWriterUsesThem) {
    EXPECT_EQ(json_text::quoted("a\"b\\c\nd\te\x01"), R"("a\"b\\c\nd\te\u0001")");
    EXPECT_EQ(json_text::quoted(""), "\"\"");
}
