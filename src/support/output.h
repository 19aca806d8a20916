// Standard output through one buffer, in the order things are said; fatal failures on standard error.
#pragma once

#include <cstddef>

#include "support/text.h"

void out_write(const char* bytes, std::size_t size);
void out_str(const char* s);
void out_int(long long v);
void out_text(text_t t);
// Sends what is buffered; a write that fails ends the process with status 2.
void out_flush();
