// Fuzz target over the whole translator: the first byte chooses the options, the rest is the input.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include <string>

#include "check/check.h"
#include "clingo/clingo.h"
#include "parser/compaction.h"
#include "parser/translator.h"
#include "scanner/scanner.h"
#include "support/diagnostics.h"
#include "support/output.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The translation goes to standard output; the fuzzer reports on standard error.
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 1);
    set_diagnostics_quiet(true);
    return 0;
}

namespace {
std::string usual;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    usual.clear();
    unsigned options = data[0];
    partial = options & 1;
    strongTypes = !(options & 2);
    hideTypes = !(options & 4);
    toSMT = (options >> 3) & 1;
    as2trans = (options >> 4) & 1;
    debug = static_cast<int>((options >> 5) % 3);
    // At the second debug level every reduction prints the texts built so far, so deep nesting
    // prints a trace that grows with the square of the input: that is what the level is, not a
    // fault, and long inputs keep to the first level.
    if (debug == 2 && size > 4096) debug = 1;
    // The highest bit turns to the modes that read the records: clingo mode with every warning (as
    // --clingo runs), or, with the SMT bit, which clingo mode refuses, checking only (--check).
    bool other_mode = (options >> 7) & 1;
    bool clingo = other_mode && !toSMT;
    check_only = other_mode && toSMT;
    if (check_only) debug = 0;
    enable_all_warnings(other_mode);
    if (other_mode) start_checker();
    if (clingo) clingo_mode_begin();
    // In the default mode the input is translated twice, with every part compacted that may be and
    // with none: the two must print the same bytes.
    std::string compacted;
    if (!other_mode) {
        set_compaction_threshold(0);
        out_capture(&compacted);
        scan_memory(reinterpret_cast<const char*>(data + 1), size - 1);
        translate();
        out_flush();
        out_capture(nullptr);
        compacted += "status " + std::to_string(exit_status);
        translator_reset();
        set_compaction_threshold(~std::size_t{0});
        out_capture(&usual);
    }
    scan_memory(reinterpret_cast<const char*>(data + 1), size - 1);
    translate();
    if (!other_mode) {
        out_flush();
        out_capture(nullptr);
        usual += "status " + std::to_string(exit_status);
        if (usual != compacted) __builtin_trap();
    }
    if (other_mode) finish_checker();
    finish_warnings();
    out_flush();
    clear_hooks();
    translator_reset();
    reset_checker();
    clingo_mode_reset();
    reset_warnings();
    forget_source();
    return 0;
}
