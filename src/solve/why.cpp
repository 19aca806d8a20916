// --why=ATOM: the atom asked about, and each answer's derivation or why-not in the model's terms.
#include "solve/why.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace {
using ordered = nlohmann::ordered_json;

// A text without the blanks outside its strings.
std::string without_blanks(std::string_view t) {
    // Blanks are dropped so that the parts cut out later compare and join without padding, while a
    // string keeps its own: `f( "a b" ) = 2` becomes `f("a b")=2`.
    std::string out;
    bool in_string = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        // A backslash inside a string takes the next character with it, so an escaped quote does
        // not end the string and later blanks are not misjudged.
        if (in_string && c == '\\' && i + 1 < t.size()) {
            out += c;
            out += t[++i];
            continue;
        }
        if (c == '"') in_string = !in_string;
        if (!in_string && (c == ' ' || c == '\t')) continue;
        out += c;
    }
    return out;
}

// Plain ASCII ranges, so the test does not depend on the locale, as `std::islower` would. A
// leading capital or underscore is no atom's name here.
bool name_start(char c) { return c >= 'a' && c <= 'z'; }

// Blanks before a node of the tree at `depth`: two a level; past 30 levels the depth is written.
std::string indent(std::size_t depth) {
    // Capping the blanks keeps the lines of a deep tree from growing with their depth: depth 30
    // gives 60 blanks, depth 31 gives 60 blanks and then `[31] `.
    if (depth <= 30) return std::string(2 * depth, ' ');
    return std::string(60, ' ') + "[" + std::to_string(depth) + "] ";
}

// A text with each variable (a whole name) replaced by its value.
std::string substituted(std::string_view text, const std::vector<std::string>& names,
                        const std::vector<std::string>& values) {
    // Walks the text in three kinds of piece: strings, runs of name characters, and single other
    // characters. With X = 3, `p(X,X1,"X")` gives `p(3,X1,"X")`: the whole run is compared, so X1
    // stays, and strings are copied untouched.
    std::string out;
    auto is_char = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '\'';
    };
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '"') {
            std::size_t end = i + 1;
            while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
            // The scan steps over two characters at a backslash and may pass the end of an
            // unclosed string, so the end is brought back to the text's size.
            end = std::min(end + 1, text.size());
            out.append(text.substr(i, end - i));
            i = end;
            continue;
        }
        if (!is_char(text[i])) {
            out += text[i++];
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && is_char(text[end])) ++end;
        std::string_view word = text.substr(i, end - i);
        auto it = std::find(names.begin(), names.end(), word);
        // Names and values are paired by position; a name beyond the last value is left as
        // written.
        if (it != names.end() && static_cast<std::size_t>(it - names.begin()) < values.size())
            out += values[static_cast<std::size_t>(it - names.begin())];
        else
            out.append(word);
        i = end;
    }
    return out;
}
}  // namespace

