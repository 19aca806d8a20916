// The rules of the modes: which run each mode makes, its default warnings, what it refuses.
#include "library/configuration.h"

namespace {
run_mode run_mode_of(modasp::mode m) {
    switch (m) {
    case modasp::mode::classic: return run_mode::classic;
    case modasp::mode::clingo:
    case modasp::mode::solve: return run_mode::clingo;
    case modasp::mode::check: return run_mode::check;
    }
    return run_mode::classic;
}
}  // namespace

modasp::refusal configure(const modasp::options& opt, run_config& c, std::string* unknown) {
    using modasp::refusal;
    c.mode = run_mode_of(opt.mode);
    c.opt.partial = opt.partial;
    c.opt.weak_typing = opt.weak_typing;
    c.opt.show_types = opt.show_types;
    c.opt.smt = opt.smt;
    c.opt.eql_atoms = opt.eql_atoms;
    c.opt.debug = opt.debug < 0 ? 0 : opt.debug > 2 ? 2 : opt.debug;
    // Checking writes nothing on the output: no debug lines either.
    if (c.mode == run_mode::check) c.opt.debug = 0;
    c.memory_limit = opt.memory_limit;
    c.given_constants = opt.given_constants;
    // A checked model and a clingo program get every warning unless said otherwise; a translation
    // none, so that it prints what it always did. Solving passes --eq=0 itself, so the advice to do
    // so is left out there.
    c.warnings.enable_all(c.mode != run_mode::classic);
    if (opt.mode == modasp::mode::solve) c.warnings.enable(warning_class::disjunctive, false);
    for (const std::string& w : opt.warn) {
        if (c.warnings.apply(w)) continue;
        if (unknown) *unknown = w;
        return refusal::unknown_warning;
    }
    if (opt.smt && opt.mode == modasp::mode::clingo) return refusal::smt_with_clingo;
    if (opt.smt && opt.mode == modasp::mode::solve) return refusal::smt_with_solve;
    if (c.opt.debug > 0 && opt.mode == modasp::mode::solve) return refusal::debug_with_solve;
    return refusal::none;
}
