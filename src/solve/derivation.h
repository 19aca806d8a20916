// Derivations in an answer set: the rules of a clingo program taken apart, the labels that tell which of
// their instances hold in an answer, and the well-founded tree of instances that gives an atom.
//
// Each rule that can be followed (one line, a head of atoms, a choice or a disjunction, a body of
// literals) gets a label rule with its body: __modasp_why(R,E,H,(X1,...),(P1,...),(N1,...)) holds for each
// instance whose body is true and whose head atom H is true, with the values of its variables and the
// atoms of its positive and negative literals, as clingo evaluates them. The tree is then read from an
// answer's labels: each true atom is given by the first instance whose positive atoms were all given
// before it, as the least fixpoint of the program's reduct finds them, so no atom rests on itself.
// For an atom that does not hold, __modasp_whynot(R,E,J,(X1,...),"X1,...",A) labels the instances of the
// rules whose head element E may be that atom by the first literal J of the element's condition, then
// of the body, that is false (-1: all hold, and the choice or disjunction left the atom out), with the
// variables bound before it, and A that literal's atom when it is ground.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace derivation {

// The start of every atom the labels add: the answer reader sets them aside.
constexpr std::string_view label_prefix = "__modasp_";

enum class literal_kind { atom, negative, double_negative, other };

struct literal {
    literal_kind kind = literal_kind::other;
    std::string text;  // as the rule writes it
    std::string atom;  // of an atom, a negative or a double negative literal
    bool pooled = false;  // its atom holds a pool or an interval: its instances are not told apart
};

enum class head_kind { atom, choice, disjunction };

struct head_element {
    std::string atom;
    std::vector<literal> condition;  // of a choice element, after its ':'
    std::vector<std::string> locals;  // its variables that are not the rule's
};

struct rule {
    std::size_t line = 0;  // of the program, from 0
    head_kind kind = head_kind::atom;
    std::vector<head_element> heads;
    std::vector<literal> body;
    std::string body_text;  // empty for a fact
    std::vector<std::string> variables;  // the rule's own, in the order they first occur
};

// The rules of the program that can be followed, in program order.
std::vector<rule> read_rules(std::string_view program);

// The lines to add to the program for the labels, with their #show lines, and the #project lines that
// keep the answers those of the program's own #show lines.
std::string label_lines(const std::vector<rule>& rules, std::string_view program);
// The lines for why `target` (an atom as clingo writes it) does not hold.
std::string why_not_lines(const std::vector<rule>& rules, std::string_view target);

// One node of a tree: an atom and the rule instance that gives it.
struct node {
    std::string atom;
    std::size_t rule = 0;              // into the rules
    std::size_t element = 0;           // of its head
    std::vector<std::string> values;   // of the rule's variables, then the element's, in order
    std::vector<std::size_t> children;  // nodes, one for each atom of a positive literal
    std::vector<std::string> negative;  // the atoms of its negative literals, false in the answer
    std::vector<std::string> double_negative;  // those of its double negatives, true in the answer
};

// Why an atom holds: nodes[0] gives it, and each atom has one node, below those that rest on it.
// Empty when no instance gives it.
struct tree {
    std::vector<node> nodes;
};

// A rule instance that could give an atom that does not hold, with the first literal of its body that
// is false (literal -1: its body holds, and its choice or disjunction left the atom out).
struct candidate {
    std::size_t rule = 0;
    std::size_t element = 0;           // of its head
    std::vector<std::string> values;  // of the variables bound before that literal, in order
    std::vector<std::string> names;   // those variables
    int literal = -1;                  // into the element's condition, then the body
    std::string atom;                  // that literal's atom when it is ground
};

// What an answer's labels say of `target`; it holds where the label __modasp_holds (a rule
// `__modasp_holds :- target.` of the caller's) is among them.
struct answer_why {
    bool holds = false;
    tree derivation;                    // when it holds
    std::vector<candidate> candidates;  // when it does not
};

answer_why explain_atom(const std::vector<rule>& rules, const std::vector<std::string>& labels,
                        std::string_view target);

// The top-level parts of a text split at `sep`, outside parentheses, braces, brackets and strings,
// each without the blanks around it.
std::vector<std::string_view> split_top(std::string_view text, char sep);
// The variables a text holds outside braces, in the order they first occur.
std::vector<std::string> variables_of(std::string_view text);

}  // namespace derivation
