// The reader of the parse that notes what a solver reads a clingo program's answers back with: the
// declared constants with their argument and value sorts, the sorts' objects and subsorts, the sorts of
// ranges up to a name, and the #const values of the model's directive lines and raw blocks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "modasp/modasp.hpp"
#include "session/session.h"

class constant_table : public consumer {
  public:
    void statement(const ::statement& s) override;

    std::vector<modasp::declared_constant> constants;  // in the order of their declarations
    std::vector<modasp::const_definition> consts;      // in input order
    std::vector<std::vector<std::string>> argument_sorts;  // by constant
    std::vector<modasp::named_range> named_ranges;         // in input order
    std::vector<std::string> value_sorts;                  // by constant
    std::vector<modasp::declared_object> objects;          // in input order
    std::vector<modasp::declared_subsort> subsorts;        // in input order

  private:
    // One target-dialect statement that may be `const NAME = VALUE` (after its '#', without its
    // period), the text starting at the given line.
    void read_const(std::string_view statement, int line);
};
