// Formula rules. A rule's formula becomes a tree of connectives over leaves (atoms, comparisons,
// aggregates), each leaf with its clingo text and its variables; the tree is then written as rules
// of the form `H1; ...; Hk :- L1, ..., Lm.`. No walk recurses: formulas and expressions of any
// depth are taken apart by the one walk of parser/walk.h. The storage of one rule (its characters,
// its leaves, its tree, the tables the rewriting reads) is the translation's and is reused by the next.
#include <algorithm>
#include <cstdint>
#include <new>
#include <span>
#include <string>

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
constexpr std::string_view operators[] = {"=", "==", "<", "<=", ">", ">="};
constexpr std::string_view complements[] = {"!=", "!=", ">=", ">", "<=", "<"};
}  // namespace

std::string_view operator_text(comparison c) { return operators[static_cast<int>(c)]; }
std::string_view complement_text(comparison c) { return complements[static_cast<int>(c)]; }

void leaf_index::clear() {
    used_ = 0;
    // After a big rule, start small again: a table that large is slow to walk for small rules.
    if (slots_.size() > 4096) {
        std::vector<slot>().swap(slots_);
        round_ = 1;
        return;
    }
    if (++round_ == 0) {
        // The rounds have come round: no slot may look in use.
        std::fill(slots_.begin(), slots_.end(), slot{});
        round_ = 1;
    }
}

