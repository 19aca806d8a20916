// Formula rules. A rule's formula becomes a tree of connectives over leaves (atoms, comparisons,
// aggregates), each leaf with its clingo text and its variables; the tree is then written as rules
// of the form `H1; ...; Hk :- L1, ..., Lm.`. No walk recurses: formulas and expressions of any
// depth are taken apart by the one walk of parser/walk.h.
#include <algorithm>
#include <string>
#include <unordered_map>

#include "clingo/rules.h"
#include "clingo/state.h"
#include "parser/layout.h"

namespace clingo {

using rewrite::leaf_kind;
using rewrite::literal;
using rewrite::node;
using rewrite::node_kind;
using rewrite::none;

namespace {
leaf comparison_leaf(std::string left, std::string op, std::string right, span where) {
    leaf l;
    l.kind = leaf_kind::comparison;
    l.text = left + " " + op + " " + right;
    l.left = std::move(left);
    l.op = std::move(op);
    l.right = std::move(right);
    l.where = where;
    return l;
}

leaf atom_leaf(std::string text, span where) {
    leaf l;
    l.kind = leaf_kind::atom;
    l.text = std::move(text);
    l.where = where;
    return l;
}

// The first atom named `not` in the expressions, in written order (either may be null); null when
// there is none, as when the name stands in a range's bound.
const atom* first_not_atom(const arithmetic_expression* left, const arithmetic_expression* right) {
    struct first_not {
        const atom* found = nullptr;
        bool enter(const arithmetic_expression*, walk::no_context&) { return !found; }
        bool enter(const term* t, walk::no_context&) {
            if (found) return false;
            if (t->kind == term_kind::atom && std::string_view(t->child.atom->name) == "not") found = t->child.atom;
            return !found;
        }
    } visitor;
    walk::walker<> walker;
    if (left) walker.expression(left, visitor);
    if (right && !visitor.found) walker.expression(right, visitor);
    return visitor.found;
}

// Whether the atom of one argument a is the left side of an atomic formula, as in `not(q)` or
// `not(f(X)) = v`: the negation of other languages, which here is written `not q`, `not f(X) = v`.
bool negation_in_parentheses(const atom* a, const arithmetic_expression* left) {
    return left && left->kind == expression_kind::single_term && left->left.term->kind == term_kind::atom &&
           left->left.term->child.atom == a && a->term_list && !a->term_list->next;
}
}  // namespace

// text: the clingo text of left, of right, or of both; whole: the atomic formula's span.
void translation::check_not_name(const std::string& text, const arithmetic_expression* left,
                                 const arithmetic_expression* right, span whole) {
    if (!names_not(text)) return;
    const atom* a = first_not_atom(left, right);
    note& n = error(a ? a->where : whole, "predicate name not");
    if (!a || !negation_in_parentheses(a, left) || !s_.diag.keep_source) return;
    std::string_view bytes = s_.diag.source.bytes();
    std::string_view written = bytes.substr(a->where.begin, a->where.end - a->where.begin);
    std::size_t open = written.find('(');
    if (open == std::string_view::npos || written.back() != ')' || written.find('\n') != std::string_view::npos) return;
    n.fix_at = a->where;
    n.fix_text = "not " + std::string(written.substr(open + 1, written.size() - open - 2));
    n.hint = "'not' is written before the literal it negates, with no parentheses: " +
             std::string(bytes.substr(whole.begin, a->where.begin - whole.begin)) + n.fix_text +
             std::string(bytes.substr(a->where.end, whole.end - a->where.end));
}

std::uint32_t translation::intern_leaf(leaf&& l) {
    // Texts of different kinds never coincide: comparisons hold an operator between blanks,
    // aggregates braces, atoms neither.
    auto [id, fresh] = find_or_enter(leaf_ids_, l.text, static_cast<std::uint32_t>(leaves_.size()));
    if (fresh) {
        if (l.kind == leaf_kind::atom) note_atom_signature(l.text);
        leaves_.push_back(std::move(l));
    }
    return id;
}

// An equation: a value atom, or the comparison of two terms.
leaf translation::equation_leaf(const arithmetic_expression* left, const arithmetic_expression* right, bool value_atom,
                                span where) {
    if (value_atom) {
        std::string t = value_atom_text(left->left.term->child.atom, right);
        check_not_name(t, left, right, where);
        return atom_leaf(std::move(t), where);
    }
    std::string l = spelled(left), r = spelled(right);
    check_not_name(l, left, nullptr, where);
    check_not_name(r, nullptr, right, where);
    return comparison_leaf(std::move(l), "=", std::move(r), where);
}

// The leaf of an atomic formula that is no aggregate; negated: it was written with `!=`.
leaf translation::simple_leaf(const atomic_formula* f, bool& negated) {
    negated = false;
    if (f->kind == atomic_formula_kind::equality) {
        const equality* e = f->child.equality;
        if (e->sort_atom) {
            std::string t = spelled(e->left);
            check_not_name(t, e->left, nullptr, e->where);
            return atom_leaf(std::move(t), e->where);
        }
        if (e->form == equality_form::double_equal) {
            std::string l = spelled(e->left), r = spelled(e->right);
            check_not_name(l, e->left, nullptr, e->where);
            check_not_name(r, nullptr, e->right, e->where);
            return comparison_leaf(std::move(l), "==", std::move(r), e->where);
        }
        return equation_leaf(e->left, e->right, e->form == equality_form::value_atom, e->where);
    }
    const inequality* c = f->child.inequality;
    if (c->op == comparison_op::not_equal) {
        // The negation of the translated equality.
        negated = true;
        return equation_leaf(c->left, c->right, is_value_atom(c->left), c->where);
    }
    static constexpr const char* ops[] = {"<", "<=", ">", ">="};
    std::string l = spelled(c->left), r = spelled(c->right);
    check_not_name(l, c->left, nullptr, c->where);
    check_not_name(r, nullptr, c->right, c->where);
    return comparison_leaf(std::move(l), ops[static_cast<int>(c->op)], std::move(r), c->where);
}

// The text of an aggregate element or condition; is_atom: a plain atom, as a choice element must be.
std::string translation::element_text(const atomic_formula* f, bool negated, bool& is_atom) {
    is_atom = false;
    if (f->kind == atomic_formula_kind::aggregate) {
        error(f->child.aggregate->where, "aggregate inside an aggregate");
        return "";
    }
    bool not_equal;
    leaf l = simple_leaf(f, not_equal);
    if (l.kind == leaf_kind::atom) note_atom_signature(l.text);
    int nots = (negated ? 1 : 0) + (not_equal ? 1 : 0);
    if (l.kind == leaf_kind::comparison) return nots == 1 ? complement_text(l) : l.text;
    is_atom = nots == 0;
    return std::string(nots == 1 ? "not " : nots == 2 ? "not not " : "") + l.text;
}

namespace {
// The name and arity of an element written as a lone atom, read as atom = true (a negated one is
// no atom whatever its name is).
void note_lone_name(leaf& l, const atomic_formula* f) {
    if (f->kind != atomic_formula_kind::equality || !f->child.equality->lone_atom) return;
    const arithmetic_expression* left = f->child.equality->left;
    if (left->kind != expression_kind::single_term || left->left.term->kind != term_kind::atom) return;
    const atom* a = left->left.term->child.atom;
    int arity = 0;
    for (const term_list* t = a->term_list; t; t = t->next) ++arity;
    l.lone_name = a->name;
    l.lone_arity = arity;
}
}  // namespace

leaf translation::aggregate_leaf(const aggregate* a) {
    leaf l;
    l.kind = leaf_kind::aggregate;
    l.choice_ok = true;
    l.where = a->where;
    std::string t;
    if (a->lower) spell(t, a->lower);
    t += '{';
    for (const possibly_negated_atomic_formula_and_list* e = a->and_list; e; e = e->next) {
        bool is_atom;
        t += element_text(e->atomic_formula, e->negated, is_atom);
        l.choice_ok = l.choice_ok && is_atom;
        if (!is_atom && !e->negated && l.lone_arity < 0) note_lone_name(l, e->atomic_formula);
        if (e->next) t += "; ";
    }
    std::size_t before_condition = spelt_vars_.size();
    l.has_condition = a->colon_list != nullptr;
    for (const atomic_formula_colon_list* c = a->colon_list; c; c = c->next) {
        bool is_atom;
        t += c == a->colon_list ? " : " : ", ";
        t += element_text(c->atomic_formula, false, is_atom);
    }
    l.condition_vars.assign(spelt_vars_.begin() + static_cast<std::ptrdiff_t>(before_condition), spelt_vars_.end());
    t += '}';
    if (a->upper) spell(t, a->upper);
    l.text = std::move(t);
    return l;
}

std::uint32_t translation::add_node(node_kind kind, std::uint32_t a, std::uint32_t b) {
    nodes_.push_back(node{kind, a, b});
    return static_cast<std::uint32_t>(nodes_.size() - 1);
}

std::uint32_t translation::leaf_node(const atomic_formula* f) {
    // The leaf's variables are those its terms were spelt with, in written order.
    spelt_vars_.clear();
    auto with_variables = [&](leaf&& l) {
        l.vars.assign(spelt_vars_.begin(), spelt_vars_.end());
        return intern_leaf(std::move(l));
    };
    if (f->kind == atomic_formula_kind::aggregate) {
        ++rule_aggregates_;
        rule_aggregate_at_ = f->child.aggregate->where;
        return add_node(node_kind::leaf, with_variables(aggregate_leaf(f->child.aggregate)));
    }
    bool negated;
    std::uint32_t n = add_node(node_kind::leaf, with_variables(simple_leaf(f, negated)));
    return negated ? add_node(node_kind::neg, n) : n;
}

namespace {
bool is_implication(const formula* f) {
    return f->form == formula_form::left_implication || f->form == formula_form::right_implication;
}

std::string negations(unsigned nots) { return nots == 0 ? "" : nots == 1 ? "not " : "not not "; }
}  // namespace

// The tree of a formula, built bottom-up: a leaf as the walk meets an atomic formula, a connective
// once its operands are built.
struct translation::tree_builder {
    translation& tr;
    const formula* root;

