// --solve: the model translated in clingo mode into a string, handed to the solver, and its answer
// sets printed in the model's own language; the shortest horizon (--horizon), why there is no answer
// set (--explain), the solver's messages at the model's lines.
#pragma once

#include <string>
#include <vector>

#include "modasp/modasp.hpp"
#include "support/output.h"

struct solve_options {
    long models = 1;                       // at most this many answer sets; 0 for all
    bool json = false;                     // one JSON document instead of text
    bool hide_false = false;               // booleans shown only when true
    std::vector<std::string> solver_args;  // everything after "--", passed on unchanged
    // --horizon=NAME[=FROM..TO]: NAME = FROM, FROM+1, ... up to TO (-1: the model's value of NAME,
    // or 100) until a value has an answer set.
    std::string horizon;
    long from = 0, to = -1;
    // --explain[=LIMIT]: after UNSATISFIABLE, an irreducible set of constraints with no answer set,
    // if it takes at most LIMIT solver runs.
    bool explain = false;
    long explain_limit = 200;
};

// Translates the model in clingo mode and solves the program; returns the exit status. A model with
// an error is not solved: its messages are said as in clingo mode, with its status (and with --json,
// a document whose result is ERROR).
int solve_model(const modasp::options& translation, int input_fd, const std::string& file_name,
                const solve_options& options, output& out, output& err);
