// The scanner's entry points: one reentrant scanner per run, its state in the session.
#pragma once

class session;

// Starts the run's scanner on its input (the session's scan.in: a descriptor, or bytes in memory).
void scanner_open(session& s);
// Gives back what the scanner holds.
void scanner_close(session& s);
// The text of the last match (null before the first), and its length.
const char* scanner_text(const session& s);
int scanner_length(const session& s);
