// The --clingo printer: a program that clingo 5 reads directly. It reads the parse as a consumer of
// the session; every statement is turned into clingo text as it finishes, and the program is
// printed once the input is complete, since variable declarations and show directives anywhere in
// the file change what comes before them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "modasp/modasp.hpp"
#include "session/session.h"

namespace clingo {

class translation;

// Where each line of a printed program came from (modasp::program_facts holds the same), for a
// solver's messages and for taking constraints out of the program.
using program_line = modasp::program_line;
using program_constraint = modasp::program_constraint;
struct line_map {
    std::vector<program_line> lines;  // by line of the program, from its first; later lines have none
    std::vector<program_constraint> constraints;  // in input order
    std::vector<std::string> statements;          // by statement that gave lines, as a note shows it
};

class printer final : public consumer {
  public:
    // A printer of the session's input that writes its program to sink (the session's output, or a
    // string-backed output for a solver). Register it with the session before reading starts. Its
    // messages are positioned: it wants the input kept (s.diag.keep_source), and gives the line
    // alone without it.
    // With messages_only, the program is not kept nor printed: the printer runs for its messages
    // alone (--check).
    printer(session& s, output& sink, bool messages_only = false);
    printer(const printer&) = delete;
    printer& operator=(const printer&) = delete;
    ~printer() override;

    // Turns the statement into clingo text, or notes what clingo cannot take.
    void statement(const ::statement& s) override;
    // Gives the warnings that needed the whole input and the errors, in input order; then prints the
    // program into the sink, unless there was an error (the status is raised to 1 then).
    void end_of_input() override;

    // Whether the program holds disjunctive rules (a solver may need to be told).
    bool program_is_disjunctive() const;
    // Fills `map` as the program is printed. Set before reading starts.
    void set_line_map(line_map* map);

  private:
    std::unique_ptr<translation> t_;
};

}  // namespace clingo
