// Failures of the run itself. Each writes one line on standard error, after what standard output holds
// so far (defined beside the output buffer, which they flush first), and exits with status 2.
#pragma once

[[noreturn]] void fatal_out_of_memory();
[[noreturn]] void fatal_read_error(int err);
[[noreturn]] void fatal_message(const char* what);
