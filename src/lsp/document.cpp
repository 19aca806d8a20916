// The editor server's documents: edits, the checking translation, positions in UTF-16 units, and
// what the index says about a name.
#include "lsp/document.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "support/diagnostics.h"

namespace modasp::lsp {
namespace {
// The UTF-16 units of the character a byte begins: the text came in JSON, so it is valid UTF-8.
int units_of(unsigned char byte) {
    if ((byte & 0xc0) == 0x80) return 0;  // a continuation byte
    // Only the lead byte counts, so summing over a character's bytes gives its width: e2 82 ac
    // gives 1 + 0 + 0 = 1, and f0 9f 98 80 gives 2 + 0 + 0 + 0 = 2.
    return byte >= 0xf0 ? 2 : 1;          // four bytes make a surrogate pair
}


// A strict order, false for equal points, as std::sort and std::upper_bound below require.
bool before(point a, point b) { return a.line < b.line || (a.line == b.line && a.character < b.character); }
}  // namespace

document::document(std::string uri, std::string text, int version)
    : uri_(std::move(uri)), text_(std::move(text)), version_(version) {
    // Builds the line tables, which every position lookup reads; text_ must already be set.
    changed();
}

void document::index_lines() {
    line_starts_.assign(1, 0);
    ascii_lines_.assign(1, true);
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == '\n') {
            line_starts_.push_back(i + 1);
            ascii_lines_.push_back(true);
        } else if (static_cast<unsigned char>(text_[i]) >= 0x80) {
            ascii_lines_.back() = false;
        }
    }
}

// Walks the line from its start, adding up units until p.character is reached. A negative line
// gives the start of the text, a line past the last gives its end, and a negative character gives
// the start of the line.
std::size_t document::offset_of(point p) const {
    if (p.line < 0) return 0;
    if (static_cast<std::size_t>(p.line) >= line_starts_.size()) return text_.size();
    std::size_t at = line_starts_[static_cast<std::size_t>(p.line)];
    // The end leaves out the newline, so a character past the end of the line stops there and does
    // not run into the next line.
    std::size_t end = static_cast<std::size_t>(p.line) + 1 < line_starts_.size()
                          ? line_starts_[static_cast<std::size_t>(p.line) + 1] - 1
                          : text_.size();
    int units = 0;
    while (at < end && units < p.character) {
        units += units_of(static_cast<unsigned char>(text_[at]));
        // Steps over the whole character, so the offset never falls between its bytes. A point in
        // the middle of a surrogate pair lands after it: character 1 before a four-byte character
        // adds 2 units and moves 4 bytes.
        ++at;
        while (at < end && units_of(static_cast<unsigned char>(text_[at])) == 0) ++at;
    }
    return at;
}

void document::replace(const std::optional<lsp::range>& where, std::string_view text) {
    if (!where) {
        text_.assign(text);
    } else {
        // Both offsets are taken from the old text and its line table, before the splice makes
        // them stale. Successive edits therefore each refer to the text the previous one left.
        std::size_t begin = offset_of(where->start);
        // A range whose end precedes its start becomes an insertion at the start, which keeps the
        // unsigned length from wrapping.
        std::size_t end = std::max(begin, offset_of(where->end));
        text_.replace(begin, end - begin, text);
    }
    changed();
}

void document::assign(std::string text) {
    text_ = std::move(text);
    changed();
}

// Every path that sets text_ must end here. References from symbols() and occurrences() and
// pointers from occurrence_at() must not be used across this call. The diagnostics stay those of
// the last analyse().
void document::changed() {
    index_lines();
    symbols_.clear();
    occurrences_.clear();
    // A flag is needed because an empty symbols_ is also a valid result, for a text without names.
    index_known_ = false;
}

// Both arguments count from 0, and byte_column is a distance in bytes from the start of the line.
// A line past the text gives 0, and a column past the line's end gives the line's length.
int document::utf16_column(std::size_t line, std::size_t byte_column) const {
    if (line >= line_starts_.size()) return 0;
    std::size_t start = line_starts_[line];
    std::size_t stop = std::min(text_.size(), start + byte_column);
    // With one byte per character the distance in bytes is already the column, so only the clamp
    // to the line's end remains.
    if (ascii_lines_[line]) {
        std::size_t end = line + 1 < line_starts_.size() ? line_starts_[line + 1] - 1 : text_.size();
        return static_cast<int>(std::min(stop, end) - start);
    }
    int units = 0;
    // Counts the characters that begin before stop: after a two-byte character, byte column 2
    // becomes column 1.
    for (std::size_t i = start; i < stop && text_[i] != '\n'; ++i) units += units_of(static_cast<unsigned char>(text_[i]));
    return units;
}

