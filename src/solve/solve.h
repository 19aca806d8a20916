// The solver's arguments and its JSON answer printed in the model's language: solving with no process.
// Value atoms are printed as equations, boolean constants as literals. The processes are run.h's, the
// steps of a solving steps.h's.
//
// The solver is given, after its name,
//     --outf=2 N [--opt-mode=optN] --project [--eq=0] - USER_ARGS...
// N is the number of answer sets asked for (0: all); for a program with optimisation statements and
// one answer set asked for, 0 (improvements without limit, for the best), and with more asked for,
// --opt-mode=optN (the optima, each given once they are known). `-` makes it read the program on its standard input
// even when the user's arguments name more files. The user's arguments come last, unchanged; ours give way:
//   - N is left out when the user asks for a number of models: `-n`, `-nK`, `--models`, `--models=K`, or a
//     bare number that is not the value of the option before it (an option without `=` that takes a
//     value: one of -c -d -e -n -o -r -t -W, or a long option other than --project, --stats, --verbose,
//     --quiet, --text);
//   - `--opt-mode=optN` is left out when the user passes `--opt-mode...`;
//   - `--project` is left out when the user passes `--project` or `--project=...`;
//   - `--eq=0` (only for disjunctive programs, which clingo 5.4 can get wrong under equivalence
//     preprocessing) is left out when the user passes `--eq` or `--eq=...`.
// `--outf=2` is always ours: the answers are read from clingo's JSON as it comes.
//
// A solver that ends by a signal after modasp passed one on (run.h) is a stopped search: the answers
// found are printed, then SATISFIABLE and "Models: K+" (status 11), or UNKNOWN and "Models: 0+" (status 0).
//
// Text output, for each answer set K = 1, 2, ...:
//     Answer: K
//     one line per shown atom, in a reader's order: the declared constants' lines by name, then by
//     arguments (integers by value, before other terms), then by value, a false boolean's -f(args)
//     where f(args) would stand; the constants with a step of the horizon (step_arguments) after
//     the others, step by step; then the other atoms, by the same order
//     Optimization: C1 C2 ...        (only for programs with optimization statements; exact 64-bit)
// each block printed as soon as its witness is complete. An optimisation's witnesses are answers only
// once they are known to be the best: with one answer set asked for, the last witness (the best
// found) is printed when the document ends; with more, the improvements before the optima are left
// out, and so is the first optimum, which clingo's optN gives again as it lists the optima. A control character in the solver's text is
// written as an escape (\n, \t, \r, \xHH), so that each line stays one line.
// then the result (SATISFIABLE, UNSATISFIABLE, UNKNOWN or OPTIMUM FOUND) and "Models: N", "N+" when
// more answer sets may exist, N the answers printed; with the optima asked for, "Optimal: K", the
// answers printed that are known to be optimal. An atom of a declared constant f of arity n is printed as
//     f(a1,...,an,v) -> f(a1,...,an) = v        f(v) -> f = v
//     with eql_atoms: h(eql(f(a1,...,an),v)) and h(eql(f,v)) alike
// and, when f is boolean, as f(a1,...,an) for the value true and -f(a1,...,an) for false. Every other
// atom (and one whose argument count does not fit a declared constant) is printed as clingo printed it.
//
// JSON output (json = true), one document with a final line feed, written at the end (the answers are
// kept compact until then, about their own size):
//     {"result": "SATISFIABLE", "models": 2, "more": false,
//      "answers": [{"values": {"col(1)": "red", "on(l1)": true}, "atoms": ["edge(1,2)"]}, ...]}
// A value is the term's text as clingo prints it ("red", "3", "\"a b\""); a boolean constant's value is
// the JSON true or false. "atoms" holds the other shown atoms. "assignments" holds every value atom
// read back, {"constant": "col", "args": [1], "value": "red"}, in the order of "values", integers as
// JSON numbers and other terms as their text. "values", "atoms" and "assignments" are in the text's
// order. An answer of an optimizing program also has "costs": [C1, ...], and the document of one an
// "optimal" count after "more". With hide_false a boolean constant's false value is left out
// everywhere. If two atoms give the same key (only possible when the program does not make values
// unique), the first in the reader's order is the value and the others go to "atoms" as
// their text lines ("col(1) = red").
//
// Exit status, as clingo's own: 10 satisfiable (or OPTIMUM FOUND) with more answer sets possibly left,
// 30 satisfiable and every answer set found, 20 unsatisfiable, 0 unknown; 1 more (11, 21, 31)
// when the search was interrupted (an interrupt before any answer set leaves 0: status 1 stays the
// sign of an error in the model, as in the other modes). 2 when the solver
// cannot be run, fails (its exit status is not one of these, or a signal that modasp did not pass on
// ends it), or its answer cannot be read or contradicts itself or the exit status (a result against
// the witnesses, "Models" against their count where clingo prints them, i.e. without -q, the result
// against 10/20/30); the reason is one line on standard error, after whatever was printed before.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "modasp/modasp.hpp"

