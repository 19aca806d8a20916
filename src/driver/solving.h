// --solve: the model translated in clingo mode into a string, handed to the solver, and its answer
// sets printed in the model's own language.
#pragma once

#include <string>
#include <vector>

struct solve_options {
    long models = 1;                       // at most this many answer sets; 0 for all
    bool json = false;                     // one JSON document instead of text
    std::vector<std::string> solver_args;  // everything after "--", passed on unchanged
};

// Before the translation: the program is kept instead of printed, and the declared constants noted.
void begin_solving();
// After it: solves the program and returns the exit status. A model with an error is not solved:
// what the translation said is printed as clingo mode prints it, with its status.
int finish_solving(const solve_options& options);
