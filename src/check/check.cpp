// The checker. Per statement it notes declarations in tables and the uses of names in short
// records; at the end every use is judged against the complete tables. Formulas and expressions are
// walked with explicit stacks, so deep nesting costs heap, not stack. All of a run's state is the
// checker's own (checker::impl): two checkers know nothing of each other.
#include "check/check.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "parser/records.h"
#include "parser/target_text.h"
#include "parser/walk.h"
#include "support/diagnostics.h"
#include "support/text.h"

namespace {
// A name with its number of arguments.
using key = std::uint64_t;
key key_of(int name, int arity) {
    return (static_cast<key>(static_cast<std::uint32_t>(name)) << 32) | static_cast<std::uint32_t>(arity);
}
int key_name(key k) { return static_cast<int>(k >> 32); }
int key_arity(key k) { return static_cast<int>(k & 0xffffffffu); }

// Declarations.
struct constant_info {
    std::vector<int> argument_sorts;
    int value_sort;
    int line;
    span where;  // the name in its declaration
};
// The values that heads can give a constant: named ones, or any when a head's value is a variable
// or an expression.
struct derived_values {
    bool any = false;  // or a fact gives it a value for every argument
    std::unordered_set<int> names;
    std::unordered_set<int> integers;
};
struct show_use {
    int name;
    int arity;
    span where;  // of "name/arity"
};
struct compare_use {
    key k;
    span where;  // the constant's atom
    span op;     // "==", when the constant is on its left; empty otherwise
    bool left;
};
struct integer_objects {
    std::vector<std::pair<int, int>> ranges;
    bool unknown = false;  // a range with a bound written as a name
};
constexpr int unknown_sort = -1;

// Uses, judged at the end.
struct sort_use {
    int sort;
    span where;
};
struct atom_use {
    key k;
    span where;
};
struct formula_atom {
    key k;
    span where;
    bool lone;  // read as atom = true
};
enum class value_kind : unsigned char { none, name, integer, variable };
struct value {
    value_kind kind;
    int v;  // the name's number or the integer
};
struct value_use {
    key k;
    value val;
    span where;
    bool lone;
};
struct argument_use {
    key k;
    int index;
    value val;
    span where;
};
struct constant_equation {
    key left;
    key right;
    span where;
};
struct variable_use {
    int name;
    span where;
};

// Warnings, given in input order at the end.
struct finding {
    warning_class c;
    span where;
    std::string text;
    // A suggested replacement of the text at fix_where (none when empty).
    span fix_where;
    std::string replacement;
};

// Rules: the variables of the rule being read, and the walks' stacks.
struct variable_count {
    int count;
    span where;                 // the first occurrence
    bool bound = false;         // in a positive body literal outside aggregates
    bool outside = false;       // somewhere outside aggregates
    bool in_choice = false;     // in an element of an aggregate in the head
    bool bound_inside = false;  // in a positive literal of an aggregate in the body, or of a condition
};
// Where the walk of a rule stands, passed down from a node to its parts.
struct place_in_rule {
    bool head = false;
    bool positive = true;       // in the body, under no negation and in no implication there
    bool in_aggregate = false;  // an element or condition of an aggregate
    bool binding = false;       // in a positive equation of the body: its variables are bound
    bool arithmetic = false;    // an operand of arithmetic
};

// What is known of the objects of a sort, its subsorts' included.
struct sort_members {
    bool open;     // no object declaration names the sort or a subsort: its objects come from elsewhere
    bool unknown;  // some integers are bounded by names
    std::vector<std::pair<int, int>> ranges;  // sorted, merged
    std::vector<int> names;                   // the object names, sorted, each once
};

// True when a becomes b by one edit: a byte inserted, removed or replaced, or two neighbours swapped.
bool one_edit_apart(std::string_view a, std::string_view b) {
    if (a.size() > b.size()) std::swap(a, b);
    if (b.size() - a.size() > 1 || a == b) return false;
    std::size_t i = 0;
    while (i < a.size() && a[i] == b[i]) ++i;
    if (a.size() < b.size()) return a.substr(i) == b.substr(i + 1);
    if (a.substr(i + 1) == b.substr(i + 1)) return true;
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] && a.substr(i + 2) == b.substr(i + 2);
}

// Suggestions are looked for in the first findings of a class only, so that a model with many
// misspelt names and many objects costs no more than a linear pass.
constexpr int suggestion_searches = 64;

std::string plural(int n, const char* word) { return std::to_string(n) + ' ' + word + (n == 1 ? "" : "s"); }

int arity_of(const atom* a) {
    int n = 0;
    for (const term_list* l = a->term_list; l; l = l->next) ++n;
    return n;
}

// The term of a single-term expression, or null.
const term* single_term(const arithmetic_expression* e) {
    return e->kind == expression_kind::single_term ? e->left.term : nullptr;
}

const atom* single_atom(const arithmetic_expression* e) {
    const term* t = single_term(e);
    return t && t->kind == term_kind::atom ? t->child.atom : nullptr;
}

bool is_implication(formula_form f) {
    return f == formula_form::left_implication || f == formula_form::right_implication;
}
}  // namespace

struct checker::impl {
    explicit impl(session& s) : ses(s) {
        // The prelude's sort: boolean, with true and false.
        int boolean = name_id("boolean");
        declared_sorts.insert(boolean);
        sorts_with_objects.insert(boolean);
        object_sorts[name_id("true")].push_back(boolean);
        object_sorts[name_id("false")].push_back(boolean);
        sort_object_names[boolean] = {name_id("true"), name_id("false")};
    }

    session& ses;

    // Names (of sorts, objects, constants, variables) by number.
    std::unordered_map<std::string, int> name_ids;
    std::vector<std::string> names;

