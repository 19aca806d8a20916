// The edits that the notes on other languages' habits suggest: a variable for '_', a negation
// without parentheses, line comments for a block comment.
#include "session/habit_fixes.h"

#include <cctype>
#include <unordered_set>
#include <vector>

namespace habit_fixes {
namespace {
bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A period that ends a statement: not one of the two of a range.
bool statement_period(std::string_view bytes, std::size_t i) {
    return bytes[i] == '.' && !(i > 0 && bytes[i - 1] == '.') && !(i + 1 < bytes.size() && bytes[i + 1] == '.');
}

// The statement around at, no wider than the window on either side: from after the period before
// it to the period after it.
span statement_around(std::string_view bytes, std::size_t at) {
    std::size_t low = at > window ? at - window : 0, high = std::min(bytes.size(), at + window);
    std::size_t begin = at;
    while (begin > low && !statement_period(bytes, begin - 1)) --begin;
    std::size_t end = at;
    while (end < high && !statement_period(bytes, end)) ++end;
    return span{begin, end};
}

// A lone '_': no name goes on before or after it.
bool lone_underscore(std::string_view bytes, std::size_t i) {
    return bytes[i] == '_' && !(i > 0 && name_char(bytes[i - 1])) && !(i + 1 < bytes.size() && name_char(bytes[i + 1]));
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Whether the text holds a connective outside parentheses: then it is more than one literal.
bool connective_at_top(std::string_view s) {
    int depth = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i], next = i + 1 < s.size() ? s[i + 1] : '\0';
        if (c == '(' || c == '{') ++depth;
        if ((c == ')' || c == '}') && depth > 0) --depth;
        if (depth > 0) continue;
        if (c == '&' || c == '|' || c == ',' || (c == '-' && next == '>') || (c == '<' && next == '-')) return true;
    }
    return false;
}
}  // namespace

std::optional<edit> variable_for_underscore(std::string_view bytes, std::size_t at) {
    if (at >= bytes.size() || !lone_underscore(bytes, at)) return std::nullopt;
    span st = statement_around(bytes, at);
    std::unordered_set<std::string_view> words;
    std::size_t before = 0;  // the lone '_'s of the statement before this one
    for (std::size_t i = st.begin; i < st.end;) {
        if (!name_char(bytes[i])) {
            ++i;
            continue;
        }
        std::size_t start = i;
        while (i < st.end && name_char(bytes[i])) ++i;
        words.insert(bytes.substr(start, i - start));
        if (i - start == 1 && bytes[start] == '_' && start < at) ++before;
    }
    for (int n = 0;; ++n) {
        std::string name = "V";
        if (n > 0) name += std::to_string(n);
        if (words.count(name)) continue;
        if (before-- == 0) return edit{span{at, at + 1}, name};
    }
}

std::optional<edit> negation_without_parentheses(std::string_view bytes, std::size_t at) {
    at = std::min(at, bytes.size());
    std::size_t low = at > window ? at - window : 0;
    std::size_t line = bytes.rfind('\n', at == 0 ? 0 : at - 1);
    line = line == std::string_view::npos || line < low ? low : line + 1;
    std::size_t line_end = bytes.find('\n', at);
    line_end = std::min(line_end == std::string_view::npos ? bytes.size() : line_end, at + window);
    // The innermost "not(" whose parenthesis is still open at the error: the parentheses open
    // there, in one pass.
    std::vector<std::size_t> open;
    for (std::size_t i = line; i < at; ++i) {
        if (bytes[i] == '(') open.push_back(i);
        if (bytes[i] == ')' && !open.empty()) open.pop_back();
    }
    std::size_t found = std::string_view::npos;
    for (auto p = open.rbegin(); p != open.rend() && found == std::string_view::npos; ++p) {
        std::size_t n = *p;
        if (n >= line + 3 && bytes.substr(n - 3, 3) == "not" && !(n > line + 3 && name_char(bytes[n - 4]))) found = n - 3;
    }
    if (found == std::string_view::npos) return std::nullopt;
    int depth = 0;
    for (std::size_t i = found + 3; i < line_end; ++i) {
        depth += bytes[i] == '(' ? 1 : bytes[i] == ')' ? -1 : 0;
        if (depth > 0) continue;
        std::string_view inside = trimmed(bytes.substr(found + 4, i - found - 4));
        if (inside.empty()) return std::nullopt;
        if (connective_at_top(inside)) return edit{span{found, found + 4}, "not ("};
        return edit{span{found, i + 1}, "not " + std::string(inside)};
    }
    return std::nullopt;
}

std::optional<edit> line_comments_for_block(std::string_view bytes, std::size_t at) {
    at = std::min(at, bytes.size());
    std::size_t low = at > window ? at - window : 0;
    std::size_t line = at == 0 ? std::string_view::npos : bytes.rfind('\n', at - 1);
    if (line == std::string_view::npos || line < low) return std::nullopt;
    std::size_t opened = bytes.rfind("%*", line);
    if (opened == std::string_view::npos || opened < low) return std::nullopt;
    // The '%' starts the comment of its line, and no "*%" closes it before the error's line.
    std::size_t opened_line = bytes.rfind('\n', opened);
    opened_line = opened_line == std::string_view::npos ? 0 : opened_line + 1;
    if (bytes.substr(opened_line, opened - opened_line).find('%') != std::string_view::npos) return std::nullopt;
    if (bytes.substr(opened, line - opened).find("*%") != std::string_view::npos) return std::nullopt;
    std::size_t closed = bytes.substr(0, std::min(bytes.size(), line + window)).find("*%", line);
    if (closed == std::string_view::npos) return std::nullopt;
    std::size_t first = bytes.find('\n', opened) + 1;
    std::size_t end = closed + 2;
    std::string lines = "%";
    for (std::size_t i = first; i < end; ++i) {
        lines += bytes[i];
        if (bytes[i] == '\n') lines += '%';
    }
    // What follows the "*%" on its line is the model's again: on a line of its own.
    std::size_t rest = end;
    while (rest < bytes.size() && (bytes[rest] == ' ' || bytes[rest] == '\t' || bytes[rest] == '\r')) ++rest;
    if (rest < bytes.size() && bytes[rest] != '\n') lines += '\n';
    return edit{span{first, end}, lines};
}

}  // namespace habit_fixes
