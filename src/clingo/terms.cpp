// Terms in clingo syntax. The default texts of terms and arithmetic are valid clingo but for two
// forms: `#abs(E)` becomes `|E|` and `E #mod F` becomes `E \ F`. Names cannot hold '#', so the two
// are found in the text itself, and the closing parenthesis of an absolute value by counting.

#include "clingo/state.h"

namespace clingo {

namespace {
bool name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
}  // namespace

void translation::append_clingo_text(std::string& out, text_t t) {
    std::vector<char>& open = open_parens_;
    open.clear();
    int skip = 0;  // bytes of a keyword still to drop
    bool after_hash = false;
    text_write(t, [&](const char* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            char c = p[i];
            if (skip) {
                --skip;
                continue;
            }
            if (after_hash) {
                after_hash = false;
                if (c == 'a') {  // "#abs("
                    skip = 3;
                    open.push_back(1);
                    out += '|';
                } else {  // "#mod"
                    skip = 2;
                    out += '\\';
                }
                continue;
            }
            switch (c) {
            case '#': after_hash = true; break;
            case '(':
                open.push_back(0);
                out += c;
                break;
            case ')':
                if (!open.empty() && open.back()) {
                    out += '|';
                } else {
                    out += ')';
                }
                if (!open.empty()) open.pop_back();
                break;
            default: out += c;
            }
        }
    });
}

std::string translation::clingo_text(text_t t) {
    std::string s;
    append_clingo_text(s, t);
    return s;
}

namespace {
// Calls word(w) for every word of a clingo text (a run of name characters), in order; stops when it
// returns true.
template <class Word>
void each_word(std::string_view text, Word&& word) {
    std::size_t i = 0, n = text.size();
    while (i < n) {
        if (!name_char(text[i])) {
            ++i;
            continue;
        }
        std::size_t start = i;
        while (i < n && name_char(text[i])) ++i;
        if (word(text.substr(start, i - start))) return;
    }
}
}  // namespace

void translation::scan_variables(std::string_view text, std::vector<std::uint32_t>& vars) {
    each_word(text, [&](std::string_view w) {
        if (w[0] >= 'A' && w[0] <= 'Z') vars.push_back(intern_variable(w));
        return false;
    });
}

bool names_not(std::string_view text) {
    bool found = false;
    each_word(text, [&](std::string_view w) { return found = w == "not"; });
    return found;
}

}  // namespace clingo