    // Declarations.
    std::unordered_map<key, constant_info> constants;
    std::unordered_map<int, int> constant_arity;             // a constant's name: the arity it was first declared with
    std::unordered_set<int> declared_sorts;                  // introduced by a sort declaration
    std::unordered_set<int> object_group_sorts;              // named by an object declaration
    std::unordered_map<int, std::vector<int>> supersorts;    // b: every a of "a >> b"
    std::unordered_map<int, std::vector<int>> subsorts;      // a: every b of "a >> b"
    std::unordered_map<int, std::vector<int>> object_sorts;  // an object name: the sorts it was declared in
    std::unordered_map<int, std::vector<int>> sort_object_names;  // a sort: the object names declared in it
    std::unordered_map<int, integer_objects> sort_integers;
    std::unordered_set<int> sorts_with_objects;
    std::unordered_map<int, int> variable_sorts;  // a declared variable: its sort, or unknown_sort
    std::unordered_set<key> heads;
    std::unordered_set<int> raw_names;    // lower-case words of raw blocks: names defined there
    std::unordered_set<int> const_names;  // names of #const statements, and those given to the solver

    // Uses.
    std::vector<sort_use> sort_uses;
    std::vector<atom_use> atom_uses;  // every atom and term with a name, for arity
    std::vector<formula_atom> formula_atoms;
    std::vector<value_use> value_uses;
    std::vector<argument_use> argument_uses;
    std::vector<atom_use> number_uses;  // terms inside arithmetic or an ordering comparison
    std::vector<constant_equation> constant_equations;
    std::vector<atom_use> right_constants;  // "X = f(Y)": a constant on the right of a term
    std::vector<variable_use> lone_variables;
    std::vector<variable_use> unbound_variables;  // undeclared, and bound by no positive literal
    std::vector<variable_use> range_bounds;       // names that bound a range
    std::vector<show_use> shows;
    std::vector<compare_use> compares;
    std::unordered_map<key, derived_values> derived;

    std::vector<finding> findings;

    // The rule being read: its variables, the formulas it is made of (its head and bodies), the
    // walk over them, and the atom on the left of the equation being read.
    std::unordered_map<int, variable_count> rule_variables;
    std::vector<std::pair<const formula*, bool>> rule_parts;
    walk::walker<place_in_rule> rule_walk;
    const atom* equation_atom = nullptr;

    // Sorts at the end: a sort and its subsorts, by the supersort declarations, followed transitively.
    std::unordered_map<key, bool> subsort_memo;
    std::unordered_map<int, sort_members> members_memo;
    std::unordered_map<key, bool> disjoint_memo;
    std::vector<int> sort_queue;
    std::unordered_set<int> sort_seen;

    bool parse_finished = false;
    bool judged = false;

    int name_id(std::string_view s) {
        auto [it, added] = name_ids.try_emplace(std::string(s), static_cast<int>(names.size()));
        if (added) names.emplace_back(s);
        return it->second;
    }

    std::string shown(key k) const {
        return said(key_name(k)) + '/' + std::to_string(key_arity(k));
    }
    const std::string& name_of(int id) const { return names[static_cast<std::size_t>(id)]; }
    // A name as a message says it: a very long one is cut, as an excerpt is.
    std::string said(int id) const { return cut_like_excerpt(name_of(id)); }

    void note(warning_class c, span where, std::string text, span fix_where = {}, std::string replacement = {}) {
        if (ses.diag.warnings.enabled(c))
            findings.push_back({c, where, std::move(text), fix_where, std::move(replacement)});
    }

    // The text at where, as a message quotes it: a long one is cut.
    std::string excerpt(span where) {
        std::string_view text = ses.diag.source.excerpt(where);
        return text.size() <= 40 ? std::string(text) : std::string(text.substr(0, 37)) + "...";
    }

    // Declarations.

    void sort_declared(const sort_declaration* d) {
        for (const sort_list* l = d->sort_list; l; l = l->next) {
            int a = name_id(l->sort->name);
            declared_sorts.insert(a);
            if (!l->sort->subsort_name) continue;
            int b = name_id(l->sort->subsort_name);
            declared_sorts.insert(b);
            supersorts[b].push_back(a);
            subsorts[a].push_back(b);
        }
    }

    int sort_used(const sort* s) {
        int id = name_id(s->name);
        sort_uses.push_back({id, s->where});
        return id;
    }

    void objects_declared(const object_declaration* d, span where) {
        std::size_t bounds_from = where.begin;
        for (const object_list* o = d->object_list; o; o = o->next) {
            int s = sort_used(o->object->sort);
            object_group_sorts.insert(s);
            sorts_with_objects.insert(s);
            for (const object_value_list* l = o->object->object_value_list; l; l = l->next) {
                if (const number_range* r = l->number_range) {
                    range_seen(r, where, bounds_from);
                    integer_objects& ints = sort_integers[s];
                    if (r->low_name || r->high_name)
                        ints.unknown = true;
                    else
                        ints.ranges.emplace_back(r->low, r->high == no_bound ? r->low : r->high);
                } else if (const object_value* v = l->object_value) {
                    if (v->name) {
                        int object = name_id(v->name);
                        object_sorts[object].push_back(s);
                        sort_object_names[s].push_back(object);
                    } else
                        sort_integers[s].ranges.emplace_back(v->number, v->number);
                }
            }
        }
    }

    void constants_declared(const constant_declaration* d) {
        for (const constant_list* c = d->constant_list; c; c = c->next) {
            int value_sort = sort_used(c->constant->sort);
            for (const constant_value_list* l = c->constant->constant_value_list; l; l = l->next) {
                const constant_value* v = l->constant_value;
                constant_info info{{}, value_sort, ses.diag.source.locate(v->where).line, v->where};
                for (const sort_list* a = v->argument_sort_list; a; a = a->next)
                    info.argument_sorts.push_back(sort_used(a->sort));
                int name = name_id(v->name);
                key k = key_of(name, static_cast<int>(info.argument_sorts.size()));
                auto [it, added] = constants.try_emplace(k, std::move(info));
                if (!added) {
                    note(warning_class::redeclared, v->where,
                         "constant " + shown(k) + " is declared again (first on line " +
                             std::to_string(it->second.line) + ")");
                }
                constant_arity.try_emplace(name, key_arity(k));
            }
        }
    }

