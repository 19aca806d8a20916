// The rules of the modes, written once for every front end: the library's options turned into the
// configuration of one run, or the rule they break.
#pragma once

#include <string>

#include "library/run.h"
#include "modasp/modasp.hpp"

// Sets c up for the options (mode, switches, the mode's default warnings and the warn values after
// them, debug, the memory limit, the given constants). When a rule refuses them, returns it, with
// the warn value that names no class in *unknown (when given).
modasp::refusal configure(const modasp::options& opt, run_config& c, std::string* unknown = nullptr);
