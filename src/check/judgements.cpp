// The checker's judgements, one function per warning class, and the table that finds a class's
// function by the class. A class that another reader gives as it goes (the clingo printer's) has a
// judgement that says so and does nothing.
#include "check/judgements.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "parser/layout.h"

namespace check {

namespace {
std::string plural(int n, const char* word) { return std::to_string(n) + ' ' + word + (n == 1 ? "" : "s"); }

const char* connective(formula_form f) { return f == formula_form::conjunction ? "&" : "|"; }

class judgements {
  public:
    judgements(session& s, tables& t, const uses& u, judged& out) : ses_(s), tables_(t), uses_(u), out_(out) {}

#define MODASP_JUDGEMENT(id, name, description) void judge_##id();
    MODASP_WARNING_CLASSES(MODASP_JUDGEMENT)
#undef MODASP_JUDGEMENT

    // The text of a finding, and its suggested edit.
    finding_text say(const finding& f);

  private:
    // A finding whose text is made when it is shown, from the use it is about (its index in the
    // class's vector of uses; variant tells which text, extra holds what the judging found).
    void note(warning_class c, span where, std::size_t use, std::uint8_t variant = 0, int extra = -1) {
        out_.findings.push_back({c, variant, where, static_cast<std::uint32_t>(use), extra});
    }
    // A finding of a rare class, its text made at once.
    void note(warning_class c, span where, std::string text, span fix_where = {}, std::string replacement = {}) {
        note(c, where, out_.texts.size(), made_text);
        out_.texts.push_back({std::move(text), fix_where, std::move(replacement)});
    }

    // The text at where, as a message quotes it: a long one is cut.
    std::string excerpt(span where) {
        std::string_view text = ses_.diag.source.excerpt(where);
        return text.size() <= 40 ? std::string(text) : std::string(text.substr(0, 37)) + "...";
    }

    // The text about constant k's atom at where, written alone, whose value sort lacks true.
    std::string lone_text(key k, span where) {
        return tables_.shown(k) + " has values in " + tables_.said(tables_.constants.at(k).value_sort) +
               ": alone it reads as " + excerpt(where) + " = true";
    }

    // The text about an undeclared name, with the edit that would put the suggestion s (none when
    // negative) in its place.
    finding_text undeclared_text(span where, const value& v, int s, const std::string& context) {
        std::string text = tables_.said(v.v) + " is no declared object (" + context + ")";
        if (s < 0) return {std::move(text), {}, {}};
        return {text + ": did you mean " + tables_.said(s) + "?", where, std::string(tables_.name_of(s))};
    }

    // The value clingo gives a range's bound, when it is known: a number, or a #const line's integer
    // that the solver's options do not override.
    bool bound_value(int written, int name, long long& v) const {
        if (name < 0) {
            v = written;
            return true;
        }
        auto c = tables_.const_values.find(name);
        if (c == tables_.const_values.end() || tables_.given_consts.count(name)) return false;
        v = c->second;
        return true;
    }
    std::string bound_text(int written, int name) const {
        return name < 0 ? std::to_string(written) : tables_.said(name);
    }

    // A range whose #const bounds leave a sort without its objects, or give more than grounding can
    // go through.
    void note_range_size(const range_use& u) {
        constexpr long long groundable = 10'000'000;
        long long low = 0, high = 0;
        if (u.high == no_bound && !u.high_name) return;
        if (!bound_value(u.low, u.low_name, low) || !bound_value(u.high, u.high_name, high)) return;
        std::string range = bound_text(u.low, u.low_name) + ".." + bound_text(u.high, u.high_name);
        auto with_value = [&](int written, int name, long long v) {
            return name < 0 ? std::to_string(written) : tables_.said(name) + " (" + std::to_string(v) + ")";
        };
        if (high < low) {
            if (u.declares)
                note(warning_class::range, u.where,
                     "range " + range + " is empty: " + with_value(u.high, u.high_name, high) + " is below " +
                         with_value(u.low, u.low_name, low) + ", so it declares no object");
        } else if (high - low + 1 > groundable) {
            note(warning_class::range, u.where,
                 "range " + range + " holds " + std::to_string(high - low + 1) +
                     " objects: grounding more than ten million does not end");
        }
    }