    void variables_declared(const variable_declaration* d) {
        for (const variable_list* v = d->variable_list; v; v = v->next) {
            int s = sort_used(v->variable->sort);
            for (const variable_value_list* l = v->variable->variable_value_list; l; l = l->next)
                variable_sorts.try_emplace(name_id(l->variable_value->name), s);
        }
    }

    // Text in the target dialect: a domain line declares its variables (of a sort we do not follow);
    // a raw block may define any name it mentions. Comments and the other directives define nothing.
    // A directive line's #domain statements declare their variables (of a sort the checker does not
    // follow); the names of a raw block may be defined there.
    void target_text(const ::statement& st) {
        using target_text::item_kind;
        text_kind kind = st.asp_kind;
        if (kind == text_kind::comment || kind == text_kind::block_comment) return;
        std::string s = text_string(st.child.asp_text);
        // The text's first byte in the input: a directive line's is its statement's, a raw
        // block's the one after "#BEGIN_ASP".
        std::size_t base = st.where.begin + (kind == text_kind::raw_block ? 10 : 0);
        auto place = [&](std::string_view part) {
            std::size_t b = base + static_cast<std::size_t>(part.data() - s.data());
            return span{b, b + part.size()};
        };
        if (kind == text_kind::directive) {
            target_text::split_directive_line(s, [&](target_text::part_kind k, std::string_view d) {
                if (k != target_text::part_kind::statement) return;
                if (d.substr(0, 1) == "#") d.remove_prefix(1);
                if (d.substr(0, 5) == "show " || d.substr(0, 5) == "show\t") {
                    show_seen(target_text::trim(d.substr(5)), place);
                    return;
                }
                if (d.substr(0, 6) == "const " || d.substr(0, 6) == "const\t") {
                    std::string_view rest = target_text::trim(d.substr(6));
                    std::size_t n = 0;
                    while (n < rest.size() && target_text::name_char(rest[n])) ++n;
                    if (n) const_names.insert(name_id(rest.substr(0, n)));
                    return;
                }
                if (d.substr(0, 7) != "domain " && d.substr(0, 7) != "domain\t") return;
                target_text::read_items(d.substr(6), [&](item_kind i, std::string_view w) {
                    if (i == item_kind::variable) variable_sorts.try_emplace(name_id(w), unknown_sort);
                });
            });
            return;
        }
        bool after_const = false;
        // "#show name/arity" as items: how far it has been read (1: #show, 2: the name, 3: the slash).
        int show_state = 0;
        std::string_view show_name;
        target_text::read_items(s, [&](item_kind i, std::string_view w) {
            if (i == item_kind::name) {
                raw_names.insert(name_id(w));
                if (after_const) const_names.insert(name_id(w));
            }
            after_const = i == item_kind::hash_word && w == "#const";
            if (show_state == 1 && i == item_kind::name) {
                show_name = w;
                show_state = 2;
            } else if (show_state == 2 && w == "/") {
                show_state = 3;
            } else if (show_state == 3 && i == item_kind::number) {
                std::string_view whole(show_name.data(),
                                       static_cast<std::size_t>(w.data() + w.size() - show_name.data()));
                show_seen(whole, place);
                show_state = 0;
            } else {
                show_state = i == item_kind::hash_word && w == "#show" ? 1 : 0;
            }
        });
    }

    // The first place in within, from offset from on, where word stands as a whole word beside
    // "..", or within itself; from moves past it, so that the bounds of one declaration are found
    // in one pass over it.
    span bound_in(span within, std::string_view word, std::size_t& from) {
        const std::string& bytes = ses.diag.source.bytes();
        std::size_t end = std::min(within.end, bytes.size());
        auto beside_dots = [&](std::size_t b, std::size_t e) {
            while (b > 0 && (bytes[b - 1] == ' ' || bytes[b - 1] == '\t')) --b;
            while (e < bytes.size() && (bytes[e] == ' ' || bytes[e] == '\t')) ++e;
            return (b >= 2 && bytes[b - 1] == '.' && bytes[b - 2] == '.') ||
                   (e + 1 < bytes.size() && bytes[e] == '.' && bytes[e + 1] == '.');
        };
        for (std::size_t at = std::max(from, within.begin); at < end;) {
            std::size_t found = bytes.find(word, at);
            if (found == std::string::npos || found + word.size() > end) break;
            std::size_t after = found + word.size();
            bool starts = found == 0 || !target_text::name_char(bytes[found - 1]);
            bool ends = after >= bytes.size() || !target_text::name_char(bytes[after]);
            if (starts && ends && beside_dots(found, after)) {
                from = after;
                return span{found, after};
            }
            at = found + 1;
        }
        return within;
    }

    // A range's bounds written as names, which the program must define by #const.
    void range_seen(const number_range* r, span within, std::size_t& from) {
        if (r->low_name) range_bounds.push_back({name_id(r->low_name), bound_in(within, r->low_name, from)});
        if (r->high_name) range_bounds.push_back({name_id(r->high_name), bound_in(within, r->high_name, from)});
    }

