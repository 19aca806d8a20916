// Completion by the cursor's place: what may stand there, read from the text before the cursor (the
// document may be half-typed) and the index of the last translation.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "lsp/features.h"

using nlohmann::json;

namespace modasp::lsp {
namespace {
// The protocol's kinds of completion items.
constexpr int item_function = 3, item_variable = 6, item_class = 7, item_value = 12, item_keyword = 14,
              item_enum_member = 20;
// A range offers itself and at most this many of its integers.
constexpr long long numbers_offered = 100;
// How far back the cursor's statement is looked for; past it, every name is offered.
constexpr std::size_t statement_reach = 16384;

int kind_of(const symbol& s) {
    switch (s.kind) {
    case symbol_kind::sort: return item_class;
    case symbol_kind::object: return item_enum_member;
    case symbol_kind::variable: return item_variable;
    case symbol_kind::constant: return item_function;
    }
    return item_function;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where the cursor stands in its statement.
struct place {
    enum class kind : unsigned char { statement_start, declaration_word, value, argument, anywhere } what;
    std::string constant;  // value, argument: the constant's name
    int arity = -1;        // value: its number of arguments
    int argument = 0;      // argument: which one, from 0
};

// A place that names no constant.
place only(place::kind k) { return {k, "", -1, 0}; }
place anywhere() { return only(place::kind::anywhere); }

// The statement before the cursor, from just after the period that ends the one before it (a
// period that is no part of "..") to the start of the word being typed, comments blanked out.
std::optional<std::string> statement_before(std::string_view text, std::size_t cursor) {
    std::size_t word = cursor;
    while (word > 0 && name_char(text[word - 1])) --word;
    std::size_t start = word;
    for (;; --start) {
        if (word - start > statement_reach) return std::nullopt;
        if (start == 0) break;
        char c = text[start - 1];
        bool range_dot = (start >= 2 && text[start - 2] == '.') || (start < text.size() && text[start] == '.');
        if (c == '.' && !range_dot) break;
    }
    std::string s(text.substr(start, word - start));
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == '%')
            while (i < s.size() && s[i] != '\n') s[i++] = ' ';
    return s;
}

std::size_t skip_blanks_back(const std::string& s, std::size_t end) {
    while (end > 0 && blank(s[end - 1])) --end;
    return end;
}

// The name that ends at end (after blanks), or "" where none does.
std::string name_before(const std::string& s, std::size_t end) {
    std::size_t stop = skip_blanks_back(s, end), begin = stop;
    while (begin > 0 && name_char(s[begin - 1])) --begin;
    return s.substr(begin, stop - begin);
}

// After "f(...) = ": the constant and its number of arguments; "f = " has none.
place value_place(const std::string& s, std::size_t equals) {
    std::size_t end = skip_blanks_back(s, equals);
    if (end == 0) return anywhere();
    if (s[end - 1] != ')') return {place::kind::value, name_before(s, end), 0, 0};
    int depth = 0, commas = 0;
    bool any = false;
    for (std::size_t i = end - 1; i-- > 0;) {
        char c = s[i];
        if (c == ')') ++depth;
        else if (c == '(' && depth > 0) --depth;
        else if (c == '(') return {place::kind::value, name_before(s, i), any ? commas + 1 : 0, 0};
        else if (c == ',' && depth == 0) ++commas;
        else if (!blank(c)) any = true;
    }
    return anywhere();
}

place place_in(const std::string& s) {
    std::size_t end = skip_blanks_back(s, s.size());
    if (end == 0) return only(place::kind::statement_start);
    std::size_t first = 0;
    while (blank(s[first])) ++first;
    if (s.compare(first, end - first, ":-") == 0) return only(place::kind::declaration_word);
    // In a declaration, f( and = name no constant's argument or value.
    if (s.compare(first, 2, ":-") == 0) return anywhere();
    char last = s[end - 1];
    if (last == '=') {
        char before = end >= 2 ? s[end - 2] : ' ';
        if (before == '!' || before == '<' || before == '>' || before == '=') return anywhere();
        return value_place(s, end - 1);
    }
    // Inside the parentheses of f(: which argument, by the commas at their level.
    int depth = 0, commas = 0;
    for (std::size_t i = end; i-- > 0;) {
        char c = s[i];
        if (c == ')') ++depth;
        else if (c == '(' && depth > 0) --depth;
        else if (c == '(') {
            std::string name = name_before(s, i);
            if (name.empty()) break;
            return {place::kind::argument, name, -1, commas};
        } else if (c == ',' && depth == 0) ++commas;
        else if ((c == '.' || c == '&' || c == '|' || c == '{' || c == '}' || c == ';') && depth == 0) break;
    }
    return anywhere();
}

class items {
  public:
    void add(const std::string& label, int kind, const std::string& detail) {
        if (seen_.insert({label, detail, kind}).second) list_.push_back({{"label", label}, {"kind", kind}, {"detail", detail}});
    }
    void add(const symbol& s) { add(s.name, kind_of(s), declaration_text(s)); }
    json take() { return std::move(list_); }