    // A #show of a name/arity that nothing of the model has: no constant, sort, head, raw block or
    // atom anywhere (one used in a body alone is the undefined class's) gives the name.
    void note_unknown_show(const show_use& u, int& searches) {
        key k = key_of(u.name, u.arity);
        if (tables_.heads.count(k) || tables_.is_sort_atom(k) || tables_.raw_names.count(u.name)) return;
        if (used_atoms_.empty())
            for (std::size_t i = 0; i < uses_.atom_uses.size(); ++i) used_atoms_.insert(uses_.atom_uses[i].k);
        if (used_atoms_.count(k)) return;
        std::string text = "no constant, sort or atom of the model is " + tables_.shown(k);
        key s = tables_.shown_suggestion(k, true, searches);
        if (!s) {
            note(warning_class::show, u.where,
                 text + (u.hides ? ": there is nothing to hide" : ": clingo shows nothing of it"));
            return;
        }
        note(warning_class::show, u.where, text + ": did you mean " + tables_.shown(s) + "?", u.where,
             std::string(tables_.name_of(key_name(s))) + '/' + std::to_string(key_arity(s)));
    }

    // True when the atom of a formula is no constant, no sort and no other arity of a constant: an
    // undeclared name, said by the class equation or undefined.
    bool undeclared_atom(const formula_atom& u) const {
        return !tables_.constants.count(u.k) && !tables_.is_sort_atom(u.k) &&
               !tables_.constant_arity.count(key_name(u.k));
    }