// A declared constant of the model: f/arity, whose value atoms have arity + 1 arguments.
using solve_constant = modasp::declared_constant;

struct solve_request {
    std::string_view program;              // the clingo program text
    long models = 1;                       // at most this many answer sets; 0 for all
    std::vector<std::string> solver_args;  // the user's solver arguments, passed unchanged
    bool json = false;                     // one JSON document instead of text
    bool disjunctive = false;              // the program holds disjunctive rules
    bool eql_atoms = false;                 // value atoms are h(eql(f(A),v)) / h(eql(f,v))
    bool hide_false = false;               // boolean constants are shown only when true
    bool optimization = false;             // the program holds optimisation statements
    std::vector<solve_constant> constants;
    // By constant: which of its arguments is a step of the horizon (its lines are listed step by
    // step), -1 for none.
    std::vector<int> step_arguments;
    // The atoms whose text starts with aside_prefix are not printed: aside is given those of each
    // answer and returns what follows the answer (its lines in text; with json, the JSON text of the
    // answer's "why" member; nothing when empty). Called by the thread that reads the answer.
    std::string aside_prefix;
    std::function<std::string(const std::vector<std::string>&)> aside;
};

// An atom as an answer prints it: a value atom of a declared constant as `f(a) = v`, `f(a)` or
// `-f(a)`; any other as clingo printed it.
class atom_printer {
  public:
    atom_printer(const std::vector<solve_constant>& constants, bool eql_atoms);
    std::string line(std::string_view atom) const;

  private:
    struct index;
    std::shared_ptr<const index> index_;
    bool eql_atoms_;
};

// Whether a clingo program holds an optimisation statement (#minimize, #maximize, or a weak
// constraint), outside its comments and strings.
bool program_optimizes(std::string_view program);

// By constant: the first argument whose sort is a range up to the horizon's name, -1 for none.
std::vector<int> step_arguments(const modasp::program_facts& facts, const std::string& horizon);

// The solver's arguments after its name.
std::vector<std::string> solver_arguments(const solve_request& r);

// Reads clingo's --outf=2 document as it comes, printing each answer set as soon as its witness is
// complete (text) or keeping it in its printed form (JSON, written whole at the end).
// The most bytes of the document that one answer may take (what comes before the first witness and
// between two counts as one): past it the document is not read, so memory stays bounded whatever the
// solver writes.
constexpr std::uint64_t default_answer_limit = std::uint64_t(1) << 30;

class answer_reader {
  public:
    answer_reader(const solve_request& r, std::function<void(std::string_view)> out,
                  std::uint64_t answer_limit = default_answer_limit);
    ~answer_reader();
    answer_reader(const answer_reader&) = delete;
    answer_reader& operator=(const answer_reader&) = delete;

    // Where a line goes for each better answer set an optimisation finds on its way ("modasp: an
    // answer set of cost C1 C2 ... found; searching on"), so that a long search shows how it goes; in
    // text only (JSON documents are read by scripts). None unless set.
    void on_progress(std::function<void(std::string_view)> progress);
    // Reads the document from its pieces: each call of `next` gives the next, an empty one the end.
    // False when it is not a whole document of the expected shape, with error() saying why.
    bool read(const std::function<std::string_view()>& next);
    // The answer sets read so far.
    std::uint64_t answers() const;
    const std::string& error() const;
    // Whether the read stopped at an answer larger than the limit (error() says so); the answers
    // before it were printed whole.
    bool oversized() const;
    // After a read that succeeded: checks the document against itself and against the solver's
    // exit status (solver_status < 0: not known), prints the result and the count, and returns the
    // exit status; 2 with error() set on a contradiction, the answers read so far printed.
    int finish(bool interrupted, int solver_status);
    // For a search stopped by a signal before its document was whole: the result and the count of
    // what was found; 11 after an answer set, else 0 (UNKNOWN).
    int finish_cut();

  private:
    struct state;
    std::unique_ptr<state> s_;
};

// Prints the answers of a whole --outf=2 document (clingo-wasm's, say). `interrupted` is set when the
// search was interrupted. Returns the exit status; on 2, `error` says what is wrong with the document
// (in the text form the answers before the fault have been written, in JSON nothing).
int report_answers(std::string_view document, const solve_request& r, bool interrupted,
                   const std::function<void(std::string_view)>& out, std::string& error);
