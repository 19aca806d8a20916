// Derivations in an answer set: the program's rules taken apart, their labels, and the trees read back.
#include "solve/derivation.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace derivation {

namespace {
// ASCII ranges are compared directly, so the result does not depend on the locale.
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_name_char(char c) {
    return is_upper(c) || is_lower(c) || (c >= '0' && c <= '9') || c == '_' || c == '\'';
}

// The carriage return is stripped too, so lines with Windows endings still end in their dot for
// read_rules.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// From the opening quote of a string at t[i] to its closing quote (t.size() when it has none).
std::size_t past_string(std::string_view t, std::size_t i) {
    // A backslash skips the byte after it, so `"a\"b"` ends at its last quote. A backslash at the
    // very end can push i past the text, which the min below corrects.
    for (++i; i < t.size() && t[i] != '"'; ++i)
        if (t[i] == '\\') ++i;
    return std::min(i, t.size());
}

// Walks a text outside its strings, calling at(i, depth) for each byte with the depth of brackets
// around it. False when the brackets or strings are not closed.
template <class F>
bool walk_text(std::string_view t, F&& at) {
    int depth = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c == '"') {
            i = past_string(t, i);
            if (i >= t.size()) return false;
            continue;
        }
        if (c == ')' || c == '}' || c == ']') --depth;
        if (depth < 0) return false;
        // The callback ends the walk by returning false. The result is then true although the rest
        // was not looked at, so only a callback that never stops makes this a check of the whole
        // text.
        if (!at(i, depth)) return true;
        if (c == '(' || c == '{' || c == '[') ++depth;
    }
    return depth == 0;
}

// Where `needle` first stands at depth 0, or npos.
std::size_t find_top(std::string_view t, std::string_view needle) {
    std::size_t found = std::string_view::npos;
    walk_text(t, [&](std::size_t i, int depth) {
        if (depth == 0 && t.substr(i, needle.size()) == needle) {
            found = i;
            return false;
        }
        return true;
    });
    return found;
}

// An atom as a term: `name`, `name(...)`, `-name(...)`.
bool atom_like(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && t[i] == '-') ++i;
    while (i < t.size() && t[i] == '_') ++i;
    if (i >= t.size() || !is_lower(t[i])) return false;
    while (i < t.size() && is_name_char(t[i])) ++i;
    if (i == t.size()) return true;
    return t[i] == '(' && t.back() == ')' && walk_text(t.substr(i), [](std::size_t, int) { return true; });
}

// Whether an atom holds a pool or an interval, which clingo expands in its place.
bool pooled(std::string_view atom) {
    bool found = false;
    walk_text(atom, [&](std::size_t i, int depth) {
        // An interval counts at any depth, a semicolon only inside brackets, since at depth 0 it
        // separates the atoms of a disjunction.
        if ((depth > 0 && atom[i] == ';') || atom.substr(i, 2) == "..") found = true;
        return !found;
    });
    return found;
}

// The name and top-level argument count of an atom.
std::pair<std::string_view, std::size_t> signature_of(std::string_view atom) {
    if (!atom.empty() && atom[0] == '-') atom.remove_prefix(1);
    std::size_t open = atom.find('(');
    if (open == std::string_view::npos) return {atom, 0};
    return {atom.substr(0, open), split_top(atom.substr(open + 1, atom.size() - open - 2), ',').size()};
}

literal read_literal(std::string_view text) {
    literal l;
    l.text = std::string(text);
    std::string_view rest = text;
    // The double form is tested first because it also starts with `not `. The atom is stored
    // without its negation, while `text` keeps the literal whole for use in rule bodies.
    if (starts_with(rest, "not not ")) {
        l.kind = literal_kind::double_negative;
        rest = trimmed(rest.substr(8));
    } else if (starts_with(rest, "not ")) {
        l.kind = literal_kind::negative;
        rest = trimmed(rest.substr(4));
    } else {
        l.kind = literal_kind::atom;
    }
    if (!atom_like(rest)) {
        // Comparisons and aggregates end up here, negated or not. Their `atom` stays empty, so
        // users of this kind have to work from `text`.
        l.kind = literal_kind::other;
        return l;
    }
    l.atom = std::string(rest);
    l.pooled = pooled(rest);
    return l;
}

