// Standard output through one buffer, in the order things are said; fatal failures on standard error.
#pragma once

#include <cstddef>

#include "text.h"

void out_write(const char* bytes, std::size_t size);
void out_str(const char* s);
void out_int(long long v);
void out_text(text_t t);
// Sends what is buffered; a write that fails ends the process with status 2.
void out_flush();

// Each writes one line on standard error, after what standard output holds so far, and exits with 2.
[[noreturn]] void fatal_out_of_memory();
[[noreturn]] void fatal_read_error(int err);
[[noreturn]] void fatal_message(const char* what);
