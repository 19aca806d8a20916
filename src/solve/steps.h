// Solving a model's program step by step, with no process: the runs it wants, their results, its output.
// The runs are the solver's; what the steps make of their results and everything they print is here.
//
// The caller drives it: start() gives the first runs; it runs them (the command line over clingo
// processes, at once; a page over clingo-wasm, one after the other), reads each answer with the answer
// reader (solve.h; read_result for a whole document) and hands the results to next(), which gives the
// runs wanted next, until there are none:
//   - one run of the program, without --horizon;
//   - --horizon=NAME: rounds of up to `at_once` values of NAME (`-c NAME=K` before the user's solver
//     arguments), until a value has an answer set or the last value has none; of a round, only the
//     first run that ends with another result than UNSATISFIABLE counts;
//   - --explain, once the run printed is UNSATISFIABLE: one trial run without any constraint of the
//     model's, then one per constraint with that constraint taken out (it stays out when the program
//     still has no answer set), until an irreducible set of constraints is left; when a constraint's
//     rules can give answer sets, the kept ones are tried again until none can go;
//   - --consequences: a brave and a cautious run of the program with consequences.h's atoms (after the
//     horizon's round that found an answer set, with --horizon), at once.
//   - --why=ATOM: the program with its labels in place of the program (an answer's labels give its
//     derivation, printed after it); then, when ATOM held in every answer printed, one run with its
//     other values assumed, and when that has none, the trials of --explain on it.
// The assumptions are constraints added to the program for every run; --explain never takes them out.
// What is printed goes through `out` and `err`, in the order it is written: the answers of the run
// that counts (with "Horizon: ..." before them, or the "horizon" member of the JSON document), the
// solver's messages at the model's lines, the explanation's notes (or its "explanation" member), and
// with --json a document whose result is ERROR when there is no answer to give. With --consequences
// the answers are the consequences' lines (consequences.h) after "Consequences:", then the result
// alone (the "result" and "consequences" members in JSON); a search that ended before they were
// complete gives its result alone and a line on standard error. An assumption that cannot be read
// is a usage error (status 2) before any run.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "modasp/modasp.hpp"
#include "solve/consequences.h"
#include "solve/messages.h"
#include "solve/solve.h"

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
    // --consequences: instead of the answer sets, each constant's values across all of them (at the
    // horizon's value, with --horizon; over the optimal ones, for an optimisation).
    bool consequences = false;
    // --assume=ATOM, each as given: only the answer sets in which these hold (assumptions.h).
    std::vector<std::string> assumptions;
    // --why=ATOM: after each answer, why ATOM holds in it or why not (why.h); where it holds in every
    // answer set, what rules out its other values, found as --explain finds its set.
    std::string why;
    // Set by the caller rather than by an option of solving's own:
    bool eql_atoms = false;    // the value atoms are h(eql(F,V)) (the translation's -a)
    std::size_t at_once = 1;  // how many runs the caller has going at once: the horizon's values per round
};

// A solver run wanted: its request holds the program (valid until the next step) and how the answer
// is read; the solver is started with arguments() after its name.
struct solver_run {
    solve_request request;
    std::vector<std::string> arguments() const { return solver_arguments(request); }
};

// What a run gave: its answers as the answer reader printed them (the text, or the JSON document),
// its standard error lines with modasp's own about it ("modasp: ..."), each with its line feed, and
// its exit status (10, 20, 30, 11, 0; 2 when it failed).
struct solver_result {
    std::string out;
    std::vector<std::string> err;
    int status = 2;
};

// A run's result from the solver's whole --outf=2 document (clingo-wasm's, say), read as the command
// line reads a solver's: `interrupted` when the search was interrupted.
solver_result read_result(const solver_run& run, std::string_view document, bool interrupted);

// Where what solving prints goes: standard output and standard error, in the order it is written.
struct solve_printer {
    std::function<void(std::string_view)> out;
    std::function<void(std::string_view)> err;
};

