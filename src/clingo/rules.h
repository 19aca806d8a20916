// The leaves of a formula rule as the rule printer (rules.cpp) keeps them: the rewriting
// (rewrite.h) sees only their kinds and variables; the printer also needs their clingo texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "clingo/rewrite.h"
#include "support/diagnostics.h"

namespace clingo {

struct leaf {
    rewrite::leaf_kind kind = rewrite::leaf_kind::atom;
    std::string text;                 // clingo text
    std::string left, op, right;      // a comparison's parts, for its complement
    std::vector<std::uint32_t> vars;  // variable ids, repeats allowed
    bool choice_ok = false;           // an aggregate whose elements are all atoms
    // An aggregate's first element that is no atom for being a name undeclared here (read as
    // name = true), which a later declaration may explain; arity -1 when there is none.
    std::string lone_name;
    int lone_arity = -1;
    // An aggregate's condition: whether it has one, and the variables it holds (repeats allowed).
    bool has_condition = false;
    std::vector<std::uint32_t> condition_vars;
    span where;  // of its first occurrence in the rule
};
// A comparison with the opposite operator.
std::string complement_text(const leaf& l);

}  // namespace clingo