    session& ses_;
    tables& tables_;
    const uses& uses_;
    judged& out_;
    std::unordered_set<key> used_atoms_;  // of uses_.atom_uses, once a #show asks
};

using judgement = void (judgements::*)();
#define MODASP_JUDGEMENT(id, name, description) &judgements::judge_##id,
constexpr std::array<judgement, warning_class_count> by_class{{MODASP_WARNING_CLASSES(MODASP_JUDGEMENT)}};
#undef MODASP_JUDGEMENT

void judgements::judge_sort() {
    for (std::size_t i = 0; i < uses_.sort_uses.size(); ++i)
        if (!tables_.declared_sorts.count(uses_.sort_uses[i].sort)) note(warning_class::sort, uses_.sort_uses[i].where, i);
}

void judgements::judge_arity() {
    for (std::size_t i = 0; i < uses_.atom_uses.size(); ++i) {
        const atom_use& u = uses_.atom_uses[i];
        if (tables_.constants.count(u.k) || tables_.is_sort_atom(u.k)) continue;
        if (tables_.constant_arity.count(key_name(u.k))) note(warning_class::arity, u.where, i);
    }
}

// The value class's texts (lone_formula_atom: lone_atom's, of a formula atom).
enum : std::uint8_t { variable_sort, undeclared_object, lone_atom, not_in_sort, lone_formula_atom };

void judgements::judge_value() {
    int searches = 0;
    for (std::size_t i = 0; i < uses_.value_uses.size(); ++i) {
        const value_use& u = uses_.value_uses[i];
        auto c = tables_.constants.find(u.k);
        if (c == tables_.constants.end()) continue;
        int vs = c->second.value_sort;
        if (u.val.kind == value_kind::variable) {
            auto v = tables_.variable_sorts.find(u.val.v);
            if (v == tables_.variable_sorts.end() || v->second == unknown_sort || !tables_.disjoint(v->second, vs))
                continue;
            note(warning_class::value, u.where, i, variable_sort);
        } else if (tables_.undeclared_object(u.val, vs)) {
            note(warning_class::value, u.where, i, undeclared_object, tables_.suggestion(u.val.v, vs, searches));
        } else if (!tables_.may_be_in(u.val, vs)) {
            note(warning_class::value, u.where, i, u.lone ? lone_atom : not_in_sort);
        }
    }
    // The atoms alone of names that were no constant when they were read: their value is true, an
    // object that no declaration leaves undeclared.
    value yes{value_kind::name, tables_.name_id("true")};
    for (std::size_t i = 0; i < uses_.formula_atoms.size(); ++i) {
        const formula_atom& u = uses_.formula_atoms[i];
        if (!u.value_here) continue;
        auto c = tables_.constants.find(u.k);
        if (c != tables_.constants.end() && !tables_.may_be_in(yes, c->second.value_sort))
            note(warning_class::value, u.where, i, lone_formula_atom);
    }
}

void judgements::judge_argument() {
    int searches = 0;
    for (std::size_t i = 0; i < uses_.argument_uses.size(); ++i) {
        const argument_use& u = uses_.argument_uses[i];
        auto c = tables_.constants.find(u.k);
        if (c == tables_.constants.end()) continue;
        int a = c->second.argument_sorts[static_cast<std::size_t>(u.index)];
        if (u.val.kind == value_kind::variable) {
            auto v = tables_.variable_sorts.find(u.val.v);
            if (v == tables_.variable_sorts.end() || v->second == unknown_sort || tables_.within(v->second, a))
                continue;
            note(warning_class::argument, u.where, i, variable_sort);
        } else if (tables_.undeclared_object(u.val, a)) {
            note(warning_class::argument, u.where, i, undeclared_object, tables_.suggestion(u.val.v, a, searches));
        } else if (!tables_.may_be_in(u.val, a)) {
            note(warning_class::argument, u.where, i, not_in_sort);
        }
    }
}

void judgements::judge_undefined() {
    for (std::size_t i = 0; i < uses_.formula_atoms.size(); ++i) {
        const formula_atom& u = uses_.formula_atoms[i];
        if (!undeclared_atom(u) || !u.lone || tables_.heads.count(u.k) || tables_.raw_names.count(key_name(u.k)))
            continue;
        note(warning_class::undefined, u.where, i);
    }
}

void judgements::judge_value_unused() {
    for (std::size_t i = 0; i < uses_.number_uses.size(); ++i)
        if (tables_.constants.count(uses_.number_uses[i].k))
            note(warning_class::value_unused, uses_.number_uses[i].where, i);
}

// "a | b & c" and "a <- b <- c" group from the left without saying so.
void judgements::judge_grouping() {
    for (std::size_t i = 0; i < uses_.groupings.size(); ++i) {
        const grouping_use& u = uses_.groupings[i];
        bool connective = u.outer == formula_form::conjunction || u.outer == formula_form::disjunction;
        note(warning_class::grouping, span{u.op_at, u.op_at + (connective ? 1 : 2)}, i);
    }
}

// The equation class's texts.
enum : std::uint8_t { compares_terms, reads_as_true, between_constants, term_on_the_right };

void judgements::judge_equation() {
    for (std::size_t i = 0; i < uses_.formula_atoms.size(); ++i) {
        const formula_atom& u = uses_.formula_atoms[i];
        if (!undeclared_atom(u)) continue;
        if (!u.lone)
            note(warning_class::equation, u.where, i, compares_terms);
        else if (tables_.heads.count(u.k) || tables_.raw_names.count(key_name(u.k)))
            note(warning_class::equation, u.where, i, reads_as_true);
    }
    for (std::size_t i = 0; i < uses_.constant_equations.size(); ++i) {
        const constant_equation& u = uses_.constant_equations[i];
        if (!tables_.constants.count(u.left) || !tables_.constants.count(u.right)) continue;
        if (key_arity(u.right) == 0 && tables_.object_sorts.contains(key_name(u.right))) continue;  // an object of that name
        note(warning_class::equation, u.where, i, between_constants);
    }
    for (std::size_t i = 0; i < uses_.right_constants.size(); ++i) {
        const atom_use& u = uses_.right_constants[i];
        if (!tables_.constants.count(u.k) || (key_arity(u.k) == 0 && tables_.object_sorts.contains(key_name(u.k))))
            continue;
        note(warning_class::equation, u.where, i, term_on_the_right);
    }
}

void judgements::judge_redeclared() {
    for (std::size_t i = 0; i < uses_.redeclarations.size(); ++i)
        note(warning_class::redeclared, uses_.redeclarations[i].where, i);
}

void judgements::judge_variable() {
    for (std::size_t i = 0; i < uses_.lone_variables.size(); ++i)
        if (!tables_.variable_sorts.count(uses_.lone_variables[i].name))
            note(warning_class::variable, uses_.lone_variables[i].where, i);
}

// The clingo printer's classes: it gives them as it prints.
void judgements::judge_aggregate_global() {}
void judgements::judge_raw_variable() {}
void judgements::judge_disjunctive() {}

void judgements::judge_compare() {
    for (std::size_t i = 0; i < uses_.compares.size(); ++i)
        if (tables_.constants.count(uses_.compares[i].k)) note(warning_class::compare, uses_.compares[i].where, i);
}

void judgements::judge_order() {
    for (std::size_t i = 0; i < uses_.formula_atoms.size(); ++i) {
        const formula_atom& u = uses_.formula_atoms[i];
        auto c = tables_.constants.find(u.k);
        if (c == tables_.constants.end() || c->second.where.begin < u.where.begin) continue;
        note(warning_class::order, u.where, i);
    }
}

// Without -p every constant takes exactly one value: one that no head can give is never taken,
// so the constant is forced to the other, or there is no answer set. Booleans only: a sort of
// several values may be wider than the values a model gives on purpose, but a boolean with no
// rule for false is the classic trap. A constant that no head names is left alone (unused, or
// defined where the checker does not look), and so is one given for all arguments by a fact.
void judgements::judge_total() {
    if (ses_.opt.partial) return;
    int boolean = tables_.name_id("boolean"), yes = tables_.name_id("true"), no = tables_.name_id("false");
    if (tables_.members(boolean).names.size() != 2 || !tables_.members(boolean).ranges.empty()) return;  // boolean extended
    for (const auto& [k, c] : tables_.constants) {
        if (c.value_sort != boolean || tables_.raw_names.count(key_name(k))) continue;
        auto d = tables_.derived.find(k);
        if (d == tables_.derived.end() || d->second.any) continue;
        bool has_true = d->second.names.count(yes) > 0, has_false = d->second.names.count(no) > 0;
        if (has_true == has_false) continue;  // both, or neither (the value class speaks then)
        std::string value = has_true ? "false" : "true", other = has_true ? "true" : "false";
        std::string name = tables_.said(key_name(k));
        std::string rule;
        if (key_arity(k) == 0)
            rule = has_true ? " (" + name + " = false <- not " + name + ".)"
                            : " (" + name + " <- not " + name + " = false.)";
        note(warning_class::total, c.where,
             "no rule, choice or fact gives " + tables_.shown(k) + " the value " + value + ": without -p it must be " +
                 other + " everywhere, or there is no answer set; write a rule for " + value + rule +
                 ", or translate with -p");
    }
}

// Bounds that no #const defines; a #const that clingo wraps to 32 bits; and ranges whose #const
// bounds make a sort empty or too large to ground.
void judgements::judge_range() {
    for (const variable_use& u : uses_.range_bounds) {
        if (tables_.const_names.count(u.name)) continue;
        note(warning_class::range, u.where,
             "range bound " + tables_.said(u.name) + " is no #const of the program: define it with #const " +
                 tables_.said(u.name) + " = N. (or give the solver -c " + tables_.said(u.name) + "=N)");
    }
    for (const const_use& u : uses_.wide_consts)
        note(warning_class::range, u.where,
             "#const " + tables_.said(u.name) + " = " + excerpt(u.where) +
                 " is outside clingo's integers (-2147483648..2147483647): clingo reads it as " +
                 std::to_string(u.read_as));
    for (const range_use& u : uses_.named_ranges) note_range_size(u);
}

void judgements::judge_show() {
    if (ses_.opt.eql_atoms || ses_.opt.smt) return;
    int searches = 0;
    for (const show_use& u : uses_.shows) {
        auto declared = tables_.constant_arity.find(u.name);
        if (declared == tables_.constant_arity.end()) {
            note_unknown_show(u, searches);
            continue;
        }
        if (tables_.constants.count(key_of(u.name, u.arity - 1)) || tables_.is_sort_atom(key_of(u.name, u.arity)))
            continue;
        std::string arity = '/' + std::to_string(declared->second + 1);
        note(warning_class::show, u.where,
             "no atom of " + tables_.said(u.name) + " has " + plural(u.arity, "argument") + ": the constant " +
                 tables_.shown(key_of(u.name, declared->second)) + " is shown as " + tables_.said(u.name) + arity +
                 ", with its value",
             u.where, std::string(tables_.name_of(u.name)) + arity);
    }
}

void judgements::judge_unsafe() {
    for (std::size_t i = 0; i < uses_.unbound_variables.size(); ++i)
        if (!tables_.variable_sorts.count(uses_.unbound_variables[i].name))
            note(warning_class::unsafe, uses_.unbound_variables[i].where, i);
}

// A weight or priority written as a name is a symbol to clingo, which then ignores the element; a
// declared constant there is the value-unused class's, and a #const name is a number.
void judgements::judge_weight() {
    for (std::size_t i = 0; i < uses_.weights.size(); ++i) {
        const atom_use& u = uses_.weights[i];
        if (tables_.constants.count(u.k)) continue;
        if (key_arity(u.k) == 0 && tables_.const_names.count(key_name(u.k))) continue;
        note(warning_class::weight, u.where, i);
    }
}

// "p = v" and then "<- body." on the next line, the period forgotten: one rule with p = v as its
// head, which changes the model and is valid all the same. The fix puts the period back.
void judgements::judge_period() {
    for (std::size_t at : uses_.missing_periods) {
        int line = ses_.diag.source.locate(span{at - 1, at}).line;
        note(warning_class::period, span{at, at}, missing_period_text(line), span{at, at}, ".");
    }
}
finding_text judgements::say(const finding& f) {
    if (f.variant == made_text) return out_.texts[f.use];
    std::size_t i = f.use;
    auto text = [](std::string t) { return finding_text{std::move(t), {}, {}}; };
    switch (f.c) {
    case warning_class::sort: return text("sort " + tables_.said(uses_.sort_uses[i].sort) + " is not declared");
    case warning_class::arity: {
        const atom_use& u = uses_.atom_uses[i];
        return text(tables_.shown(u.k) + " is not declared: " + tables_.said(key_name(u.k)) + " takes " +
                    plural(tables_.constant_arity.at(key_name(u.k)), "argument"));
    }
    case warning_class::value: {
        if (f.variant == lone_formula_atom) return text(lone_text(uses_.formula_atoms[i].k, uses_.formula_atoms[i].where));
        const value_use& u = uses_.value_uses[i];
        int vs = tables_.constants.at(u.k).value_sort;
        const std::string sort = tables_.said(vs);
        switch (f.variant) {
        case variable_sort:
            return text("variable " + tables_.said(u.val.v) + " ranges over " +
                        tables_.said(tables_.variable_sorts.at(u.val.v)) + ", not " + sort + " (the value sort of " +
                        tables_.shown(u.k) + ")");
        case undeclared_object:
            return undeclared_text(u.where, u.val, f.extra,
                                   "the value sort of " + tables_.shown(u.k) + " is " + sort);
        case lone_atom: return text(lone_text(u.k, u.where));
        default:
            return text(tables_.value_text(u.val) + " is not in " + sort + ", the value sort of " +
                        tables_.shown(u.k));
        }
    }
    case warning_class::argument: {
        const argument_use& u = uses_.argument_uses[i];
        int a = tables_.constants.at(u.k).argument_sorts[static_cast<std::size_t>(u.index)];
        std::string where = "argument " + std::to_string(u.index + 1) + " of " + tables_.shown(u.k);
        switch (f.variant) {
        case variable_sort:
            return text("variable " + tables_.said(u.val.v) + " ranges over " +
                        tables_.said(tables_.variable_sorts.at(u.val.v)) + ", not " + tables_.said(a) + " (" +
                        where + ")");
        case undeclared_object: return undeclared_text(u.where, u.val, f.extra, where + " is in " + tables_.said(a));
        default: return text(tables_.value_text(u.val) + " is not in " + tables_.said(a) + " (" + where + ")");
        }
    }
    case warning_class::undefined: {
        const formula_atom& u = uses_.formula_atoms[i];
        // "p <- q & not." : the word before the period is a name, not a negation.
        if (key_arity(u.k) == 0 && tables_.name_of(key_name(u.k)) == "not")
            return text("'not' before '.' is read as an atom named not: a negation needs a formula after it");
        return text(tables_.shown(u.k) + " is not declared and occurs in no head");
    }
    case warning_class::value_unused: {
        const atom_use& u = uses_.number_uses[i];
        return text("constant " + tables_.shown(u.k) + " used as a number: name its value, " + excerpt(u.where) +
                    " = V, and use V");
    }
    case warning_class::grouping: {
        const grouping_use& u = uses_.groupings[i];
        if (u.outer == formula_form::conjunction || u.outer == formula_form::disjunction)
            return text(std::string("'") + connective(u.outer) + "' after '" + connective(u.inner) +
                        "' without parentheses: the left part is grouped first");
        return text("implications chained without parentheses: the left one is grouped first");
    }
    case warning_class::equation:
        switch (f.variant) {
        case compares_terms:
            return text(tables_.shown(uses_.formula_atoms[i].k) + " is not declared: the equation compares two terms");
        case reads_as_true: {
            const formula_atom& u = uses_.formula_atoms[i];
            std::string written = excerpt(u.where);
            return text(tables_.shown(u.k) + " is not declared: " + written + " reads as " + written + " = true");
        }
        case between_constants: {
            const constant_equation& u = uses_.constant_equations[i];
            return text("equation between constants " + tables_.shown(u.left) + " and " + tables_.shown(u.right) +
                        ": compare their values through a variable");
        }
        default: {
            const atom_use& u = uses_.right_constants[i];
            return text("constant " + tables_.shown(u.k) + " on the right is a term, not its value: write " +
                        excerpt(u.where) + " on the left");
        }
        }
    case warning_class::redeclared: {
        const redeclaration& u = uses_.redeclarations[i];
        return text("constant " + tables_.shown(u.k) + " is declared again (first on line " +
                    std::to_string(u.first_line) + ")");
    }
    case warning_class::variable:
        return text("variable " + tables_.said(uses_.lone_variables[i].name) +
                    " is not declared and occurs only once in its rule");
    case warning_class::compare: {
        const compare_use& u = uses_.compares[i];
        std::string atom = excerpt(u.where);
        std::string said = "'==' compares the term " + atom + ", never its value";
        if (u.left) return {said + ": write " + atom + " = ...", u.op, "="};
        return text(said + ": write " + atom + " = ... on the left");
    }
    case warning_class::order: {
        const formula_atom& u = uses_.formula_atoms[i];
        return text("constant " + tables_.shown(u.k) + " is declared only on line " +
                    std::to_string(tables_.constants.at(u.k).line) +
                    ": the translation does not know it here and reads " + excerpt(u.where) +
                    " as an undeclared atom");
    }
    case warning_class::unsafe:
        return text("variable " + tables_.said(uses_.unbound_variables[i].name) +
                    " is unsafe: no variable declaration covers it and no positive literal of the body binds it");
    case warning_class::weight:
        return text("weight " + excerpt(uses_.weights[i].where) +
                    " is no number: clingo ignores an element whose weight is a name");
    default: return {};
    }
}
}  // namespace

judged judge(session& s, tables& t, const uses& u) {
    judged out;
    judgements j(s, t, u, out);
    for (const warning_class_info& w : warning_classes)
        if (s.diag.warnings.enabled(w.cls)) (j.*by_class[static_cast<std::size_t>(w.cls)])();
    return out;
}

finding_text text_of(session& s, tables& t, const uses& u, judged& j, const finding& f) {
    return judgements(s, t, u, j).say(f);
}

}  // namespace check