  private:
    json list_ = json::array();
    std::set<std::tuple<std::string, std::string, int>> seen_;
};

// What may stand for a value of sort: its objects and those of its subsorts, its ranges and some
// of their integers, and the variables that range over it or below it.
void offer_sort(items& out, const std::string& sort, const std::vector<symbol>& all) {
    if (sort == "boolean") {
        out.add("true", item_enum_member, "true :: boolean");
        out.add("false", item_enum_member, "false :: boolean");
    }
    std::set<std::string> below = sorts_below(sort, all);
    for (const symbol& s : all)
        if (holds(s, below)) out.add(s);
    for (const symbol& s : all) {
        if (s.kind != symbol_kind::sort || !below.count(s.name)) continue;
        for (const number_range& r : s.numbers) {
            out.add(range_text(r), item_value, range_text(r) + " :: " + s.name);
            if (!r.first || !r.last) continue;
            for (long long n = *r.first; n <= *r.last && n - *r.first < numbers_offered; ++n)
                out.add(std::to_string(n), item_enum_member, std::to_string(n) + " :: " + s.name);
        }
    }
    for (const symbol& s : all)
        if (s.kind == symbol_kind::variable && below.count(s.value_sort)) out.add(s);
}

// The constant a place names: by its name and, after "f(...) = ", its number of arguments; in an
// argument, the first with that name that has so many.
const symbol* constant_named(const place& p, const std::vector<symbol>& all) {
    for (const symbol& s : all) {
        if (s.kind != symbol_kind::constant || s.name != p.constant) continue;
        if (p.what == place::kind::value ? s.arity == p.arity : s.arity > p.argument) return &s;
    }
    return nullptr;
}

constexpr std::string_view declaration_words[] = {"sorts", "objects", "constants", "variables"};
constexpr std::string_view statement_keywords[] = {"not", "#show", "#hide", "#const", "#BEGIN_ASP"};
}  // namespace

json completion(workspace& w, const json& params) {
    const document& d = w.open_document(params);
    const std::vector<symbol>& all = d.symbols();
    std::optional<std::string> before = statement_before(d.text(), d.offset_of(point_of(params.at("position"))));
    place p = before ? place_in(*before) : anywhere();
    items out;
    switch (p.what) {
    case place::kind::statement_start:
        for (const symbol& s : all)
            if (s.kind == symbol_kind::constant) out.add(s);
        for (std::string_view k : statement_keywords) out.add(std::string(k), item_keyword, "keyword");
        return out.take();
    case place::kind::declaration_word:
        for (std::string_view k : declaration_words) out.add(std::string(k), item_keyword, "declaration");
        return out.take();
    case place::kind::value:
    case place::kind::argument:
        if (const symbol* c = constant_named(p, all)) {
            offer_sort(out, p.what == place::kind::value ? c->value_sort : c->argument_sorts[static_cast<std::size_t>(p.argument)], all);
            return out.take();
        }
        break;
    case place::kind::anywhere: break;
    }
    for (const symbol& s : all) out.add(s);
    return out.take();
}

}  // namespace modasp::lsp
