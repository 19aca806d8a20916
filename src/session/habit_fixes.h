// The edits that the notes on other languages' habits suggest, read from the input's bytes near a
// syntax error.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "parser/records.h"

namespace habit_fixes {

// Bytes to replace and what to write there; never an empty span.
struct edit {
    span replace;
    std::string replacement;
};

// Each looks no further than this many bytes around the error, so that a model with a syntax error
// in every statement costs time in proportion to its size.
constexpr std::size_t window = 4096;

// For the '_' at `at`: a variable of its own, one that the statement around it does not hold (the
// k-th lone '_' of the statement gets the k-th such name, so that fixing them all keeps them
// apart). None for a '_' that starts a name ("_X").
std::optional<edit> variable_for_underscore(std::string_view bytes, std::size_t at);

// For a `not(` still open at `at` on its line: `not LIT` when the parentheses hold one literal,
// `not (F)` when they hold more (the negation of the whole, as written); none when the closing
// parenthesis is not on the line.
std::optional<edit> negation_without_parentheses(std::string_view bytes, std::size_t at);

// For a `%*` block comment open before `at`'s line and closed by a later `*%`: its lines after the
// first, each started with '%' (and what follows the `*%` on its line moved to a line of its own).
std::optional<edit> line_comments_for_block(std::string_view bytes, std::size_t at);

}  // namespace habit_fixes
