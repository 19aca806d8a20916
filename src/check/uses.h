// The checker's record of uses: every place where a statement uses a name in a way that some
// judgement reads and whose answer a later statement can still change, kept in compact records
// until the model is complete (declarations can follow their use, heads can stand anywhere). A use
// that the declarations read before it have settled is judged as it is read and not kept. The
// reader fills it (reader.h), the judgements read it.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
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
    // Alone, and no constant's when it was read: its value, true, is judged from this record at the
    // end, not kept as a value use besides.
    bool value_here;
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

// A list of uses in fixed blocks: growing never copies it, nor leaves half of it unused, as a
// vector that doubles does; the uses of a large model are most of the checker's memory.
template <class T>
class use_list {
  public:
    void push_back(const T& t) {
        if (size_ == blocks_.size() * block) {
            std::unique_ptr<T[]> more(new T[block]);
            blocks_.push_back(std::move(more));
        }
        blocks_.back()[size_++ % block] = t;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T& operator[](std::size_t i) const { return blocks_[i / block][i % block]; }

  private:
    static constexpr std::size_t block = 4096;
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::size_t size_ = 0;
};

// In the order the reader meets them; the judgements give their findings in input order.
struct uses {
    std::vector<sort_use> sort_uses;
    use_list<atom_use> atom_uses;  // atoms and terms with a name, for arity: those not yet a constant's or a sort's
    use_list<formula_atom> formula_atoms;  // but those of constants declared before them
    use_list<value_use> value_uses;        // but those already known to be in their sort
    use_list<argument_use> argument_uses;  // likewise
    use_list<atom_use> number_uses;  // terms inside arithmetic or an ordering comparison
    std::vector<constant_equation> constant_equations;
    std::vector<atom_use> right_constants;  // "X = f(Y)": a constant on the right of a term
    std::vector<variable_use> lone_variables;     // undeclared when their rule is read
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