    bool enter(const formula* f, walk::no_context&) {
        if (f->form == formula_form::atomic) {
            tr.tree_results_.push_back(tr.leaf_node(f->atomic_formula));
            return false;
        }
        if (is_implication(f) && is_implication(f->left)) {
            // A "<-" that starts a line after a rule: likelier two rules, the period left out.
            tr.error(span{f->op_at, f->op_at + 2}, "implications chained without parentheses",
                     f == root ? missing_period_at(tr.s_.diag.source.bytes(), f) : std::string_view::npos);
        }
        return true;
    }
    void leave(const formula* f, const walk::no_context&) {
        std::vector<std::uint32_t>& results = tr.tree_results_;
        if (f->form == formula_form::parentheses) return;
        if (f->form == formula_form::negation) {
            results.back() = tr.add_node(node_kind::neg, results.back());
            return;
        }
        std::uint32_t right = results.back();
        results.pop_back();
        std::uint32_t left = results.back();
        switch (f->form) {
        case formula_form::conjunction: results.back() = tr.add_node(node_kind::conj, left, right); break;
        case formula_form::disjunction: results.back() = tr.add_node(node_kind::disj, left, right); break;
        case formula_form::right_implication: results.back() = tr.add_node(node_kind::implies, left, right); break;
        default: results.back() = tr.add_node(node_kind::implies, right, left); break;  // F <- G: G -> F
        }
    }
};

// Returns the root's node.
std::uint32_t translation::build_tree(const formula* root) {
    tree_results_.clear();
    tree_builder builder{*this, root};
    tree_walk_.formula(root, builder);
    return tree_results_.back();
}

std::string translation::literal_text(const literal& l, const std::vector<rewrite::aux_atom>& auxes) const {
    if (l.aux) {
        std::string t = "_aux" + std::to_string(l.id);
        auto a = std::lower_bound(auxes.begin(), auxes.end(), l.id,
                                  [](const rewrite::aux_atom& x, std::uint32_t n) { return x.number < n; });
        if (a != auxes.end() && a->number == l.id && !a->vars.empty()) {
            t += '(';
            for (std::size_t i = 0; i < a->vars.size(); ++i) {
                if (i) t += ',';
                t += variable_names_[global_of_[a->vars[i]]];
            }
            t += ')';
        }
        return negations(l.nots) + t;
    }
    const leaf& f = leaves_[l.id];
    if (f.kind == leaf_kind::comparison) return l.nots % 2 ? complement_text(f) : f.text;
    return negations(l.nots) + f.text;
}

bool translation::aggregate_head(const rewrite::output_rule& o) const {
    return o.head.size() == 1 && !o.head[0].aux && leaves_[o.head[0].id].kind == leaf_kind::aggregate;
}

std::string complement_text(const leaf& l) {
    static constexpr std::pair<const char*, const char*> complements[] = {
        {"=", "!="}, {"==", "!="}, {"!=", "="}, {"<", ">="}, {"<=", ">"}, {">", "<="}, {">=", "<"}};
    for (const auto& [op, complement] : complements)
        if (l.op == op) return l.left + " " + complement + " " + l.right;
    return l.text;
}

void translation::start_rule() {
    leaves_.clear();
    // Clearing costs the table's size: after a big rule, start small again.
    if (leaf_ids_.bucket_count() > 4096) {
        name_map<std::uint32_t>().swap(leaf_ids_);
    } else {
        leaf_ids_.clear();
    }
    nodes_.clear();
    rule_aggregates_ = 0;
}

// The rewriting sees variables by numbers local to the rule, so that the work for one rule does not
// grow with the number of variables in the whole input: the leaves with their local numbers (global_of_
// gives each one's global number), and the condition variables of aggregates by their local numbers,
// one aggregate after another, with the end of each leaf's share of them.
rewrite::leaf_table translation::local_table(std::vector<std::uint32_t>& condition_locals,
                                             std::vector<std::size_t>& condition_ends) {
    std::vector<std::uint32_t>& global = global_of_;
    global.clear();
    rewrite::leaf_table table;
    table.leaves.reserve(leaves_.size());
    for (const leaf& l : leaves_) {
        rewrite::leaf_info info{l.kind, {}};
        for (std::uint32_t v : l.vars) {
            if (v >= local_of_.size()) local_of_.resize(variable_names_.size(), 0);
            if (!local_of_[v]) {
                global.push_back(v);
                local_of_[v] = static_cast<std::uint32_t>(global.size());
            }
            info.vars.push_back(local_of_[v] - 1);
        }
        table.leaves.push_back(std::move(info));
    }
    for (const leaf& l : leaves_) {
        for (std::uint32_t v : l.condition_vars) condition_locals.push_back(local_of_[v] - 1);
        condition_ends.push_back(condition_locals.size());
    }
    for (std::uint32_t v : global) local_of_[v] = 0;
    // Declarations that follow the rule are not known yet: those variables count as undeclared,
    // which only keeps a subformula from being named.
    for (std::uint32_t v : global) table.declared.push_back(declared(v));
    return table;
}

// The body literals of an output rule, joined as clingo writes a body.
std::string translation::body_text(const rewrite::output_rule& o, const rewrite::result& out) const {
    std::string t;
    for (std::size_t i = 0; i < o.body.size(); ++i) {
        if (i) t += ", ";
        t += literal_text(o.body[i], out.auxes);
    }
    return t;
}

// An output rule as clingo text, without its period.
std::string translation::rule_text(const rewrite::output_rule& o, const rewrite::result& out, const statement& s) {
    std::string t;
    if (aggregate_head(o)) {
        t = leaves_[o.head[0].id].text;
    } else if (o.choice) {
        t = "{";
        t += literal_text(o.head[0], out.auxes);
        t += '}';
    } else {
        for (std::size_t i = 0; i < o.head.size(); ++i) {
            if (i) t += "; ";
            t += literal_text(o.head[i], out.auxes);
        }
        if (o.head.size() > 1 && !disjunctive_rules_++) first_disjunctive_line_ = s.line;
    }
    if (!o.body.empty()) t += t.empty() ? ":- " : " :- ";
    t += body_text(o, out);
    return t;
}

// A definition of an auxiliary atom gets the domain atoms of the variables it carries.
void translation::add_definition(std::string_view text, const rewrite::output_rule& o) {
    std::vector<std::uint32_t> carried;
    for (std::uint32_t v : o.vars) carried.push_back(global_of_[v]);
    add_rule(text, !o.body.empty(), carried);
}

void translation::translate_rule(const statement& s) {
    start_rule();
    std::size_t errors_before = errors_;
    const formula_rule* r = s.child.rule->formula_rule;
    std::uint32_t root = build_tree(r->formula);
    if (errors_ != errors_before) return;

    std::vector<std::uint32_t>& global = global_of_;
    std::vector<std::uint32_t> condition_locals;
    std::vector<std::size_t> condition_ends;
    rewrite::leaf_table table = local_table(condition_locals, condition_ends);

    rewrite::input_rule in = r->constraint ? rewrite::input_rule{root, none} : rewrite::rule_of_formula(nodes_, root);
    rewrite::result out = rewrite::rewrite_rule(nodes_, in, table, aux_numbers_);
    if (out.err != rewrite::error::none) {
        // The rewriting does not say which part: an aggregate error is the aggregate's when there
        // is one, else the rule's.
        bool one_aggregate = out.err != rewrite::error::too_large && rule_aggregates_ == 1;
        error(one_aggregate ? rule_aggregate_at_ : s.where, rewrite::error_message(out.err));
        return;
    }

    // Vars(R): every variable of the rule, whose domain atoms every rule made from it gets.
    std::vector<std::uint32_t> vars, inside;
    std::vector<span> inside_at;               // the aggregate in which each of inside was met first
    std::vector<char> seen(global.size(), 0);  // by local number: 1 seen, 2 in a counted aggregate, 4 outside
    auto distinct = [&](std::vector<std::uint32_t>* into, const std::vector<std::uint32_t>& from, char bit) {
        for (std::uint32_t v : from) {
            if (seen[v] & bit) continue;
            seen[v] |= bit;
            if (into) into->push_back(v);
        }
    };
    // A choice head's variables are meant to be global; a body aggregate's usually are not.
    std::vector<char> choice_head(leaves_.size(), 0);
    for (const rewrite::output_rule& o : out.rules)
        if (aggregate_head(o)) choice_head[o.head[0].id] = 1;
    // A variable of a counted aggregate is meant to be counted over when the aggregate has no
    // condition or its condition holds it; one beside a condition that leaves it out (T in
    // "2{move(B,T) : block(B)}") is meant to be global, as it is.
    std::vector<char> counted_over(global.size(), 0);
    for (std::size_t i = 0; i < leaves_.size(); ++i) {
        const std::vector<std::uint32_t>& lv = table.leaves[i].vars;
        distinct(&vars, lv, 1);
        bool counted = leaves_[i].kind == leaf_kind::aggregate && !choice_head[i];
        distinct(counted ? &inside : nullptr, lv, counted ? 2 : 4);
        inside_at.resize(inside.size(), leaves_[i].where);
        if (!counted) continue;
        if (!leaves_[i].has_condition)
            for (std::uint32_t v : lv) counted_over[v] = 1;
        for (std::size_t c = i ? condition_ends[i - 1] : 0; c < condition_ends[i]; ++c)
            counted_over[condition_locals[c]] = 1;
    }
    // Whether they are declared is known at the end.
    for (std::size_t k = 0; k < inside.size(); ++k)
        if (!(seen[inside[k]] & 4) && counted_over[inside[k]])
            notes_.push_back(note{inside_at[k], s.line, note_kind::aggregate_global, global[inside[k]], {}});
    for (std::uint32_t& v : vars) v = global[v];

    // Splitting a body can give the same rule twice: it is printed once.
    std::unordered_map<std::string, bool> printed;
    for (const rewrite::output_rule& o : out.rules) {
        if (aggregate_head(o) && !leaves_[o.head[0].id].choice_ok) {
            const leaf& choice = leaves_[o.head[0].id];
            error(choice.where, "choice element that is not an atom");
            note& n = notes_[statement_errors_.back()];
            if (n.lone_arity < 0 && choice.lone_arity >= 0) {
                n.lone_name = choice.lone_name;
                n.lone_arity = choice.lone_arity;
            }
            continue;
        }
        std::string t = rule_text(o, out, s);
        if (out.rules.size() > 1 && !printed.try_emplace(t, true).second) continue;
        if (o.defines)
            add_definition(t, o);
        else
            add_rule(t, !o.body.empty(), vars);
    }
}

namespace {
// What an optimisation's condition cannot hold, as a clingo body cannot: an implication, whose
// rewriting would give a head, and an aggregate.
struct condition_checker {
    std::vector<span>& aggregates;
    std::vector<std::size_t>& implications;

