// Fuzz target over the whole translator: the first byte chooses the options, the rest is the input.
// Every translation is a fresh session; nothing is carried from one input to the next. In clingo
// mode the input's lines are also the atoms of a stand-in solver answer, which the answer reader
// prints (fuzz/answer_check.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "answer_check.h"
#include "library/run.h"
#include "session/session.h"
#include "support/diagnostics.h"
#include "support/output.h"

namespace {
// Takes every message and shows none; each one's excerpt, which the run cut from its own index of
// lines, must be the one a scan of the whole input finds.
class quiet_sink : public message_sink {
  public:
    explicit quiet_sink(std::string_view source) : source_(source) {}
    void take(const message& m) override {
        if (!m.excerpt.empty() && m.excerpt != excerpt_at(source_, m.where.line, m.where.column, m.where.end_column))
            __builtin_trap();
        // Rendered all the same, for the faults that rendering may have.
        rendered_ += format_with_excerpt(m, "input", m.excerpt).size();
    }

  private:
    std::string_view source_;
    std::size_t rendered_ = 0;
};

// The clingo program goes nowhere.
class discard : public byte_sink {
  public:
    void write(const char*, std::size_t) override {}
};

// The default mode's program, its classic error lines among it, and the status, from one session
// with the given compaction threshold.
std::string classic_run(const translation_options& opt, const input_source& in, std::size_t threshold) {
    std::string program;
    output out(&program);
    message_printer classic_lines(&out, nullptr, "input");
    session s(opt, out);
    s.diag.set_sink(&classic_lines);
    s.compaction_threshold = threshold;
    s.run(in, parse_for_mode);
    out.flush();
    return program + "status " + std::to_string(s.exit_status);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    unsigned options = data[0];
    input_source in;
    in.bytes = reinterpret_cast<const char*>(data + 1);
    in.size = size - 1;

    translation_options opt;
    opt.partial = options & 1;
    opt.weak_typing = options & 2;
    opt.show_types = options & 4;
    opt.smt = (options >> 3) & 1;
    opt.eql_atoms = (options >> 4) & 1;
    opt.debug = static_cast<int>((options >> 5) % 3);
    // At the second debug level every reduction prints the texts built so far, so deep nesting
    // prints a trace that grows with the square of the input: that is what the level is, not a
    // fault, and long inputs keep to the first level.
    if (opt.debug == 2 && size > 4096) opt.debug = 1;

    // The highest bit turns to the modes that read the records: clingo mode with every warning (as
    // --clingo runs), or, with the SMT bit, which clingo mode refuses, checking only (--check).
    if (!((options >> 7) & 1)) {
        // In the default mode the input is translated twice, with every part compacted that may be
        // and with none: the two must print the same bytes.
        std::string compacted = classic_run(opt, in, 0);
        std::string usual = classic_run(opt, in, ~std::size_t{0});
        if (usual != compacted) __builtin_trap();
        return 0;
    }
    run_config config;
    config.mode = opt.smt ? run_mode::check : run_mode::clingo;
    if (config.mode == run_mode::check) opt.debug = 0;
    config.opt = opt;
    config.warnings.enable_all(true);
    config.file_name = "input";
    discard nowhere;
    output out(&nowhere);
    quiet_sink messages(std::string_view(in.bytes, in.size));
    run_translation(config, in, out, messages);
    if (config.mode == run_mode::clingo) fuzz_answers::check(0x80 | (options & 0x7f), std::string_view(in.bytes, in.size));
    return 0;
}
