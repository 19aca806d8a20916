// The command line: options, the choice of the input file, and one run of the translator, in the
// default mode, in clingo mode, checking only, or solving.

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "driver/solving.h"
#include "driver/streams.h"
#include "lsp/server.h"
#include "modasp/modasp.hpp"
#include "solve/messages.h"
#include "support/output.h"

namespace {
void display_help(output& out) {
    out.write(
        "\n-p for partial functions (Cabalar / Balduccini semantics)\n"
        "-t for weak type declaration (don't enforce functions range/domain)\n"
        "-y for show types\n"
        "-d for debug mode\n"
        "-s for translation into SMT rather than ASP (incomplete)\n"
        "-h for help (this menu)\n\n");
}

// Whether a --warn value names a class (or no-CLASS, all, none), by the library's rule.
bool names_warnings(std::string_view what) {
    modasp::options probe;
    probe.warn.emplace_back(what);
    return modasp::refused(probe) != modasp::refusal::unknown_warning;
}

// What the command line asks for.
struct command {
    modasp::options translation;
    std::string file_name = "-";
    bool check_only = false;   // --check
    bool clingo_mode = false;  // --clingo: print a program that clingo 5 reads directly
    bool solve_mode = false;   // --solve: translate in clingo mode, solve, print the answer sets
    bool lsp = false;          // --lsp: the editor server on standard input and output
    solve_options solving;
    int input_fd = 0;  // standard input unless a file is named
};

class command_line {
  public:
    command_line(output& out, output& err) : out_(out), err_(err) {}

    // Reads the options and opens the input; false when nothing is to be translated, with the
    // status in status().
    bool read(int argc, char** argv, command& c);
    int status() const { return status_; }

  private:
    void error_line(const std::string& line) {
        out_.flush();
        err_.write(line + '\n');
        err_.flush();
    }
    // Help, then the line that says what went wrong, then status 2.
    bool usage_error(const char* line) {
        display_help(out_);
        out_.write(line, std::strlen(line));
        out_.write("\n", 1);
        status_ = 2;
        return false;
    }
    // An option we do not know: the help says which there are, standard error which it was.
    bool unrecognised(const char* arg) {
        display_help(out_);
        error_line(std::string("modasp: unrecognised option '") + arg + "'");
        more_options();
        status_ = 2;
        return false;
    }
    // The help text names only the options of the classic translator; standard error names the
    // others, so that whoever asks for help learns that they exist.
    void more_options() {
        error_line("modasp: more options: --clingo, --solve, --check, --warn, --json, --horizon, --explain, --consequences, --assume, --why, --hide-false, --lsp, --version; see man modasp");
    }

    output& out_;
    output& err_;
    int status_ = 0;
};

// Why a file named on the command line could not be opened, as the positioned modes say it.
std::string open_failure(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return "file not found";
    case EACCES:
    case EPERM: return "permission denied";
    default: return std::string("cannot be opened: ") + std::strerror(error);
    }
}

// The N of --solve=N: a count of answer sets, 0 for all.
bool read_count(const char* text, long& n) {
    if (*text < '0' || *text > '9') return false;
    char* end = nullptr;
    n = std::strtol(text, &end, 10);
    return *end == '\0' && n >= 0 && n < 1000000000L;
}

// The NAME or NAME=FROM..TO of --horizon.
bool read_horizon(const char* text, solve_options& o) {
    const char* eq = std::strchr(text, '=');
    o.horizon.assign(text, eq ? static_cast<std::size_t>(eq - text) : std::strlen(text));
    if (o.horizon.empty() || !(o.horizon[0] >= 'a' && o.horizon[0] <= 'z')) return false;
    for (char ch : o.horizon)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '\'') return false;
    if (!eq) return true;
    std::string range(eq + 1);
    std::size_t dots = range.find("..");
    if (dots == std::string::npos) return false;
    return read_count(range.substr(0, dots).c_str(), o.from) && read_count(range.substr(dots + 2).c_str(), o.to) &&
           o.from <= o.to;
}

