// Reading the target-dialect text that the scanner hands over whole (text_kind in records.h): the
// statements of a directive line, and the lexical items of a raw block or of one directive. The
// checker and the clingo printer both read such text through these two walks.
#pragma once

#include <cctype>
#include <cstddef>
#include <string_view>

namespace target_text {

inline bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

inline std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

enum class part_kind : unsigned char {
    statement,     // one statement, without its period, trimmed
    empty,         // a period with nothing before it (the period itself)
    comment,       // from a '%' to the end of the line
    unterminated,  // text with no period after it, before a comment or at the end, trimmed
};

// Calls part(kind, text) for the parts of a directive line in order; every text is a view into the
// line. Statements end at periods, but not at the two of a range.
template <class Part>
void split_directive_line(std::string_view line, Part&& part) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '%') {
            std::string_view before = trim(line.substr(start, i - start));
            if (!before.empty()) part(part_kind::unterminated, before);
            part(part_kind::comment, line.substr(i));
            return;
        }
        if (c != '.') continue;
        if (i + 1 < line.size() && line[i + 1] == '.') {
            ++i;
            continue;
        }
        std::string_view d = trim(line.substr(start, i - start));
        if (d.empty())
            part(part_kind::empty, line.substr(i, 1));
        else
            part(part_kind::statement, d);
        start = i + 1;
    }
    std::string_view rest = trim(line.substr(start));
    if (!rest.empty()) part(part_kind::unterminated, rest);
}

enum class item_kind : unsigned char {
    name,       // a run of name characters that starts with a lower-case letter
    variable,   // one that starts with an upper-case letter
    number,     // one that starts with a digit or '_'
    hash_word,  // '#' and the name characters after it ("#show")
    open,       // "("
    close,      // ")"
    comma,      // ","
    period,     // a "." that is no part of ".."
    other,      // any other byte that is not a blank, and "..", one item
};

// Calls item(kind, text) for the items of clingo text in order, each a view into the text; blanks,
// comments ("%" to the end of the line, "%*" to "*%") and strings are skipped.
template <class Item>
void read_items(std::string_view text, Item&& item) {
    std::size_t i = 0, n = text.size();
    while (i < n) {
        char c = text[i];
        if (c == '%') {
            if (i + 1 < n && text[i + 1] == '*') {
                std::size_t end = text.find("*%", i + 2);
                i = end == std::string_view::npos ? n : end + 2;
            } else {
                while (i < n && text[i] != '\n') ++i;
            }
            continue;
        }
        if (c == '"') {
            for (++i; i < n && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        item_kind k = item_kind::other;
        if (c == '#' || name_char(c)) {
            while (j < n && name_char(text[j])) ++j;
            if (c == '#')
                k = item_kind::hash_word;
            else if (std::islower(static_cast<unsigned char>(c)))
                k = item_kind::name;
            else if (std::isupper(static_cast<unsigned char>(c)))
                k = item_kind::variable;
            else
                k = item_kind::number;
        } else if (c == '(') {
            k = item_kind::open;
        } else if (c == ')') {
            k = item_kind::close;
        } else if (c == ',') {
            k = item_kind::comma;
        } else if (c == '.') {
            if (j < n && text[j] == '.')
                ++j;
            else
                k = item_kind::period;
        }
        item(k, text.substr(i, j - i));
        i = j;
    }
}

}  // namespace target_text
