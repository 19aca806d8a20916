// An assumption (--assume=ATOM) read with the model's declarations into the program lines that make
// it hold: text in, program lines out.
#pragma once

#include <string>
#include <string_view>

#include "solve/sorts.h"

// ATOM in any form an answer prints a value in, with blanks between its parts where wanted:
//     f(a1,...,an) = v      f = v           the constant has the value v
//     f(a1,...,an)          f               a boolean constant is true
//     -f(a1,...,an)         -f              a boolean constant is false
// and any of them after `not ` for the opposite: the constant has not that value (under -p it may
// then have none). The arguments and the value are objects (names or integers) of the constant's
// argument sorts and value sort; a boolean's value is true or false.
//
// Gives one constraint of the program (with its line feed) that leaves only the answer sets in
// which ATOM holds; value atoms are written h(eql(f(a1,...,an),v)) with eql_atoms. When ATOM is
// not read, an empty text and `error` says why, in a form that follows the option's name
// ("paint(7) = red: 7 is not an object of node").
std::string assumption_rules(std::string_view atom, const sort_table& sorts, bool eql_atoms, std::string& error);
