// Messages as data: the classes' names, positions and excerpts of the kept input, and the renderer.
#include "support/diagnostics.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/output.h"

namespace {
// Turns byte offsets into lines, columns and excerpts, builds messages from them and prints them.
// A warning on a span passes the class filter, is located in the kept input, and goes through add,
// which fills in the excerpt, counts it, hands it to the sink and, when collecting, stores it. The
// line table in source_text grows only as far as the offsets asked for, so line_index must run
// before line_end is asked about the same line. The printer keeps a count for each class, which
// its take, its two wants_ queries and finish share.
std::size_t index(warning_class c) { return static_cast<std::size_t>(c); }

// An excerpt is for the eye: a very long one is cut.
constexpr std::size_t longest_excerpt = 200;
}  // namespace

// Compares whole names in table order; c is left untouched when nothing matches, so read it only
// after true.
bool warning_by_name(std::string_view name, warning_class& c) {
    for (const warning_class_info& w : warning_classes) {
        if (w.name == name) {
            c = w.cls;
            return true;
        }
    }
    return false;
}

bool warning_set::any() const { return std::find(on.begin(), on.end(), true) != on.end(); }

// The whole words are tested before the prefix is stripped, so "no-all" is looked up as a class
// called "all". An unknown name returns false with the set unchanged, and successive calls build
// on one another.
bool warning_set::apply(std::string_view what) {
    if (what == "all" || what == "none") {
        enable_all(what == "all");
        return true;
    }
    bool yes = true;
    if (what.substr(0, 3) == "no-") {
        yes = false;
        what.remove_prefix(3);
    }
    warning_class c;
    if (!warning_by_name(what, c)) return false;
    enable(c, yes);
    return true;
}

// The index of the line that holds offset: found by walking on from the line asked for last (input
// order costs nothing more than one pass), or by a binary search for an earlier one.
std::size_t source_text::line_index(std::size_t offset) {
    // Scans until a line start beyond offset is recorded or the bytes run out, which is what lets
    // line_end trust the next entry. With "ab\ncd" and offset 1, the feed at 2 records start 3 and
    // the loop stops.
    while (scanned_to_ <= offset && scanned_to_ < bytes_.size()) {
        const void* nl = std::memchr(bytes_.data() + scanned_to_, '\n', bytes_.size() - scanned_to_);
        if (!nl) {
            scanned_to_ = bytes_.size();
            break;
        }
        scanned_to_ = static_cast<std::size_t>(static_cast<const char*>(nl) - bytes_.data()) + 1;
        line_starts_.push_back(scanned_to_);
    }
    if (line_starts_[cursor_] <= offset) {
        while (cursor_ + 1 < line_starts_.size() && line_starts_[cursor_ + 1] <= offset) ++cursor_;
    } else {
        cursor_ = static_cast<std::size_t>(std::upper_bound(line_starts_.begin(), line_starts_.end(), offset) -
                                           line_starts_.begin()) -
                  1;
    }
    return cursor_;
}

// The end of line l: before its line feed, and before a carriage return there. line_index has
// found the start of the line after it, when there is one.
std::size_t source_text::line_end(std::size_t l) const {
    std::size_t end = l + 1 < line_starts_.size() ? line_starts_[l + 1] - 1 : bytes_.size();
    if (end > line_starts_[l] && bytes_[end - 1] == '\r') --end;
    return end;
}

position source_text::locate(span where) {
    std::size_t l = line_index(where.begin);
    std::size_t start = line_starts_[l];
    int column = static_cast<int>(where.begin - start) + 1;
    std::size_t last = where.end > where.begin ? where.end - 1 : where.begin;
    std::size_t stop = line_end(l);
    if (last >= stop && stop > where.begin) last = stop - 1;
    int end_column = last > where.begin ? static_cast<int>(last - start) + 1 : column;
    return position{static_cast<int>(l) + 1, column, end_column};
}

