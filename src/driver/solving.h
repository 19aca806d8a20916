// --solve: the model translated in clingo mode and solved by clingo, its answers in the model's language.
// With the shortest horizon (--horizon), why there is no answer set (--explain), and the solver's
// messages at the model's lines.
#pragma once

#include <string>

#include "modasp/modasp.hpp"
#include "solve/steps.h"
#include "support/output.h"

// Translates the model in clingo mode and solves the program; returns the exit status. A model with
// an error is not solved: its messages are said as in clingo mode, with its status (and with --json,
// a document whose result is ERROR).
int solve_model(const modasp::options& translation, int input_fd, const std::string& file_name,
                const solve_options& options, output& out, output& err);