    // "name/arity" of a #show (nothing when it is another form of the directive).
    template <class Place>
    void show_seen(std::string_view d, Place&& place) {
        std::size_t slash = d.find('/');
        if (slash == std::string_view::npos || slash == 0) return;
        std::string_view name = target_text::trim(d.substr(0, slash));
        std::string_view number = target_text::trim(d.substr(slash + 1));
        if (name.empty() || !std::islower(static_cast<unsigned char>(name[0])) || number.empty() || number.size() > 6)
            return;
        for (char c : name)
            if (!target_text::name_char(c)) return;
        int arity = 0;
        for (char c : number) {
            if (c < '0' || c > '9') return;
            arity = arity * 10 + (c - '0');
        }
        shows.push_back({name_id(name), arity, place(d)});
    }

    // Rules.

    key atom_key(const atom* a) { return key_of(name_id(a->name), arity_of(a)); }

    // What a single term stands for: an object name, an integer, a variable, or something else.
    value value_of(const arithmetic_expression* e) {
        const term* t = single_term(e);
        if (!t) return {value_kind::none, 0};
        if (t->is_variable) return {value_kind::variable, name_id(t->child.variable)};
        if (t->kind == term_kind::atom)
            return t->child.atom->term_list ? value{value_kind::none, 0}
                                            : value{value_kind::name, name_id(t->child.atom->name)};
        const number_range* r = t->child.number_range;
        if (r->high == no_bound && !r->low_name && !r->high_name) return {value_kind::integer, r->low};
        return {value_kind::none, 0};
    }

    // The atom's own uses and its arguments' (the walk reads the arguments' expressions).
    void atom_seen(const atom* a) {
        key k = atom_key(a);
        atom_uses.push_back({k, a->where});
        int i = 0;
        for (const term_list* l = a->term_list; l; l = l->next, ++i) {
            const arithmetic_expression* e = l->arithmetic_expression;
            value v = value_of(e);
            if (v.kind != value_kind::none) argument_uses.push_back({k, i, v, single_term(e)->where});
        }
    }

    // The walk of a rule. An atomic formula's parts are read last first: the order the uses were
    // always recorded in, which decides the findings of a class that get a suggestion.
    static constexpr walk::order parts = walk::order::last_first;

    bool enter(const formula* g, place_in_rule& c) {
        switch (g->form) {
        case formula_form::atomic:
        case formula_form::parentheses: break;
        case formula_form::negation: c.positive = false; break;
        case formula_form::conjunction:
        case formula_form::disjunction: grouping_seen(g); break;
        case formula_form::left_implication:
        case formula_form::right_implication:
            // An implication inside a formula binds nothing: either side may be false.
            grouping_seen(g);
            c.head = false;
            c.positive = false;
            break;
        }
        return true;
    }

    void element(const aggregate*, walk::part p, place_in_rule& c) {
        c.in_aggregate = true;
        c.positive = p != walk::part::negated_element;
        if (p == walk::part::condition) c.head = false;
    }

    bool enter(const arithmetic_expression* e, place_in_rule& c) {
        if (e->kind == expression_kind::absolute || e->kind == expression_kind::operation ||
            e->kind == expression_kind::unary_minus)
            c.arithmetic = true;
        return true;
    }

    bool enter(const term* t, place_in_rule& c) {
        if (t->is_variable) {
            auto [it, added] = rule_variables.try_emplace(name_id(t->child.variable), variable_count{0, t->where});
            variable_count& v = it->second;
            ++v.count;
            if (t->where.begin < v.where.begin) v.where = t->where;
            v.bound = v.bound || (c.binding && !c.in_aggregate);
            v.outside = v.outside || !c.in_aggregate;
            v.in_choice = v.in_choice || (c.in_aggregate && c.head);
            v.bound_inside = v.bound_inside || (c.binding && c.in_aggregate);
        } else if (t->kind == term_kind::number_or_variable) {
            std::size_t from = t->where.begin;
            range_seen(t->child.number_range, t->where, from);
        } else if (t->kind == term_kind::atom) {
            // The atom on the left of an equation was noted with its atomic formula.
            if (t->child.atom != equation_atom) {
                if (c.arithmetic) number_uses.push_back({atom_key(t->child.atom), t->child.atom->where});
                atom_seen(t->child.atom);
            }
            c.arithmetic = false;
        }
        return true;
    }

    // "f(A) = v" (or "!=") with an atom on the left: its value and the equation between constants.
    void equation_seen(const atom* left, const arithmetic_expression* right, span where) {
        key k = atom_key(left);
        value v = value_of(right);
        if (v.kind != value_kind::none) value_uses.push_back({k, v, single_term(right)->where, false});
        if (const atom* r = single_atom(right)) constant_equations.push_back({k, atom_key(r), where});
    }

    // What a head gives a constant: the value written, or any when it is no object or integer. A
    // head above the constant's declaration gives it nothing: the translation does not know it there.
    void derived_seen(key k, const arithmetic_expression* right, bool lone) {
        if (!constants.count(k)) return;
        derived_values& d = derived[k];
        if (lone) {
            d.names.insert(name_id("true"));
            return;
        }
        value v = value_of(right);
        if (v.kind == value_kind::name)
            d.names.insert(v.v);
        else if (v.kind == value_kind::integer)
            d.integers.insert(v.v);
        else
            d.any = true;
    }

    // A fact "f(X, Y) = v." (or "p(X)."), its arguments all variables: the constant has a value
    // for every argument, and no value is missing.
    void fact_seen(const formula* head, const formula* whole) {
        while (head->form == formula_form::parentheses) head = head->left;
        if (head != whole && whole->form != formula_form::parentheses) return;  // a rule with a body
        if (head->form != formula_form::atomic || head->atomic_formula->kind != atomic_formula_kind::equality) return;
        const equality* e = head->atomic_formula->child.equality;
        const atom* left = single_atom(e->left);
        if (!left || e->form == equality_form::double_equal) return;
        for (const term_list* l = left->term_list; l; l = l->next) {
            const term* t = single_term(l->arithmetic_expression);
            if (!t || !t->is_variable) return;
        }
        if (constants.count(atom_key(left))) derived[atom_key(left)].any = true;
    }