    bool enter(const formula* f, walk::no_context&) {
        if (is_implication(f)) implications.push_back(f->op_at);
        return true;
    }
    bool enter(const atomic_formula* a, walk::no_context&) {
        if (a->kind == atomic_formula_kind::aggregate) aggregates.push_back(a->child.aggregate->where);
        return false;
    }
};
}  // namespace

// An optimisation: one clingo statement per element, its tuple spelt from its terms and its condition
// translated as a constraint's body would be. A condition that the rewriting splits gives one element
// per part with the same tuple, which clingo counts once when several parts hold.
void translation::translate_optimization(const statement& s) {
    const optimization* opt = s.child.optimization;
    const char* keyword = opt->maximize ? "#maximize { " : "#minimize { ";
    for (const optimization_element_list* l = opt->elements; l; l = l->next) {
        const optimization_element* e = l->element;
        spelt_vars_.clear();
        std::string tuple = keyword;
        spell(tuple, e->weight);
        if (e->priority) {
            tuple += '@';
            spell(tuple, e->priority);
        }
        for (const term_list* t = e->terms; t; t = t->next) {
            tuple += ',';
            spell(tuple, t->arithmetic_expression);
        }
        check_not_name(tuple, e->weight, nullptr, e->where);
        std::vector<std::uint32_t> tuple_vars(spelt_vars_.begin(), spelt_vars_.end());
        if (!e->condition) {
            add_element(tuple, false, tuple_vars);
            continue;
        }
        std::vector<span> aggregates;
        std::vector<std::size_t> implications;
        condition_checker checker{aggregates, implications};
        walk::walker<>().formula(e->condition, checker);
        for (span a : aggregates) error(a, "aggregate in the condition of an optimisation");
        for (std::size_t at : implications) error(span{at, at + 2}, "implication in the condition of an optimisation");
        if (!aggregates.empty() || !implications.empty()) continue;

        start_rule();
        std::size_t errors_before = errors_;
        std::uint32_t root = build_tree(e->condition);
        if (errors_ != errors_before) continue;
        std::vector<std::uint32_t> condition_locals;
        std::vector<std::size_t> condition_ends;
        rewrite::leaf_table table = local_table(condition_locals, condition_ends);
        rewrite::result out = rewrite::rewrite_rule(nodes_, rewrite::input_rule{root, rewrite::none}, table, aux_numbers_);
        if (out.err != rewrite::error::none) {
            error(e->where, rewrite::error_message(out.err));
            continue;
        }
        std::vector<std::uint32_t> vars = tuple_vars;
        vars.insert(vars.end(), global_of_.begin(), global_of_.end());
        std::unordered_map<std::string, bool> printed;
        for (const rewrite::output_rule& o : out.rules) {
            if (o.defines) {
                add_definition(rule_text(o, out, s), o);
                continue;
            }
            std::string body = body_text(o, out);
            std::string t = tuple;
            if (!body.empty()) {
                t += " : ";
                t += body;
            }
            if (out.rules.size() > 1 && !printed.try_emplace(t, true).second) continue;
            add_element(t, !body.empty(), vars);
        }
    }
}

}  // namespace clingo
