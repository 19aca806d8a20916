// The --clingo printer: a program that clingo 5 reads directly. It sees the parser only through the
// statement and program hooks (parser/translator.h); every statement is turned into clingo text as
// it finishes, and the program is printed once the input is complete, since variable declarations
// and show directives anywhere in the file change what comes before them.
#pragma once

// Sets the hooks. Call before translate().
void clingo_mode_begin();
// After the translation: whether the program holds disjunctive rules (a solver may need to be told).
bool clingo_program_is_disjunctive();
// Back to an empty printer (for more than one run in a process); the hooks are the caller's to clear.
void clingo_mode_reset();