bool command_line::read(int argc, char** argv, command& c) {
    std::vector<const char*> names;
    bool json = false;
    const char* solve_only = nullptr;  // the first option that needs --solve
    modasp::options& opt = c.translation;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--check") == 0) {
            c.check_only = true;
        } else if (std::strncmp(arg, "--warn=", 7) == 0) {
            std::string_view what(arg + 7);
            if (!names_warnings(what)) {
                display_help(out_);
                error_line(std::string("modasp: unknown warning class '") + std::string(what) + "' in " + arg);
                status_ = 2;
                return false;
            }
            opt.warn.emplace_back(what);
        } else if (std::strcmp(arg, "-p") == 0) {
            opt.partial = true;
        } else if (std::strcmp(arg, "-t") == 0) {
            opt.weak_typing = true;
        } else if (std::strcmp(arg, "-y") == 0) {
            opt.show_types = true;
        } else if (std::strcmp(arg, "-d") == 0) {
            opt.debug = 1;
        } else if (std::strcmp(arg, "-s") == 0) {
            opt.smt = true;
        } else if (std::strcmp(arg, "-dd") == 0) {
            opt.debug = 2;
        } else if (std::strcmp(arg, "-a") == 0) {
            opt.eql_atoms = true;
        } else if (std::strcmp(arg, "--clingo") == 0) {
            c.clingo_mode = true;
        } else if (std::strcmp(arg, "--solve") == 0) {
            c.solve_mode = true;
            c.solving.models = 1;
        } else if (std::strncmp(arg, "--solve=", 8) == 0) {
            if (!read_count(arg + 8, c.solving.models)) return unrecognised(arg);
            c.solve_mode = true;
        } else if (std::strcmp(arg, "--lsp") == 0) {
            c.lsp = true;
        } else if (std::strcmp(arg, "--json") == 0) {
            json = true;
        } else if (std::strcmp(arg, "--hide-false") == 0) {
            c.solving.hide_false = true;
            solve_only = solve_only ? solve_only : "--hide-false";
        } else if (std::strncmp(arg, "--horizon=", 10) == 0) {
            if (!read_horizon(arg + 10, c.solving)) return unrecognised(arg);
            solve_only = solve_only ? solve_only : "--horizon";
        } else if (std::strcmp(arg, "--explain") == 0 || std::strncmp(arg, "--explain=", 10) == 0) {
            if (arg[9] == '=' && (!read_count(arg + 10, c.solving.explain_limit) || c.solving.explain_limit == 0))
                return unrecognised(arg);
            c.solving.explain = true;
            solve_only = solve_only ? solve_only : "--explain";
        } else if (std::strcmp(arg, "--consequences") == 0) {
            c.solving.consequences = true;
            solve_only = solve_only ? solve_only : "--consequences";
        } else if (std::strncmp(arg, "--assume=", 9) == 0) {
            // Read with the model's declarations, once it is translated.
            c.solving.assumptions.emplace_back(arg + 9);
            solve_only = solve_only ? solve_only : "--assume";
        } else if (std::strncmp(arg, "--why=", 6) == 0 && arg[6] != '\0') {
            c.solving.why = arg + 6;
            solve_only = solve_only ? solve_only : "--why";
        } else if (std::strcmp(arg, "--") == 0 && (c.solve_mode || c.check_only)) {
            // The rest goes to the solver as it stands (and under --check, its constants count).
            for (++i; i < argc; ++i) c.solving.solver_args.push_back(argv[i]);
        } else if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
            display_help(out_);
            more_options();
            return false;
        } else if (std::strcmp(arg, "--version") == 0) {
            out_.write("modasp " MODASP_VERSION "\n");
            return false;
        } else if (arg[0] == '-') {
            return unrecognised(arg);
        } else {
            names.push_back(arg);
        }
    }
    // The server takes its options from the editor.
    if (c.lsp) return argc == 2 || usage_error("--lsp cannot be combined with other arguments");
    // The library's rules for each mode asked for, in the command line's words.
    if (c.clingo_mode) {
        opt.mode = modasp::mode::clingo;
        if (modasp::refused(opt) == modasp::refusal::smt_with_clingo)
            return usage_error("--clingo cannot be combined with -s");
    }
    if (c.solve_mode) {
        // The solver reads the clingo program; its answers are the output, so nothing else may be.
        opt.mode = modasp::mode::solve;
        modasp::refusal r = modasp::refused(opt);
        if (r == modasp::refusal::smt_with_solve) return usage_error("--solve cannot be combined with -s");
        if (r == modasp::refusal::debug_with_solve)
            return usage_error(opt.debug == 1 ? "--solve cannot be combined with -d" : "--solve cannot be combined with -dd");
        if (c.clingo_mode) return usage_error("--solve cannot be combined with --clingo");
        if (c.check_only) return usage_error("--solve cannot be combined with --check");
        c.solving.json = json;
    } else if (json) {
        return usage_error("--json needs --solve");
    } else if (solve_only) {
        return usage_error((std::string(solve_only) + " needs --solve").c_str());
    }
    if (c.check_only && c.clingo_mode) return usage_error("--check cannot be combined with --clingo");
    if (c.check_only) opt.mode = modasp::mode::check;
    // The constants the solver is given (-c NAME=VALUE, --const NAME=VALUE, and their joined forms).
    for (std::size_t i = 0; i < c.solving.solver_args.size(); ++i) {
        std::string_view a = c.solving.solver_args[i];
        std::string_view definition;
        if ((a == "-c" || a == "--const") && i + 1 < c.solving.solver_args.size())
            definition = c.solving.solver_args[++i];
        else if (a.substr(0, 8) == "--const=")
            definition = a.substr(8);
        else if (a.substr(0, 2) == "-c" && a.size() > 2)
            definition = a.substr(2);
        std::size_t equals = definition.find('=');
        if (equals != std::string_view::npos && equals > 0) opt.given_constants.emplace_back(definition.substr(0, equals));
    }
    if (names.size() > 1) {
        if (c.check_only)
            error_line("modasp: several files given; only the last is checked");
        else
            out_.write("\n%Multiple files not yet supported, processing last file only.\n");
    }
    for (const char* name : names) {
        int fd = ::open(name, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (c.check_only || c.clingo_mode || c.solve_mode) {
                // The positioned modes keep standard output for the program or the answers: the
                // reason goes to standard error, and --json still gives its one document.
                std::string reason = open_failure(errno);
                error_line(std::string(name) + ": error: " + reason);
                if (c.solve_mode && c.solving.json) {
                    message_log log(name);
                    log.add(name, 0, 0, "error", reason);
                    out_.write(log.document());
                    out_.flush();
                }
            } else {
                out_.write(name, std::strlen(name));
                out_.write(" not found.\n");
                out_.flush();
            }
            if (c.input_fd > 0) ::close(c.input_fd);
            status_ = 1;
            return false;
        }
        // Only the last file is read; the ones before it need not stay open.
        if (c.input_fd > 0) ::close(c.input_fd);
        c.input_fd = fd;
        c.file_name = name;
    }
    return true;
}

