// What holds across all answer sets, in the model's terms: for each instance of a declared constant,
// the values it takes in some answer set and whether it has none in some, found by the solver's brave
// and cautious reasoning over the program with a few atoms of solving's own, never by enumerating.
//
// Both runs show, besides the model's atoms, __modasp_instance(f(a1,...,an)) for each instance that
// f's declaration gives (its arguments' sorts) and __modasp_valued(f(a1,...,an)) for each that has a
// value. An instance's values are the brave run's; it has none in some answer set when the cautious
// run lacks its valued atom. The model's #show and #hide count: an instance with a value in some
// answer set but no value atom shown is not listed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "solve/solve.h"
#include "solve/sorts.h"

// The program lines added to the program for both runs.
std::string consequence_rules(const modasp::program_facts& facts, bool eql_atoms);

// The solver's arguments that make a run brave or cautious; they go before the user's.
std::vector<std::string> consequence_arguments(bool brave);

// One line of the consequences.
struct consequence {
    std::string instance;             // f(a1,...,an), or f
    std::size_t constant = 0;         // into the facts' constants
    std::vector<std::string> values;  // as clingo prints them, in the order of the value sort
    bool none = false;                // it has no value in some answer set
    bool forced() const { return values.size() == 1 && !none; }
};

// The consequences from the answers of the brave and the cautious run (the answer reader's JSON
// documents, each of one answer), in the order an answer lists its lines. False when a document is
// not of that shape.
bool read_consequences(std::string_view brave, std::string_view cautious, const solve_request& request,
                       const sort_table& sorts, std::vector<consequence>& into);

// The lines, as printed: `f(a) = v` when forced, else `f(a) = v1 | v2`, `| no value` after them when
// it may have none (`f(a) = no value` when it never has one). With hide_false a boolean forced false
// is left out.
std::string consequence_lines(const std::vector<consequence>& list, const modasp::program_facts& facts,
                              bool hide_false);
// The same as the "consequences" member of the JSON document.
nlohmann::ordered_json consequence_list(const std::vector<consequence>& list, const modasp::program_facts& facts,
                                        bool hide_false);
