// --why=ATOM: the atom read in the model's terms, the labelled program, and each answer's derivation or
// why-not said in the model's terms, as text or as JSON.
//
// Text, after each answer's lines:
//     Why ATOM:                       (or "Why not ATOM:")
//       ATOM: FILE:LINE:COL: STATEMENT with X = 1, Y = a[, chosen by the choice on line L | , chosen by
//             the disjunction on line L]
//         ATOM2: ...                  one line below for each atom of a positive literal
//         not B: nothing gives B in this answer set
//         not not C: C holds in this answer set
//       an atom given earlier in the tree: "ATOM2: as above"
//     Why not: one line per rule instance that could give ATOM,
//       FILE:LINE:COL: STATEMENT with X = 1: LITERAL is false     (or ": its body holds, and the choice
//                                                                   (the disjunction) left ATOM out")
//       or "nothing in the model can give ATOM".
// JSON: each answer gets "why": {"atom", "holds", "nodes": [...]} (nodes[0] gives the atom; each node
// {"atom", "program_atom" (as clingo writes it), "file", "line", "column", "text", "program_line",
// "kind": "rule", "fact", "choice" or "disjunction", "element": the head's element that gives it,
// "values": {VAR: value}, "children": [node numbers], "negative": [atoms],
// "double_negative": [atoms]}) or, where it does not hold, "candidates": [{"file", "line", "column",
// "text", "program_line", "kind", "element": the head's element that could give it, "values", "literal":
// the false literal's number in that element's condition, then the body (-1: all hold), "false": the
// literal as said}].
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "modasp/modasp.hpp"
#include "solve/derivation.h"
#include "solve/solve.h"

// The atom asked about: as clingo writes it, and as an answer prints it.
struct why_target {
    std::string atom;
    std::string shown;
};

// Reads ATOM with the model's declarations: `f(a) = v`, `f = v`, `f(a)` and `-f(a)` of a boolean `f`,
// `not f(a)` (why f(a) does not hold), or an atom of no declared constant as an answer prints it.
// False with `error` set when it is malformed or names a constant with another arity or sort of value.
bool read_why_target(std::string_view text, const modasp::program_facts& facts, bool eql_atoms, why_target& target,
                     std::string& error);

// "Holds in every answer set" is asked of the program with the other values assumed: the program
// with a constraint that rules the atom out. (One place, so that the solving of assumptions can take
// its place.)
std::string with_other_values(std::string_view program, const why_target& target);

// What --why adds to solving: the labelled program and what each answer says.
class why_explainer {
  public:
    why_explainer(std::string_view program, const modasp::program_facts& facts, std::string file, bool eql_atoms,
                  why_target target);
    // The program with its labels.
    const std::string& labelled() const { return labelled_; }
    // What follows an answer, given its labels: text, or with json the "why" member's JSON text.
    std::string answer(const std::vector<std::string>& labels, bool json, bool& holds) const;

  private:
    std::string where(const derivation::rule& r) const;
    std::string statement(const derivation::rule& r) const;
    std::string values_text(const std::vector<std::string>& names, const std::vector<std::string>& values) const;
    std::string literal_text(const derivation::candidate& c) const;
    std::string text(const derivation::answer_why& w) const;
    std::string json(const derivation::answer_why& w) const;
    std::vector<std::string> names_of(const derivation::node& n) const;
    const char* kind_of(const derivation::rule& r) const;

    std::vector<std::string> program_lines_;
    modasp::program_facts facts_;
    std::string file_;
    atom_printer printer_;
    why_target target_;
    std::vector<derivation::rule> rules_;
    std::string labelled_;
};
