// Rules already in rule form: a body that is a conjunction of literals (`a`, `not a`, `not not a`,
// comparisons, aggregates) and a head that is an atom, a disjunction of atoms, one aggregate (a
// choice) or nothing.
#include "clingo/rules.h"

namespace clingo {

input_rule rule_of_tree(const std::vector<node>& nodes, std::uint32_t root) {
    if (nodes[root].kind == node_kind::implies) return input_rule{nodes[root].a, nodes[root].b};
    return input_rule{none, root};
}

namespace {
const char not_rule_form[] = "formula not in rule form";

// The parts of a chain of one connective, in written order.
void flatten(const std::vector<node>& nodes, std::uint32_t root, node_kind kind, std::vector<std::uint32_t>& parts) {
    std::vector<std::uint32_t> stack{root};
    while (!stack.empty()) {
        std::uint32_t n = stack.back();
        stack.pop_back();
        if (nodes[n].kind == kind) {
            stack.push_back(nodes[n].b);
            stack.push_back(nodes[n].a);
        } else {
            parts.push_back(n);
        }
    }
}

// A literal: negations over a leaf, three of them as one.
bool as_literal(const std::vector<node>& nodes, const std::vector<leaf>& leaves, std::uint32_t n, literal& l) {
    unsigned nots = 0;
    while (nodes[n].kind == node_kind::neg) {
        ++nots;
        n = nodes[n].a;
    }
    if (nodes[n].kind != node_kind::leaf) return false;
    l.id = nodes[n].a;
    if (leaves[l.id].kind == leaf_kind::comparison) {
        l.nots = nots % 2;
    } else {
        l.nots = static_cast<std::uint8_t>(nots == 0 ? 0 : nots % 2 ? 1 : 2);
    }
    return true;
}
}  // namespace

rewrite_result rewrite(const std::vector<node>& nodes, const std::vector<leaf>& leaves, input_rule rule) {
    rewrite_result r;
    output_rule o;
    if (rule.body != none) {
        std::vector<std::uint32_t> parts;
        flatten(nodes, rule.body, node_kind::conj, parts);
        for (std::uint32_t p : parts) {
            literal l;
            if (!as_literal(nodes, leaves, p, l)) {
                r.error = not_rule_form;
                return r;
            }
            o.body.push_back(l);
        }
    }
    if (rule.head != none) {
        std::vector<std::uint32_t> parts;
        flatten(nodes, rule.head, node_kind::disj, parts);
        for (std::uint32_t p : parts) {
            literal l;
            if (!as_literal(nodes, leaves, p, l) || l.nots) {
                r.error = not_rule_form;
                return r;
            }
            if (leaves[l.id].kind == leaf_kind::aggregate) {
                if (parts.size() > 1) {
                    r.error = "aggregate in a disjunctive or negated head";
                    return r;
                }
                o.choice = true;
            } else if (leaves[l.id].kind != leaf_kind::atom) {
                r.error = not_rule_form;
                return r;
            }
            o.head.push_back(l);
        }
    }
    r.rules.push_back(std::move(o));
    return r;
}

}  // namespace clingo
