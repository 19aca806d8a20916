// The checker's reader: each statement's declarations into the tables, its uses of names into the
// record of uses, a rule's by the one walk.
#include "check/reader.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "parser/layout.h"
#include "parser/symbols.h"
#include "parser/target_text.h"
#include "support/text.h"

namespace check {

namespace {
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

void reader::sort_declared(const sort_declaration* d) {
    for (const sort_list* l = d->sort_list; l; l = l->next) {
        int a = tables_.name_id(l->sort->name);
        tables_.declared_sorts.insert(a);
        if (!l->sort->subsort_name) continue;
        int b = tables_.name_id(l->sort->subsort_name);
        tables_.declared_sorts.insert(b);
        tables_.supersorts[b].push_back(a);
        tables_.subsorts[a].push_back(b);
        tables_.subsorts_changed();
    }
}

int reader::sort_used(const sort* s) {
    int id = tables_.name_id(s->name);
    uses_.sort_uses.push_back({id, s->where});
    return id;
}

void reader::objects_declared(const object_declaration* d, span where) {
    std::size_t bounds_from = where.begin;
    for (const object_list* o = d->object_list; o; o = o->next) {
        int s = sort_used(o->object->sort);
        tables_.object_group_sorts.insert(s);
        tables_.sorts_with_objects.insert(s);
        integer_objects& ints = tables_.sort_integers[s];
        std::vector<int>& names = tables_.sort_object_names[s];
        // A list of a million new names makes as many lookups in a table far larger than a cache:
        // each name's place in it is fetched a few names ahead of its lookup.
        constexpr int lookahead = 8;
        const object_value_list* ahead = o->object->object_value_list;
        for (int i = 0; i < lookahead && ahead; ++i, ahead = ahead->next)
            if (ahead->object_value && ahead->object_value->name) tables_.prefetch_name(ahead->object_value->name);
        for (const object_value_list* l = o->object->object_value_list; l; l = l->next) {
            if (ahead) {
                if (ahead->object_value && ahead->object_value->name) tables_.prefetch_name(ahead->object_value->name);
                ahead = ahead->next;
            }
            if (const number_range* r = l->number_range) {
                range_seen(r, where, bounds_from, true);
                if (r->low_name || r->high_name)
                    ints.unknown = true;
                else
                    ints.ranges.emplace_back(r->low, r->high == no_bound ? r->low : r->high);
            } else if (const object_value* v = l->object_value) {
                if (v->name) {
                    int object = tables_.name_id(v->name);
                    tables_.object_sorts.add(object, s);
                    names.push_back(object);
                } else
                    ints.ranges.emplace_back(v->number, v->number);
            }
        }
    }
}

void reader::constants_declared(const constant_declaration* d) {
    for (const constant_list* c = d->constant_list; c; c = c->next) {
        int value_sort = sort_used(c->constant->sort);
        for (const constant_value_list* l = c->constant->constant_value_list; l; l = l->next) {
            const constant_value* v = l->constant_value;
            constant_info info{{}, value_sort, ses_.diag.source.locate(v->where).line, v->where};
            for (const sort_list* a = v->argument_sort_list; a; a = a->next)
                info.argument_sorts.push_back(sort_used(a->sort));
            int name = tables_.name_id(v->name);
            key k = key_of(name, static_cast<int>(info.argument_sorts.size()));
            auto [it, added] = tables_.constants.try_emplace(k, std::move(info));
            if (!added) uses_.redeclarations.push_back({k, v->where, it->second.line});
            tables_.constant_arity.try_emplace(name, key_arity(k));
        }
    }
}

void reader::variables_declared(const variable_declaration* d) {
    for (const variable_list* v = d->variable_list; v; v = v->next) {
        int s = sort_used(v->variable->sort);
        for (const variable_value_list* l = v->variable->variable_value_list; l; l = l->next)
            tables_.variable_sorts.try_emplace(tables_.name_id(l->variable_value->name), s);
    }
}

// Text in the target dialect: a domain line declares its variables (of a sort we do not follow);
// a raw block may define any name it mentions. Comments and the other directives define nothing.
// A directive line's #domain statements declare their variables (of a sort the checker does not
// follow); the names of a raw block may be defined there.
void reader::target_text(const ::statement& st) {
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
            if (d.substr(0, 5) == "show " || d.substr(0, 5) == "show\t" || d.substr(0, 5) == "hide " ||
                d.substr(0, 5) == "hide\t") {
                show_seen(target_text::trim(d.substr(5)), place, d[0] == 'h');
                return;
            }
            if (d.substr(0, 6) == "const " || d.substr(0, 6) == "const\t") {
                std::string_view rest = target_text::trim(d.substr(6));
                std::size_t n = 0;
                while (n < rest.size() && target_text::name_char(rest[n])) ++n;
                if (n) tables_.const_names.insert(tables_.name_id(rest.substr(0, n)));
                if (n) const_seen(rest, place(rest));
                return;
            }
            if (d.substr(0, 7) != "domain " && d.substr(0, 7) != "domain\t") return;
            target_text::read_items(d.substr(6), [&](item_kind i, std::string_view w) {
                if (i == item_kind::variable) tables_.variable_sorts.try_emplace(tables_.name_id(w), unknown_sort);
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
            tables_.raw_names.insert(tables_.name_id(w));
            if (after_const) tables_.const_names.insert(tables_.name_id(w));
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
            show_seen(whole, place, false);
            show_state = 0;
        } else {
            show_state = i == item_kind::hash_word && w == "#show" ? 1 : 0;
        }
    });
}

// The first place in within, from offset from on, where word stands as a whole word beside
// "..", or within itself; from moves past it, so that the bounds of one declaration are found
// in one pass over it.
span reader::bound_in(span within, std::string_view word, std::size_t& from) {
    const std::string& bytes = ses_.diag.source.bytes();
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
// Kept with the range, which the judgement reads once every #const is known.
void reader::range_seen(const number_range* r, span within, std::size_t& from, bool declares) {
    if (!r->low_name && !r->high_name) return;
    range_use range{r->low, r->high, -1, -1, within, declares};
    if (r->low_name) {
        range.low_name = tables_.name_id(r->low_name);
        range.where = bound_in(within, r->low_name, from);
        uses_.range_bounds.push_back({range.low_name, range.where});
    }
    if (r->high_name) {
        range.high_name = tables_.name_id(r->high_name);
        range.where = bound_in(within, r->high_name, from);
        uses_.range_bounds.push_back({range.high_name, range.where});
    }
    uses_.named_ranges.push_back(range);
}

// "NAME = INTEGER" of a #const line (rest), with value the place of the text after the name: its
// value as clingo reads it, which wraps an integer outside 32 bits. Another value (an expression,
// a name) is not followed.
void reader::const_seen(std::string_view rest, span value) {
    std::size_t n = 0;
    while (n < rest.size() && target_text::name_char(rest[n])) ++n;
    int name = tables_.name_id(rest.substr(0, n));
    std::string_view v = target_text::trim(rest.substr(n));
    if (v.substr(0, 1) != "=") return;
    v = target_text::trim(v.substr(1));
    if (!v.empty() && v.back() == '.') v = target_text::trim(v.substr(0, v.size() - 1));
    std::size_t digits = v.substr(0, 1) == "-" ? 1 : 0;
    if (digits == v.size()) return;
    std::uint32_t wrapped = 0;
    unsigned long long magnitude = 0;
    for (char c : v.substr(digits)) {
        if (c < '0' || c > '9') return;
        wrapped = wrapped * 10u + static_cast<std::uint32_t>(c - '0');
        magnitude = std::min(magnitude * 10 + static_cast<unsigned>(c - '0'), 1ull << 40);
    }
    if (digits) wrapped = 0u - wrapped;
    int read_as = static_cast<int>(wrapped);
    tables_.const_values.try_emplace(name, read_as);
    if (magnitude > (digits ? 2147483648ull : 2147483647ull)) {
        std::size_t at = value.begin + static_cast<std::size_t>(v.data() - rest.data());
        uses_.wide_consts.push_back({name, read_as, span{at, at + v.size()}});
    }
}

// "name/arity" of a #show or a #hide (nothing when it is another form of the directive).
template <class Place>
void reader::show_seen(std::string_view d, Place&& place, bool hides) {
    // "#show name." names the atoms of name/0.
    std::size_t slash = d.find('/');
    if (slash == 0) return;
    std::string_view name = target_text::trim(d.substr(0, slash));
    std::string_view number = slash == std::string_view::npos ? "0" : target_text::trim(d.substr(slash + 1));
    if (name.empty() || !std::islower(static_cast<unsigned char>(name[0])) || number.empty() || number.size() > 6)
        return;
    for (char c : name)
        if (!target_text::name_char(c)) return;
    int arity = 0;
    for (char c : number) {
        if (c < '0' || c > '9') return;
        arity = arity * 10 + (c - '0');
    }
    uses_.shows.push_back({tables_.name_id(name), arity, place(d), hides});
}

key reader::atom_key(const atom* a) { return key_of(tables_.name_id(a->name), argument_count(a)); }

// What a single term stands for: an object name, an integer, a variable, or something else.
value reader::value_of(const arithmetic_expression* e) {
    const term* t = single_term(e);
    if (!t) return {value_kind::none, 0};
    if (t->is_variable) return {value_kind::variable, tables_.name_id(t->child.variable)};
    if (t->kind == term_kind::atom)
        return t->child.atom->term_list ? value{value_kind::none, 0}
                                        : value{value_kind::name, tables_.name_id(t->child.atom->name)};
    const number_range* r = t->child.number_range;
    if (r->high == no_bound && !r->low_name && !r->high_name) return {value_kind::integer, r->low};
    return {value_kind::none, 0};
}

// True when the value v given to constant k (as its value, or as the argument of that index) can
// never be found out of its sort, whatever follows: the constant is declared (its first
// declaration holds), and the value is a variable of no followed sort, one of a sort within the
// argument's or sharing an object with the value sort, or an object or integer already in the sort.
// Such a use is judged here and not kept; the others wait for the model to be complete.
bool reader::use_settled(key k, const value& v, int argument) {
    auto c = tables_.constants.find(k);
    if (c == tables_.constants.end()) return false;
    int sort = argument < 0 ? c->second.value_sort : c->second.argument_sorts[static_cast<std::size_t>(argument)];
    if (v.kind != value_kind::variable) return tables_.surely_in(v, sort);
    auto declared = tables_.variable_sorts.find(v.v);
    if (declared == tables_.variable_sorts.end()) return false;
    int s = declared->second;
    return s == unknown_sort || (argument < 0 ? tables_.surely_meet(s, sort) : tables_.within(s, sort));
}

void reader::value_used(key k, const value& v, span where, bool lone) {
    if (!use_settled(k, v, -1)) uses_.value_uses.push_back({k, v, where, lone});
}

// The atom's own uses and its arguments' (the walk reads the arguments' expressions).
void reader::atom_seen(const atom* a) {
    key k = atom_key(a);
    // The arity class speaks of atoms that are no constant and no sort's: one that is already
    // either stays so, and a #show of its name asks nothing of it.
    if (!tables_.constants.count(k) && !tables_.is_sort_atom(k)) uses_.atom_uses.push_back({k, a->where});
    int i = 0;
    for (const term_list* l = a->term_list; l; l = l->next, ++i) {
        const arithmetic_expression* e = l->arithmetic_expression;
        value v = value_of(e);
        if (v.kind != value_kind::none && !use_settled(k, v, i))
            uses_.argument_uses.push_back({k, i, v, single_term(e)->where});
    }
}

bool reader::enter(const formula* g, place_in_rule& c) {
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

void reader::element(const aggregate*, walk::part p, place_in_rule& c) {
    c.in_aggregate = true;
    c.positive = p != walk::part::negated_element;
    if (p == walk::part::condition) c.head = false;
}

bool reader::enter(const arithmetic_expression* e, place_in_rule& c) {
    if (e->kind == expression_kind::absolute || e->kind == expression_kind::operation ||
        e->kind == expression_kind::unary_minus)
        c.arithmetic = true;
    return true;
}

bool reader::enter(const term* t, place_in_rule& c) {
    if (t->is_variable) {
        auto [it, added] = rule_variables_.try_emplace(tables_.name_id(t->child.variable), variable_count{0, t->where});
        variable_count& v = it->second;
        ++v.count;
        if (t->where.begin < v.where.begin) v.where = t->where;
        v.bound = v.bound || (c.binding && !c.in_aggregate);
        v.outside = v.outside || !c.in_aggregate;
        v.in_choice = v.in_choice || (c.in_aggregate && c.head);
        v.bound_inside = v.bound_inside || (c.binding && c.in_aggregate);
    } else if (t->kind == term_kind::number_or_variable) {
        std::size_t from = t->where.begin;
        range_seen(t->child.number_range, t->where, from, false);
    } else if (t->kind == term_kind::atom) {
        // The atom on the left of an equation was noted with its atomic formula.
        if (t->child.atom != equation_atom_) {
            if (c.arithmetic) uses_.number_uses.push_back({atom_key(t->child.atom), t->child.atom->where});
            atom_seen(t->child.atom);
        }
        c.arithmetic = false;
    }
    return true;
}

// "f(A) = v" (or "!=") with an atom on the left: its value and the equation between constants.
void reader::equation_seen(const atom* left, const arithmetic_expression* right, span where) {
    key k = atom_key(left);
    value v = value_of(right);
    if (v.kind != value_kind::none) value_used(k, v, single_term(right)->where, false);
    if (const atom* r = single_atom(right)) uses_.constant_equations.push_back({k, atom_key(r), where});
}

// What a head gives a constant: the value written, or any when it is no object or integer. A
// head above the constant's declaration gives it nothing: the translation does not know it there.
void reader::derived_seen(key k, const arithmetic_expression* right, bool lone) {
    if (!tables_.constants.count(k)) return;
    derived_values& d = tables_.derived[k];
    if (lone) {
        d.names.insert(tables_.name_id("true"));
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
void reader::fact_seen(const formula* head, const formula* whole) {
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
    if (tables_.constants.count(atom_key(left))) tables_.derived[atom_key(left)].any = true;
}

// "f(X) == v" or "v == f(X)", with the "==" when the atom is on its left.
void reader::double_equal_seen(const equality* e) {
    if (const atom* left = single_atom(e->left)) {
        std::size_t end = e->where.end, at = left->where.end;
        const std::string& bytes = ses_.diag.source.bytes();
        std::size_t op = bytes.find("==", at);
        span op_at = op != std::string::npos && op + 2 <= end ? span{op, op + 2} : span{};
        uses_.compares.push_back({atom_key(left), left->where, op_at, true});
    }
    if (const atom* right = single_atom(e->right)) uses_.compares.push_back({atom_key(right), right->where, {}, false});
}

bool reader::enter(const atomic_formula* a, place_in_rule& c) {
    bool head = c.head;
    c.binding = !head && c.positive && a->kind == atomic_formula_kind::equality &&
                a->child.equality->form != equality_form::double_equal;
    c.arithmetic = false;
    equation_atom_ = nullptr;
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
                uses_.right_constants.push_back({atom_key(right), right->where});
            break;
        }
        key k = atom_key(left);
        // A constant declared before its atom stays declared there: the classes that read formula
        // atoms have nothing to say of it.
        auto declared = tables_.constants.find(k);
        bool undeclared = declared == tables_.constants.end();
        if (undeclared || declared->second.where.begin >= left->where.begin)
            uses_.formula_atoms.push_back({k, left->where, e->lone_atom, undeclared && e->lone_atom});
        if (head) {
            tables_.heads.insert(k);
            derived_seen(k, e->right, e->lone_atom);
        }
        atom_seen(left);
        equation_atom_ = left;
        if (e->lone_atom) {
            if (!undeclared) value_used(k, {value_kind::name, tables_.name_id("true")}, left->where, true);
        } else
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
                uses_.right_constants.push_back({atom_key(right), right->where});
        } else {
            if (left) uses_.number_uses.push_back({atom_key(left), left->where});
            if (const atom* right = single_atom(q->right)) uses_.number_uses.push_back({atom_key(right), right->where});
        }
        break;
    }
    case atomic_formula_kind::aggregate: break;
    }
    return true;
}

// "a | b & c" and "a <- b <- c" group from the left without saying so.
void reader::grouping_seen(const formula* f) {
    if (!f->left) return;
    formula_form outer = f->form, inner = f->left->form;
    if ((outer == formula_form::conjunction && inner == formula_form::disjunction) ||
        (outer == formula_form::disjunction && inner == formula_form::conjunction) ||
        (is_implication(outer) && is_implication(inner)))
        uses_.groupings.push_back({f->op_at, outer, inner});
}

void reader::rule_seen(const rule* r) {
    const formula_rule* fr = r->formula_rule;
    const formula* f = fr->formula;
    // The head: what the implications at the top point to; a rule without one is all head. The
    // head is read first, then the bodies from the innermost out.
    rule_parts_.clear();
    // A chain of implications is refused by the clingo mode, whose error says where the period is.
    if (std::size_t at = missing_period_at(ses_.diag.source.bytes(), f);
        at != std::string_view::npos && !is_implication(f->left->form))
        uses_.missing_periods.push_back(at);
    if (fr->constraint) {
        rule_parts_.emplace_back(f, false);
    } else {
        for (;;) {
            if (f->form == formula_form::left_implication) {
                grouping_seen(f);
                rule_parts_.emplace_back(f->right, false);
                f = f->left;
            } else if (f->form == formula_form::right_implication) {
                grouping_seen(f);
                rule_parts_.emplace_back(f->left, false);
                f = f->right;
            } else {
                fact_seen(f, fr->formula);
                rule_parts_.emplace_back(f, true);
                break;
            }
        }
    }
    for (auto part = rule_parts_.rbegin(); part != rule_parts_.rend(); ++part) {
        place_in_rule c;
        c.head = part->second;
        rule_walk_.formula(part->first, *this, c);
    }
    variables_judged();
}

// The variables of the rule or optimisation element just read: unbound, or alone in it. A declared
// variable is neither, and stays declared: only the undeclared ones are kept for the end, when a
// later declaration may have covered them.
void reader::variables_judged() {
    for (const auto& [name, count] : rule_variables_) {
        if (tables_.variable_sorts.count(name)) continue;
        // A variable of a choice must be bound by its condition or the body.
        if (!count.bound && (count.outside || (count.in_choice && !count.bound_inside)))
            uses_.unbound_variables.push_back({name, count.where});
        else if (count.count == 1 && count.outside)  // inside an aggregate, a lone variable is counted over
            uses_.lone_variables.push_back({name, count.where});
    }
    rule_variables_.clear();
}

// Each element of an optimisation is read as a rule whose body is its condition: the weight, the
// priority and the tuple bind nothing, and the weight and the priority are numbers.
void reader::optimization_seen(const optimization* o) {
    for (const optimization_element_list* l = o->elements; l; l = l->next) {
        const optimization_element* e = l->element;
        if (e->condition) rule_walk_.formula(e->condition, *this, place_in_rule{});
        for (const arithmetic_expression* number : {e->weight, e->priority}) {
            if (!number) continue;
            if (const atom* a = single_atom(number)) uses_.weights.push_back({atom_key(a), a->where});
            place_in_rule c;
            c.arithmetic = true;
            rule_walk_.expression(number, *this, c);
        }
        for (const term_list* t = e->terms; t; t = t->next)
            rule_walk_.expression(t->arithmetic_expression, *this, place_in_rule{});
        variables_judged();
    }
}

void reader::statement(const ::statement& s) {
    switch (s.kind) {
    case statement_kind::sort_declaration: sort_declared(s.child.sort_declaration); break;
    case statement_kind::object_declaration: objects_declared(s.child.object_declaration, s.where); break;
    case statement_kind::constant_declaration: constants_declared(s.child.constant_declaration); break;
    case statement_kind::variable_declaration: variables_declared(s.child.variable_declaration); break;
    case statement_kind::rule: rule_seen(s.child.rule); break;
    case statement_kind::optimization: optimization_seen(s.child.optimization); break;
    case statement_kind::asp_text: target_text(s); break;
    }
}

}  // namespace check