// The library counts from 1 in bytes with the end inclusive; a column 0 stands for the whole line.
lsp::range document::range_of(int line, int column, int end_line, int end_column) const {
    // A location without a line becomes the empty range at the start of the document.
    if (line <= 0) return {};
    auto l = static_cast<std::size_t>(line - 1);
    if (column <= 0) {
        // The line's length in bytes without its newline; utf16_column turns it into units. The
        // end arguments play no part in this case.
        std::size_t length = l < line_starts_.size()
                                 ? (l + 1 < line_starts_.size() ? line_starts_[l + 1] - 1 : text_.size()) - line_starts_[l]
                                 : 0;
        return {{line - 1, 0}, {line - 1, utf16_column(l, length)}};
    }
    if (end_line <= 0) end_line = line;
    if (end_column < column - 1) end_column = column - 1;
    auto e = static_cast<std::size_t>(end_line - 1);
    // The inclusive end counted from 1 equals the exclusive end counted from 0, so only the start
    // loses 1: columns 3 to 5 become 2 to 5.
    return {{line - 1, utf16_column(l, static_cast<std::size_t>(column - 1))},
            {end_line - 1, utf16_column(e, static_cast<std::size_t>(end_column))}};
}

namespace {
// Keeps what the server publishes of a check: every diagnostic of no class, and the first per_class
// of each warning class (all where per_class is 0), counting the others.
class capped : public diagnostic_handler {
  public:
    capped(std::vector<diagnostic>& into, std::size_t per_class) : into_(into), per_class_(per_class) {}
    void take(const diagnostic& d) override {
        // c is set only when warning_by_name succeeds, so the order of these conditions matters.
        // The count rises before the comparison: with a cap of 2, the third diagnostic makes it 3
        // and is dropped, yet stays counted for finish().
        warning_class c;
        if (per_class_ > 0 && !d.warning_class.empty() && warning_by_name(d.warning_class, c) &&
            ++counts_[static_cast<std::size_t>(c)] > per_class_)
            return;
        into_.push_back(d);
    }
    bool wants_text(const diagnostic& d) const override {
        warning_class c;
        // Answers for a diagnostic that take() has not counted yet, hence < where take() has >:
        // with a cap of 2 and 2 already counted, the next one would be dropped. The two tests must
        // change together.
        return per_class_ == 0 || d.warning_class.empty() || !warning_by_name(d.warning_class, c) ||
               counts_[static_cast<std::size_t>(c)] < per_class_;
    }
    // One diagnostic for each class past the cap, in the order of the classes, with the command
    // line's words and, as there, no place (the start of the document).
    void finish(const std::string& uri) {
        for (std::size_t i = 0; i < counts_.size(); ++i) {
            // With a cap of 0, take() never counts, so every entry is 0 and nothing is added. With
            // a cap of 100 and 130 counted, the line reports 30 more.
            if (counts_[i] <= per_class_) continue;
            diagnostic more;
            more.file = uri;
            more.severity = severity::warning;
            more.warning_class = std::string(warning_name(static_cast<warning_class>(i)));
            more.text = std::to_string(counts_[i] - per_class_) + " more of class " + more.warning_class + " not shown";
            into_.push_back(std::move(more));
        }
    }

  private:
    std::vector<diagnostic>& into_;
    std::size_t per_class_;
    std::array<std::size_t, warning_class_count> counts_{};
};
}  // namespace

void document::analyse(const options& opt, std::size_t per_class) {
    // A copy, because the mode is forced to check whatever the caller's options say.
    options checking = opt;
    checking.mode = mode::check;
    // The handler appends to this vector, so the results of the previous check have to go first.
    diagnostics_.clear();
    capped kept(diagnostics_, per_class);
    std::string nothing;  // the check mode writes no program
    string_sink out(nothing);
    translate(text_, uri_, checking, out, kept);
    // Must follow translate(), since the counts are complete only then; the summaries thus come
    // after the kept diagnostics.
    kept.finish(uri_);
}

