// The checker's record of uses: every place where a statement uses a name in a way that some
// judgement reads, kept in compact records until the model is complete (declarations can follow
// their use, heads can stand anywhere). The reader fills it (reader.h), the judgements read it.
#pragma once

#include <cstddef>
#include <vector>

#include "check/tables.h"
#include "parser/records.h"

namespace check {

struct sort_use {
    int sort;
    span where;
};
struct atom_use {
    key k;
    span where;
};
struct formula_atom {
    key k;
    span where;
    bool lone;  // read as atom = true
};
struct value_use {
    key k;
    value val;
    span where;
    bool lone;
};
struct argument_use {
    key k;
    int index;
    value val;
    span where;
};
struct constant_equation {
    key left;
    key right;
    span where;
};
struct variable_use {
    int name;
    span where;
};
// A range with a bound written as a name (low_name or high_name; -1 for a number).
struct range_use {
    int low;
    int high;
    int low_name;
    int high_name;
    span where;  // the named bound (the higher one when both are names)
    bool declares;  // in an object declaration: the range makes objects of a sort
};
// A #const line's integer value outside clingo's 32-bit integers.
struct const_use {
    int name;
    int read_as;  // the value wrapped to 32 bits, as clingo reads it
    span where;   // the value
};
struct show_use {
    int name;
    int arity;
    span where;  // of "name/arity"
    bool hides;  // a #hide
};
struct compare_use {
    key k;
    span where;  // the constant's atom
    span op;     // "==", when the constant is on its left; empty otherwise
    bool left;
};
struct redeclaration {
    key k;
    span where;      // the name in the second declaration
    int first_line;  // of the first
};
// "a | b & c" or "a <- b <- c": a connective whose left operand, unparenthesised, mixes & and | with
// it or is an implication as it is.
struct grouping_use {
    std::size_t op_at;  // the outer connective's first byte
    formula_form outer;
    formula_form inner;
};

// In the order the reader meets them; the judgements give their findings in input order.
struct uses {
    std::vector<sort_use> sort_uses;
    std::vector<atom_use> atom_uses;  // atoms and terms with a name, for arity: those not yet a constant's or a sort's
    std::vector<formula_atom> formula_atoms;  // but those of constants declared before them
    std::vector<value_use> value_uses;
    std::vector<argument_use> argument_uses;
    std::vector<atom_use> number_uses;  // terms inside arithmetic or an ordering comparison
    std::vector<constant_equation> constant_equations;
    std::vector<atom_use> right_constants;  // "X = f(Y)": a constant on the right of a term
    std::vector<variable_use> lone_variables;
    std::vector<variable_use> unbound_variables;  // undeclared, and bound by no positive literal
    std::vector<variable_use> range_bounds;       // names that bound a range
    std::vector<range_use> named_ranges;
    std::vector<const_use> wide_consts;
    std::vector<show_use> shows;
    std::vector<compare_use> compares;
    std::vector<redeclaration> redeclarations;
    std::vector<grouping_use> groupings;
    std::vector<atom_use> weights;  // an optimisation's weights and priorities written as a name or an atom
    std::vector<std::size_t> missing_periods;  // where a period belongs before a "<-" that starts a line
};

}  // namespace check
