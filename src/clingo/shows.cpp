// Visibility. In the classic reading everything is shown unless hidden: `#hide.` hides all,
// `#hide p/n.` hides p/n, `#show p/n.` shows it again. In clingo everything is shown unless some
// #show exists. So the directives are collected, and the program ends with `#show.` and one
// `#show p/n.` per visible signature, of every signature the program mentions.
#include <cctype>
#include <string>
#include <unordered_map>

#include "clingo/state.h"
#include "parser/target_text.h"

namespace clingo {

std::size_t translation::signature_of(std::string_view name, int arity) {
    std::string& key = signature_key_;
    key.assign(name);
    key += '/';
    key += std::to_string(arity);
    auto [index, fresh] = find_or_enter(signature_index_, key, signatures_.size());
    if (fresh) {
        place_in_model first = current_ ? place_in_model{current_->where, current_->line} : place_in_model{};
        signatures_.push_back(signature{std::string(name), arity, -1, {}, 0, first.at, first.line});
    }
    return index;
}

namespace {
bool name_start(char c) { return std::islower(static_cast<unsigned char>(c)); }
using target_text::name_char;
bool variable_start(char c) { return std::isupper(static_cast<unsigned char>(c)); }

using target_text::trim;

bool take(std::string_view& s, std::string_view word) {
    if (s.substr(0, word.size()) != word) return false;
    s.remove_prefix(word.size());
    return true;
}

// "p/n": the name and arity; false when s is not of that form.
bool parse_signature(std::string_view s, std::string& name, int& arity) {
    std::size_t slash = s.find('/');
    if (slash == std::string_view::npos) return false;
    std::string_view n = trim(s.substr(0, slash)), a = trim(s.substr(slash + 1));
    if (n.empty() || !name_start(n[0]) || a.empty() || a.size() > 6) return false;
    for (char c : n)
        if (!name_char(c)) return false;
    for (char c : a)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    name = n;
    arity = std::stoi(std::string(a));
    return true;
}

// "p(T1,...,Tk)" or "p": the name and the argument texts; false when s is no atom.
bool parse_atom(std::string_view s, std::string& name, std::vector<std::string_view>& args) {
    args.clear();
    std::size_t i = 0;
    if (s.empty() || !name_start(s[0])) return false;
    while (i < s.size() && name_char(s[i])) ++i;
    name = s.substr(0, i);
    if (i == s.size()) return true;
    if (s[i] != '(' || s.back() != ')') return false;
    int depth = 0;
    std::size_t start = i + 1;
    for (std::size_t j = i; j < s.size(); ++j) {
        char c = s[j];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) {
                if (j != s.size() - 1) return false;
                args.push_back(trim(s.substr(start, j - start)));
            }
        } else if ((c == ',' || c == ';') && depth == 1) {
            args.push_back(trim(s.substr(start, j - start)));
            if (c == ';') args.push_back(";");  // a pool: marked for the caller
            start = j + 1;
        }
    }
    return depth == 0;
}

bool is_variable(std::string_view s) {
    if (s.empty() || !variable_start(s[0])) return false;
    for (char c : s)
        if (!name_char(c)) return false;
    return true;
}

// A bare name next to a comparison or arithmetic operator is a term, not an atom.
bool beside_operator(std::string_view text, std::size_t start, std::size_t end) {
    constexpr std::string_view ops = "<>=!+*/\\";
    while (start > 0 && text[start - 1] == ' ') --start;
    while (end < text.size() && text[end] == ' ') ++end;
    return (start > 0 && ops.find(text[start - 1]) != std::string_view::npos) ||
           (end < text.size() && ops.find(text[end]) != std::string_view::npos);
}

constexpr std::string_view e4 = "conditional or atom-specific #hide";
constexpr std::string_view e5 = "directive line holds text that is not a #hide, #show, #const or #domain statement";
}  // namespace