const std::vector<symbol>& document::symbols() const {
    if (!index_known_) {
        symbols_ = index_of(text_);
        // Gets the symbols as an argument: calling symbols() from there would start over, as
        // index_known_ is still false. Setting the flag last also means that an exception leaves
        // the index to be built again at the next call.
        occurrences_ = occurrences_of(symbols_);
        index_known_ = true;
    }
    return symbols_;
}

const std::vector<occurrence>& document::occurrences() const {
    // Called for its effect: it fills occurrences_ together with symbols_.
    symbols();
    return occurrences_;
}

std::vector<occurrence> document::occurrences_of(const std::vector<symbol>& symbols) const {
    std::vector<occurrence> all;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        const symbol& s = symbols[i];
        if (s.declaration.line > 0) all.push_back({range_of(s.declaration), i, true});
        for (const location& u : s.uses) all.push_back({range_of(u), i, false});
        for (const location& u : s.directive_uses) all.push_back({range_of(u), i, false});
    }
    // Sorted by start, which the binary search in occurrence_at() relies on. Where two starts are
    // equal, the declaration comes before the use.
    std::sort(all.begin(), all.end(), [](const occurrence& a, const occurrence& b) {
        return before(a.range.start, b.range.start) || (!before(b.range.start, a.range.start) && a.declaration > b.declaration);
    });
    return all;
}

// The occurrence that holds the point, else the one that ends just before it (the cursor after a name).
const occurrence* document::occurrence_at(point p) const {
    const std::vector<occurrence>& all = occurrences();
    // Everything from here on starts after p, so only the entries before it can hold p, and the
    // loop walks back through them.
    auto first_after = std::upper_bound(all.begin(), all.end(), p,
                                        [](point q, const occurrence& o) { return before(q, o.range.start); });
    const occurrence* touching = nullptr;
    for (auto it = first_after; it != all.begin();) {
        --it;
        // Entries are sorted, so once one starts on an earlier line, the rest do too.
        if (it->range.start.line != p.line) break;
        if (p.character < it->range.end.character) return &*it;
        // For a name at 4 to 7, character 6 is inside and character 7 only touches. The walk goes
        // on after a touch, since an occurrence that holds the point wins; of several that touch,
        // the one with the latest start is kept.
        if (p.character == it->range.end.character && !touching) touching = &*it;
    }
    return touching;
}

std::optional<document::word> document::word_at(point p) const {
    if (p.line < 0 || static_cast<std::size_t>(p.line) >= line_starts_.size()) return std::nullopt;
    std::size_t line_start = line_starts_[static_cast<std::size_t>(p.line)];
    // Both ends grow outwards from the point, so a cursor just after a name still finds it. The
    // newline is no name character, which keeps the run on its line.
    std::size_t at = offset_of(p), begin = at, end = at;
    while (begin > line_start && name_char(text_[begin - 1])) --begin;
    while (end < text_.size() && name_char(text_[end])) ++end;
    // The first '%' at or after the line's start opens its comment if it lies before the word. One
    // on a later line lies past begin, and npos compares greater than any offset.
    if (begin == end || text_.find('%', line_start) < begin) return std::nullopt;
    int line = p.line + 1;
    // Converts back to the library's convention for range_of: a word at bytes 4 to 7 of its line
    // is passed as columns 5 to 7 and comes out as 4 to 7 in an ASCII line.
    return word{text_.substr(begin, end - begin),
                range_of(line, static_cast<int>(begin - line_start) + 1, line, static_cast<int>(end - line_start))};
}

std::vector<lsp::range> document::places_of(std::size_t symbol) const {
    std::vector<lsp::range> places;
    // The call to symbols() also builds the index, which is why symbols_ can be read directly
    // afterwards.
    if (symbol >= symbols().size()) return places;
    const modasp::symbol& s = symbols_[symbol];
    if (s.declaration.line > 0) places.push_back(range_of(s.declaration));
    std::set<std::pair<int, int>> seen;
    // Seeds the set with the declaration, so that a use recorded at the same start is not listed a
    // second time.
    if (!places.empty()) seen.insert({places[0].start.line, places[0].start.character});
    for (const location& u : s.uses) {
        lsp::range r = range_of(u);
        if (seen.insert({r.start.line, r.start.character}).second) places.push_back(r);
    }
    return places;
}

