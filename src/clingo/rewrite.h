// Turning one formula rule into rules of the shape `H1; ...; Hk :- L1, ..., Lm.` that a clingo 5
// grounder reads, strongly equivalent to the formula (or, past the size limit, equivalent on the
// answer sets projected on the written atoms, through auxiliary atoms).
//
// The module knows nothing of the parser. Its input is a tree in a flat node array whose leaves are
// opaque ids into a table the caller keeps; its output is rules over those ids and over auxiliary
// atoms. The caller prints them and adds the domain atoms (see rewrite_rule below).
//
// What is detected here, from the positions in the tree:
//  - aggregate_in_head: an aggregate under a negation in the head (`not {p}.`), or a choice head that
//    does not end alone in the head of every rule it reaches, or reaches a body (`{p} | q.`,
//    `{p} <- (a -> b).`, `(r -> {p}) | not q.`; `{p} | not q.` is `{p} :- not not q.`);
//  - aggregate_in_condition: an aggregate in the condition of an implication inside a body that the
//    rewriting would move into a head (`q <- (2{p} -> r).`; `q <- (not 2{p} -> r).` is fine).
// Aggregates inside aggregates, choice elements that are not atoms and chained implications are the
// caller's to reject before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace rewrite {

constexpr std::uint32_t none = UINT32_MAX;

enum class node_kind : std::uint8_t { leaf, neg, conj, disj, implies };

// One node of the input tree. leaf: `a` is the leaf id. neg: `a` is the child. conj, disj: `a`, `b`
// are the children, in written order. implies: `a` is the antecedent, `b` the consequent.
struct node {
    node_kind kind = node_kind::leaf;
    std::uint32_t a = none;
    std::uint32_t b = none;
};

enum class leaf_kind : std::uint8_t { atom, comparison, aggregate };

// What the caller tells of one leaf id. Comparisons are classical: `not not c` is `c`, and a negated
// comparison is printed as its complement. Identical leaves must have the same id, or duplicate
// literals, `p | not p` and `p <- p` are not recognised.
struct leaf_info {
    leaf_kind kind = leaf_kind::atom;
    // Its interned variable ids, in any order: vars_size of the table's vars from vars_at.
    std::uint32_t vars_at = 0;
    std::uint32_t vars_size = 0;
};

// The variables of all the leaves are in one array, so that a rule of a million leaves holds no
// array of its own for each.
struct leaf_table {
    std::vector<leaf_info> leaves;     // indexed by leaf id
    std::vector<std::uint32_t> vars;   // the leaves' variables, each leaf's in one run
    std::vector<bool> declared;        // indexed by variable id; missing means undeclared

    std::span<const std::uint32_t> vars_of(std::uint32_t leaf) const {
        const leaf_info& l = leaves[leaf];
        return {vars.data() + l.vars_at, l.vars_size};
    }
};

// One input rule: the body formula and the head formula, each a node index or `none`.
// `F.` is {none, F}; `<- F.` is {F, none}; a missing head is false (a constraint), a missing body
// is true.
struct input_rule {
    std::uint32_t body = none;
    std::uint32_t head = none;
};

// The rule a formula written as `F.` stands for: a top-level implication is its body and head.
input_rule rule_of_formula(const std::vector<node>& nodes, std::uint32_t root);

// A literal of an output rule: `nots` negations before a leaf or an auxiliary atom. For a
// comparison `nots` is 0 or 1 (1: print the complement). In heads `nots` is always 0.
struct literal {
    std::uint32_t id = 0;  // leaf id, or the number N of `_auxN`
    std::uint8_t nots = 0;
    bool aux = false;
};

struct output_rule {
    // Atoms, auxiliary atoms or one aggregate leaf (a choice head). Empty: a constraint.
    std::vector<literal> head;
    // The head is the one atom head[0] printed as `{a}`.
    bool choice = false;
    std::vector<literal> body;
    // 0 for a rule of the input rule itself; N for a rule of the definition of `_auxN`.
    std::uint32_t defines = 0;
    // The distinct variables of the rule's literals (auxiliary atoms' arguments included), in order
    // of first occurrence.
    std::vector<std::uint32_t> vars;
};

