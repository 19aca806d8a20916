// One translation from input to output in any of the library's modes: the session set up for the
// mode with the readers it needs, the run, and what the caller learns of it. The library's calls
// make the configuration (configuration.h) and call it; no front end does.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "index/symbol_index.h"
#include "modasp/modasp.hpp"
#include "session/session.h"
#include "support/diagnostics.h"
#include "support/output.h"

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
    // Collect the model's index of names; with index_only, that alone (no checker, no clingo
    // printer, whatever the mode).
    bool index = false;
    bool index_only = false;
    // Names that the solver is given as constants (-c NAME=VALUE): the checker counts them as
    // defined by #const.
    std::vector<std::string> given_constants;
    // In clingo mode: filled with what a solver needs besides the program.
    modasp::program_facts* facts = nullptr;
};

struct run_result {
    int status = 0;
    std::vector<symbol_index::entry> symbols;
};

// Translates the input, writing the program to out and every message to messages as it is made.
// A failure of the run (memory exhausted, the input unreadable, the output unwritable) is a message
// at line 0 and status 2.
run_result run_translation(const run_config& config, const input_source& in, output& out, message_sink& messages);

// The parser with the builder the session's options call for: the classic one for the default
// program and the trace lines, the tree builder for the readers alone (recovering from syntax errors
// when checking). What session::run is given.
int parse_for_mode(session& s);