std::vector<lsp::range> document::every_place(std::size_t symbol) const {
    std::vector<lsp::range> places = places_of(symbol);
    // places_of() returns an empty list for an index out of range, so the check is repeated here
    // before symbols_ is subscripted.
    if (symbol >= symbols().size()) return places;
    for (const location& u : symbols_[symbol].directive_uses) places.push_back(range_of(u));
    return places;
}

std::string declaration_text(const symbol& s) {
    switch (s.kind) {
    case symbol_kind::constant: {
        std::string text = s.name;
        if (!s.argument_sorts.empty()) {
            text += '(';
            for (std::size_t i = 0; i < s.argument_sorts.size(); ++i) text += (i ? ", " : "") + s.argument_sorts[i];
            text += ')';
        }
        return text + " :: " + s.value_sort;
    }
    case symbol_kind::object: {
        std::string text = s.name + " ::";
        for (std::size_t i = 0; i < s.sorts.size(); ++i) text += (i ? ", " : " ") + s.sorts[i];
        // An object with no list of sorts is described by its value_sort; holds() makes the same
        // choice.
        if (s.sorts.empty()) text += " " + s.value_sort;
        return text;
    }
    case symbol_kind::variable: return s.name + " :: " + s.value_sort;
    case symbol_kind::sort: {
        std::string text = "sort " + s.name;
        // The first subsort follows " >> " and the others a comma: "sort a >> b, c". A sort
        // without subsorts shows its name alone.
        for (std::size_t i = 0; i < s.subsorts.size(); ++i) text += (i ? ", " : " >> ") + s.subsorts[i];
        return text;
    }
    }
    return s.name;
}

namespace {
std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
    return text.empty() ? "none" : text;
}
}  // namespace

std::set<std::string> sorts_below(const std::string& sort, const std::vector<symbol>& all) {
    std::set<std::string> below{sort};
    std::vector<std::string> todo{sort};
    while (!todo.empty()) {
        std::string next = std::move(todo.back());
        todo.pop_back();
        for (const symbol& other : all)
            if (other.kind == symbol_kind::sort && other.name == next)
                for (const std::string& sub : other.subsorts)
                    if (below.insert(sub).second) todo.push_back(sub);
    }
    return below;
}

// One match is enough, so an object listed under several of the sorts still counts once in
// hover_text().
bool holds(const symbol& object, const std::set<std::string>& sorts) {
    if (object.kind != symbol_kind::object) return false;
    if (object.sorts.empty()) return sorts.count(object.value_sort) > 0;
    return std::any_of(object.sorts.begin(), object.sorts.end(), [&](const std::string& n) { return sorts.count(n) > 0; });
}

// An empty high bound marks a single number, written without "..".
std::string range_text(const number_range& r) { return r.high.empty() ? r.low : r.low + ".." + r.high; }

namespace {
bool is_number(const std::string& text) {
    return !text.empty() && text.find_first_not_of("-0123456789") == std::string::npos;
}

// "1..3", and with its values where a bound is a #const name: "1..n (1..3)".
std::string range_with_values(const number_range& r) {
    std::string text = range_text(r);
    if (r.first && r.last && (!is_number(r.low) || (!r.high.empty() && !is_number(r.high))))
        text += " (" + std::to_string(*r.first) + ".." + std::to_string(*r.last) + ")";
    return text;
}

// How many integers the ranges hold together; none where a bound's value is unknown.
std::optional<long long> integers_in(std::vector<const number_range*> ranges) {
    std::vector<std::pair<long long, long long>> known;
    for (const number_range* r : ranges) {
        if (!r->first || !r->last) return std::nullopt;
        // A range whose low bound exceeds its high one holds nothing and is left out.
        if (*r->first <= *r->last) known.emplace_back(*r->first, *r->last);
    }
    std::sort(known.begin(), known.end());
    long long count = 0, covered_to = 0;
    bool any = false;
    for (auto [low, high] : known) {
        // Cuts off what earlier ranges covered: 1..5 counts 5, then 3..8 starts at 6 and adds 3,
        // giving 8. After 1..5, the range 2..4 would start at 6, past its end, and adds nothing.
        // The flag any is needed because covered_to starts at 0, which would wrongly cut a first
        // range such as -5..-1.
        if (any && low <= covered_to) low = covered_to + 1;
        if (low <= high) count += high - low + 1;
        if (!any || high > covered_to) covered_to = high;
        any = true;
    }
    return count;
}
}  // namespace