// The order of first appearance is kept. It matters because the variables are written as a tuple
// and their values are read back by position.
void add_new(std::vector<std::string>& to, const std::vector<std::string>& from) {
    for (const std::string& v : from)
        if (std::find(to.begin(), to.end(), v) == to.end()) to.push_back(v);
}

// The literals of a body, false when one cannot be followed (a conditional literal).
bool read_body(std::string_view text, std::vector<literal>& out) {
    for (std::string_view part : split_top(text, ',')) {
        // A colon at the top marks a conditional literal; one inside an aggregate's braces is
        // deeper and passes. An empty part, as a trailing comma leaves, also refuses the body.
        if (part.empty() || find_top(part, ":") != std::string_view::npos) return false;
        out.push_back(read_literal(part));
    }
    return true;
}

// One element of a choice: `atom` or `atom : l1, ..., ln`.
bool read_element(std::string_view text, head_element& e) {
    std::size_t colon = find_top(text, ":");
    std::string_view atom = trimmed(text.substr(0, colon));
    // One element that cannot be followed refuses the whole rule, since read_head and read_rule
    // pass the false on. A pool would turn one element into several atoms under a single element
    // number.
    if (!atom_like(atom) || pooled(atom)) return false;
    e.atom = std::string(atom);
    if (colon == std::string_view::npos) return true;
    for (std::string_view part : split_top(text.substr(colon + 1), ',')) {
        literal l = read_literal(part);
        if (part.empty() || l.pooled) return false;
        e.condition.push_back(std::move(l));
    }
    return true;
}

// For a choice such as `1 { a; b } 1` only the text between the braces becomes elements; the
// bounds are not stored. An empty choice is refused, as it has no atom to explain.
bool read_head(std::string_view head, rule& r) {
    std::size_t open = find_top(head, "{");
    if (open != std::string_view::npos) {
        std::size_t close = head.rfind('}');
        if (close == std::string_view::npos || close < open) return false;
        r.kind = head_kind::choice;
        for (std::string_view part : split_top(head.substr(open + 1, close - open - 1), ';')) {
            head_element e;
            if (!read_element(part, e)) return false;
            r.heads.push_back(std::move(e));
        }
        return !r.heads.empty();
    }
    std::vector<std::string_view> parts = split_top(head, ';');
    if (parts.size() == 1) parts = split_top(head, '|');
    r.kind = parts.size() > 1 ? head_kind::disjunction : head_kind::atom;
    for (std::string_view part : parts) {
        if (!atom_like(part) || find_top(part, ",") != std::string_view::npos) return false;
        // A pool in a head of one atom gives each of its atoms; in a disjunction it cannot be told apart.
        if (r.kind == head_kind::disjunction && pooled(part)) return false;
        r.heads.push_back(head_element{std::string(part), {}, {}});
    }
    return true;
}

// A rule of one line, false when it is no rule with a head that can be followed.
bool read_rule(std::string_view line, rule& r) {
    line = trimmed(line);
    // Directives, comments and weak constraints derive no atom, and a line without its final dot
    // is no complete statement.
    if (line.size() < 2 || line.back() != '.' || line[0] == '#' || line[0] == '%' || starts_with(line, ":~"))
        return false;
    line.remove_suffix(1);
    // The later splits ignore whether their walk came to the end, so unbalanced text has to be
    // stopped here.
    if (!walk_text(line, [](std::size_t, int) { return true; })) return false;
    std::size_t arrow = find_top(line, ":-");
    std::string_view head = trimmed(line.substr(0, arrow));
    // An empty head is a constraint, which gives no atom. A `%` outside brackets and strings would
    // start a comment, and text copied from behind it would cut off the generated rules.
    if (head.empty() || find_top(head, "#") != std::string_view::npos || find_top(head, "%") != std::string_view::npos)
        return false;
    if (arrow != std::string_view::npos) {
        std::string_view body = trimmed(line.substr(arrow + 2));
        if (body.empty() || find_top(body, "%") != std::string_view::npos || !read_body(body, r.body)) return false;
        r.body_text = std::string(body);
    }
    if (!read_head(head, r)) return false;
    // The rule's variables: those outside its choice's braces, and in its body outside aggregates.
    if (r.kind != head_kind::choice) r.variables = variables_of(head);
    else r.variables = variables_of(head.substr(0, find_top(head, "{")));
    add_new(r.variables, variables_of(r.body_text));
    for (head_element& e : r.heads) {
        std::vector<std::string> own = variables_of(e.atom);
        for (const literal& l : e.condition) add_new(own, variables_of(l.text));
        for (const std::string& v : own)
            if (std::find(r.variables.begin(), r.variables.end(), v) == r.variables.end()) e.locals.push_back(v);
    }
    return true;
}