// The result is a view into the kept bytes, so appending more input may invalidate it.
std::string_view source_text::excerpt(span where) {
    if (where.begin >= bytes_.size()) return {};
    std::size_t stop = line_end(line_index(where.begin));
    std::size_t end = std::min(where.end, stop);
    // A span that is empty or starts on the line end itself has end no greater than begin; the
    // test keeps the subtraction from wrapping.
    return end > where.begin ? std::string_view(bytes_).substr(where.begin, end - where.begin) : std::string_view();
}

namespace {
// Needs start at the beginning of a line and column at least 1, which both callers check first.
std::string excerpt_from(std::string_view source, std::size_t start, int column, int end_column) {
    std::size_t stop = source.find('\n', start);
    if (stop == std::string_view::npos) stop = source.size();
    if (stop > start && source[stop - 1] == '\r') --stop;
    std::size_t from = start + static_cast<std::size_t>(column - 1);
    if (from >= stop) return {};
    // The inclusive end column serves directly as the exclusive offset: start 4 with columns 2 to
    // 3 takes bytes 5 and 6. An end_column below column, such as 0, still yields one byte.
    std::size_t to = start + static_cast<std::size_t>(std::max(end_column, column));
    to = std::min(to, stop);
    std::string_view e = source.substr(from, to - from);
    // Blanks show nothing: a place after the end of a line's last token, before its trailing blanks.
    if (e.find_first_not_of(" \t") == std::string_view::npos) return {};
    // The limit applies to source bytes before escaping, so the finished text can be longer than
    // longest_excerpt.
    bool cut = e.size() > longest_excerpt;
    if (cut) e = e.substr(0, longest_excerpt);
    // Control bytes would act on the terminal: they are shown by their code.
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (char c : e) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control bytes;
        // as unsigned they are copied unchanged. Byte 0x1b comes out as \x1b.
        auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\t') || b == 0x7f) {
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += c;
        }
    }
    if (cut) out += "...";
    return out;
}
}  // namespace

std::string cut_like_excerpt(std::string_view name) {
    if (name.size() <= longest_excerpt) return std::string(name);
    return std::string(name.substr(0, longest_excerpt)) + "...";
}

std::string excerpt_at(std::string_view source, int line, int column, int end_column) {
    if (line < 1 || column < 1) return {};
    // The start of the line: a scan from the top, since a caller outside a run has no line index.
    std::size_t start = 0;
    // Line n starts after n - 1 line feeds; running out of them earlier means there is no such
    // line.
    for (int l = 1; l < line; ++l) {
        std::size_t nl = source.find('\n', start);
        if (nl == std::string_view::npos) return {};
        start = nl + 1;
    }
    return excerpt_from(source, start, column, end_column);
}

std::string source_text::excerpt_at(int line, int column, int end_column) const {
    if (line < 1 || column < 1) return {};
    auto l = static_cast<std::size_t>(line - 1);
    // Being const, this cannot extend the line table, so a line not yet indexed is found by the
    // free function's scan from the top.
    if (l >= line_starts_.size()) return ::excerpt_at(bytes_, line, column, end_column);
    return excerpt_from(bytes_, line_starts_[l], column, end_column);
}

const char* severity_name(severity s) {
    switch (s) {
    case severity::error: return "error";
    case severity::warning: return "warning";
    case severity::note: return "note";
    }
    return "error";
}

namespace {

// The line of a message, and its excerpt from the source when that is at hand.
std::string header(const message& m, std::string_view file) {
    // Column 0 leaves out both columns, and an end column is written only when it lies beyond the
    // first: "f:3:5-8: warning: ...".
    std::string line(file);
    line += ':' + std::to_string(m.where.line);
    if (m.where.column > 0) {
        line += ':' + std::to_string(m.where.column);
        if (m.where.end_column > m.where.column) line += '-' + std::to_string(m.where.end_column);
    }
    line += ": ";
    line += severity_name(m.level);
    line += ": ";
    line += m.text;
    line += '\n';
    return line;
}
}  // namespace

std::string format_message(const message& m, std::string_view file, std::string_view source) {
    return format_with_excerpt(m, file, excerpt_at(source, m.where.line, m.where.column, m.where.end_column));
}