std::string hover_text(const symbol& s, const std::vector<symbol>& all) {
    if (s.kind != symbol_kind::sort) return declaration_text(s);
    // A sort holds its own objects and those of the sorts below it.
    std::vector<std::string> supersorts;
    // Only direct supersorts are listed, those that name this sort among their own subsorts,
    // whereas the objects are gathered from all levels below.
    for (const symbol& other : all)
        if (other.kind == symbol_kind::sort &&
            std::find(other.subsorts.begin(), other.subsorts.end(), s.name) != other.subsorts.end())
            supersorts.push_back(other.name);
    std::set<std::string> below = sorts_below(s.name, all);
    long long objects = std::count_if(all.begin(), all.end(), [&](const symbol& o) { return holds(o, below); });
    std::string named = std::to_string(objects) + (objects == 1 ? " named object" : " named objects");
    std::vector<const number_range*> ranges;
    std::string written;
    for (const symbol& other : all)
        if (other.kind == symbol_kind::sort && below.count(other.name))
            for (const number_range& r : other.numbers) {
                // Points into all, which must stay unchanged until integers_in() has read the
                // ranges.
                ranges.push_back(&r);
                written += (written.empty() ? "" : ", ") + range_with_values(r);
            }
    std::string holding = named;
    if (!ranges.empty()) {
        holding = written + (objects > 0 ? ", " + named : "");
        // The total appears only when every bound's value is known. Ranges are merged before
        // counting: 1..3 with 2 named objects reads "1..3, 2 named objects, 5 objects".
        if (std::optional<long long> integers = integers_in(ranges)) {
            long long total = objects + *integers;
            holding += ", " + std::to_string(total) + (total == 1 ? " object" : " objects");
        }
    }
    return "sort " + s.name + ": " + holding + "\nsupersorts: " + joined(supersorts) + "\nsubsorts: " + joined(s.subsorts);
}

// Looks at each sort's own ranges, not those of its subsorts, and skips a range with an unknown
// bound. A sort is added once even if several of its ranges hold n.
std::vector<std::string> sorts_holding(long long n, const std::vector<symbol>& all) {
    std::vector<std::string> sorts;
    for (const symbol& s : all)
        if (s.kind == symbol_kind::sort &&
            std::any_of(s.numbers.begin(), s.numbers.end(),
                        [&](const number_range& r) { return r.first && r.last && *r.first <= n && n <= *r.last; }))
            sorts.push_back(s.name);
    return sorts;
}

std::optional<long long> const_value(const std::string& name, const std::vector<symbol>& all) {
    for (const symbol& s : all)
        for (const number_range& r : s.numbers) {
            // A low bound gives the value only when it is exactly the name; for the high bound a
            // subtraction is undone as well.
            if (r.low == name && r.first) return r.first;
            // The high bound as written may take a number off the name: "n-1".
            if (r.last && r.high.compare(0, name.size(), name) == 0) {
                std::string rest = r.high.substr(name.size());
                if (rest.empty()) return r.last;
                // Adds back what was taken off: for "n-1" with a last value of 4, rest is "-1" and
                // n is 5. A longer name that merely begins with this one, such as "nmax" for "n",
                // leaves "max" and is passed over.
                if (rest.size() > 1 && rest[0] == '-' && is_number(rest.substr(1))) return *r.last + std::stoll(rest.substr(1));
            }
        }
    return std::nullopt;
}

bool is_name_for(symbol_kind kind, std::string_view text) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), name_char)) return false;
    // The first letter's case separates variables from the other kinds, so a name beginning with a
    // digit or '_' is refused for every kind.
    if (kind == symbol_kind::variable) return text[0] >= 'A' && text[0] <= 'Z';
    if (text[0] < 'a' || text[0] > 'z') return false;
    static constexpr std::string_view keywords[] = {"constants", "variables", "objects", "sorts", "not",   "abs",
                                                    "mod",       "show",      "hide",    "const", "domain"};
    // Only an exact match is refused: "sorts" is a keyword, while "sorts1" may be a name.
    return std::find(std::begin(keywords), std::end(keywords), text) == std::end(keywords);
}

bool name_char(char c) {
    // ASCII only, so bytes of longer UTF-8 characters end a name, and the runs found with this
    // test never split such a character.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace modasp::lsp