std::string tuple(const std::vector<std::string>& items) {
    std::string t = "(";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) t += ',';
        t += items[i];
    }
    // In the solver's language `(X)` is just X, so a tuple of one item needs its comma: `(X,)`. No
    // items give `()`. The function items undoes this.
    if (items.size() == 1) t += ',';
    return t + ")";
}

// With `positive` false, single and double negations come back in one list, in the order of the
// literals. derive walks the same literals with the same exclusions to separate them again.
std::vector<std::string> atoms_of(const std::vector<literal>& literals, bool positive) {
    std::vector<std::string> atoms;
    for (const literal& l : literals) {
        if (l.pooled || l.kind == literal_kind::other) continue;
        if ((l.kind == literal_kind::atom) == positive) atoms.push_back(l.atom);
    }
    return atoms;
}

// The variables of an atom's arguments that it binds: those that stand alone as an argument or in
// a function term, not under arithmetic.
std::vector<std::string> bound_by(std::string_view atom) {
    std::vector<std::string> out;
    std::vector<std::string> all = variables_of(atom);
    for (const std::string& v : all) {
        bool plain = false;
        for (std::size_t at = atom.find(v); at != std::string_view::npos && !plain; at = atom.find(v, at + 1)) {
            std::size_t end = at + v.size();
            bool starts = at > 0 && (atom[at - 1] == '(' || atom[at - 1] == ',');
            bool ends = end < atom.size() && (atom[end] == ')' || atom[end] == ',');
            plain = starts && ends;
        }
        if (plain) out.push_back(v);
    }
    return out;
}

