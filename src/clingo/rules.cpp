// Formula rules. A rule's formula becomes a tree of connectives over leaves (atoms, comparisons,
// aggregates), each leaf with its clingo text and its variables; the tree is then written as rules
// of the form `H1; ...; Hk :- L1, ..., Lm.`. No walk recurses: formulas and expressions of any
// depth are taken apart with explicit stacks.
#include <algorithm>
#include <string>
#include <unordered_map>

#include "clingo/rules.h"
#include "clingo/state.h"
#include "parser/parser_utils.h"

namespace clingo {

using rewrite::leaf_kind;
using rewrite::literal;
using rewrite::node;
using rewrite::node_kind;
using rewrite::none;

namespace {
// The leaves of the rule being translated; identical leaves share one id.
std::vector<leaf> leaves;
name_map<std::uint32_t> leaf_ids;
std::vector<node> nodes;
int rule_line = 0;
// Auxiliary atoms are numbered across the whole run.
rewrite::context aux_numbers;
// The variables of the rule by their local number, and the local number (plus one) of a variable.
std::vector<std::uint32_t> global_of;
std::vector<std::uint32_t> local_of;

void check_not_name(const std::string& text) {
    if (names_not(text)) add_error(rule_line, "predicate name not");
}

std::uint32_t intern_leaf(leaf&& l) {
    // Texts of different kinds never coincide: comparisons hold an operator between blanks,
    // aggregates braces, atoms neither.
    auto [id, fresh] = find_or_enter(leaf_ids, l.text, static_cast<std::uint32_t>(leaves.size()));
    if (fresh) {
        scan_variables(l.text, l.vars);
        if (l.kind == leaf_kind::atom) note_atom_signature(l.text);
        leaves.push_back(std::move(l));
    }
    return id;
}

leaf comparison_leaf(std::string left, std::string op, std::string right) {
    leaf l;
    l.kind = leaf_kind::comparison;
    l.text = left + " " + op + " " + right;
    l.left = std::move(left);
    l.op = std::move(op);
    l.right = std::move(right);
    return l;
}

leaf atom_leaf(std::string text) {
    leaf l;
    l.kind = leaf_kind::atom;
    l.text = std::move(text);
    return l;
}

// An equation: a value atom, or the comparison of two terms.
leaf equation_leaf(const arithmetic_expression* left, const arithmetic_expression* right, text_t text,
                   bool value_atom) {
    if (value_atom) {
        std::string t = clingo_text(text);
        check_not_name(t);
        return atom_leaf(std::move(t));
    }
    std::string l = clingo_text(left->text), r = clingo_text(right->text);
    check_not_name(l);
    check_not_name(r);
    return comparison_leaf(std::move(l), "=", std::move(r));
}

// The leaf of an atomic formula that is no aggregate; negated: it was written with `!=`.
leaf simple_leaf(const atomic_formula* f, bool& negated) {
    negated = false;
    if (f->kind == atomic_formula_kind::equality) {
        const equality* e = f->child.equality;
        if (e->sort_atom) {
            std::string t = clingo_text(e->text);
            check_not_name(t);
            return atom_leaf(std::move(t));
        }
        if (e->form == equality_form::double_equal) {
            std::string l = clingo_text(e->left->text), r = clingo_text(e->right->text);
            check_not_name(l);
            check_not_name(r);
            return comparison_leaf(std::move(l), "==", std::move(r));
        }
        return equation_leaf(e->left, e->right, e->text, e->form == equality_form::value_atom);
    }
    const inequality* c = f->child.inequality;
    if (c->op == comparison_op::not_equal) {
        // The negation of the translated equality.
        negated = true;
        equality_form form;
        text_t t = translate_equality(c->left, c->right, &form);
        return equation_leaf(c->left, c->right, t, form == equality_form::value_atom);
    }
    static const char* const ops[] = {"<", "<=", ">", ">="};
    std::string l = clingo_text(c->left->text), r = clingo_text(c->right->text);
    check_not_name(l);
    check_not_name(r);
    return comparison_leaf(std::move(l), ops[static_cast<int>(c->op)], std::move(r));
}

// The text of an aggregate element or condition; is_atom: a plain atom, as a choice element must be.
std::string element_text(const atomic_formula* f, bool negated, bool& is_atom) {
    is_atom = false;
    if (f->kind == atomic_formula_kind::aggregate) {
        add_error(rule_line, "aggregate inside an aggregate");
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

leaf aggregate_leaf(const aggregate* a) {
    leaf l;
    l.kind = leaf_kind::aggregate;
    l.choice_ok = true;
    std::string t;
    if (a->lower) t += text_string(a->lower->text);
    t += '{';
    for (const possibly_negated_atomic_formula_and_list* e = a->and_list; e; e = e->next) {
        bool is_atom;
        t += element_text(e->atomic_formula, e->negated, is_atom);
        l.choice_ok = l.choice_ok && is_atom;
        if (e->next) t += "; ";
    }
    for (const atomic_formula_colon_list* c = a->colon_list; c; c = c->next) {
        bool is_atom;
        t += c == a->colon_list ? " : " : ", ";
        t += element_text(c->atomic_formula, false, is_atom);
    }
    t += '}';
    if (a->upper) t += text_string(a->upper->text);
    l.text = std::move(t);
    return l;
}

std::uint32_t add_node(node_kind kind, std::uint32_t a, std::uint32_t b = none) {
    nodes.push_back(node{kind, a, b});
    return static_cast<std::uint32_t>(nodes.size() - 1);
}

std::uint32_t leaf_node(const atomic_formula* f) {
    if (f->kind == atomic_formula_kind::aggregate)
        return add_node(node_kind::leaf, intern_leaf(aggregate_leaf(f->child.aggregate)));
    bool negated;
    std::uint32_t n = add_node(node_kind::leaf, intern_leaf(simple_leaf(f, negated)));
    return negated ? add_node(node_kind::neg, n) : n;
}

bool is_implication(const formula* f) {
    return f->form == formula_form::left_implication || f->form == formula_form::right_implication;
}

// The tree of a formula, built bottom-up; returns the root's node.
std::uint32_t build_tree(const formula* root) {
    struct frame {
        const formula* f;
        bool children_done;
    };
    thread_local std::vector<frame> stack;
    thread_local std::vector<std::uint32_t> results;
    stack.clear();
    results.clear();
    stack.push_back({root, false});
    while (!stack.empty()) {
        frame fr = stack.back();
        stack.pop_back();
        const formula* f = fr.f;
        switch (f->form) {
        case formula_form::atomic: results.push_back(leaf_node(f->atomic_formula)); break;
        case formula_form::parentheses: stack.push_back({f->left, false}); break;
        case formula_form::negation:
            if (!fr.children_done) {
                stack.push_back({f, true});
                stack.push_back({f->left, false});
            } else {
                results.back() = add_node(node_kind::neg, results.back());
            }
            break;
        default:
            if (!fr.children_done) {
                if (is_implication(f) && is_implication(f->left))
                    add_error(rule_line, "implications chained without parentheses");
                stack.push_back({f, true});
                stack.push_back({f->right, false});
                stack.push_back({f->left, false});
                break;
            }
            std::uint32_t right = results.back();
            results.pop_back();
            std::uint32_t left = results.back();
            switch (f->form) {
            case formula_form::conjunction: results.back() = add_node(node_kind::conj, left, right); break;
            case formula_form::disjunction: results.back() = add_node(node_kind::disj, left, right); break;
            case formula_form::right_implication: results.back() = add_node(node_kind::implies, left, right); break;
            default: results.back() = add_node(node_kind::implies, right, left); break;  // F <- G: G -> F
            }
        }
    }
    return results.back();
}

std::string negations(unsigned nots) { return nots == 0 ? "" : nots == 1 ? "not " : "not not "; }

std::string literal_text(const literal& l, const std::vector<rewrite::aux_atom>& auxes) {
    if (l.aux) {
        std::string t = "_aux" + std::to_string(l.id);
        auto a = std::lower_bound(auxes.begin(), auxes.end(), l.id,
                                  [](const rewrite::aux_atom& x, std::uint32_t n) { return x.number < n; });
        if (a != auxes.end() && a->number == l.id && !a->vars.empty()) {
            t += '(';
            for (std::size_t i = 0; i < a->vars.size(); ++i) {
                if (i) t += ',';
                t += the.variable_names[global_of[a->vars[i]]];
            }
            t += ')';
        }
        return negations(l.nots) + t;
    }
    const leaf& f = leaves[l.id];
    if (f.kind == leaf_kind::comparison) return l.nots % 2 ? complement_text(f) : f.text;
    return negations(l.nots) + f.text;
}

bool aggregate_head(const rewrite::output_rule& o) {
    return o.head.size() == 1 && !o.head[0].aux && leaves[o.head[0].id].kind == leaf_kind::aggregate;
}
}  // namespace

std::string complement_text(const leaf& l) {
    static const std::pair<const char*, const char*> complements[] = {
        {"=", "!="}, {"==", "!="}, {"!=", "="}, {"<", ">="}, {"<=", ">"}, {">", "<="}, {">=", "<"}};
    for (const auto& [op, complement] : complements)
        if (l.op == op) return l.left + " " + complement + " " + l.right;
    return l.text;
}

void translate_rule(const statement& s) {
    rule_line = s.line;
    leaves.clear();
    // Clearing costs the table's size: after a big rule, start small again.
    if (leaf_ids.bucket_count() > 4096) {
        name_map<std::uint32_t>().swap(leaf_ids);
    } else {
        leaf_ids.clear();
    }
    nodes.clear();
    std::size_t errors_before = the.errors.size();
    const formula_rule* r = s.child.rule->formula_rule;
    std::uint32_t root = build_tree(r->formula);
    if (the.errors.size() != errors_before) return;

    // The rewriting sees variables by numbers local to the rule, so that the work for one rule does
    // not grow with the number of variables in the whole input.
    std::vector<std::uint32_t>& global = global_of;
    global.clear();
    rewrite::leaf_table table;
    table.leaves.reserve(leaves.size());
    for (const leaf& l : leaves) {
        rewrite::leaf_info info{l.kind, {}};
        for (std::uint32_t v : l.vars) {
            if (v >= local_of.size()) local_of.resize(the.variable_names.size(), 0);
            if (!local_of[v]) {
                global.push_back(v);
                local_of[v] = static_cast<std::uint32_t>(global.size());
            }
            info.vars.push_back(local_of[v] - 1);
        }
        table.leaves.push_back(std::move(info));
    }
    for (std::uint32_t v : global) local_of[v] = 0;
    // Declarations that follow the rule are not known yet: those variables count as undeclared,
    // which only keeps a subformula from being named.
    for (std::uint32_t v : global) table.declared.push_back(declared(v));

    rewrite::input_rule in = r->constraint ? rewrite::input_rule{root, none} : rewrite::rule_of_formula(nodes, root);
    rewrite::result out = rewrite::rewrite_rule(nodes, in, table, aux_numbers);
    if (out.err != rewrite::error::none) {
        add_error(rule_line, rewrite::error_message(out.err));
        return;
    }

    // Vars(R): every variable of the rule, whose domain atoms every rule made from it gets.
    std::vector<std::uint32_t> vars, inside;
    std::vector<char> seen(global.size(), 0);  // by local number: 1 seen, 2 in a counted aggregate, 4 outside
    auto distinct = [&](std::vector<std::uint32_t>* into, const std::vector<std::uint32_t>& from, char bit) {
        for (std::uint32_t v : from) {
            if (seen[v] & bit) continue;
            seen[v] |= bit;
            if (into) into->push_back(v);
        }
    };
    // A choice head's variables are meant to be global; a body aggregate's usually are not.
    std::vector<char> choice_head(leaves.size(), 0);
    for (const rewrite::output_rule& o : out.rules)
        if (aggregate_head(o)) choice_head[o.head[0].id] = 1;
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        const std::vector<std::uint32_t>& lv = table.leaves[i].vars;
        distinct(&vars, lv, 1);
        bool counted = leaves[i].kind == leaf_kind::aggregate && !choice_head[i];
        distinct(counted ? &inside : nullptr, lv, counted ? 2 : 4);
    }
    std::vector<std::uint32_t> only_inside;
    for (std::uint32_t v : inside)
        if (!(seen[v] & 4)) only_inside.push_back(global[v]);
    if (!only_inside.empty())
        the.pending.push_back(state::pending_warning{rule_line, warning_class::aggregate_global, only_inside});
    for (std::uint32_t& v : vars) v = global[v];

    // Splitting a body can give the same rule twice: it is printed once.
    std::unordered_map<std::string, bool> printed;
    for (const rewrite::output_rule& o : out.rules) {
        if (aggregate_head(o) && !leaves[o.head[0].id].choice_ok) {
            add_error(rule_line, "choice element that is not an atom");
            continue;
        }
        std::string t;
        if (aggregate_head(o)) {
            t = leaves[o.head[0].id].text;
        } else if (o.choice) {
            t = "{";
            t += literal_text(o.head[0], out.auxes);
            t += '}';
        } else {
            for (std::size_t i = 0; i < o.head.size(); ++i) {
                if (i) t += "; ";
                t += literal_text(o.head[i], out.auxes);
            }
            if (o.head.size() > 1 && !the.disjunctive_rules++) the.first_disjunctive_line = rule_line;
        }
        if (!o.body.empty()) t += t.empty() ? ":- " : " :- ";
        for (std::size_t i = 0; i < o.body.size(); ++i) {
            if (i) t += ", ";
            t += literal_text(o.body[i], out.auxes);
        }
        if (out.rules.size() > 1 && !printed.try_emplace(t, true).second) continue;
        // A definition of an auxiliary atom gets the domain atoms of the variables it carries.
        if (o.defines) {
            std::vector<std::uint32_t> carried;
            for (std::uint32_t v : o.vars) carried.push_back(global[v]);
            add_rule(t, !o.body.empty(), carried);
        } else {
            add_rule(t, !o.body.empty(), vars);
        }
    }
}

void reset_rules() {
    leaves.clear();
    leaf_ids.clear();
    nodes.clear();
    rule_line = 0;
    aux_numbers = rewrite::context();
    global_of.clear();
    local_of.clear();
}

}  // namespace clingo