std::string format_with_excerpt(const message& m, std::string_view file, std::string_view excerpt) {
    std::string out = header(m, file);
    if (!excerpt.empty()) {
        out += "  ";
        out += excerpt;
        out += '\n';
    }
    return out;
}

// The excerpt must be set before the sink sees the message, and the move into messages_ must come
// last because the sink reads m. Warnings the printer holds back still count in warnings_given_.
void diagnostics::add(message m) {
    if (keep_source && m.excerpt.empty() && (!sink_ || sink_->wants_excerpt(m)))
        m.excerpt = source.excerpt_at(m.where.line, m.where.column, m.where.end_column);
    if (m.level == severity::warning) ++warnings_given_;
    if (sink_) sink_->take(m);
    if (collect_) messages_.push_back(std::move(m));
}

void diagnostics::warn(warning_class c, span where, std::string text) {
    // Tested before locate, so a class that is off costs no line lookup.
    if (!warnings.enabled(c)) return;
    warn(c, source.locate(where), std::move(text));
}

void diagnostics::warn(warning_class c, span where, std::string text, std::vector<fix> fixes) {
    if (!warnings.enabled(c)) return;
    warn(c, source.locate(where), std::move(text), std::move(fixes));
}

void diagnostics::warn(warning_class c, position where, std::string text, std::vector<fix> fixes) {
    if (!warnings.enabled(c)) return;
    message m;
    m.level = severity::warning;
    m.has_class = true;
    m.cls = c;
    m.where = where;
    m.text = std::move(text);
    m.fixes = std::move(fixes);
    add(std::move(m));
}

bool diagnostics::wants_text(warning_class c, position where) const {
    // A collected message may be read later, so its text is wanted whatever the sink would do with
    // it.
    if (collect_ || !sink_) return true;
    message m;
    m.level = severity::warning;
    m.has_class = true;
    m.cls = c;
    m.where = where;
    return sink_->wants_text(m);
}

void diagnostics::report(severity level, position where, std::string text, std::string classic) {
    message m;
    m.level = level;
    m.where = where;
    m.text = std::move(text);
    m.classic = std::move(classic);
    add(std::move(m));
}

void message_printer::take(const message& m) {
    // Classic lines return before the class counter, so they neither use up the limit nor get an
    // excerpt.
    if (!m.classic.empty()) {
        if (out_) {
            out_->write(m.classic);
            out_->write("\n", 1);
        }
        return;
    }
    // Counting comes before the check for an error stream and goes on past the limit, since finish
    // needs the full total.
    if (m.has_class && ++counts_[index(m.cls)] > static_cast<std::size_t>(warning_limit)) return;
    if (!err_) return;
    if (out_) out_->flush();
    // A failure of the run itself is about no place in the input.
    if (m.where.line == 0) {
        err_->write("modasp: " + m.text + "\n");
        err_->flush();
        return;
    }
    err_->write(format_with_excerpt(m, file_name_, m.excerpt));
    err_->flush();
}

bool message_printer::wants_excerpt(const message& m) const {
    if (!m.classic.empty() || !err_ || m.where.line == 0) return false;
    // Asked before take has counted this message, hence < here against > after the increment
    // there: at 19 the 20th is still shown, at 20 the next is not.
    return !m.has_class || counts_[index(m.cls)] < static_cast<std::size_t>(warning_limit);
}

bool message_printer::wants_text(const message& m) const {
    return !m.has_class || counts_[index(m.cls)] < static_cast<std::size_t>(warning_limit);
}

// Call once after the last message: the counts are not cleared, so a second call would write the
// lines again. With 23 warnings of a class it reports 3 more; with exactly 20, nothing.
void message_printer::finish() {
    for (std::size_t i = 0; i < warning_class_count; ++i) {
        if (counts_[i] <= static_cast<std::size_t>(warning_limit)) continue;
        if (!err_) continue;
        if (out_) out_->flush();
        err_->write(file_name_ + ": warning: " + std::to_string(counts_[i] - warning_limit) + " more of class " +
                    std::string(warning_classes[i].name) + " not shown\n");
        err_->flush();
    }
}