    // "f(X) == v" or "v == f(X)", with the "==" when the atom is on its left.
    void double_equal_seen(const equality* e) {
        if (const atom* left = single_atom(e->left)) {
            std::size_t end = e->where.end, at = left->where.end;
            const std::string& bytes = ses.diag.source.bytes();
            std::size_t op = bytes.find("==", at);
            span op_at = op != std::string::npos && op + 2 <= end ? span{op, op + 2} : span{};
            compares.push_back({atom_key(left), left->where, op_at, true});
        }
        if (const atom* right = single_atom(e->right)) compares.push_back({atom_key(right), right->where, {}, false});
    }

    bool enter(const atomic_formula* a, place_in_rule& c) {
        bool head = c.head;
        c.binding = !head && c.positive && a->kind == atomic_formula_kind::equality &&
                    a->child.equality->form != equality_form::double_equal;
        c.arithmetic = false;
        equation_atom = nullptr;
        switch (a->kind) {
        case atomic_formula_kind::equality: {
            const equality* e = a->child.equality;
            if (e->form == equality_form::double_equal) {
                double_equal_seen(e);
                break;
            }
            const atom* left = single_atom(e->left);
            if (!left) {
                if (const atom* right = single_atom(e->right))
                    right_constants.push_back({atom_key(right), right->where});
                break;
            }
            key k = atom_key(left);
            formula_atoms.push_back({k, left->where, e->lone_atom});
            if (head) {
                heads.insert(k);
                derived_seen(k, e->right, e->lone_atom);
            }
            atom_seen(left);
            equation_atom = left;
            if (e->lone_atom)
                value_uses.push_back({k, {value_kind::name, name_id("true")}, left->where, true});
            else
                equation_seen(left, e->right, e->where);
            break;
        }
        case atomic_formula_kind::comparison: {
            const inequality* q = a->child.inequality;
            const atom* left = single_atom(q->left);
            if (q->op == comparison_op::not_equal) {
                if (left)
                    equation_seen(left, q->right, q->where);
                else if (const atom* right = single_atom(q->right))
                    right_constants.push_back({atom_key(right), right->where});
            } else {
                if (left) number_uses.push_back({atom_key(left), left->where});
                if (const atom* right = single_atom(q->right)) number_uses.push_back({atom_key(right), right->where});
            }
            break;
        }
        case atomic_formula_kind::aggregate: break;
        }
        return true;
    }

    // "a | b & c" and "a <- b <- c" group from the left without saying so.
    void grouping_seen(const formula* f) {
        if (!f->left) return;
        formula_form outer = f->form, inner = f->left->form;
        span op{f->op_at, f->op_at + (is_implication(outer) ? 2 : 1)};
        if ((outer == formula_form::conjunction && inner == formula_form::disjunction) ||
            (outer == formula_form::disjunction && inner == formula_form::conjunction)) {
            note(warning_class::grouping, op,
                 std::string("'") + (outer == formula_form::conjunction ? "&" : "|") + "' after '" +
                     (inner == formula_form::conjunction ? "&" : "|") +
                     "' without parentheses: the left part is grouped first");
        } else if (is_implication(outer) && is_implication(inner)) {
            note(warning_class::grouping, op,
                 "implications chained without parentheses: the left one is grouped first");
        }
    }

    void rule_seen(const rule* r) {
        const formula_rule* fr = r->formula_rule;
        const formula* f = fr->formula;
        // The head: what the implications at the top point to; a rule without one is all head. The
        // head is read first, then the bodies from the innermost out.
        rule_parts.clear();
        if (fr->constraint) {
            rule_parts.emplace_back(f, false);
        } else {
            for (;;) {
                if (f->form == formula_form::left_implication) {
                    grouping_seen(f);
                    rule_parts.emplace_back(f->right, false);
                    f = f->left;
                } else if (f->form == formula_form::right_implication) {
                    grouping_seen(f);
                    rule_parts.emplace_back(f->left, false);
                    f = f->right;
                } else {
                    fact_seen(f, fr->formula);
                    rule_parts.emplace_back(f, true);
                    break;
                }
            }
        }
        for (auto part = rule_parts.rbegin(); part != rule_parts.rend(); ++part) {
            place_in_rule c;
            c.head = part->second;
            rule_walk.formula(part->first, *this, c);
        }
        for (const auto& [name, count] : rule_variables) {
            // A variable of a choice must be bound by its condition or the body.
            if (!count.bound && (count.outside || (count.in_choice && !count.bound_inside)))
                unbound_variables.push_back({name, count.where});
            else if (count.count == 1 && count.outside)  // inside an aggregate, a lone variable is counted over
                lone_variables.push_back({name, count.where});
        }
        rule_variables.clear();
    }

    // The record type, not checker::statement, which this scope would find first.
    void statement_seen(const ::statement& s) {
        switch (s.kind) {
        case statement_kind::sort_declaration: sort_declared(s.child.sort_declaration); break;
        case statement_kind::object_declaration: objects_declared(s.child.object_declaration, s.where); break;
        case statement_kind::constant_declaration: constants_declared(s.child.constant_declaration); break;
        case statement_kind::variable_declaration: variables_declared(s.child.variable_declaration); break;
        case statement_kind::rule: rule_seen(s.child.rule); break;
        case statement_kind::asp_text: target_text(s); break;
        }
    }

