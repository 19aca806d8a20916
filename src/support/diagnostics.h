// Messages about the input as values: a severity, a class for warnings, a place and a text. A run
// collects them in its diagnostics and hands each to a renderer, which writes it: in the default
// mode an error as the classic line "LINE: MESSAGE at LEXEME" in the output, everywhere else in the
// form editors read, "FILE:LINE:COL-END: severity: TEXT" and the offending text indented by two
// blanks, with at most warning_limit warnings of each class shown.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/warning_classes.h"
#include "modasp/modasp.hpp"

enum class warning_class : unsigned char {
#define MODASP_WARNING_ENUMERATOR(id, name, description) id,
    MODASP_WARNING_CLASSES(MODASP_WARNING_ENUMERATOR)
#undef MODASP_WARNING_ENUMERATOR
};
#define MODASP_WARNING_ONE(id, name, description) +1
constexpr std::size_t warning_class_count = 0 MODASP_WARNING_CLASSES(MODASP_WARNING_ONE);
#undef MODASP_WARNING_ONE
constexpr int warning_limit = 20;
// In the positioned modes, at most this many errors of invalid characters are reported for one
// input; one error at the end counts the others.
constexpr int invalid_character_limit = 20;

// One class as the list gives it.
struct warning_class_info {
    warning_class cls;
    std::string_view name;         // for --warn
    std::string_view description;  // what it reports, in one line
};
inline constexpr std::array<warning_class_info, warning_class_count> warning_classes{{
#define MODASP_WARNING_INFO(id, name, description) {warning_class::id, name, description},
    MODASP_WARNING_CLASSES(MODASP_WARNING_INFO)
#undef MODASP_WARNING_INFO
}};

// The class's name for --warn, its line of description, and the class of a name (false when there
// is none).
constexpr std::string_view warning_name(warning_class c) { return warning_classes[static_cast<std::size_t>(c)].name; }
constexpr std::string_view warning_description(warning_class c) {
    return warning_classes[static_cast<std::size_t>(c)].description;
}
bool warning_by_name(std::string_view name, warning_class& c);

// Which classes are on.
struct warning_set {
    std::array<bool, warning_class_count> on{};

    bool enabled(warning_class c) const { return on[static_cast<std::size_t>(c)]; }
    void enable(warning_class c, bool yes) { on[static_cast<std::size_t>(c)] = yes; }
    void enable_all(bool yes) { on.fill(yes); }
    bool any() const;
    // Applies one --warn= value: a class, no-CLASS, all or none. False when it names no class.
    bool apply(std::string_view what);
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

// Where a message points: 1-based line and byte columns, the end inclusive; column 0 when only the
// line is known. A span's end is cut to its first line.
struct position {
    int line = 0;
    int column = 0;
    int end_column = 0;
};

// The input as read, for positions and excerpts.
class source_text {
  public:
    // Room for an input of size bytes, taken once, so that keeping it costs its size alone.
    void reserve(std::size_t size) { bytes_.reserve(size); }
    void append(const char* bytes, std::size_t size) { bytes_.append(bytes, size); }
    const std::string& bytes() const { return bytes_; }
    // The line and columns of a span, cut to its first line (end_column is the last byte's; an empty
    // span at the end of input stands one column past the last byte). Cheapest in input order.
    position locate(span where);
    // The text of a span as written, cut to its first line (without a line end).
    std::string_view excerpt(span where);
    // excerpt_at over these bytes, through the line index where it reaches.
    std::string excerpt_at(int line, int column, int end_column) const;

  private:
    std::size_t line_index(std::size_t offset);
    std::size_t line_end(std::size_t l) const;