// The variables that unifying an atom with a ground one gives values: those bound_by gives, and
// those of an argument `V + n`, `V - n`, `n + V` or `n - V` (n an integer), which clingo solves for.
std::vector<std::string> bound_by_unifying(std::string_view atom) {
    std::vector<std::string> out = bound_by(atom);
    auto digits = [](std::string_view t) {
        return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    std::size_t start = 0;
    // The loop runs one past the end so that the last piece is closed too. It cuts at brackets of
    // any depth, so arguments of nested function terms are looked at as well.
    for (std::size_t i = 0; i <= atom.size(); ++i) {
        if (i < atom.size() && atom[i] != '(' && atom[i] != ',' && atom[i] != ')') continue;
        std::string part;
        for (char c : atom.substr(start, i - start))
            if (c != ' ') part += c;
        start = i + 1;
        // The search starts at 1, so a leading minus is taken as a sign and not as the operator.
        std::size_t op = part.find_first_of("+-", 1);
        if (op == std::string::npos) continue;
        std::string_view left = std::string_view(part).substr(0, op), right = std::string_view(part).substr(op + 1);
        std::string_view var = digits(left) ? right : digits(right) ? left : std::string_view();
        if (var.empty() || variables_of(var).size() != 1 || variables_of(var)[0] != var) continue;
        if (std::find(out.begin(), out.end(), var) == out.end()) out.emplace_back(var);
    }
    return out;
}

// No variables count as all bound, so a ground atom passes with an empty list.
bool all_in(const std::vector<std::string>& vars, const std::vector<std::string>& bound) {
    return std::all_of(vars.begin(), vars.end(),
                       [&](const std::string& v) { return std::find(bound.begin(), bound.end(), v) != bound.end(); });
}

// The variable a comparison `V = term` gives a value, when the term's are known.
std::string assigned(std::string_view text, const std::vector<std::string>& bound) {
    std::size_t eq = find_top(text, "=");
    if (eq == std::string_view::npos || eq == 0 || text[eq - 1] == '!' || text[eq - 1] == '<' || text[eq - 1] == '>')
        return {};
    std::string_view left = trimmed(text.substr(0, eq));
    std::vector<std::string> vars = variables_of(left);
    if (vars.size() != 1 || vars[0] != left) return {};
    std::string_view right = trimmed(text.substr(eq + 1));
    // An aggregate on the right is accepted without looking at its variables.
    if (!starts_with(right, "#") && !all_in(variables_of(right), bound)) return {};
    return vars[0];
}

// The lines of why `target` does not hold, for one head element of rule number `number`.
void why_not_element(const rule& r, std::size_t number, std::size_t element, std::string_view target,
                     std::string& out) {
    const head_element& e = r.heads[element];
    std::vector<literal> literals = e.condition;
    literals.insert(literals.end(), r.body.begin(), r.body.end());
    std::vector<std::string> bound = bound_by_unifying(e.atom);
    std::vector<std::string> head_vars = variables_of(e.atom);
    std::string prefix = e.atom + " = " + std::string(target);
    // The lambda reads `bound` and `prefix` as they are at the call, so a literal must be labelled
    // before it is added to them. Names and values both come from `bound`, which lets explain_atom
    // pair them by position.
    auto label = [&](long j, const std::string& atom, const std::string& last) {
        std::string names;
        for (const std::string& v : bound) names += (names.empty() ? "" : ",") + v;
        out += "__modasp_whynot(" + std::to_string(number) + "," + std::to_string(element) + "," + std::to_string(j) +
               "," + tuple(bound) + ",\"" +
               names + "\"," + (atom.empty() ? std::string("()") : atom) + ") :- " + prefix + last + ".\n";
    };
    for (std::size_t j = 0; j < literals.size(); ++j) {
        const literal& l = literals[j];
        // Nothing can be told past a pool, but the lines already written for earlier literals
        // stay.
        if (l.pooled) return;
        std::vector<std::string> vars = variables_of(l.kind == literal_kind::other ? l.text : l.atom);
        bool ground = all_in(vars, bound);
        auto tag = "(" + std::to_string(number) + "," + std::to_string(j) + "," + tuple(bound) + ")";
        // While a head variable is still open, as X in `p(X*2)`, a literal gets no label; it only
        // extends the prefix and may bind that variable for the literals after it.
        if (all_in(head_vars, bound)) {
            switch (l.kind) {
            case literal_kind::atom:
            case literal_kind::double_negative:
                if (ground) {
                    label(static_cast<long>(j), l.atom, ", not " + l.atom);
                } else {
                    std::vector<std::string> known = bound;
                    // For q(X,Y) with only X bound, Y gets its values in the helper rule
                    // `__modasp_some(0,0,(X,)) :- p(X) = p(1), q(X,Y).` The label then negates the
                    // helper, which holds no Y, so it fires only if no Y fits.
                    add_new(known, bound_by(l.atom));
                    if (!all_in(vars, known)) return;
                    // No value of its other variables makes it true: a projection says so safely.
                    out += "__modasp_some" + tag + " :- " + prefix + ", " + l.atom + ".\n";
                    label(static_cast<long>(j), "", ", not __modasp_some" + tag);
                }
                break;
            // A negative literal fails when its atom holds, so the atom goes into the body
            // positively and can bind its own variables there. The atom is named in the label only
            // if it was ground beforehand.
            case literal_kind::negative: {
                std::vector<std::string> known = bound;
                add_new(known, bound_by(l.atom));
                if (!all_in(vars, known)) return;
                label(static_cast<long>(j), ground ? l.atom : std::string(), ", " + l.atom);
                break;
            }
            case literal_kind::other:
                if (ground) label(static_cast<long>(j), "", ", not " + l.text);
                break;
            }
        }
        // The literal holds for what follows: it binds what it can, or the rest cannot be told safely.
        if (l.kind == literal_kind::atom) {
            add_new(bound, bound_by(l.atom));
        } else if (!ground) {
            // Only a positive atom or an assignment can bring new variables. After any other
            // literal with an open variable the walk ends, since the prefix would no longer bind
            // all it uses.
            std::string v = l.kind == literal_kind::other ? assigned(l.text, bound) : std::string();
            if (v.empty()) return;
            bound.push_back(v);
        }
        prefix += ", " + l.text;
    }
    // Here every literal holds, so what is missing is that the choice or disjunction picked this
    // atom; -1 says so. A head of one atom needs no such case, as it holds with its body.
    if (r.kind != head_kind::atom && all_in(head_vars, bound)) label(-1, "", "");
}

// A label's arguments: a tuple's items.
std::vector<std::string> items(std::string_view tuple_text) {
    std::vector<std::string> out;
    if (tuple_text.size() < 2 || tuple_text.front() != '(') return out;
    for (std::string_view part : split_top(tuple_text.substr(1, tuple_text.size() - 2), ','))
        if (!part.empty()) out.emplace_back(part);
    return out;
}

std::vector<std::string_view> label_arguments(std::string_view label, std::string_view name) {
    // Requiring a bracket right after the name keeps `__modasp_why` from matching a
    // `__modasp_whynot` label. The size test comes first so that this index stays in range.
    if (!starts_with(label, name) || label.size() < name.size() + 2 || label[name.size()] != '(' || label.back() != ')')
        return {};
    return split_top(label.substr(name.size() + 1, label.size() - name.size() - 2), ',');
}

// Text with a byte that is no digit gives -2 and not -1, because -1 is a valid literal number,
// that of an atom not picked. explain_atom rejects -2 in all three places.
long number_of(std::string_view t) {
    long n = 0;
    bool negative = !t.empty() && t[0] == '-';
    for (char c : t.substr(negative ? 1 : 0)) {
        if (c < '0' || c > '9') return -2;
        n = n * 10 + (c - '0');
    }
    return negative ? -n : n;
}

// A rule instance that holds, as a label gives it.
struct instance {
    std::size_t rule;
    std::size_t element;
    std::string head;
    std::vector<std::string> values, positive, negative;
};

// The tree of `target` from the instances that hold: each atom given by the first instance whose
// positive atoms were all given before it (a queue over the count of those still missing).
tree derive(const std::vector<rule>& rules, std::vector<instance>& found, std::string_view target) {
    std::unordered_map<std::string_view, std::size_t> atom_ids;
    std::vector<std::string_view> atoms;
    auto id_of = [&](std::string_view a) {
        auto [it, fresh] = atom_ids.emplace(a, atoms.size());
        if (fresh) atoms.push_back(a);
        return it->second;
    };
    // Only heads get a number, so a lookup that fails means no label derives the atom. The map's
    // keys point into the strings of `found`, which must stay unmoved while it lives.
    for (const instance& i : found) id_of(i.head);
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::vector<std::size_t> given(atoms.size(), none);
    std::vector<std::size_t> missing(found.size());
    std::vector<std::vector<std::size_t>> waiting(atoms.size());
    std::vector<std::size_t> queue;
    for (std::size_t k = 0; k < found.size(); ++k) {
        missing[k] = found[k].positive.size();
        for (const std::string& p : found[k].positive) {
            auto it = atom_ids.find(p);
            // An atom of a positive literal that no label gives (a part of the program that is not
            // followed): the instance never counts.
            if (it == atom_ids.end()) {
                missing[k] = none;
                break;
            }
        }
        if (missing[k] == none) continue;
        // An atom listed twice is counted twice in `missing` and also waits twice, so the count
        // still comes down to 0.
        for (const std::string& p : found[k].positive) waiting[atom_ids.at(p)].push_back(k);
        if (missing[k] == 0) queue.push_back(k);
    }
    // The queue grows while it is read, hence the index and no iterator. An atom keeps its first
    // instance; later ones for the same head are passed over.
    for (std::size_t at = 0; at < queue.size(); ++at) {
        std::size_t k = queue[at];
        std::size_t a = atom_ids.at(found[k].head);
        if (given[a] != none) continue;
        given[a] = k;
        for (std::size_t w : waiting[a])
            if (missing[w] != none && --missing[w] == 0) queue.push_back(w);
    }
    tree t;
    auto root = atom_ids.find(target);
    // An empty tree tells the caller that the labels give no complete derivation.
    if (root == atom_ids.end() || given[root->second] == none) return t;
    // Each atom's node once, children numbered as they are first reached: an explicit stack.
    std::vector<std::size_t> node_of(atoms.size(), none);
    std::vector<std::size_t> todo{root->second};
    node_of[root->second] = 0;
    t.nodes.emplace_back();
    while (!todo.empty()) {
        std::size_t a = todo.back();
        todo.pop_back();
        instance& i = found[given[a]];
        node& n = t.nodes[node_of[a]];
        n.atom = i.head;
        n.rule = i.rule;
        n.element = i.element;
        n.values = i.values;
        const rule& r = rules[i.rule];
        std::size_t negative_at = 0;
        std::vector<std::size_t> children;
        for (const std::string& p : i.positive) {
            std::size_t b = atom_ids.at(p);
            if (node_of[b] == none) {
                node_of[b] = t.nodes.size();
                t.nodes.emplace_back();
                todo.push_back(b);
            }
            children.push_back(node_of[b]);
        }
        // The negative atoms in the order of the literals: single negations first, as the label lists them.
        std::vector<std::string> negative, double_negative;
        std::vector<const literal*> negated;
        for (const literal& l : r.heads[i.element].condition) negated.push_back(&l);
        for (const literal& l : r.body) negated.push_back(&l);
        for (const literal* l : negated) {
            // The skipped literals have to be the same as in atoms_of, or the counter slips and
            // atoms land at the wrong literal. For `not a, not not b` the label lists a, b, which
            // go to `negative` and `double_negative` in turn.
            if (l->pooled || (l->kind != literal_kind::negative && l->kind != literal_kind::double_negative)) continue;
            if (negative_at >= i.negative.size()) break;
            (l->kind == literal_kind::negative ? negative : double_negative).push_back(i.negative[negative_at++]);
        }
        // The node is looked up again because adding children may have moved the vector's storage,
        // which leaves `n` dangling.
        node& filled = t.nodes[node_of[a]];
        filled.children = std::move(children);
        filled.negative = std::move(negative);
        filled.double_negative = std::move(double_negative);
    }
    return t;
}
}  // namespace

