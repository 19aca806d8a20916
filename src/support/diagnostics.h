// Warnings about the input, in the form editors read: "FILE:LINE:COL-END: warning: TEXT", then the
// offending text indented by two blanks, on standard error. Each class can be turned on or off, and
// says at most warning_limit things; then one line tells how many more it had.
#pragma once

#include <cstddef>
#include <string_view>

enum class warning_class : unsigned char {
    sort,              // a sort used in a declaration that no sort declaration introduces
    arity,             // a declared constant used with another number of arguments
    value,             // an equation's value outside the constant's value sort
    argument,          // an argument outside the declared argument sort
    undefined,         // an atom that is not declared and stands in no head
    value_unused,      // a declared constant used as a term in arithmetic or an ordering comparison
    grouping,          // & and | mixed at one level, or implications chained, without parentheses
    equation,          // an equation between two constants, or an undeclared name read as = true
    redeclared,        // a constant declared twice
    variable,          // an undeclared variable that occurs once in its rule
    aggregate_global,  // a declared variable that occurs only inside aggregates
    raw_variable,      // a raw block that mentions a declared variable
    disjunctive,       // the clingo program holds disjunctive rules
};
constexpr std::size_t warning_class_count = 13;
constexpr int warning_limit = 20;

// The class's name for --warn, and the class of a name (false when there is none).
std::string_view warning_name(warning_class c);
bool warning_by_name(std::string_view name, warning_class& c);

void enable_warning(warning_class c, bool on);
void enable_all_warnings(bool on);
bool warning_enabled(warning_class c);

// The name that messages give the input ("-" for standard input).
void set_input_name(std::string_view name);
std::string_view input_name();

// Where a warning points: 1-based line and byte columns, end inclusive; column 0 when unknown.
struct position {
    int line;
    int column;
    int end_column;
};

// Where a construct stands in the input: the byte offsets of its first byte and of the byte after
// its last. The parser computes one for every symbol and the records that diagnostics point at keep
// it (records.h); lines and columns are worked out from the kept input only when a message needs them.
struct span {
    std::size_t begin = 0;
    std::size_t end = 0;

    constexpr span() = default;
    constexpr span(std::size_t b, std::size_t e) : begin(b), end(e) {}
    // The parser's initial location, written as bison writes it for its own location type.
    constexpr span(int, int, int, int) {}
};

void warn(warning_class c, position where, std::string_view text, std::string_view excerpt = {});
// A warning about the text at where, cut to its first line: the excerpt is that text as written,
// taken from the kept input (keep_source). Cheapest when called in input order.
void warn(warning_class c, span where, std::string_view text);

// The input as read, for positions and excerpts: kept when keep_source is set before reading starts.
extern bool keep_source;
void source_read(const char* bytes, std::size_t size);
// The line and columns of a span of the kept input, cut to its first line (end_column is the last
// byte's; an empty span at the end of input stands one column past the last byte).
position source_position(span where);
// The text of a span as written, cut to its first line (without a line end).
std::string_view source_excerpt(span where);
// Gives back the kept input (for another run in the same process).
void forget_source();

// Messages are counted but not written while quiet (for the fuzz target).
void set_diagnostics_quiet(bool quiet);

// A message of the given severity ("error", "note") in the warnings' format, with the column only:
// "FILE:LINE:COL: SEVERITY: TEXT". It is not a warning: no class, no limit.
void report_at(std::string_view severity, int line, int column, std::string_view text);
// The lines that say how many warnings each class held back; call once at the end of the run.
void finish_warnings();
// How many warnings were given (shown or held back), all classes together.
std::size_t warnings_given();
void reset_warnings();
