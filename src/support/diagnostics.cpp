#include "support/diagnostics.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/output.h"

namespace {
constexpr std::string_view names[warning_class_count] = {
    "sort",     "arity",      "value",    "argument",         "undefined",    "value-unused", "grouping",
    "equation", "redeclared", "variable", "aggregate-global", "raw-variable", "disjunctive",
};

bool enabled[warning_class_count] = {};
std::size_t counts[warning_class_count] = {};
std::size_t total = 0;
std::string file_name = "-";

// The kept input, and the offsets where its lines start, found as far as excerpts have needed.
std::string source;
std::vector<std::size_t> line_starts = {0};
std::size_t lines_scanned_to = 0;

bool quiet = false;

void error_write(const std::string& s) {
    if (!quiet) err_write(s);
}

std::size_t index(warning_class c) { return static_cast<std::size_t>(c); }
}  // namespace

std::string_view warning_name(warning_class c) { return names[index(c)]; }

bool warning_by_name(std::string_view name, warning_class& c) {
    for (std::size_t i = 0; i < warning_class_count; ++i) {
        if (names[i] == name) {
            c = static_cast<warning_class>(i);
            return true;
        }
    }
    return false;
}

void enable_warning(warning_class c, bool on) { enabled[index(c)] = on; }

void enable_all_warnings(bool on) {
    for (bool& e : enabled) e = on;
}

bool warning_enabled(warning_class c) { return enabled[index(c)]; }

void set_input_name(std::string_view name) { file_name = name; }
std::string_view input_name() { return file_name; }

void warn(warning_class c, position where, std::string_view text, std::string_view excerpt) {
    if (!enabled[index(c)]) return;
    ++total;
    if (++counts[index(c)] > static_cast<std::size_t>(warning_limit)) return;
    std::string line = file_name;
    line += ':' + std::to_string(where.line);
    if (where.column > 0) {
        line += ':' + std::to_string(where.column);
        if (where.end_column > where.column) line += '-' + std::to_string(where.end_column);
    }
    line += ": warning: ";
    line += text;
    line += '\n';
    if (!excerpt.empty()) {
        line += "  ";
        line += excerpt;
        line += '\n';
    }
    error_write(line);
}

bool keep_source = false;

void set_diagnostics_quiet(bool q) { quiet = q; }

void source_read(const char* bytes, std::size_t size) { source.append(bytes, size); }

namespace {
// The index of the line that holds offset: found by walking on from the line asked for last (input
// order costs nothing more than one pass), or by a binary search for an earlier one.
std::size_t line_cursor = 0;

std::size_t line_index(std::size_t offset) {
    while (lines_scanned_to <= offset && lines_scanned_to < source.size()) {
        const void* nl = std::memchr(source.data() + lines_scanned_to, '\n', source.size() - lines_scanned_to);
        if (!nl) {
            lines_scanned_to = source.size();
            break;
        }
        lines_scanned_to = static_cast<std::size_t>(static_cast<const char*>(nl) - source.data()) + 1;
        line_starts.push_back(lines_scanned_to);
    }
    if (line_starts[line_cursor] <= offset) {
        while (line_cursor + 1 < line_starts.size() && line_starts[line_cursor + 1] <= offset) ++line_cursor;
    } else {
        line_cursor = static_cast<std::size_t>(std::upper_bound(line_starts.begin(), line_starts.end(), offset) -
                                               line_starts.begin()) -
                      1;
    }
    return line_cursor;
}

// The end of line l: before its line feed, and before a carriage return there. line_index has
// found the start of the line after it, when there is one.
std::size_t line_end(std::size_t l) {
    std::size_t end = l + 1 < line_starts.size() ? line_starts[l + 1] - 1 : source.size();
    if (end > line_starts[l] && source[end - 1] == '\r') --end;
    return end;
}
}  // namespace

position source_position(span where) {
    std::size_t l = line_index(where.begin);
    std::size_t start = line_starts[l];
    int column = static_cast<int>(where.begin - start) + 1;
    std::size_t last = where.end > where.begin ? where.end - 1 : where.begin;
    std::size_t stop = line_end(l);
    if (last >= stop && stop > where.begin) last = stop - 1;
    int end_column = last > where.begin ? static_cast<int>(last - start) + 1 : column;
    return position{static_cast<int>(l) + 1, column, end_column};
}

std::string_view source_excerpt(span where) {
    if (where.begin >= source.size()) return {};
    std::size_t stop = line_end(line_index(where.begin));
    std::size_t end = std::min(where.end, stop);
    return end > where.begin ? std::string_view(source).substr(where.begin, end - where.begin) : std::string_view();
}

void forget_source() {
    source.clear();
    line_starts.assign(1, 0);
    lines_scanned_to = 0;
    line_cursor = 0;
}

void warn(warning_class c, span where, std::string_view text) {
    if (!enabled[index(c)]) return;
    // An excerpt is for the eye: a very long one is cut.
    constexpr std::size_t longest = 200;
    std::string_view excerpt = source_excerpt(where);
    std::string cut;
    if (excerpt.size() > longest) {
        cut = std::string(excerpt.substr(0, longest)) + "...";
        excerpt = cut;
    }
    warn(c, source_position(where), text, excerpt);
}

void report_at(std::string_view severity, int line, int column, std::string_view text) {
    std::string out = file_name;
    out += ':' + std::to_string(line);
    if (column > 0) out += ':' + std::to_string(column);
    out += ": ";
    out += severity;
    out += ": ";
    out += text;
    out += '\n';
    error_write(out);
}

void finish_warnings() {
    for (std::size_t i = 0; i < warning_class_count; ++i) {
        if (counts[i] <= static_cast<std::size_t>(warning_limit)) continue;
        std::string line = file_name + ": warning: " + std::to_string(counts[i] - warning_limit) + " more of class " +
                           std::string(names[i]) + " not shown\n";
        error_write(line);
    }
}

std::size_t warnings_given() { return total; }

void reset_warnings() {
    for (std::size_t& n : counts) n = 0;
    total = 0;
}