// One statement of a directive line, without its period.
void translation::read_directive(const text_place& at, std::string_view d) {
    const span whole = at.of(d);
    take(d, "#");  // the bare forms mean the same
    bool hide = take(d, "hide");
    bool show = !hide && take(d, "show");
    if (hide || show) {
        std::string_view rest = trim(d);
        if (!d.empty() && !std::isspace(static_cast<unsigned char>(d[0])) && !rest.empty()) {
            error(whole, e5);
            return;
        }
        if (rest.empty()) {  // `#hide.`, `hide.`, `#show.`: hidden by default
            default_shown_ = false;
            return;
        }
        std::string name;
        int arity = 0;
        if (parse_signature(rest, name, arity)) {
            set_visibility(name, arity, show, whole, at.line);
            return;
        }
        std::vector<std::string_view> args;
        std::size_t colon = rest.find(':');
        std::string_view head = trim(rest.substr(0, colon));
        if (!parse_atom(head, name, args)) {
            error(whole, e5);
            return;
        }
        bool all_variables = colon == std::string_view::npos;
        for (std::string_view a : args) all_variables = all_variables && is_variable(a);
        if (all_variables) {
            set_visibility(name, static_cast<int>(args.size()), show, whole, at.line);
            return;
        }
        if (hide) {
            error(whole, e4);
            return;
        }
        std::string shown = "#show " + std::string(head) + " : " + std::string(head);
        if (colon != std::string_view::npos) shown += ", " + std::string(trim(rest.substr(colon + 1)));
        conditional_shows_.push_back(conditional_show{shown + ".", whole, at.line});
        return;
    }
    if (take(d, "const") && !d.empty() && std::isspace(static_cast<unsigned char>(d[0]))) {
        add_line("#const " + std::string(trim(d)) + ".");
        return;
    }
    if (take(d, "domain") && !d.empty() && std::isspace(static_cast<unsigned char>(d[0]))) {
        std::string name;
        std::vector<std::string_view> args;
        if (parse_atom(trim(d), name, args) && !args.empty()) {
            bool pool = false;
            std::vector<std::uint32_t> vars;
            bool ok = true;
            for (std::string_view a : args) {
                if (a == ";") {
                    pool = true;
                } else if (is_variable(a)) {
                    vars.push_back(intern_variable(a));
                } else {
                    ok = false;
                }
            }
            if (ok && pool) {
                // `#domain s(X;Y).`: one declaration per variable, for one-argument atoms only.
                ok = vars.size() == (args.size() + 1) / 2 && args.size() % 2 == 1;
                if (ok) {
                    for (std::uint32_t v : vars) add_declaration(name + "(" + variable_names_[v] + ")", {v});
                    note_signature(name, 1);
                    return;
                }
            } else if (ok) {
                std::string atom = name + "(";
                for (std::size_t i = 0; i < vars.size(); ++i) atom += (i ? "," : "") + variable_names_[vars[i]];
                add_declaration(atom + ")", vars);
                note_signature(name, static_cast<int>(vars.size()));
                return;
            }
        }
    }
    error(whole, e5);
}

void translation::note_atom_signature(std::string_view atom) {
    if (!keep_program_) return;
    std::size_t i = 0;
    while (i < atom.size() && name_char(atom[i])) ++i;
    int arity = 0;
    if (i < atom.size() && atom[i] == '(') {
        arity = 1;
        int depth = 0;
        for (std::size_t j = i; j < atom.size(); ++j) {
            char c = atom[j];
            if (c == '(')
                ++depth;
            else if (c == ')')
                --depth;
            else if (c == ',' && depth == 1)
                ++arity;
        }
    }
    note_signature(atom.substr(0, i), arity);
}

void translation::set_visibility(std::string_view name, int arity, bool shown, span at, int line) {
    if (!keep_program_) return;
    signature& s = signatures_[signature_of(name, arity)];
    s.shown = shown ? 1 : 0;
    s.set_at = at;
    s.set_line = line;
}

void translation::read_directive_line(const text_place& at, std::string_view text) {
    target_text::split_directive_line(text, [&](target_text::part_kind k, std::string_view part) {
        switch (k) {
        case target_text::part_kind::statement: read_directive(at, part); break;
        case target_text::part_kind::comment: add_line(part); break;
        case target_text::part_kind::empty:  // the period
        case target_text::part_kind::unterminated: error(at.of(part), e5); break;
        }
    });
}