    // True when sort s is sort a or one of its subsorts.
    bool within(int s, int a) {
        if (s == a) return true;
        key k = key_of(s, a);
        auto found = subsort_memo.find(k);
        if (found != subsort_memo.end()) return found->second;
        bool result = false;
        sort_queue.assign(1, s);
        sort_seen.clear();
        sort_seen.insert(s);
        while (!sort_queue.empty() && !result) {
            int x = sort_queue.back();
            sort_queue.pop_back();
            auto up = supersorts.find(x);
            if (up == supersorts.end()) continue;
            for (int y : up->second) {
                if (y == a) result = true;
                if (sort_seen.insert(y).second) sort_queue.push_back(y);
            }
        }
        subsort_memo.emplace(k, result);
        return result;
    }

    const sort_members& members(int a) {
        auto found = members_memo.find(a);
        if (found != members_memo.end()) return found->second;
        sort_members m{true, false, {}, {}};
        // Sort a and everything below it, each once.
        sort_queue.assign(1, a);
        sort_seen.clear();
        sort_seen.insert(a);
        while (!sort_queue.empty()) {
            int s = sort_queue.back();
            sort_queue.pop_back();
            if (sorts_with_objects.count(s)) m.open = false;
            auto objects = sort_object_names.find(s);
            if (objects != sort_object_names.end())
                m.names.insert(m.names.end(), objects->second.begin(), objects->second.end());
            auto ints = sort_integers.find(s);
            if (ints != sort_integers.end()) {
                m.unknown = m.unknown || ints->second.unknown;
                m.ranges.insert(m.ranges.end(), ints->second.ranges.begin(), ints->second.ranges.end());
            }
            auto down = subsorts.find(s);
            if (down == subsorts.end()) continue;
            for (int b : down->second)
                if (sort_seen.insert(b).second) sort_queue.push_back(b);
        }
        std::sort(m.ranges.begin(), m.ranges.end());
        std::vector<std::pair<int, int>> merged;
        for (const auto& r : m.ranges) {
            if (!merged.empty() && static_cast<long long>(r.first) <= static_cast<long long>(merged.back().second) + 1)
                merged.back().second = std::max(merged.back().second, r.second);
            else
                merged.push_back(r);
        }
        m.ranges.swap(merged);
        std::sort(m.names.begin(), m.names.end());
        m.names.erase(std::unique(m.names.begin(), m.names.end()), m.names.end());
        return members_memo.emplace(a, std::move(m)).first->second;
    }

    // False only when the value is known not to be an object of sort a.
    bool may_be_in(const value& v, int a) {
        const sort_members& m = members(a);
        if (m.open) return true;
        if (v.kind == value_kind::integer) {
            if (m.unknown) return true;
            auto it = std::upper_bound(m.ranges.begin(), m.ranges.end(), std::pair<int, int>{v.v, INT32_MAX});
            return it != m.ranges.begin() && std::prev(it)->second >= v.v;
        }
        auto sorts = object_sorts.find(v.v);
        if (sorts == object_sorts.end()) return true;  // not an object: a name defined elsewhere
        for (int s : sorts->second)
            if (within(s, a)) return true;
        return false;
    }

    std::string value_text(const value& v) const {
        return v.kind == value_kind::integer ? std::to_string(v.v) : said(v.v);
    }

    // True when the name may stand for something other than an object: a constant of any arity (a
    // term then), a sort, a name of raw text or a #const.
    bool named_elsewhere(int name) const {
        return constant_arity.count(name) || is_sort_name(name) || raw_names.count(name) || const_names.count(name);
    }

    // True when the value is a name that no declaration makes an object while the objects of sort a
    // are all declared: a misspelling, or a variable written in lower case.
    bool undeclared_object(const value& v, int a) {
        if (v.kind != value_kind::name || object_sorts.count(v.v) || named_elsewhere(v.v)) return false;
        return !members(a).open;
    }

    // The one object of sort a that is one edit away from the name, or the declared variable of a
    // sort within a that differs from it in the case of its first letter alone (t for T, which is
    // taken before the objects); -1 when there is none or more than one.
    int suggestion(int name, int a, int& searches) {
        if (searches >= suggestion_searches) return -1;
        ++searches;
        const std::string& written = name_of(name);
        int found = -1;
        bool several = false;
        for (int o : members(a).names) {
            if (!one_edit_apart(written, name_of(o))) continue;
            several = several || found >= 0;
            found = o;
        }
        if (several) found = -1;
        for (const auto& [v, sort] : variable_sorts) {
            const std::string& c = name_of(v);
            if (sort != unknown_sort && c.size() == written.size() && c.substr(1) == written.substr(1) &&
                c[0] != written[0] &&
                std::tolower(static_cast<unsigned char>(c[0])) ==
                    std::tolower(static_cast<unsigned char>(written[0])) &&
                within(sort, a))
                return v;
        }
        return found;
    }

    // A finding about an undeclared name, with the edit that would put the suggestion in its place.
    void note_undeclared(warning_class c, span where, const value& v, int a, const std::string& context,
                         int& searches) {
        std::string text = said(v.v) + " is no declared object (" + context + ")";
        int s = suggestion(v.v, a, searches);
        if (s < 0) {
            note(c, where, std::move(text));
            return;
        }
        note(c, where, text + ": did you mean " + said(s) + "?", where, name_of(s));
    }

    // True when sorts a and b are known to have no object in common.
    bool disjoint(int a, int b) {
        key k = a < b ? key_of(a, b) : key_of(b, a);
        auto found = disjoint_memo.find(k);
        if (found != disjoint_memo.end()) return found->second;
        const sort_members& x = members(a);
        const sort_members& y = members(b);
        bool result = !x.open && !y.open && !x.unknown && !y.unknown;
        for (std::size_t i = 0, j = 0; result && i < x.names.size() && j < y.names.size();) {
            if (x.names[i] == y.names[j])
                result = false;
            else if (x.names[i] < y.names[j])
                ++i;
            else
                ++j;
        }
        for (std::size_t i = 0, j = 0; result && i < x.ranges.size() && j < y.ranges.size();) {
            if (x.ranges[i].second < y.ranges[j].first)
                ++i;
            else if (y.ranges[j].second < x.ranges[i].first)
                ++j;
            else
                result = false;
        }
        disjoint_memo.emplace(k, result);
        return result;
    }