    std::string bytes_;
    // The offsets where lines start, found as far as positions have needed.
    std::vector<std::size_t> line_starts_{0};
    std::size_t scanned_to_ = 0;
    std::size_t cursor_ = 0;
};

// The text of line `line` (1-based) of a source, from byte column `column` to `end_column`
// (inclusive), cut at the line's end and to an excerpt's length; empty when it holds nothing.
std::string excerpt_at(std::string_view source, int line, int column, int end_column);

// A name of the model as a message says it: cut, with "...", where it is longer than an excerpt.
std::string cut_like_excerpt(std::string_view name);

// A message's severity and a suggested edit (the text from (line, column) to (end_line,
// end_column), inclusive, replaced) are the library's own types.
using severity = modasp::severity;
using fix = modasp::fix;
// The word a message line gives its severity: "error", "warning" or "note".
const char* severity_name(severity s);

struct message {
    severity level = severity::error;
    bool has_class = false;
    warning_class cls = warning_class::sort;
    position where;
    std::string text;
    std::vector<fix> fixes;
    // In the default mode, an error's classic line ("LINE: MESSAGE at LEXEME", without its line
    // feed); empty for the other messages.
    std::string classic;
    // The offending text as written, cut like an excerpt (empty when the input is not kept).
    std::string excerpt;
};

// The positioned text of a message, with its excerpt taken from the source: what every front end
// shows. Lines end with a line feed.
std::string format_message(const message& m, std::string_view file, std::string_view source);
// The same with the excerpt given.
std::string format_with_excerpt(const message& m, std::string_view file, std::string_view excerpt);

// Where messages go as they are made.
class message_sink {
  public:
    virtual ~message_sink() = default;
    virtual void take(const message& m) = 0;
    // Whether take will show the message's excerpt: it is worked out only then.
    virtual bool wants_excerpt(const message&) const { return true; }
    // Whether take will read a warning's text and fixes (not when it only counts it).
    virtual bool wants_text(const message&) const { return true; }
};

// The messages of one run: collected, counted, and passed to a sink as they come.
class diagnostics {
  public:
    warning_set warnings;
    std::string file_name = "-";
    source_text source;
    // Whether the input is kept in `source` as it is read (positioned messages need it).
    bool keep_source = false;

    void set_sink(message_sink* sink) { sink_ = sink; }

    // A warning about the text at where, if its class is on.
    void warn(warning_class c, span where, std::string text);
    // The same with suggested edits (each the fix of the message, for an editor to offer).
    void warn(warning_class c, span where, std::string text, std::vector<fix> fixes);
    // A warning at a line (column 0) or a worked-out position.
    void warn(warning_class c, position where, std::string text, std::vector<fix> fixes = {});
    // Whether a warning of class c at where is to carry its text: false when it would only be
    // counted, so that a reader need not make it (it still gives the warning, with no text).
    bool wants_text(warning_class c, position where) const;
    // An error or a note, not a warning: no class, no limit.
    void report(severity level, position where, std::string text, std::string classic = {});
    void add(message m);

    // How many warnings were given, all classes together.
    std::size_t warnings_given() const { return warnings_given_; }
    const std::vector<message>& all() const { return messages_; }
    // Keep every message (for a caller that reads them afterwards); off by default, since a
    // command-line run writes them as they come.
    void collect(bool yes) { collect_ = yes; }

  private:
    message_sink* sink_ = nullptr;
    std::vector<message> messages_;
    bool collect_ = false;
    std::size_t warnings_given_ = 0;
};

// The renderer of the command line: classic errors to the output, positioned messages to the
// error stream (flushing the output first, so that the two read in order when they are one), at
// most warning_limit warnings of each class; finish() adds the lines that say how many were held
// back. Either stream may be missing (a library caller formats messages itself).
class output;
class message_printer : public message_sink {
  public:
    message_printer(output* out, output* err, std::string file_name)
        : out_(out), err_(err), file_name_(std::move(file_name)) {}
    void take(const message& m) override;
    bool wants_excerpt(const message& m) const override;
    bool wants_text(const message& m) const override;
    void finish();

  private:
    output* out_;
    output* err_;
    std::string file_name_;
    std::array<std::size_t, warning_class_count> counts_{};
};
