// Writing JSON text directly, for the documents that hold many strings at once (an editor's
// diagnostics, the playground's results, the solver's answers): one escaper for all of them.
#pragma once

#include <string>
#include <string_view>

namespace json_text {

// Appends text as a JSON string, quotes included: '"' and '\\' escaped, the control characters
// with their short escapes where JSON has one and as \u00XX otherwise. Other bytes pass as they
// are, so UTF-8 stays UTF-8.
inline void append_string(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

inline std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    append_string(out, text);
    return out;
}

}  // namespace json_text
