#include "support/diagnostics.h"

#include <unistd.h>

#include <cstring>
#include <string>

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

// Warnings go to standard error after what standard output holds so far, so that the two streams,
// when they are one, read in order.
void error_write(const std::string& s) {
    out_flush();
    const char* p = s.data();
    std::size_t n = s.size();
    while (n) {
        ssize_t w = ::write(2, p, n);
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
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
