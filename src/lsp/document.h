// An open document of the editor server: its text, its edits, and what the checking translation
// makes of it (diagnostics and the index of names), with the questions an editor asks about a
// place in it. Positions here are the protocol's: 0-based lines, columns in UTF-16 code units.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "modasp/modasp.hpp"

namespace modasp::lsp {

struct point {
    int line = 0;
    int character = 0;
};

struct range {
    point start;
    point end;
};

// A replacement of a range of the text.
struct text_edit {
    lsp::range range;
    std::string text;
};

// One place where a name stands: the declaration or a use.
struct occurrence {
    lsp::range range;
    std::size_t symbol = 0;  // index in the analysis's symbols
    bool declaration = false;
};

class document {
  public:
    document(std::string uri, std::string text, int version);

    const std::string& uri() const { return uri_; }
    const std::string& text() const { return text_; }
    int version() const { return version_; }

    // An edit as the client sends it: a range replaced, or the whole text (no range).
    void replace(const std::optional<lsp::range>& where, std::string_view text);
    void assign(std::string text);  // the whole text
    void set_version(int v) { version_ = v; }

    // Checks the text in the check mode with these options and keeps the diagnostics to publish:
    // at most per_class of each warning class (all of them where it is 0) and, for each class past
    // it, one that counts the rest as the command line counts them. The index of names waits for
    // the first question after the check.
    void analyse(const options& opt, std::size_t per_class);
    const std::vector<diagnostic>& diagnostics() const { return diagnostics_; }
    // The model's index of names (made at the first call after a change, not at every change).
    const std::vector<symbol>& symbols() const;

    // The protocol's range of a diagnostic, a fix, or a location of the library.
    lsp::range range_of(int line, int column, int end_line, int end_column) const;
    lsp::range range_of(const location& l) const { return range_of(l.line, l.column, l.end_line, l.end_column); }

    // The byte offset of a point (clamped to its line and to the text).
    std::size_t offset_of(point p) const;

    // Every place a name of the index stands (#show, #hide and #const lines included), in input order
    // (worked out with the index); the one at a point.
    const std::vector<occurrence>& occurrences() const;
    const occurrence* occurrence_at(point p) const;
    // The run of name characters (letters, digits, '_') that holds the point or ends just before
    // it, outside a comment; none where there is no such run.
    struct word {
        std::string text;
        lsp::range range;
    };
    std::optional<word> word_at(point p) const;
    // The places of one symbol: its declaration (first) and its uses.
    std::vector<lsp::range> places_of(std::size_t symbol) const;
    // Those and the symbol's places in #show, #hide and #const lines, after them: what references
    // and rename cover.
    std::vector<lsp::range> every_place(std::size_t symbol) const;

  private:
    // What follows a change of the text: its lines found again, the index forgotten.
    void changed();
    void index_lines();
    std::vector<occurrence> occurrences_of(const std::vector<symbol>& symbols) const;
    int utf16_column(std::size_t line, std::size_t byte_column) const;

    std::string uri_;
    std::string text_;
    int version_ = 0;
    std::vector<std::size_t> line_starts_;
    std::vector<bool> ascii_lines_;  // lines of one byte per character, whose columns need no count
    std::vector<diagnostic> diagnostics_;
    // What the index gives, made when first asked for; forgotten at every change of the text.
    mutable std::vector<symbol> symbols_;
    mutable std::vector<occurrence> occurrences_;
    mutable bool index_known_ = false;
};

// How the hover, the completion and the symbols describe a name: "when(talk) :: slot".
std::string declaration_text(const symbol& s);
// What a hover says of a name, with what the rest of the index says about it (a sort's objects:
// "sort disk: 1..3, 3 objects").
std::string hover_text(const symbol& s, const std::vector<symbol>& all);
// A sort and every sort below it (its subsorts, theirs, ...), whose objects it holds.
std::set<std::string> sorts_below(const std::string& sort, const std::vector<symbol>& all);
// Whether a symbol is an object of one of these sorts.
bool holds(const symbol& object, const std::set<std::string>& sorts);
// A range as written: "1..n", "4".
std::string range_text(const number_range& r);
// The sorts whose own ranges hold the integer n, in the order of their declarations.
std::vector<std::string> sorts_holding(long long n, const std::vector<symbol>& all);
// The value of a #const name that bounds a range of the model, where the index knows it.
std::optional<long long> const_value(const std::string& name, const std::vector<symbol>& all);
// Whether text may name a symbol of this kind: an identifier for sorts, objects and constants (not
// a keyword), a variable name for variables.
bool is_name_for(symbol_kind kind, std::string_view text);
// Whether c may stand in a name or a variable of the language.
bool name_char(char c);

}  // namespace modasp::lsp