void translation::read_raw_block(const text_place& at, std::string_view text) {
    // A lexical look at clingo text: atoms are names followed by `(` (their arity is the number
    // of top-level commas plus one) or bare names outside parentheses; directives, strings and
    // comments are skipped.
    using target_text::item_kind;
    std::vector<char> seen;  // by variable id
    int depth = 0;
    struct open_atom {
        std::string name;
        int depth;
        int arity;
    };
    std::vector<open_atom> atoms;
    bool skipping = false;  // the names of a #show or #const statement are no atoms: to its period
    target_text::read_items(text, [&](item_kind k, std::string_view item) {
        std::size_t begin = static_cast<std::size_t>(item.data() - text.data());
        std::size_t end = begin + item.size();
        if (skipping) {
            skipping = k != item_kind::period;
            return;
        }
        switch (k) {
        case item_kind::hash_word: {
            std::string_view word = item.substr(1);
            if (word == "hide" || word == "domain") error(at.of(item), "#hide or #domain inside a raw block");
            skipping = word == "show" || word == "const";
            break;
        }
        case item_kind::open: ++depth; break;
        case item_kind::close:
            if (!atoms.empty() && atoms.back().depth == depth) {
                note_signature(atoms.back().name, atoms.back().arity);
                atoms.pop_back();
            }
            if (depth) --depth;
            break;
        case item_kind::comma:
            if (!atoms.empty() && atoms.back().depth == depth) ++atoms.back().arity;
            break;
        case item_kind::variable: {
            std::uint32_t v = intern_variable(item);
            if (v >= seen.size()) seen.resize(v + 1, 0);
            // Its first occurrence: whether it is declared is known at the end.
            if (!seen[v]) notes_.push_back(note{at.of(item), at.line, note_kind::raw_variable, v, {}});
            seen[v] = 1;
            break;
        }
        case item_kind::name:
            if (end < text.size() && text[end] == '(') {
                if (depth == 0) atoms.push_back(open_atom{std::string(item), depth + 1, 1});
            } else if (depth == 0 && item != "not" && !beside_operator(text, begin, end)) {
                note_signature(item, 0);
            }
            break;
        default: break;
        }
    });
    // The block's lines, without the line feeds that end its opening and closing lines.
    if (!text.empty() && text.front() == '\n') text.remove_prefix(1);
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (line_map_ && !text.empty()) raw_text_at_ = at.of(text).begin;
    add_line(text);
}

void translation::note_constant(std::string_view name, int arity) {
    // With -a the values are h/1 atoms; f/(n+1) still stands for the constant in the show block.
    if (s_.opt.eql_atoms) note_signature("h", 1);
    note_signature(name, arity + 1);
}

void translation::print_show_block() {
    auto visible = [&](const signature& s) { return s.shown == 1 || (s.shown == -1 && default_shown_); };
    // With -a a constant's values are h/1 atoms: a directive on its value predicate f/(n+1) selects
    // those (`#show h(eql(f(X1),V)) : h(eql(f(X1),V)).`), where `#show f/(n+1).` would show nothing.
    // While no directive sets a constant apart from h/1, h/1 stands for them all.
    auto is_constant = [&](const signature& s) {
        return s_.opt.eql_atoms && s.arity >= 1 && s.arity - 1 <= symbol_table::max_arity &&
               s_.symbols.lookup(s.name, s.arity - 1) == symbol_table::found::function;
    };
    const signature* h = nullptr;
    if (s_.opt.eql_atoms) {
        auto it = signature_index_.find(std::string_view("h/1"));
        if (it != signature_index_.end()) h = &signatures_[it->second];
    }
    bool h_shown = h && visible(*h), apart = false;
    for (const signature& s : signatures_)
        if (is_constant(s) && s.shown != -1 && (s.shown == 1) != h_shown) apart = true;
    std::string out = "#show.\n";
    const place_in_model& all = first_declaration_.set() ? first_declaration_ : first_statement_;
    map_line_to(all.at, all.line);
    // A message about a #show line is about the directive that named its signature, or else the
    // statement that first named it (boolean/1, the translator's own, where boolean is named).
    auto map_show_line = [&](const signature& s) {
        if (s.set_at.end > s.set_at.begin) return map_line_to(s.set_at, s.set_line);
        if (s.first_at.end > s.first_at.begin) return map_line_to(s.first_at, s.first_line);
        const place_in_model& own = first_boolean_.set() ? first_boolean_ : first_statement_;
        map_line_to(own.at, own.line);
    };
    for (const signature& s : signatures_) {
        if (&s == h && apart) {
            for (const signature& c : signatures_) {
                if (!is_constant(c) || !(c.shown == -1 ? h_shown : c.shown == 1)) continue;
                std::string value = "h(eql(";
                value += c.name;
                for (int i = 1; i < c.arity; ++i) {
                    value += i > 1 ? ",X" : "(X";
                    value += std::to_string(i);
                }
                value += c.arity > 1 ? "),V))" : ",V))";
                out += "#show ";
                out += value;
                out += " : ";
                out += value;
                out += ".\n";
                map_show_line(c);
            }
            continue;
        }
        if (is_constant(s)) continue;
        if (!visible(s)) continue;
        out += "#show ";
        out += s.name;
        out += '/';
        out += std::to_string(s.arity);
        out += ".\n";
        map_show_line(s);
    }
    for (const conditional_show& c : conditional_shows_) {
        out += c.text + "\n";
        map_line_to(c.at, c.line);
    }
    sink_.write(out);
}

}  // namespace clingo