    bool is_sort_name(int name) const { return declared_sorts.count(name) || object_group_sorts.count(name); }

    // True when the name, with this arity, is a sort's own predicate.
    bool is_sort_atom(key k) const { return key_arity(k) == 1 && is_sort_name(key_name(k)); }

    void judge_uses() {
        const warning_set& on = ses.diag.warnings;
        for (const sort_use& u : sort_uses)
            if (!declared_sorts.count(u.sort))
                note(warning_class::sort, u.where, "sort " + said(u.sort) + " is not declared");

        for (const atom_use& u : atom_uses) {
            if (constants.count(u.k) || is_sort_atom(u.k)) continue;
            auto declared = constant_arity.find(key_name(u.k));
            if (declared == constant_arity.end()) continue;
            note(warning_class::arity, u.where,
                 shown(u.k) + " is not declared: " + said(key_name(u.k)) + " takes " +
                     plural(declared->second, "argument"));
        }

        for (const formula_atom& u : formula_atoms) {
            if (constants.count(u.k) || is_sort_atom(u.k) || constant_arity.count(key_name(u.k))) continue;
            if (!u.lone) {
                note(warning_class::equation, u.where,
                     shown(u.k) + " is not declared: the equation compares two terms");
            } else if (heads.count(u.k) || raw_names.count(key_name(u.k))) {
                if (!on.enabled(warning_class::equation)) continue;
                std::string text = excerpt(u.where);
                note(warning_class::equation, u.where,
                     shown(u.k) + " is not declared: " + text + " reads as " + text + " = true");
            } else if (key_arity(u.k) == 0 && name_of(key_name(u.k)) == "not") {
                // "p <- q & not." : the word before the period is a name, not a negation.
                note(warning_class::undefined, u.where,
                     "'not' before '.' is read as an atom named not: a negation needs a formula after it");
            } else {
                note(warning_class::undefined, u.where, shown(u.k) + " is not declared and occurs in no head");
            }
        }

        int value_searches = 0, argument_searches = 0;
        for (const value_use& u : value_uses) {
            auto c = constants.find(u.k);
            if (c == constants.end() || !on.enabled(warning_class::value)) continue;
            int vs = c->second.value_sort;
            const std::string sort = said(vs);
            if (u.val.kind == value_kind::variable) {
                auto v = variable_sorts.find(u.val.v);
                if (v == variable_sorts.end() || v->second == unknown_sort || !disjoint(v->second, vs)) continue;
                note(warning_class::value, u.where,
                     "variable " + said(u.val.v) + " ranges over " + said(v->second) + ", not " + sort +
                         " (the value sort of " + shown(u.k) + ")");
                continue;
            }
            if (undeclared_object(u.val, vs)) {
                note_undeclared(warning_class::value, u.where, u.val, vs,
                                "the value sort of " + shown(u.k) + " is " + sort, value_searches);
                continue;
            }
            if (may_be_in(u.val, vs)) continue;
            if (u.lone)
                note(warning_class::value, u.where,
                     shown(u.k) + " has values in " + sort + ": alone it reads as " + excerpt(u.where) + " = true");
            else
                note(warning_class::value, u.where,
                     value_text(u.val) + " is not in " + sort + ", the value sort of " + shown(u.k));
        }

        for (const argument_use& u : argument_uses) {
            auto c = constants.find(u.k);
            if (c == constants.end()) continue;
            int a = c->second.argument_sorts[static_cast<std::size_t>(u.index)];
            std::string where = "argument " + std::to_string(u.index + 1) + " of " + shown(u.k);
            if (u.val.kind == value_kind::variable) {
                auto v = variable_sorts.find(u.val.v);
                if (v == variable_sorts.end() || v->second == unknown_sort || within(v->second, a)) continue;
                note(warning_class::argument, u.where,
                     "variable " + said(u.val.v) + " ranges over " + said(v->second) + ", not " + said(a) +
                         " (" + where + ")");
            } else if (undeclared_object(u.val, a)) {
                if (on.enabled(warning_class::argument))
                    note_undeclared(warning_class::argument, u.where, u.val, a, where + " is in " + said(a),
                                    argument_searches);
            } else if (!may_be_in(u.val, a)) {
                note(warning_class::argument, u.where,
                     value_text(u.val) + " is not in " + said(a) + " (" + where + ")");
            }
        }

        for (const atom_use& u : number_uses) {
            if (!constants.count(u.k) || !on.enabled(warning_class::value_unused)) continue;
            note(warning_class::value_unused, u.where,
                 "constant " + shown(u.k) + " used as a number: name its value, " + excerpt(u.where) +
                     " = V, and use V");
        }

        for (const constant_equation& u : constant_equations) {
            if (!constants.count(u.left) || !constants.count(u.right)) continue;
            if (key_arity(u.right) == 0 && object_sorts.count(key_name(u.right))) continue;  // an object of that name
            note(warning_class::equation, u.where,
                 "equation between constants " + shown(u.left) + " and " + shown(u.right) +
                     ": compare their values through a variable");
        }

        for (const atom_use& u : right_constants) {
            if (!constants.count(u.k) || (key_arity(u.k) == 0 && object_sorts.count(key_name(u.k)))) continue;
            note(warning_class::equation, u.where,
                 "constant " + shown(u.k) + " on the right is a term, not its value: write " + excerpt(u.where) +
                     " on the left");
        }

        for (const compare_use& u : compares) {
            if (!constants.count(u.k)) continue;
            std::string atom = excerpt(u.where);
            std::string text = "'==' compares the term " + atom + ", never its value";
            if (u.left)
                note(warning_class::compare, u.where, text + ": write " + atom + " = ...", u.op, "=");
            else
                note(warning_class::compare, u.where, text + ": write " + atom + " = ... on the left");
        }

        for (const formula_atom& u : formula_atoms) {
            auto c = constants.find(u.k);
            if (c == constants.end() || c->second.where.begin < u.where.begin) continue;
            note(warning_class::order, u.where,
                 "constant " + shown(u.k) + " is declared only on line " + std::to_string(c->second.line) +
                     ": the translation does not know it here and reads " + excerpt(u.where) +
                     " as an undeclared atom");
        }

        if (!ses.opt.partial && on.enabled(warning_class::total)) judge_totals();

        for (const variable_use& u : range_bounds) {
            if (const_names.count(u.name)) continue;
            note(warning_class::range, u.where,
                 "range bound " + said(u.name) + " is no #const of the program: define it with #const " +
                     said(u.name) + " = N. (or give the solver -c " + said(u.name) + "=N)");
        }

        if (!ses.opt.as2trans && !ses.opt.smt) {
            for (const show_use& u : shows) {
                auto declared = constant_arity.find(u.name);
                if (declared == constant_arity.end() || u.arity == 0 || constants.count(key_of(u.name, u.arity - 1)) ||
                    is_sort_atom(key_of(u.name, u.arity)))
                    continue;
                std::string arity = '/' + std::to_string(declared->second + 1);
                note(warning_class::show, u.where,
                     "no atom of " + said(u.name) + " has " + plural(u.arity, "argument") + ": the constant " +
                         shown(key_of(u.name, declared->second)) + " is shown as " + said(u.name) + arity +
                         ", with its value",
                     u.where, name_of(u.name) + arity);
            }
        }

        for (const variable_use& u : unbound_variables) {
            if (variable_sorts.count(u.name)) continue;
            note(warning_class::unsafe, u.where,
                 "variable " + said(u.name) +
                     " is unsafe: no variable declaration covers it and no positive literal of the body binds it");
        }

        for (const variable_use& u : lone_variables) {
            if (variable_sorts.count(u.name)) continue;
            note(warning_class::variable, u.where,
                 "variable " + said(u.name) + " is not declared and occurs only once in its rule");
        }
    }

