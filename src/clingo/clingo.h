// The --clingo printer: a program that clingo 5 reads directly. It sees the parser only through the
// statement and program hooks (parser/translator.h); every statement is turned into clingo text as
// it finishes, and the program is printed once the input is complete, since variable declarations
// and show directives anywhere in the file change what comes before them.
#pragma once

// Sets the hooks and turns on every warning class. Call before translate().
void clingo_mode_begin();
