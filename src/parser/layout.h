// What a statement's layout says of a period left out: a "<-" that starts a line after a statement.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "parser/records.h"

// The "<-" of f, when it stands at the first column of its line with the formula before it on the
// lines above: that formula is a statement of its own (the left part of the rule's outermost
// implication), so a period is likelier missing after it than a new line chosen for the body. An
// indented "<-" continues the statement on purpose. Gives the offset just after the last byte before
// the arrow that is not a blank (a statement holds no comment), where the period belongs, or npos.
inline std::size_t missing_period_at(std::string_view bytes, const formula* f) {
    if (f->form != formula_form::left_implication) return std::string_view::npos;
    std::size_t arrow = f->op_at;
    if (arrow == 0 || arrow >= bytes.size() || bytes[arrow - 1] != '\n') return std::string_view::npos;
    std::size_t end = arrow;
    while (end > 0 && std::string_view(" \t\r\n").find(bytes[end - 1]) != std::string_view::npos) --end;
    return end > 0 ? end : std::string_view::npos;
}

// The message that says it, with the line where the period belongs.
inline std::string missing_period_text(int line) {
    return "missing period at the end of line " + std::to_string(line) + "?";
}