int run(int argc, char** argv, output& out, output& err) {
    command c;
    command_line line(out, err);
    if (!line.read(argc, argv, c)) {
        out.flush();
        return line.status();
    }
    if (c.lsp) {
        out.flush();
        return modasp::lsp::serve(0, 1);
    }
    if (c.solve_mode) return solve_model(c.translation, c.input_fd, c.file_name, c.solving, out, err);
    // What the command line wrote before goes out before the first message.
    out.flush();
    stream_sink program(out, 1);
    stream_sink messages_out(err, 2);
    modasp::diagnostic_printer messages(messages_out, c.file_name);
    int status = modasp::translate(c.input_fd, c.file_name, c.translation, program, messages);
    messages.finish();
    out.flush();
    return status;
}
}  // namespace

int main(int argc, char** argv) {
    output out(1);
    output err(2);
    try {
        return run(argc, argv, out, err);
    } catch (const run_failure& f) {
        // The output itself failed: say so where it still can be said.
        std::string line = std::string("modasp: ") + f.what() + "\n";
        ssize_t ignored = ::write(2, line.data(), line.size());
        (void)ignored;
        return 2;
    } catch (const std::bad_alloc&) {
        // Outside a translation (reading the arguments, solving's steps): said as a run that ran
        // out of memory says it, with nothing more to allocate.
        static const char line[] = "modasp: out of memory\n";
        ssize_t ignored = ::write(2, line, sizeof line - 1);
        (void)ignored;
        return 2;
    }
}
