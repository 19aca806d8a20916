// The command line: options, the choice of the input file, and the one run of the parser, in the
// default mode, in clingo mode, checking only, or solving.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "clingo/clingo.h"
#include "driver/solving.h"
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

void error_line(const std::string& line) { err_write(line + '\n'); }

// Applies one --warn= value: a class, no-CLASS, all or none. False when it names no class.
bool apply_warn(std::string_view what) {
    bool on = true;
    if (what == "all" || what == "none") {
        enable_all_warnings(what == "all");
        return true;
    }
    if (what.substr(0, 3) == "no-") {
        on = false;
        what.remove_prefix(3);
    }
    warning_class c;
    if (!warning_by_name(what, c)) return false;
    enable_warning(c, on);
    return true;
}

bool clingo_mode = false;  // --clingo: print a program that clingo 5 reads directly
bool solve_mode = false;   // --solve: translate in clingo mode, solve, print the answer sets
solve_options solving;

// The N of --solve=N: a count of answer sets, 0 for all.
bool read_count(const char* text, long& n) {
    if (*text < '0' || *text > '9') return false;
    char* end = nullptr;
    n = std::strtol(text, &end, 10);
    return *end == '\0' && n >= 0 && n < 1000000000L;
}

// Help, then the line that says what went wrong, then status 2.
int usage_error(const char* line) {
    display_help();
    out_str(line);
    out_str("\n");
    raise_status(2);
    return -1;
}

int unrecognised(const char* arg) {
    // An option we do not know: the help says which there are, standard error which it was.
    display_help();
    error_line(std::string("modasp: unrecognised option '") + arg + "'");
    raise_status(2);
    return -1;
}

// Sets the option flags and the input stream; returns 1 when the input is to be translated, -1 when not.
int process_args(int argc, char** argv) {
    std::vector<const char*> names;
    std::vector<std::string_view> warns;  // applied in order, after the mode's defaults
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--check") == 0) {
            check_only = 1;
        } else if (std::strncmp(arg, "--warn=", 7) == 0) {
            std::string_view what(arg + 7);
            if (!apply_warn(what)) {
                display_help();
                error_line(std::string("modasp: unknown warning class '") + std::string(what) + "' in " + arg);
                raise_status(2);
                return -1;
            }
            warns.push_back(what);
        } else if (std::strcmp(arg, "-p") == 0) {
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
        } else if (std::strcmp(arg, "--solve") == 0) {
            solve_mode = true;
            solving.models = 1;
        } else if (std::strncmp(arg, "--solve=", 8) == 0) {
            if (!read_count(arg + 8, solving.models)) return unrecognised(arg);
            solve_mode = true;
        } else if (std::strcmp(arg, "--json") == 0) {
            json = true;
        } else if (std::strcmp(arg, "--") == 0 && solve_mode) {
            // The rest goes to the solver as it stands.
            for (++i; i < argc; ++i) solving.solver_args.push_back(argv[i]);
        } else if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
            display_help();
            return -1;
        } else if (std::strcmp(arg, "--version") == 0) {
            out_str("modasp " MODASP_VERSION "\n");
            return -1;
        } else if (arg[0] == '-') {
            return unrecognised(arg);
        } else {
            names.push_back(arg);
        }
    }
    if (clingo_mode && toSMT) return usage_error("--clingo cannot be combined with -s");
    if (solve_mode) {
        // The solver reads the clingo program; its answers are the output, so nothing else may be.
        if (toSMT) return usage_error("--solve cannot be combined with -s");
        if (debug == 1) return usage_error("--solve cannot be combined with -d");
        if (debug == 2) return usage_error("--solve cannot be combined with -dd");
        if (clingo_mode) return usage_error("--solve cannot be combined with --clingo");
        if (check_only) return usage_error("--solve cannot be combined with --check");
        solving.json = json;
    } else if (json) {
        return usage_error("--json needs --solve");
    }
    if (check_only && clingo_mode) return usage_error("--check cannot be combined with --clingo");
    // A checked model, a clingo program and a solved one get every warning unless said otherwise; a
    // translation none, so that it prints what it always did. Solving passes --eq=0 itself, so the
    // advice to do so is left out there.
    enable_all_warnings(check_only == 1 || clingo_mode || solve_mode);
    if (solve_mode) enable_warning(warning_class::disjunctive, false);
    for (std::string_view w : warns) apply_warn(w);
    // Under --check standard output stays empty: what would go there goes to standard error.
    if (check_only) debug = 0;
    if (names.size() > 1) {
        if (check_only)
            error_line("modasp: several files given; only the last is checked");
        else
            out_str("\n%Multiple files not yet supported, processing last file only.\n");
    }
    for (const char* name : names) {
        FILE* f = std::fopen(name, "r");
        if (!f) {
            if (check_only) {
                error_line(std::string(name) + ": error: file not found");
            } else {
                out_str(name);
                out_str(" not found.\n");
                out_flush();
            }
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
    if (process_args(argc, argv) == -1) {
        out_flush();
        return exit_status;
    }
    bool checking = check_only == 1;
    for (std::size_t i = 0; i < warning_class_count; ++i)
        checking = checking || warning_enabled(static_cast<warning_class>(i));
    if (checking) start_checker();
    if (clingo_mode || solve_mode) clingo_mode_begin();
    // The default program is printed in none of the other modes: its texts need not be kept.
    if (clingo_mode || solve_mode || check_only) keep_default_program(false);
    if (solve_mode) begin_solving();
    translate();
    if (checking) finish_checker();
    finish_warnings();
    if (check_only && warnings_given() > 0) raise_status(1);
    int status = solve_mode ? finish_solving(solving) : exit_status;
    out_flush();
    return status;
}
