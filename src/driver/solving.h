// --solve: the model translated in clingo mode into a string, handed to the solver, and its answer
// sets printed in the model's own language.
#pragma once

#include <string>
#include <vector>

#include "session/run.h"
#include "support/output.h"

struct solve_options {
    long models = 1;                       // at most this many answer sets; 0 for all
    bool json = false;                     // one JSON document instead of text
    std::vector<std::string> solver_args;  // everything after "--", passed on unchanged
};

// Translates the model in clingo mode and solves the program; returns the exit status. A model with
// an error is not solved: its messages are said as in clingo mode, with its status.
int solve_model(run_config config, const input_source& in, const solve_options& options, output& out, output& err);