struct aux_atom {
    std::uint32_t number = 0;         // N of `_auxN`
    std::vector<std::uint32_t> vars;  // its arguments; none: printed `_auxN`
};

// Numbering of auxiliary atoms across a whole run: the first one made is `_aux1`.
struct context {
    std::uint32_t next_aux = 1;
};

// too_large: even with auxiliary atoms the rule would make too many rules, since parts that hold an
// undeclared variable shared with the rest cannot be named and expand plainly.
enum class error : std::uint8_t { none, aggregate_in_head, aggregate_in_condition, too_large };

struct options {
    // An input rule whose plain expansion makes more rules than this (rules dropped by the
    // simplifications included) is rewritten with auxiliary atoms instead. Tests lower it to reach
    // that mode with small formulas.
    std::uint32_t plain_limit = 64;
    // In the auxiliary-atom mode a rule may make at most named_base + named_per_node rules for each
    // node of its normal form: linear, and far above what naming makes.
    std::uint64_t named_base = 1 << 16;
    std::uint64_t named_per_node = 64;
};

struct result {
    error err = error::none;
    std::vector<output_rule> rules;  // in printing order
    std::vector<aux_atom> auxes;     // the auxiliary atoms the rules use, by increasing number
    bool named = false;              // the auxiliary-atom mode was used
};

// Rewrites one rule: negation normal form, then the body and head laws on the first formula left
// (the body before the head), duplicates dropped, tautologies and contradictions dropped, `a | not a`
// made a choice `{a}`. Branches come out depth-first, in the order of the laws.
//
// Past options::plain_limit rules the rule is made again with auxiliary atoms: a subformula G
// reached from the body through & and | only gets `_auxN(V) :- G.` (V: its variables that also
// occur outside it); any other gets that and `G :- _auxN(V).` (V: all its variables). Each
// definition holds one connective (a chain `a & b & c` counts as one). Not named: subformulas with
// an undeclared variable also used outside them, and subformulas with an aggregate that would be
// defined both ways; they are rewritten plainly where they stand. The rules of the input rule
// come first, then the definitions in order of first use, and numbers are given in printing order.
//
// Nothing recurses: formulas of any depth are fine, in time and memory linear in
// the formula and in the output (an auxiliary atom lists all the variables it needs, so deep
// formulas with many variables make long argument lists).
//
// Domain atoms are the caller's: a rule with defines == 0 gets the domain atoms of every variable of
// the input rule; a rule of a definition (defines != 0) gets those of the variables in its `vars`.
// Both come after the body literals. The simplifications do not see them, so a rule whose head atom
// is a domain atom of its own body is kept; it is a tautology and harmless.
result rewrite_rule(const std::vector<node>& nodes, input_rule rule, const leaf_table& table, context& ctx,
                    const options& opt = {});

// Room that the rewriting keeps from one rule to the next, so that rewriting a rule seldom
// allocates: a run gives the same one to each call.
class workspace {
  public:
    workspace();
    ~workspace();
    workspace(const workspace&) = delete;
    workspace& operator=(const workspace&) = delete;
    struct room;
    // The normal-form nodes past which a room is given back after its rule.
    static constexpr std::size_t kept_nodes = std::size_t{1} << 16;

  private:
    friend result rewrite_rule(const std::vector<node>& nodes, input_rule rule, const leaf_table& table, context& ctx,
                               workspace& room, const options& opt);
    std::unique_ptr<room> room_;
};
// rewrite_rule with the room of a run.
result rewrite_rule(const std::vector<node>& nodes, input_rule rule, const leaf_table& table, context& ctx,
                    workspace& room, const options& opt = {});

// The message of an error, as printed after "clingo mode: ".
const char* error_message(error e);

}  // namespace rewrite