// Works in stages: blanks out, then `not`, the sign, the value after `=`, the arguments, and last
// the declared constants, which decide the atom's form. `target` is filled only on success, and
// `error` is set on each path that returns false.
bool read_why_target(std::string_view text, const modasp::program_facts& facts, bool eql_atoms, why_target& target,
                     std::string& error) {
    std::string t = without_blanks(text);
    std::string_view s = t;
    // Without its blanks, `not f` looks like a name beginning with "not", so the original text is
    // asked whether a blank follows the word: `not f(a)` loses it, `note(a)` keeps it. The target
    // is the same with or without it, since each answer decides between why and why not.
    if (s.substr(0, 3) == "not" && text.find("not") != std::string_view::npos) {
        std::string_view after = text.substr(text.find("not") + 3);
        if (!after.empty() && (after[0] == ' ' || after[0] == '\t')) s.remove_prefix(3);
    }
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '~')) {
        negative = true;
        s.remove_prefix(1);
    }
    // `ATOM = VALUE`, split at its '=' outside parentheses and strings.
    std::string value;
    // An `=` inside parentheses or a string belongs to an argument, so it does not split. `a=b=c`
    // gives three sides, which the check on the form below turns down.
    std::vector<std::string_view> sides = derivation::split_top(s, '=');
    bool equation = sides.size() == 2;
    if (equation) {
        value = std::string(sides[1]);
        s = sides[0];
    }
    std::size_t open = s.find('(');
    std::string_view name = s.substr(0, open);
    std::vector<std::string_view> args;
    if (open != std::string_view::npos) {
        if (s.back() != ')') {
            error = "not an atom";
            return false;
        }
        // Takes what lies between the outer parentheses and splits at its top-level commas:
        // `f(a,g(b,c))` gives `a` and `g(b,c)`, two arguments and not three.
        args = derivation::split_top(s.substr(open + 1, s.size() - open - 2), ',');
    }
    // A value must be there exactly when there was an `=`, so `f=` fails here instead of passing
    // for a boolean without a value.
    bool well_formed = !name.empty() && name_start(name[0]) && value.empty() != equation && sides.size() <= 2;
    for (char c : name) well_formed = well_formed && (name_start(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    for (std::string_view a : args) well_formed = well_formed && !a.empty();
    if (!well_formed) {
        error = "not an atom";
        return false;
    }
    const modasp::declared_constant* found = nullptr;
    const modasp::declared_constant* other_arity = nullptr;
    // A name may be declared with several arities. The one that fits the arguments is used;
    // another is remembered only so that the error can say how many arguments the name takes.
    for (const modasp::declared_constant& c : facts.constants) {
        if (c.name != name) continue;
        (static_cast<std::size_t>(c.arity) == args.size() ? found : other_arity) = &c;
    }
    if (!found) {
        std::string signature = std::string(name) + "/" + std::to_string(args.size());
        if (other_arity) {
            error = signature + " is not declared: " + std::string(name) + " takes " +
                    std::to_string(other_arity->arity) + (other_arity->arity == 1 ? " argument" : " arguments");
            return false;
        }
        // A sign or a value has a meaning only for a declared constant. Any other atom is matched
        // as written, less its blanks.
        if (!value.empty() || negative) {
            error = signature + " is no declared constant";
            return false;
        }
        // An atom of no constant, as an answer prints it.
        target.atom = std::string(s);
        target.shown = target.atom;
        return true;
    }
    // A boolean may be given bare, and its sign then becomes its value: `-f(a)` asks about `f(a) =
    // false`. A sign together with a value is refused.
    if (value.empty()) {
        if (!found->is_boolean) {
            error = std::string(name) + " is not boolean: give its value, " + std::string(s) + " = VALUE";
            return false;
        }
        value = negative ? "false" : "true";
    } else if (negative) {
        error = "not an atom";
        return false;
    }
    std::string function(name);
    if (!args.empty()) {
        function += '(';
        for (std::size_t i = 0; i < args.size(); ++i) function += (i ? "," : "") + std::string(args[i]);
        function += ')';
    }
    // The value is the last argument of the constant's atom, or the second of `eql`. `size(a) = 3`
    // becomes `size(a,3)`, or `h(eql(size(a),3))` with `eql_atoms`; a bare boolean `ready` becomes
    // `ready(true)`.
    if (eql_atoms) {
        target.atom = "h(eql(" + function + "," + value + "))";
    } else {
        std::string atom(name);
        atom += '(';
        for (std::string_view a : args) atom += std::string(a) + ",";
        target.atom = atom + value + ")";
    }
    // The shown form is made from the finished atom by the printer, not from the user's text, so
    // differences in spacing or sign do not reach the output.
    target.shown = atom_printer(facts.constants, eql_atoms).line(target.atom);
    return true;
}

// If the program with this constraint has no answer set, then no answer set of the program lacks
// the atom.
std::string with_other_values(std::string_view program, const why_target& target) {
    std::string p(program);
    // Without the line feed, a last line that ends in a `%` comment would swallow the constraint.
    if (!p.empty() && p.back() != '\n') p += '\n';
    return p + ":- " + target.atom + ".\n";
}

why_explainer::why_explainer(std::string_view program, const modasp::program_facts& facts, std::string file,
                             bool eql_atoms, why_target target)
    : facts_(facts), file_(std::move(file)), printer_(facts.constants, eql_atoms), target_(std::move(target)) {
    // The lines are kept without their line feeds and numbered from 0, as `rule::line` is used to
    // index them. A final line feed adds no empty line.
    for (std::size_t at = 0; at < program.size();) {
        std::size_t nl = program.find('\n', at);
        if (nl == std::string_view::npos) nl = program.size();
        program_lines_.emplace_back(program.substr(at, nl - at));
        at = nl + 1;
    }
    rules_ = derivation::read_rules(program);
    // Everything is added after the program's own text, so its lines keep their numbers and
    // `facts_.lines` still fits them.
    labelled_ = std::string(program);
    if (!labelled_.empty() && labelled_.back() != '\n') labelled_ += '\n';
    labelled_ += derivation::label_lines(rules_, program);
    labelled_ += derivation::why_not_lines(rules_, target_.atom);
    // Whether the atom holds, whatever gives it (a part of the program that is not followed too).
    labelled_ += "__modasp_holds :- " + target_.atom + ".\n#show __modasp_holds/0.\n";
}

// FILE:LINE:COL of a rule's statement; the file alone for a line of the translation's own.
std::string why_explainer::where(const derivation::rule& r) const {
    std::string w = file_;
    if (r.line >= facts_.lines.size() || facts_.lines[r.line].where.line == 0) return w;
    const modasp::location& l = facts_.lines[r.line].where;
    w += ":" + std::to_string(l.line);
    if (l.column > 0) w += ":" + std::to_string(l.column);
    return w;
}

// The statement a rule came from, as a note shows it; a line of a raw block or of the translation's
// own is its own text.
std::string why_explainer::statement(const derivation::rule& r) const {
    if (r.line < facts_.lines.size()) {
        // A negative number, one out of range or an empty statement falls through to the program's
        // line; a line past the program's end gives an empty text.
        int k = facts_.lines[r.line].statement;
        if (k >= 0 && static_cast<std::size_t>(k) < facts_.statements.size() && !facts_.statements[k].empty())
            return facts_.statements[static_cast<std::size_t>(k)];
    }
    return r.line < program_lines_.size() ? program_lines_[r.line] : std::string();
}

std::string why_explainer::values_text(const std::vector<std::string>& names,
                                       const std::vector<std::string>& values) const {
    std::string t;
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
        t += (i ? ", " : " with ") + names[i] + " = " + values[i];
    return t;
}

// A node's values are matched to this list by position: first the rule's variables, then those
// local to the head element that gave the atom. Changing the order would put values beside the
// wrong names.
std::vector<std::string> why_explainer::names_of(const derivation::node& n) const {
    const derivation::rule& r = rules_[n.rule];
    std::vector<std::string> names = r.variables;
    const auto& locals = r.heads[n.element].locals;
    names.insert(names.end(), locals.begin(), locals.end());
    return names;
}

const char* why_explainer::kind_of(const derivation::rule& r) const {
    // The head is looked at before the body, so a choice with an empty body is a "choice" and not
    // a "fact".
    if (r.kind == derivation::head_kind::choice) return "choice";
    if (r.kind == derivation::head_kind::disjunction) return "disjunction";
    return r.body_text.empty() ? "fact" : "rule";
}

// The false literal of a candidate, in the model's terms where its atom is known.
std::string why_explainer::literal_text(const derivation::candidate& c) const {
    const derivation::rule& r = rules_[c.rule];
    // `c.literal` counts from 0 through the element's condition and then the body. With two
    // literals in the condition, number 3 is the body's second. The lists must be joined in this
    // order or another literal would be named as false.
    std::vector<const derivation::literal*> literals;
    for (const derivation::literal& l : r.heads[c.element].condition) literals.push_back(&l);
    for (const derivation::literal& l : r.body) literals.push_back(&l);
    if (c.literal < 0 || static_cast<std::size_t>(c.literal) >= literals.size()) return {};
    const derivation::literal& l = *literals[static_cast<std::size_t>(c.literal)];
    // The candidate's own atom is preferred; without one, the literal's atom in the rule is shown
    // with the instance's values put in.
    std::string atom = c.atom.empty() ? substituted(l.atom, c.names, c.values) : printer_.line(c.atom);
    switch (l.kind) {
    case derivation::literal_kind::atom: return atom;
    case derivation::literal_kind::negative: return "not " + atom;
    case derivation::literal_kind::double_negative: return "not not " + atom;
    case derivation::literal_kind::other: break;
    }
    return substituted(l.text, c.names, c.values);
}

std::string why_explainer::text(const derivation::answer_why& w) const {
    std::string out = (w.holds ? "Why " : "Why not ") + target_.shown + ":\n";
    if (!w.holds) {
        if (w.candidates.empty()) return out + "  nothing in the model can give " + target_.shown + "\n";
        for (const derivation::candidate& c : w.candidates) {
            const derivation::rule& r = rules_[c.rule];
            out += "  " + where(r) + ": " + statement(r) + values_text(c.names, c.values);
            if (c.literal < 0)
                out += std::string(": its body holds, and the ") + kind_of(r) + " left " + target_.shown + " out\n";
            else
                out += ": " + literal_text(c) + " is false\n";
        }
        return out;
    }
    if (w.derivation.nodes.empty()) return out + "  (no derivation: a part of the program that is not followed gives it)\n";
    // Depth first, each node expanded where it is first met; an explicit stack of (node, depth).
    std::vector<char> shown(w.derivation.nodes.size(), 0);
    // Node 0 gives the atom asked about, and the check above makes sure it exists.
    std::vector<std::pair<std::size_t, std::size_t>> stack{{0, 1}};
    while (!stack.empty()) {
        // The pair is copied, not referred to, because it is popped on the next line and pushes
        // follow.
        auto [k, depth] = stack.back();
        stack.pop_back();
        const derivation::node& n = w.derivation.nodes[k];
        std::string atom = printer_.line(n.atom);
        // Marking happens when a node is printed, not when it is pushed, so "as above" points to
        // lines already written. If node 0 has children 1 and 2, and 1 has child 2, then 2 is
        // expanded under 1 and is "as above" under 0.
        if (shown[k]) {
            out += indent(depth) + atom + ": as above\n";
            continue;
        }
        shown[k] = 1;
        const derivation::rule& r = rules_[n.rule];
        out += indent(depth) + atom + ": " + where(r) + ": " + statement(r) + values_text(names_of(n), n.values);
        if (r.kind != derivation::head_kind::atom) {
            int line = r.line < facts_.lines.size() ? facts_.lines[r.line].where.line : 0;
            out += std::string(", chosen by the ") + kind_of(r) + " on line " + std::to_string(line);
        }
        out += "\n";
        for (const std::string& a : n.negative) {
            std::string b = printer_.line(a);
            out += indent(depth + 1) + "not " + b + ": nothing gives " + b + " in this answer set\n";
        }
        for (const std::string& a : n.double_negative) {
            std::string b = printer_.line(a);
            out += indent(depth + 1) + "not not " + b + ": " + b + " holds in this answer set\n";
        }
        // Children are pushed last to first, so the first is popped and printed first.
        for (std::size_t i = n.children.size(); i-- > 0;) stack.emplace_back(n.children[i], depth + 1);
    }
    return out;
}

std::string why_explainer::json(const derivation::answer_why& w) const {
    ordered why = {{"atom", target_.shown}, {"holds", w.holds}};
    auto place = [&](ordered& item, const derivation::rule& r) {
        const modasp::location* l = r.line < facts_.lines.size() ? &facts_.lines[r.line].where : nullptr;
        item["file"] = file_;
        // A place that is not known is written as null, so a reader does not take 0 for a line or
        // column.
        item["line"] = l && l->line > 0 ? ordered(l->line) : ordered(nullptr);
        item["column"] = l && l->column > 0 ? ordered(l->column) : ordered(nullptr);
        item["text"] = statement(r);
        // `rule::line` counts from 0, the document from 1.
        item["program_line"] = r.line + 1;
    };
    auto values = [](const std::vector<std::string>& names, const std::vector<std::string>& vs) {
        // Starting from an object gives `{}` when there are no variables, where a default value
        // would print as null.
        ordered o = ordered::object();
        for (std::size_t i = 0; i < names.size() && i < vs.size(); ++i) o[names[i]] = vs[i];
        return o;
    };
    if (w.holds) {
        ordered nodes = ordered::array();
        for (const derivation::node& n : w.derivation.nodes) {
            const derivation::rule& r = rules_[n.rule];
            ordered item = {{"atom", printer_.line(n.atom)}, {"program_atom", n.atom}};
            place(item, r);
            item["kind"] = kind_of(r);
            item["element"] = n.element;
            item["values"] = values(names_of(n), n.values);
            // Children are positions in `w.derivation.nodes`. They stay right in the document
            // because each node is written, in the same order; leaving one out would shift them.
            item["children"] = n.children;
            ordered negative = ordered::array(), twice = ordered::array();
            for (const std::string& a : n.negative) negative.push_back(printer_.line(a));
            for (const std::string& a : n.double_negative) twice.push_back(printer_.line(a));
            item["negative"] = std::move(negative);
            item["double_negative"] = std::move(twice);
            nodes.push_back(std::move(item));
        }
        why["nodes"] = std::move(nodes);
    } else {
        ordered list = ordered::array();
        for (const derivation::candidate& c : w.candidates) {
            const derivation::rule& r = rules_[c.rule];
            ordered item = ordered::object();
            place(item, r);
            item["kind"] = kind_of(r);
            item["element"] = c.element;
            item["values"] = values(c.names, c.values);
            item["literal"] = c.literal;
            // The number -1 means that no literal is false, so there is none to name.
            item["false"] = c.literal < 0 ? ordered(nullptr) : ordered(literal_text(c));
            list.push_back(std::move(item));
        }
        why["candidates"] = std::move(list);
    }
    // Written on one line. Bytes that are not valid UTF-8 are replaced, where the library's
    // default would throw.
    return why.dump(-1, ' ', false, ordered::error_handler_t::replace);
}

// `holds` is set for text and JSON alike, so the caller can count the answers in which the atom
// held without reading the result.
std::string why_explainer::answer(const std::vector<std::string>& labels, bool json_wanted, bool& holds) const {
    derivation::answer_why w = derivation::explain_atom(rules_, labels, target_.atom);
    holds = w.holds;
    return json_wanted ? json(w) : text(w);
}
