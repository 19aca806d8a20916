// Whether a program optimises, and the solver's arguments: ours (--outf=2, the number of answer sets,
// --project, --opt-mode=optN, --eq=0) before the user's. Each of ours gives way where the user's say the same.
#include <cctype>
#include <string>
#include <string_view>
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

bool program_optimizes(std::string_view program) {
    std::size_t i = 0, n = program.size();
    auto word_at = [&](std::string_view w) {
        std::size_t end = i + w.size();
        return program.compare(i, w.size(), w) == 0 &&
               (end == n || !(std::isalnum(static_cast<unsigned char>(program[end])) || program[end] == '_'));
    };
    while (i < n) {
        char c = program[i];
        if (c == '%') {
            // A comment: "%*" to "*%", or "%" to the end of the line.
            bool block = i + 1 < n && program[i + 1] == '*';
            std::size_t end = block ? program.find("*%", i + 2) : program.find('\n', i);
            i = end == std::string_view::npos ? n : end + (block ? 2 : 1);
        } else if (c == '"') {
            for (++i; i < n && program[i] != '"'; ++i)
                if (program[i] == '\\') ++i;
            ++i;
        } else if (c == '#' && (word_at("#minimize") || word_at("#maximize") || word_at("#minimise") ||
                                word_at("#maximise"))) {
            return true;
        } else if (c == ':' && i + 1 < n && program[i + 1] == '~') {
            return true;
        } else {
            ++i;
        }
    }
    return false;
}

std::vector<std::string> solver_arguments(const solve_request& r) {
    bool own_models = false, own_project = false, own_eq = false, own_opt_mode = false;
    const std::vector<std::string>& user = r.solver_args;
    for (std::size_t i = 0; i < user.size(); ++i) {
        const std::string& a = user[i];
        if (starts_with(a, "-n") || a == "--models" || starts_with(a, "--models=")) own_models = true;
        if (is_count(a) && (i == 0 || !takes_next(user[i - 1]))) own_models = true;
        if (a == "--project" || starts_with(a, "--project=")) own_project = true;
        if (a == "--eq" || starts_with(a, "--eq=")) own_eq = true;
        if (starts_with(a, "--opt-mode")) own_opt_mode = true;
    }
    std::vector<std::string> args{"--outf=2"};
    // An optimisation searches on to the optimum for its one best answer set (0 answer sets: no
    // limit on the improvements), and lists the optima when more answer sets are asked for.
    bool best_only = r.optimization && r.models == 1;
    if (!own_models) args.push_back(best_only ? "0" : std::to_string(r.models < 0 ? 0 : r.models));
    if (r.optimization && !best_only && !own_opt_mode) args.push_back("--opt-mode=optN");
    if (!own_project) args.push_back("--project");
    if (r.disjunctive && !own_eq) args.push_back("--eq=0");
    args.push_back("-");
    args.insert(args.end(), user.begin(), user.end());
    return args;
}
