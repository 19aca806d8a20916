// The solver's arguments: ours (--outf=2, the number of answer sets, --project, --eq=0) before the user's.
// Each of ours gives way where the user's say the same.
#include <string>
#include <vector>

#include "solve/solve.h"

namespace {
bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool is_count(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// True when an option written as `opt` (no `=`) takes the next argument as its value.
bool takes_next(const std::string& opt) {
    static const char* const short_with_value[] = {"-c", "-d", "-e", "-n", "-o", "-r", "-t", "-W"};
    static const char* const long_without[] = {"--project", "--stats", "--verbose", "--quiet", "--text"};
    if (opt.find('=') != std::string::npos) return false;
    for (const char* s : short_with_value)
        if (opt == s) return true;
    if (!starts_with(opt, "--") || opt.size() == 2) return false;
    for (const char* s : long_without)
        if (opt == s) return false;
    return true;
}
}  // namespace

std::vector<std::string> solver_arguments(const solve_request& r) {
    bool own_models = false, own_project = false, own_eq = false;
    const std::vector<std::string>& user = r.solver_args;
    for (std::size_t i = 0; i < user.size(); ++i) {
        const std::string& a = user[i];
        if (starts_with(a, "-n") || a == "--models" || starts_with(a, "--models=")) own_models = true;
        if (is_count(a) && (i == 0 || !takes_next(user[i - 1]))) own_models = true;
        if (a == "--project" || starts_with(a, "--project=")) own_project = true;
        if (a == "--eq" || starts_with(a, "--eq=")) own_eq = true;
    }
    std::vector<std::string> args{"--outf=2"};
    if (!own_models) args.push_back(std::to_string(r.models < 0 ? 0 : r.models));
    if (!own_project) args.push_back("--project");
    if (r.disjunctive && !own_eq) args.push_back("--eq=0");
    args.push_back("-");
    args.insert(args.end(), user.begin(), user.end());
    return args;
}
