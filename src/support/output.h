// Standard output through one buffer, in the order things are said; fatal failures on standard error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "support/text.h"

void out_write(const char* bytes, std::size_t size);
void out_str(const char* s);
void out_int(long long v);
void out_text(text_t t);
// Sends what is buffered; a write that fails ends the process with status 2.
void out_flush();

// Writes on standard error, after what standard output holds so far (the two streams, when they
// are one, then read in order). A failed write is not retried: there is nowhere left to say so.
void err_write(std::string_view s);

// While a capture is set, everything written goes to the string instead of standard output (for a
// program that is handed to a solver rather than printed). Null ends the capture.
void out_capture(std::string* sink);
