// What the driver sees of the translation: the option flags, the exit status, one run over the input,
// and the hook through which a second printer reads every statement's records.
#pragma once

#include "parser/records.h"

// Option flags, set once from the command line before parsing.
extern int debug;        // 0 silent, 1 scanner lines, 2 also one trace line per reduced rule
extern int partial;      // partial functions: at most one value
extern int strongTypes;  // 1: constants get their typing constraint
extern int hideTypes;    // 1: sort predicates are hidden
extern int toSMT;        // equalities stay equations
extern int as2trans;     // value atoms written h(eql(f(A),v))
extern int check_only;   // 1: the input is checked, no program printed; errors in the diagnostics' format

// Set when the parse stopped at a syntax error.
extern bool syntax_error_seen;

// The exit status: 0, raised to 1 by a message about the input, to 2 by a failure of the run.
extern int exit_status;
void raise_status(int status);

// Called once per statement, when its text is complete and before its records are recycled. The
// records may be read only while the call lasts. Each call registers one more hook; they run in the
// order of registration (a checker and a second printer may both listen).
using statement_hook = void (*)(const statement& s);
void set_statement_hook(statement_hook hook);
// Called once after the whole input has been parsed, before the program would be printed; every
// registered hook runs, in order. Returns true when the default program is to be printed, false
// when the hook's owner prints its own (or none): one false keeps the default program back.
using program_hook = bool (*)();
void set_program_hook(program_hook hook);
// With false, the statements' texts are not kept for the default program, which is then not printed
// (for a printer that prints its own, or for checking only). Statement texts are then valid only
// while the statement hooks run. True until translator_reset.
void keep_default_program(bool keep);
// Forgets every registered hook (for more than one run in a process).
void clear_hooks();

// Reads the input stream (yyin, or the bytes given to scan_memory) and translates it.
void translate();
// Back to the state before the first statement: for more than one translation in a process.
void translator_reset();
