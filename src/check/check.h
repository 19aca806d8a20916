// The checker: modelling mistakes that the translation lets through, reported as warnings with
// the position of the offending text. It reads every statement's records through the statement
// hook, keeps what later statements may change (declarations can follow their use, heads can stand
// anywhere) in compact tables, and gives its warnings at the end of the input, in input order.
#pragma once

// Registers the checker's hooks; call once before translate().
void start_checker();
// Gives the warnings of the enabled classes, in input order; call once after translate(). None
// when the input did not parse to its end.
void finish_checker();
// Back to an empty state (for more than one run in a process).
void reset_checker();