class solve_steps {
  public:
    // The program and its facts (from the translation in clingo mode), the options, the model's name
    // in messages, and the log of what the translation said (for --json's ERROR document).
    solve_steps(std::string program, modasp::program_facts facts, solve_options options, std::string file,
                message_log log, solve_printer print);
    solve_steps(const solve_steps&) = delete;
    solve_steps& operator=(const solve_steps&) = delete;

    // The first step: the runs wanted; none when the options do not fit the model (said, status 1).
    std::vector<solver_run> start();
    // Given the results of the runs last wanted, in their order: the runs wanted next, none once
    // solving is done. `stopped`: a signal from outside ended the runs, and solving goes no further.
    std::vector<solver_run> next(std::vector<solver_result> results, bool stopped);

    // Whether the run wanted now may print as the solver answers: its answers straight to standard
    // output, its standard error lines through error_line as they come; its result then holds neither.
    bool streamed() const { return streamed_; }
    void error_line(std::string_view line) { messages_.line(line); }
    // Whether, of the runs wanted now, only the first that ends with another result than UNSATISFIABLE
    // counts: once one has so ended, the runs after it may be stopped.
    bool first_only() const { return phase_ == phase::horizon; }

    // The exit status, once done.
    int status() const { return status_; }

  private:
    enum class phase { start, single, horizon, consequences, forced, explanation, done };
    struct why_tally;

    bool horizon_fits();
    bool read_assumptions();
    // The model's program with the assumptions' lines, when there are any.
    const std::string& solved_program() const { return assumed_program_.empty() ? program_ : assumed_program_; }
    std::vector<solver_run> consequence_runs(const solve_request& from);
    std::vector<solver_run> take_consequences(std::vector<solver_result>& results, bool stopped);
    std::string consequence_document(int status, const std::vector<consequence>* list) const;
    solve_request with_horizon(long value) const;
    std::vector<solver_run> horizon_round();
    std::vector<solver_run> take_horizon(std::vector<solver_result>& results, bool stopped);
    void say_horizon(long value, int status);
    void say_undecided(long value);
    void say_none();
    std::vector<solver_run> report();
    std::vector<solver_run> trial();
    solve_request question(std::string_view program) const;
    std::vector<solver_run> take_trial(const solver_result& result, bool stopped);
    std::vector<solver_run> explained(const std::string& failure);
    std::string explanation_notes() const;
    std::string explanation_member() const;
    std::string rules_alone_text() const;
    bool why_fits();
    void why_aside(solve_request& r, long key) const;
    std::vector<solver_run> explain(std::string program);
    std::vector<solver_run> take_forced(const solver_result& result, bool stopped);

    const std::string program_;
    std::string assumed_program_;     // the program and the assumptions' lines, when there are any
    std::string consequence_program_;  // the program solved for its consequences
    const modasp::program_facts facts_;
    const solve_options options_;
    const std::string file_;
    message_log log_;
    solve_printer print_;
    solver_messages messages_;
    solve_request base_;

    phase phase_ = phase::start;
    bool streamed_ = false;
    bool stopped_ = false;
    int status_ = 2;

    // The run whose answers are printed, and what it gave.
    solve_request chosen_;
    solver_result result_;

    // The horizon: the values of the round wanted, the next value, the last one, and its member.
    std::vector<long> values_;
    long next_value_ = 0, last_value_ = 0;
    std::string horizon_member_;

    // The explanation: the program's lines (each with its line feed), which constraints are kept,
    // the one taken out in the trial wanted (the number of them in the first trial, without any),
    // and the trial's program.
    std::vector<std::string_view> program_lines_;
    std::vector<char> kept_;
    std::size_t taken_out_ = 0;
    bool rules_alone_ = false;
    // The trials run so far, and how many of the kept constraints were found needed, one after
    // another, since one was last left out.
    std::size_t trials_ = 0;
    std::size_t needed_since_ = 0;
    std::string trial_program_;

    // --why: what explains each answer, the answers read and those where the atom held, by the value
    // of the horizon (-1 without one), and the program with the atom's other values assumed.
    std::shared_ptr<const class why_explainer> why_;
    std::shared_ptr<why_tally> tally_;
    long chosen_key_ = -1;
    bool forcing_ = false;
    std::string why_target_atom_, why_shown_;
    std::string explained_program_;
};