// `a,f(b,c)` gives a and f(b,c). Empty text gives no parts, but a trailing separator gives an
// empty last part, which read_body uses to refuse a body. The parts point into `text`.
std::vector<std::string_view> split_top(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    walk_text(text, [&](std::size_t i, int depth) {
        if (depth == 0 && text[i] == sep) {
            parts.push_back(trimmed(text.substr(start, i - start)));
            start = i + 1;
        }
        return true;
    });
    std::string_view last = trimmed(text.substr(start));
    if (!last.empty() || !parts.empty()) parts.push_back(last);
    return parts;
}

// `f(X,_,Y1,X)` gives X, Y1: an underscore alone is no variable, and repeats are dropped. What
// stands inside braces is left out as local to its aggregate or choice, so `#count{Y : q(Y)} = N`
// gives only N.
std::vector<std::string> variables_of(std::string_view text) {
    std::vector<std::string> vars;
    int braces = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            i = past_string(text, i);
            continue;
        }
        if (c == '{') ++braces;
        if (c == '}') --braces;
        // A capital in the middle of a name, as in `maxSize`, starts nothing. Jumping to the end
        // of each name below keeps its later letters from being tried again.
        if (!(is_upper(c) || c == '_') || (i > 0 && is_name_char(text[i - 1]))) continue;
        std::size_t end = i;
        while (end < text.size() && text[end] == '_') ++end;
        bool variable = end < text.size() && is_upper(text[end]);
        while (end < text.size() && is_name_char(text[end])) ++end;
        std::string name(text.substr(i, end - i));
        i = end - 1;
        if (!variable || braces > 0) continue;
        if (std::find(vars.begin(), vars.end(), name) == vars.end()) vars.push_back(std::move(name));
    }
    return vars;
}

