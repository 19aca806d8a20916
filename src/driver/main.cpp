// The command line: options, the choice of the input file, and the one run of the parser.
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "clingo/clingo.h"
#include "parser/translator.h"
#include "support/diagnostics.h"
#include "support/fatal.h"
#include "support/output.h"

extern FILE* yyin;

namespace {
void display_help() {
    out_str(
        "\n-p for partial functions (Cabalar / Balduccini semantics)\n"
        "-t for weak type declaration (don't enforce functions range/domain)\n"
        "-y for show types\n"
        "-d for debug mode\n"
        "-s for translation into SMT rather than ASP (incomplete)\n"
        "-h for help (this menu)\n\n");
}

// --clingo: print a program that clingo 5 reads directly.
bool clingo_mode = false;

// Sets the option flags and the input stream; returns 1 when the input is to be translated, -1 when not.
int process_args(int argc, char** argv) {
    std::vector<const char*> names;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "-p") == 0) {
            partial = 1;
        } else if (std::strcmp(arg, "-t") == 0) {
            strongTypes = 0;
        } else if (std::strcmp(arg, "-y") == 0) {
            hideTypes = 0;
        } else if (std::strcmp(arg, "-d") == 0) {
            debug = 1;
        } else if (std::strcmp(arg, "-s") == 0) {
            toSMT = 1;
        } else if (std::strcmp(arg, "-dd") == 0) {
            debug = 2;
        } else if (std::strcmp(arg, "-a") == 0) {
            as2trans = 1;
        } else if (std::strcmp(arg, "--clingo") == 0) {
            clingo_mode = true;
        } else if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
            display_help();
            return -1;
        } else if (arg[0] == '-') {
            // An option we do not know: the help says which there are.
            display_help();
            raise_status(2);
            return -1;
        } else {
            names.push_back(arg);
        }
    }
    if (clingo_mode && toSMT) {
        // -s writes equations for an SMT back end: there is no clingo program of that.
        display_help();
        out_str("--clingo cannot be combined with -s\n");
        raise_status(2);
        return -1;
    }
    if (names.size() > 1) out_str("\n%Multiple files not yet supported, processing last file only.\n");
    for (const char* name : names) {
        FILE* f = std::fopen(name, "r");
        if (!f) {
            out_str(name);
            out_str(" not found.\n");
            out_flush();
            raise_status(1);
            return -1;
        }
        // Only the last file is read; the ones before it need not stay open.
        if (yyin) std::fclose(yyin);
        yyin = f;
        set_input_name(name);
    }
    return 1;
}
}  // namespace

int main(int argc, char** argv) {
    // Memory that cannot be had ends the run with a message, whoever asked for it.
    std::set_new_handler(fatal_out_of_memory);
    if (process_args(argc, argv) != -1) {
        if (clingo_mode) clingo_mode_begin();
        translate();
        if (clingo_mode) finish_warnings();
    }
    out_flush();
    return exit_status;
}