void leaf_index::grow() {
    std::vector<slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : 2 * old.size(), slot{});
    std::size_t mask = slots_.size() - 1;
    for (const slot& s : old) {
        if (s.round != round_) continue;
        std::size_t i = s.hash & mask;
        while (slots_[i].round == round_) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

namespace {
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

std::string_view tail_of(const std::string& chars, std::size_t from) {
    return std::string_view(chars).substr(from);
}
}  // namespace

// text: the clingo text of left, of right, or of both; whole: the atomic formula's span.
void translation::check_not_name(std::string_view text, const arithmetic_expression* left,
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

namespace {
// A count kept in 32 bits (within one leaf: its variables, its left operand's bytes; within one
// rule: its leaves' variables): one that would not fit is past any memory the run could have, and
// fails as when memory runs out.
std::uint32_t in_32_bits(std::size_t n) {
    if (n > UINT32_MAX) throw std::bad_alloc();
    return static_cast<std::uint32_t>(n);
}
}  // namespace

std::string_view translation::text_of(const leaf& l) const {
    return std::string_view(rule_chars_).substr(l.text_at, l.text_size);
}

namespace {
// The comparison l, whose text is text, with the opposite operator, after out.
void append_complement(std::string& out, const leaf& l, std::string_view text) {
    out.append(text.substr(0, l.left_size));
    out += ' ';
    out.append(complement_text(l.op));
    out += ' ';
    out.append(text.substr(l.left_size + operator_text(l.op).size() + 2));
}
}  // namespace

// The leaf of the spelt text that stands at the end of the rule's characters, from at: the same id
// as an identical leaf before it, whose text it gives back then.
std::uint32_t translation::intern_leaf(leaf& l) {
    std::string_view text = text_of(l);
    // Texts of different kinds never coincide: comparisons hold an operator between blanks,
    // aggregates braces, atoms neither.
    auto [id, fresh] = leaf_ids_.find_or_enter(text, static_cast<std::uint32_t>(leaves_.size()),
                                               [&](std::uint32_t i) { return text_of(leaves_[i]); });
    if (!fresh) {
        rule_chars_.resize(l.text_at);
        return id;
    }
    l.vars_at = rule_vars_.size();
    l.vars_size = in_32_bits(spelt_vars_.size());
    rule_vars_.insert(rule_vars_.end(), spelt_vars_.begin(), spelt_vars_.end());
    if (l.kind == leaf_kind::atom) note_atom_signature(text);
    leaves_.push_back(l);
    return id;
}

// A comparison of two terms, spelt at the end of out.
leaf translation::comparison_leaf(std::string& out, const arithmetic_expression* left, comparison op,
                                  const arithmetic_expression* right, span where) {
    leaf l;
    l.kind = leaf_kind::comparison;
    l.text_at = out.size();
    l.op = op;
    l.where = where;
    spell(out, left);
    l.left_size = in_32_bits(out.size() - l.text_at);
    check_not_name(tail_of(out, l.text_at), left, nullptr, where);
    out += ' ';
    out.append(operator_text(op));
    out += ' ';
    std::size_t right_at = out.size();
    spell(out, right);
    check_not_name(tail_of(out, right_at), nullptr, right, where);
    l.text_size = out.size() - l.text_at;
    return l;
}

// An equation, spelt at the end of out: a value atom, or the comparison of two terms.
leaf translation::equation_leaf(std::string& out, const arithmetic_expression* left,
                                const arithmetic_expression* right, bool value_atom, span where) {
    if (!value_atom) return comparison_leaf(out, left, comparison::equal, right, where);
    leaf l;
    l.kind = leaf_kind::atom;
    l.text_at = out.size();
    l.where = where;
    value_atom_text(out, left->left.term->child.atom, right);
    l.text_size = out.size() - l.text_at;
    check_not_name(tail_of(out, l.text_at), left, right, where);
    return l;
}

// The leaf of an atomic formula that is no aggregate, spelt at the end of out; negated: it was
// written with `!=`.
leaf translation::simple_leaf(std::string& out, const atomic_formula* f, bool& negated) {
    negated = false;
    if (f->kind == atomic_formula_kind::equality) {
        const equality* e = f->child.equality;
        if (e->sort_atom) {
            leaf l;
            l.kind = leaf_kind::atom;
            l.text_at = out.size();
            l.where = e->where;
            spell(out, e->left);
            l.text_size = out.size() - l.text_at;
            check_not_name(tail_of(out, l.text_at), e->left, nullptr, e->where);
            return l;
        }
        if (e->form == equality_form::double_equal)
            return comparison_leaf(out, e->left, comparison::double_equal, e->right, e->where);
        return equation_leaf(out, e->left, e->right, e->form == equality_form::value_atom, e->where);
    }
    const inequality* c = f->child.inequality;
    if (c->op == comparison_op::not_equal) {
        // The negation of the translated equality.
        negated = true;
        return equation_leaf(out, c->left, c->right, is_value_atom(c->left), c->where);
    }
    static constexpr comparison ops[] = {comparison::less, comparison::less_equal, comparison::greater,
                                         comparison::greater_equal};
    return comparison_leaf(out, c->left, ops[static_cast<int>(c->op)], c->right, c->where);
}

// The text of an aggregate element or condition, at the end of the rule's characters; is_atom: a
// plain atom, as a choice element must be.
void translation::element_text(const atomic_formula* f, bool negated, bool& is_atom) {
    is_atom = false;
    if (f->kind == atomic_formula_kind::aggregate) {
        error(f->child.aggregate->where, "aggregate inside an aggregate");
        return;
    }
    bool not_equal;
    // Spelt apart first: a negated comparison is written as its complement.
    element_chars_.clear();
    leaf l = simple_leaf(element_chars_, f, not_equal);
    std::string_view text = element_chars_;
    if (l.kind == leaf_kind::atom) note_atom_signature(text);
    int nots = (negated ? 1 : 0) + (not_equal ? 1 : 0);
    if (l.kind == leaf_kind::comparison) {
        if (nots != 1) {
            rule_chars_.append(text);
            return;
        }
        append_complement(rule_chars_, l, text);
        return;
    }
    is_atom = nots == 0;
    rule_chars_.append(nots == 1 ? "not " : nots == 2 ? "not not " : "");
    rule_chars_.append(text);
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
    l.text_at = rule_chars_.size();
    if (a->lower) spell(rule_chars_, a->lower);
    rule_chars_ += '{';
    for (const possibly_negated_atomic_formula_and_list* e = a->and_list; e; e = e->next) {
        bool is_atom;
        element_text(e->atomic_formula, e->negated, is_atom);
        l.choice_ok = l.choice_ok && is_atom;
        if (!is_atom && !e->negated && l.lone_arity < 0) note_lone_name(l, e->atomic_formula);
        if (e->next) rule_chars_ += "; ";
    }
    l.condition_from = in_32_bits(spelt_vars_.size());
    l.has_condition = a->colon_list != nullptr;
    for (const atomic_formula_colon_list* c = a->colon_list; c; c = c->next) {
        bool is_atom;
        rule_chars_ += c == a->colon_list ? " : " : ", ";
        element_text(c->atomic_formula, false, is_atom);
    }
    rule_chars_ += '}';
    if (a->upper) spell(rule_chars_, a->upper);
    l.text_size = rule_chars_.size() - l.text_at;
    return l;
}

std::uint32_t translation::add_node(node_kind kind, std::uint32_t a, std::uint32_t b) {
    nodes_.push_back(node{kind, a, b});
    return static_cast<std::uint32_t>(nodes_.size() - 1);
}

std::uint32_t translation::leaf_node(const atomic_formula* f) {
    // The leaf's variables are those its terms were spelt with, in written order.
    spelt_vars_.clear();
    if (f->kind == atomic_formula_kind::aggregate) {
        ++rule_aggregates_;
        rule_aggregate_at_ = f->child.aggregate->where;
        leaf l = aggregate_leaf(f->child.aggregate);
        return add_node(node_kind::leaf, intern_leaf(l));
    }
    bool negated;
    leaf l = simple_leaf(rule_chars_, f, negated);
    std::uint32_t n = add_node(node_kind::leaf, intern_leaf(l));
    return negated ? add_node(node_kind::neg, n) : n;
}

namespace {
bool is_implication(const formula* f) {
    return f->form == formula_form::left_implication || f->form == formula_form::right_implication;
}

std::string_view negations(unsigned nots) { return nots == 0 ? "" : nots == 1 ? "not " : "not not "; }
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

// The nodes of a part of a formula, on tree_results_. A conjunction written as a chain ("a & b & c",
// built from the left) is taken down its left operands here, so that the walk's stack does not grow
// with its length; the leaves and nodes come in the walk's order all the same.
void translation::build_part(const formula* part, tree_builder& builder) {
    std::vector<const formula*>& chain = conjunction_chain_;
    chain.clear();
    for (const formula* f = part; f->form == formula_form::conjunction; f = f->left) chain.push_back(f);
    if (chain.empty()) {
        tree_walk_.formula(part, builder);
        return;
    }
    tree_walk_.formula(chain.back()->left, builder);
    for (std::size_t i = chain.size(); i-- > 0;) {
        tree_walk_.formula(chain[i]->right, builder);
        builder.leave(chain[i], walk::no_context{});
    }
    if (chain.size() > 4096) std::vector<const formula*>().swap(chain);
}

// Returns the root's node. The operands of an implication at the top, a rule's head and body, are
// built as parts of their own.
std::uint32_t translation::build_tree(const formula* root) {
    tree_results_.clear();
    tree_builder builder{*this, root};
    walk::no_context none;
    if (is_implication(root) && builder.enter(root, none)) {
        build_part(root->left, builder);
        build_part(root->right, builder);
        builder.leave(root, none);
    } else {
        build_part(root, builder);
    }
    return tree_results_.back();
}

void translation::append_literal(std::string& out, const literal& l, const std::vector<rewrite::aux_atom>& auxes) const {
    if (l.aux) {
        out.append(negations(l.nots));
        out += "_aux";
        out += std::to_string(l.id);
        auto a = std::lower_bound(auxes.begin(), auxes.end(), l.id,
                                  [](const rewrite::aux_atom& x, std::uint32_t n) { return x.number < n; });
        if (a != auxes.end() && a->number == l.id && !a->vars.empty()) {
            out += '(';
            for (std::size_t i = 0; i < a->vars.size(); ++i) {
                if (i) out += ',';
                out += variable_names_[global_of_[a->vars[i]]];
            }
            out += ')';
        }
        return;
    }
    const leaf& f = leaves_[l.id];
    if (f.kind == leaf_kind::comparison) {
        if (l.nots % 2)
            append_complement(out, f, text_of(f));
        else
            out.append(text_of(f));
        return;
    }
    out.append(negations(l.nots));
    out.append(text_of(f));
}

bool translation::aggregate_head(const rewrite::output_rule& o) const {
    return o.head.size() == 1 && !o.head[0].aux && leaves_[o.head[0].id].kind == leaf_kind::aggregate;
}

void translation::start_rule() {
    leaves_.clear();
    leaf_ids_.clear();
    rule_chars_.clear();
    rule_vars_.clear();
    nodes_.clear();
    rule_aggregates_ = 0;
}

// The rewriting sees variables by numbers local to the rule, so that the work for one rule does not
// grow with the number of variables in the whole input: the leaves with their local numbers (global_of_
// gives each one's global number), and the condition variables of aggregates by their local numbers,
// one aggregate after another, with the end of each leaf's share of them (condition_locals_,
// condition_ends_).
void translation::local_table() {
    std::vector<std::uint32_t>& global = global_of_;
    global.clear();
    condition_locals_.clear();
    condition_ends_.clear();
    table_.leaves.resize(leaves_.size());
    table_.vars.clear();
    table_.declared.clear();
    for (std::size_t i = 0; i < leaves_.size(); ++i) {
        const leaf& l = leaves_[i];
        rewrite::leaf_info& info = table_.leaves[i];
        info.kind = l.kind;
        info.vars_at = in_32_bits(table_.vars.size());
        info.vars_size = l.vars_size;
        for (std::size_t k = 0; k < l.vars_size; ++k) {
            std::uint32_t v = rule_vars_[l.vars_at + k];
            if (v >= local_of_.size()) local_of_.resize(variable_names_.size(), 0);
            if (!local_of_[v]) {
                global.push_back(v);
                local_of_[v] = static_cast<std::uint32_t>(global.size());
            }
            table_.vars.push_back(local_of_[v] - 1);
        }
    }
    for (const leaf& l : leaves_) {
        if (l.kind == leaf_kind::aggregate)
            for (std::size_t k = l.condition_from; k < l.vars_size; ++k)
                condition_locals_.push_back(local_of_[rule_vars_[l.vars_at + k]] - 1);
        condition_ends_.push_back(condition_locals_.size());
    }
    for (std::uint32_t v : global) local_of_[v] = 0;
    // Declarations that follow the rule are not known yet: those variables count as undeclared,
    // which only keeps a subformula from being named.
    for (std::uint32_t v : global) table_.declared.push_back(declared(v));
}

// The body literals of an output rule, joined as clingo writes a body, after out.
void translation::body_text(std::string& t, const rewrite::output_rule& o, const rewrite::result& out) const {
    for (std::size_t i = 0; i < o.body.size(); ++i) {
        if (i) t += ", ";
        append_literal(t, o.body[i], out.auxes);
    }
}

// Counts a rule with a disjunctive head (the first one's line is the warning's).
void translation::note_disjunction(const rewrite::output_rule& o, const statement& s) {
    if (!aggregate_head(o) && !o.choice && o.head.size() > 1 && !disjunctive_rules_++) first_disjunctive_line_ = s.line;
}

// An output rule as clingo text, without its period, into t.
void translation::rule_text(std::string& t, const rewrite::output_rule& o, const rewrite::result& out,
                            const statement& s) {
    t.clear();
    note_disjunction(o, s);
    if (aggregate_head(o)) {
        t.append(text_of(leaves_[o.head[0].id]));
    } else if (o.choice) {
        t += '{';
        append_literal(t, o.head[0], out.auxes);
        t += '}';
    } else {
        for (std::size_t i = 0; i < o.head.size(); ++i) {
            if (i) t += "; ";
            append_literal(t, o.head[i], out.auxes);
        }
    }
    if (!o.body.empty()) t += t.empty() ? ":- " : " :- ";
    body_text(t, o, out);
}

// A definition of an auxiliary atom gets the domain atoms of the variables it carries.
void translation::add_definition(std::string_view text, const rewrite::output_rule& o) {
    std::vector<std::uint32_t>& carried = carried_;
    carried.clear();
    for (std::uint32_t v : o.vars) carried.push_back(global_of_[v]);
    add_rule(text, !o.body.empty(), carried);
}

// Whether the text of one of the output rules of a split rule was printed before it: splitting a
// body can give the same rule twice, and it is printed once.
bool translation::printed_before(const std::string& text, std::size_t rules) {
    if (rules <= 1) return false;
    return !printed_.insert(text).second;
}

void translation::start_printed() {
    // Clearing costs the table's size: after a big rule, start small again.
    if (printed_.bucket_count() > 4096)
        name_set().swap(printed_);
    else
        printed_.clear();
}

namespace {
const formula* inside_parentheses(const formula* f) {
    while (f->form == formula_form::parentheses) f = f->left;
    return f;
}

// Whether a name `not` stands among the terms of a formula: as a name, or as a range's bound.
struct not_name_finder {
    bool found = false;
    static bool is_not(const char* name) { return name && std::string_view(name) == "not"; }
    bool enter(const formula*, walk::no_context&) { return !found; }
    bool enter(const term* t, walk::no_context&) {
        if (found) return false;
        if (t->kind == term_kind::atom)
            found = is_not(t->child.atom->name);
        else if (!t->is_variable)
            found = is_not(t->child.number_range->low_name) || is_not(t->child.number_range->high_name);
        return !found;
    }
};

// A literal: an atomic formula that is no aggregate, under any number of negations and parentheses.
bool is_literal(const formula* f) {
    while (f->form == formula_form::negation || f->form == formula_form::parentheses) f = f->left;
    return f->form == formula_form::atomic && f->atomic_formula->kind != atomic_formula_kind::aggregate;
}
}  // namespace

// A body of literals joined by at most a few conjunctions and disjunctions, negated or not: its
// rewriting makes at most two rules for each of them, far from the number past which the rewriting
// could refuse a formula, and none of them can be refused.
bool translation::is_small_body(const formula* f) {
    // At most 2^6 rules: the plain rewriting's limit.
    constexpr int most_connectives = 6;
    int connectives = 0;
    std::vector<const formula*>& todo = plain_todo_;
    todo.assign(1, f);
    while (!todo.empty()) {
        const formula* g = todo.back();
        todo.pop_back();
        switch (g->form) {
        case formula_form::atomic:
            if (g->atomic_formula->kind == atomic_formula_kind::aggregate) return false;
            break;
        case formula_form::parentheses:
        case formula_form::negation: todo.push_back(g->left); break;
        case formula_form::conjunction:
        case formula_form::disjunction:
            if (++connectives > most_connectives) return false;
            todo.push_back(g->left);
            todo.push_back(g->right);
            break;
        case formula_form::left_implication:
        case formula_form::right_implication: return false;
        }
    }
    return true;
}

// Whether the clingo mode can refuse or warn about nothing in a rule: no aggregate, a head of at
// most one literal, a small body (is_small_body), and no name `not`. Such a rule becomes a few
// clingo rules with one head atom at most, so with no program wanted it need not be spelt nor
// rewritten.
bool translation::cannot_be_refused(const formula_rule& r) {
    const formula* f = inside_parentheses(r.formula);
    if (r.constraint) {
        if (!is_small_body(f)) return false;
    } else if (f->form == formula_form::left_implication || f->form == formula_form::right_implication) {
        const formula* head = f->form == formula_form::left_implication ? f->left : f->right;
        const formula* body = f->form == formula_form::left_implication ? f->right : f->left;
        if (!is_literal(head) || !is_small_body(body)) return false;
    } else if (!is_literal(f)) {
        return false;
    }
    not_name_finder finder;
    tree_walk_.formula(r.formula, finder);
    return !finder.found;
}

void translation::translate_rule(const statement& s) {
    if (!keep_program_ && cannot_be_refused(*s.child.rule->formula_rule)) return;
    start_rule();
    std::size_t errors_before = errors_;
    const formula_rule* r = s.child.rule->formula_rule;
    std::uint32_t root = build_tree(r->formula);
    if (errors_ != errors_before) return;

    std::vector<std::uint32_t>& global = global_of_;
    local_table();
    const rewrite::leaf_table& table = table_;

    rewrite::input_rule in = r->constraint ? rewrite::input_rule{root, none} : rewrite::rule_of_formula(nodes_, root);
    rewrite::result out = rewrite::rewrite_rule(nodes_, in, table, aux_numbers_, rewrite_room_);
    if (out.err != rewrite::error::none) {
        // The rewriting does not say which part: an aggregate error is the aggregate's when there
        // is one, else the rule's.
        bool one_aggregate = out.err != rewrite::error::too_large && rule_aggregates_ == 1;
        error(one_aggregate ? rule_aggregate_at_ : s.where, rewrite::error_message(out.err));
        return;
    }

    // Vars(R): every variable of the rule, whose domain atoms every rule made from it gets.
    std::vector<std::uint32_t>& vars = rule_globals_;
    std::vector<std::uint32_t>& inside = inside_;
    std::vector<span>& inside_at = inside_at_;  // the aggregate in which each of inside was met first
    std::vector<char>& seen = seen_;            // by local number: 1 seen, 2 in a counted aggregate, 4 outside
    vars.clear();
    inside.clear();
    inside_at.clear();
    seen.assign(global.size(), 0);
    auto distinct = [&](std::vector<std::uint32_t>* into, std::span<const std::uint32_t> from, char bit) {
        for (std::uint32_t v : from) {
            if (seen[v] & bit) continue;
            seen[v] |= bit;
            if (into) into->push_back(v);
        }
    };
    // A choice head's variables are meant to be global; a body aggregate's usually are not.
    std::vector<char>& choice_head = choice_head_;
    choice_head.assign(leaves_.size(), 0);
    for (const rewrite::output_rule& o : out.rules)
        if (aggregate_head(o)) choice_head[o.head[0].id] = 1;
    // A variable of a counted aggregate is meant to be counted over when the aggregate has no
    // condition or its condition holds it; one beside a condition that leaves it out (T in
    // "2{move(B,T) : block(B)}") is meant to be global, as it is.
    std::vector<char>& counted_over = counted_over_;
    counted_over.assign(global.size(), 0);
    for (std::size_t i = 0; i < leaves_.size(); ++i) {
        std::span<const std::uint32_t> lv = table.vars_of(static_cast<std::uint32_t>(i));
        distinct(&vars, lv, 1);
        bool counted = leaves_[i].kind == leaf_kind::aggregate && !choice_head[i];
        distinct(counted ? &inside : nullptr, lv, counted ? 2 : 4);
        inside_at.resize(inside.size(), leaves_[i].where);
        if (!counted) continue;
        if (!leaves_[i].has_condition)
            for (std::uint32_t v : lv) counted_over[v] = 1;
        for (std::size_t c = i ? condition_ends_[i - 1] : 0; c < condition_ends_[i]; ++c)
            counted_over[condition_locals_[c]] = 1;
    }
    // Whether they are declared is known at the end.
    for (std::size_t k = 0; k < inside.size(); ++k)
        if (!(seen[inside[k]] & 4) && counted_over[inside[k]])
            notes_.push_back(note{inside_at[k], s.line, note_kind::aggregate_global, global[inside[k]], {}});
    for (std::uint32_t& v : vars) v = global[v];

    start_printed();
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
        // Without a program only what can be refused or warned about is wanted: no text.
        if (!keep_program_) {
            note_disjunction(o, s);
            continue;
        }
        std::string& t = rule_scratch_;
        rule_text(t, o, out, s);
        if (printed_before(t, out.rules.size())) continue;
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
        local_table();
        rewrite::result out =
            rewrite::rewrite_rule(nodes_, rewrite::input_rule{root, rewrite::none}, table_, aux_numbers_, rewrite_room_);
        if (out.err != rewrite::error::none) {
            error(e->where, rewrite::error_message(out.err));
            continue;
        }
        std::vector<std::uint32_t> vars = tuple_vars;
        vars.insert(vars.end(), global_of_.begin(), global_of_.end());
        start_printed();
        for (const rewrite::output_rule& o : out.rules) {
            if (o.defines) {
                if (!keep_program_) {
                    note_disjunction(o, s);
                    continue;
                }
                rule_text(rule_scratch_, o, out, s);
                add_definition(rule_scratch_, o);
                continue;
            }
            if (!keep_program_) continue;
            std::string t = tuple;
            if (!o.body.empty()) {
                t += " : ";
                body_text(t, o, out);
            }
            if (printed_before(t, out.rules.size())) continue;
            add_element(t, !o.body.empty(), vars);
        }
    }
}

}  // namespace clingo