    // Without -p every constant takes exactly one value: one that no head can give is never taken,
    // so the constant is forced to the other, or there is no answer set. Booleans only: a sort of
    // several values may be wider than the values a model gives on purpose, but a boolean with no
    // rule for false is the classic trap. A constant that no head names is left alone (unused, or
    // defined where the checker does not look), and so is one given for all arguments by a fact.
    void judge_totals() {
        int boolean = name_id("boolean"), yes = name_id("true"), no = name_id("false");
        if (members(boolean).names.size() != 2 || !members(boolean).ranges.empty()) return;  // boolean extended
        for (const auto& [k, c] : constants) {
            if (c.value_sort != boolean || raw_names.count(key_name(k))) continue;
            auto d = derived.find(k);
            if (d == derived.end() || d->second.any) continue;
            bool has_true = d->second.names.count(yes) > 0, has_false = d->second.names.count(no) > 0;
            if (has_true == has_false) continue;  // both, or neither (the value class speaks then)
            std::string value = has_true ? "false" : "true", other = has_true ? "true" : "false";
            std::string name = said(key_name(k));
            std::string rule;
            if (key_arity(k) == 0)
                rule = has_true ? " (" + name + " = false <- not " + name + ".)"
                                : " (" + name + " <- not " + name + " = false.)";
            note(warning_class::total, c.where,
                 "no rule, choice or fact gives " + shown(k) + " the value " + value + ": without -p it must be " +
                     other + " everywhere, or there is no answer set; write a rule for " + value + rule +
                     ", or translate with -p");
        }
    }

    // The findings in input order: by offset, with a radix sort (linear), stable for equal offsets.
    void give_findings() {
        std::vector<const finding*> ordered, other;
        for (const finding& f : findings) ordered.push_back(&f);
        other.resize(ordered.size());
        std::size_t largest = 0;
        for (const finding& f : findings) largest = std::max(largest, f.where.begin);
        for (int shift = 0; shift < 64 && (largest >> shift) != 0; shift += 16) {
            std::vector<std::size_t> counts((1u << 16) + 1, 0);
            for (const finding* f : ordered) ++counts[((f->where.begin >> shift) & 0xffff) + 1];
            for (std::size_t i = 1; i < counts.size(); ++i) counts[i] += counts[i - 1];
            for (const finding* f : ordered) other[counts[(f->where.begin >> shift) & 0xffff]++] = f;
            ordered.swap(other);
        }
        for (const finding* f : ordered) {
            std::vector<fix> fixes;
            if (!f->replacement.empty()) {
                position p = ses.diag.source.locate(f->fix_where);
                fixes.push_back(fix{p.line, p.column, p.line, p.end_column, f->replacement});
            }
            ses.diag.warn(f->c, f->where, f->text, std::move(fixes));
        }
    }
};

checker::checker(session& s) : impl_(std::make_unique<impl>(s)) { s.diag.keep_source = true; }

checker::~checker() = default;

void checker::constants_given(const std::vector<std::string>& names) {
    for (const std::string& n : names) impl_->const_names.insert(impl_->name_id(n));
}

void checker::statement(const ::statement& s) { impl_->statement_seen(s); }

void checker::end_of_input() { impl_->parse_finished = true; }

void checker::finish() {
    // After a syntax error the model is not whole: judging what was read would mislead, unless the
    // parse recovered, read every other statement and reached the end of the input.
    if (impl_->judged || !impl_->parse_finished || (impl_->ses.syntax_error_seen && !impl_->ses.opt.recover)) return;
    impl_->judged = true;
    impl_->judge_uses();
    impl_->give_findings();
}