// Lines are counted from 0, skipped ones included, so `line` points into the program text. The
// labels instead use the rule's index in the returned list, so label_lines, why_not_lines and
// explain_atom must all be given that same list.
std::vector<rule> read_rules(std::string_view program) {
    std::vector<rule> rules;
    bool in_script = false, in_statement = false;
    std::size_t number = 0;
    for (std::size_t at = 0; at < program.size(); ++number) {
        std::size_t nl = program.find('\n', at);
        if (nl == std::string_view::npos) nl = program.size();
        std::string_view line = trimmed(program.substr(at, nl - at));
        at = nl + 1;
        if (in_script) {
            in_script = !starts_with(line, "#end");
            continue;
        }
        if (starts_with(line, "#script")) {
            in_script = true;
            continue;
        }
        if (line.empty() || line[0] == '%') continue;
        // A statement of several lines (in a raw block) is not followed.
        bool ends = line.back() == '.';
        // The closing line of a longer statement is skipped as well, since the flag is still set
        // when it is reached; reading resumes on the line after it.
        if (in_statement || !ends) {
            in_statement = !ends;
            continue;
        }
        rule r;
        r.line = number;
        if (read_rule(line, r)) rules.push_back(std::move(r));
    }
    return rules;
}

// Rule 0 `p(X) :- q(X), not r(X).` gives `__modasp_why(0,0,p(X),(X,),(q(X),),(r(X),)) :- q(X), not
// r(X).` The solver thus emits one label for each instance whose body holds, and explain_atom
// reads the six arguments back by position.
std::string label_lines(const std::vector<rule>& rules, std::string_view program) {
    std::string out;
    for (std::size_t k = 0; k < rules.size(); ++k) {
        const rule& r = rules[k];
        std::string positive = tuple(atoms_of(r.body, true));
        for (std::size_t en = 0; en < r.heads.size(); ++en) {
            const head_element& e = r.heads[en];
            std::vector<std::string> vars = r.variables;
            vars.insert(vars.end(), e.locals.begin(), e.locals.end());
            // Condition atoms go before body atoms in both lists; derive counts through the
            // negated literals in this order.
            std::vector<std::string> negative = atoms_of(e.condition, false);
            std::vector<std::string> more = atoms_of(r.body, false);
            negative.insert(negative.end(), more.begin(), more.end());
            std::vector<std::string> given = atoms_of(e.condition, true);
            std::vector<std::string> body_atoms = atoms_of(r.body, true);
            given.insert(given.end(), body_atoms.begin(), body_atoms.end());
            out += "__modasp_why(" + std::to_string(k) + "," + std::to_string(en) + "," + e.atom + "," + tuple(vars) + "," + tuple(given) + "," +
                   tuple(negative) + ")";
            // A head of one atom holds wherever its body does; a choice's or a disjunction's only where
            // it was picked.
            std::string body;
            if (r.kind != head_kind::atom) body = e.atom;
            for (const literal& l : e.condition) body += (body.empty() ? "" : ", ") + l.text;
            // The body is copied as written, so comparisons and aggregates still restrict the
            // label although no tuple lists them.
            if (!r.body_text.empty()) body += (body.empty() ? "" : ", ") + r.body_text;
            out += body.empty() ? ".\n" : " :- " + body + ".\n";
        }
    }
    out += "#show __modasp_why/6.\n#show __modasp_whynot/6.\n";
    // The answers stay those of the program's own #show lines: they are projected on what those show.
    bool projected = false;
    for (std::size_t at = 0; at < program.size();) {
        std::size_t nl = program.find('\n', at);
        if (nl == std::string_view::npos) nl = program.size();
        std::string_view line = trimmed(program.substr(at, nl - at));
        at = nl + 1;
        // The file's own #show lines are kept out, since projecting on labels would tell apart
        // answers that differ only in them.
        if (!starts_with(line, "#show ") || starts_with(line, "#show __modasp_")) continue;
        // The text behind `#show ` is taken with its dot, so `#show p/2.` becomes `#project p/2.`
        out += "#project " + std::string(line.substr(6)) + "\n";
        projected = true;
    }
    // The condition #false keeps this from adding any atom. A bare `#show.` does not match the
    // prefix above, so a program with no other #show line ends here too.
    if (!projected) out += "#project __modasp_nothing : #false.\n";
    return out;
}

