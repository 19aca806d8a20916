// The scanner's entry points besides the one the parser calls.
#pragma once

#include <cstddef>

// Scans bytes held in memory instead of the input stream.
void scan_memory(const char* bytes, std::size_t size);
// Back to the state before the first token: for running more than one translation in a process.
void scanner_reset();
