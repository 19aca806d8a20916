// One translation from input to output in any of the library's modes: the session set up for the
// mode with the consumers it needs, the run, and what the caller learns of it. The command line and
// the library's API both call it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "index/symbol_index.h"
#include "session/session.h"
#include "support/diagnostics.h"
#include "support/output.h"

namespace clingo {
struct line_map;
}

enum class run_mode : unsigned char {
    classic,  // the default program
    clingo,   // a program that clingo 5 reads as it stands
    check,    // no program: the messages only
};

struct run_config {
    run_mode mode = run_mode::classic;
    translation_options opt;  // positioned and print_program follow from the mode
    warning_set warnings;
    std::string file_name = "-";
    std::size_t memory_limit = 0;
    // Keep the input for positions even in the default mode (a library caller wants columns).
    bool keep_source = false;
    // Readers of the parse besides the mode's own (the solver's table of constants).
    std::vector<consumer*> extra;
    // Collect the model's index of names.
    bool index = false;
    // Names that the solver is given as constants (-c NAME=VALUE): the checker counts them as
    // defined by #const.
    std::vector<std::string> given_constants;
    // In clingo mode: where each line of the program came from (for a solver's messages).
    clingo::line_map* lines = nullptr;
};

struct run_result {
    int status = 0;
    bool disjunctive = false;  // the clingo program holds disjunctive rules
    std::vector<symbol_index::entry> symbols;
};

// Translates the input, writing the program to out and every message to messages as it is made.
// A failure of the run (memory exhausted, the input unreadable, the output unwritable) is a message
// at line 0 and status 2.
run_result run_translation(const run_config& config, const input_source& in, output& out, message_sink& messages);