std::string why_not_lines(const std::vector<rule>& rules, std::string_view target) {
    std::string out;
    auto wanted = signature_of(target);
    // The signature only narrows the choice of heads. Whether a head such as p(X,2) fits p(1,3) is
    // settled by the solver through the equation in each generated body.
    for (std::size_t k = 0; k < rules.size(); ++k)
        for (std::size_t e = 0; e < rules[k].heads.size(); ++e)
            if (signature_of(rules[k].heads[e].atom) == wanted) why_not_element(rules[k], k, e, target, out);
    return out;
}

answer_why explain_atom(const std::vector<rule>& rules, const std::vector<std::string>& labels,
                        std::string_view target) {
    answer_why why;
    std::vector<instance> found;
    for (const std::string& label : labels) {
        if (label == "__modasp_holds") why.holds = true;
        std::vector<std::string_view> args = label_arguments(label, "__modasp_why");
        if (args.size() == 6) {
            long k = number_of(args[0]), e = number_of(args[1]);
            // The numbers index `rules` here and again in derive, so a label out of range is
            // dropped before anything is stored.
            if (k < 0 || static_cast<std::size_t>(k) >= rules.size() || e < 0 ||
                static_cast<std::size_t>(e) >= rules[static_cast<std::size_t>(k)].heads.size())
                continue;
            found.push_back(instance{static_cast<std::size_t>(k), static_cast<std::size_t>(e), std::string(args[2]),
                                     items(args[3]), items(args[4]), items(args[5])});
            continue;
        }
        args = label_arguments(label, "__modasp_whynot");
        if (args.size() != 6) continue;
        long k = number_of(args[0]), e = number_of(args[1]), j = number_of(args[2]);
        if (k < 0 || static_cast<std::size_t>(k) >= rules.size() || e < 0 ||
            static_cast<std::size_t>(e) >= rules[static_cast<std::size_t>(k)].heads.size() || j < -1)
            continue;
        candidate c;
        c.rule = static_cast<std::size_t>(k);
        c.element = static_cast<std::size_t>(e);
        c.literal = static_cast<int>(j);
        c.values = items(args[3]);
        // The names come as a quoted string; with the quotes cut off, `"X,Y"` splits into X and Y,
        // in step with the values.
        std::string_view names = args[4].size() >= 2 ? args[4].substr(1, args[4].size() - 2) : std::string_view();
        for (std::string_view n : split_top(names, ',')) c.names.emplace_back(n);
        if (args[5] != "()") c.atom = std::string(args[5]);
        why.candidates.push_back(std::move(c));
    }
    // Other rules for the same atom may have failed even though one gave it, so their candidates
    // are thrown away once the atom holds. Without `__modasp_holds` the derivation stays empty.
    if (why.holds) {
        why.candidates.clear();
        why.derivation = derive(rules, found, target);
    }
    std::sort(why.candidates.begin(), why.candidates.end(), [](const candidate& a, const candidate& b) {
        // Values compare as text, so 10 comes before 9. Candidates equal in rule and values have
        // no fixed order among themselves.
        return a.rule != b.rule ? a.rule < b.rule : a.values < b.values;
    });
    return why;
}

}  // namespace derivation
