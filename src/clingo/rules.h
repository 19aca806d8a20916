// The rule tree of one formula rule and its translation into clingo rules: the types that the
// rule printer (rules.cpp) and the rewriting share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace clingo {

constexpr std::uint32_t none = UINT32_MAX;

enum class node_kind : std::uint8_t { leaf, neg, conj, disj, implies };

// leaf: a is the leaf id; neg: a is the child; conj, disj: a, b in written order; implies: a is
// the antecedent, b the consequent.
struct node {
    node_kind kind = node_kind::leaf;
    std::uint32_t a = none;
    std::uint32_t b = none;
};

enum class leaf_kind : std::uint8_t { atom, comparison, aggregate };

struct leaf {
    leaf_kind kind = leaf_kind::atom;
    std::string text;                   // clingo text
    std::string left, op, right;        // a comparison's parts, for its complement
    std::vector<std::uint32_t> vars;    // variable ids, repeats allowed
    bool choice_ok = false;             // an aggregate whose elements are all atoms
};
// A comparison with the opposite operator.
std::string complement_text(const leaf& l);

struct input_rule {
    std::uint32_t body = none;
    std::uint32_t head = none;
};
// A formula written as `F.`: a top-level implication is a body and a head.
input_rule rule_of_tree(const std::vector<node>& nodes, std::uint32_t root);

struct literal {
    std::uint32_t id = 0;  // leaf id, or N of _auxN
    std::uint8_t nots = 0;
    bool aux = false;
};

struct output_rule {
    std::vector<literal> head;  // empty: a constraint
    bool choice = false;        // head[0] is printed as a choice
    std::vector<literal> body;
    std::uint32_t defines = 0;  // N when the rule defines _auxN
    std::vector<std::uint32_t> vars;
};

struct aux_atom {
    std::uint32_t number = 0;
    std::vector<std::uint32_t> vars;
};

struct rewrite_result {
    std::string error;  // empty when the rule could be written
    std::vector<output_rule> rules;
    std::vector<aux_atom> auxes;
};

rewrite_result rewrite(const std::vector<node>& nodes, const std::vector<leaf>& leaves, input_rule rule);

}  // namespace clingo
