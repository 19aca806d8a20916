#include "driver/solving.h"

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "driver/streams.h"
#include "solve/solve.h"
#include "support/diagnostics.h"

namespace {
using ordered = nlohmann::ordered_json;

using model_const = modasp::const_definition;

// Messages as data for --json's ERROR document, besides their usual text on standard error.
class message_log {
  public:
    explicit message_log(std::string file) : file_(std::move(file)) {}
    void add(std::string_view file, int line, int column, std::string_view level, std::string text) {
        ordered m = ordered::object();
        m["file"] = file.empty() ? ordered(nullptr) : ordered(std::string(file));
        m["line"] = line > 0 ? ordered(line) : ordered(nullptr);
        m["column"] = column > 0 ? ordered(column) : ordered(nullptr);
        m["severity"] = std::string(level);
        m["text"] = std::move(text);
        list_.push_back(std::move(m));
    }
    // A line of the solver's standard error, as shown: a positioned message, modasp's own, or a
    // line that goes on the message before it.
    void add_line(std::string_view l) {
        if (!l.empty() && l.back() == '\n') l.remove_suffix(1);
        if (l.empty()) return;
        if (l.substr(0, 8) == "modasp: ") return add({}, 0, 0, "error", std::string(l.substr(8)));
        // clingo's own lines: "*** ERROR: (clingo): TEXT", "*** Warning : (clingo): TEXT".
        if (l.substr(0, 4) == "*** ") {
            std::size_t at = l.find("): ");
            bool error = l.substr(4, 5) == "ERROR";
            return add({}, 0, 0, error ? "error" : "warning",
                       std::string(at == std::string_view::npos ? l.substr(4) : l.substr(at + 3)));
        }
        // FILE:LINE[:COL[-END]]: LEVEL: TEXT
        for (const char* level : {"error", "warning", "info", "note"}) {
            std::string tag = std::string(": ") + level + ": ";
            std::size_t at = l.find(tag);
            if (at == std::string_view::npos) continue;
            std::string_view where = l.substr(0, at);
            std::size_t c1 = where.find(':');
            if (c1 == std::string_view::npos) continue;
            std::string_view file = where.substr(0, c1);
            int line = std::atoi(std::string(where.substr(c1 + 1)).c_str());
            std::size_t c2 = where.find(':', c1 + 1);
            int column = c2 == std::string_view::npos ? 0 : std::atoi(std::string(where.substr(c2 + 1)).c_str());
            return add(file == "-" ? std::string_view() : file, line, column, level,
                       std::string(l.substr(at + tag.size())));
        }
        // A line of its own, or the indented text of the message before it.
        if (list_.empty() || l.substr(0, 2) != "  ") return add({}, 0, 0, "info", std::string(l));
        {
            std::string& text = list_.back()["text"].get_ref<std::string&>();
            text += '\n';
            text += l;
        }
    }
    std::string document() const {
        ordered d = ordered::object();
        d["result"] = "ERROR";
        d["messages"] = list_;
        return d.dump(2, ' ', false, ordered::error_handler_t::replace) + "\n";
    }
    const std::string& file() const { return file_; }

  private:
    std::string file_;
    ordered list_ = ordered::array();
};

// The translator's messages: printed as ever, and kept for --json.
class logging_printer : public modasp::diagnostic_handler {
  public:
    logging_printer(modasp::diagnostic_printer& printer, message_log* log) : printer_(printer), log_(log) {}
    void take(const modasp::diagnostic& d) override {
        printer_.take(d);
        if (!log_ || d.in_output) return;
        log_->add(d.line ? log_->file() : std::string_view(), d.line, d.column, severity_name(d.severity), d.text);
    }
    bool wants_excerpt(const modasp::diagnostic& d) const override { return printer_.wants_excerpt(d); }

  private:
    modasp::diagnostic_printer& printer_;
    message_log* log_;
};

// The model translated for the solver (the library's solve mode) into program, with what solving
// needs besides it; its messages said on err (and logged for --json). Returns the status.
int translate_for_solving(const modasp::options& translation, int input_fd, const std::string& file, output& out,
                          output& err, message_log* log, std::string& program, modasp::program_facts& facts) {
    // What the command line wrote before goes out before the first message.
    out.flush();
    modasp::options o = translation;
    o.mode = modasp::mode::solve;
    modasp::string_sink to_program(program);
    stream_sink to_err(err, 2);
    modasp::diagnostic_printer printer(to_err, file);
    logging_printer messages(printer, log);
    int status = modasp::translate(input_fd, file, o, to_program, messages, &facts);
    printer.finish();
    return status;
}

// The solver's standard error in the model's terms: a message about a line of the program is
// said at the statement that line came from (in a raw block, at its own line and columns), and
// the program's line goes below it.
class message_mapper {
  public:
    message_mapper(const modasp::program_facts& map, std::string_view program, std::string file)
        : map_(map), file_(std::move(file)) {
        for (std::size_t at = 0; at < program.size();) {
            std::size_t nl = program.find('\n', at);
            if (nl == std::string_view::npos) nl = program.size();
            lines_.push_back(program.substr(at, nl - at));
            at = nl + 1;
        }
    }

    // The line as shown: mapped, or as it came; `below` is set to what goes at the end of the
    // message the line starts.
    std::string map(std::string_view l, std::string& below) const {
        // -:LINE:COL-END: or -:LINE:COL-LINE2:COL2:
        if (l.substr(0, 2) != "-:") return std::string(l);
        std::size_t i = 2;
        auto number = [&](long& n) {
            std::size_t start = i;
            n = 0;
            while (i < l.size() && l[i] >= '0' && l[i] <= '9' && i - start < 9) n = n * 10 + (l[i++] - '0');
            return i > start;
        };
        long line = 0, column = 0, a = 0, b = 0;
        if (!number(line) || i >= l.size() || l[i++] != ':' || !number(column) || i >= l.size() || l[i++] != '-' ||
            !number(a) || i >= l.size() || l[i++] != ':')
            return std::string(l);
        bool two_lines = false;
        std::size_t rest = i;
        if (number(b) && i < l.size() && l[i] == ':') {
            two_lines = true;
            rest = i + 1;
        }
        if (line < 1 || static_cast<std::size_t>(line) > map_.lines.size()) return std::string(l);
        const modasp::program_line& p = map_.lines[static_cast<std::size_t>(line) - 1];
        if (p.where.line == 0) return std::string(l);
        std::string out = file_ + ":";
        if (p.exact) {
            // A span over several lines is cut to its first, as the model's own messages are.
            int c = p.where.column + static_cast<int>(column) - 1;
            out += std::to_string(p.where.line) + ":" + std::to_string(c);
            if (!two_lines && a - 1 > column) out += "-" + std::to_string(c + static_cast<int>(a - 1 - column));
        } else {
            out += std::to_string(p.where.line);
            if (p.where.column > 0) {
                out += ":" + std::to_string(p.where.column);
                if (p.where.end_column > p.where.column) out += "-" + std::to_string(p.where.end_column);
            }
        }
        out += ":";
        out += l.substr(rest);
        if (!p.exact)
            below = "  (the program's line " + std::to_string(line) + ": " +
                    std::string(lines_[static_cast<std::size_t>(line) - 1]) + ")\n";
        return out;
    }

  private:
    const modasp::program_facts& map_;
    std::string file_;
    std::vector<std::string_view> lines_;
};

// Where a run's messages and output go.
struct sinks {
    output& out;
    output& err;
    const message_mapper& mapper;
    message_log* log;  // with --json
    std::string below;       // the program's line, once the message about it has ended
    std::string last_below;  // the one written last, until an empty line
    void error_line(std::string_view l) {
        // A message ends at an empty line, or where another one starts.
        bool starts = l.find(": error: ") != std::string_view::npos || l.find(": warning: ") != std::string_view::npos ||
                      l.find(": info: ") != std::string_view::npos || l.find(": note: ") != std::string_view::npos ||
                      l.substr(0, 4) == "*** " ||
                      l.substr(0, 8) == "modasp: ";
        if (starts || l == "\n") end_message();
        if (l == "\n") last_below.clear();
        std::string next_below;
        std::string shown = mapper.map(l, next_below);
        if (!next_below.empty()) below = std::move(next_below);
        write(shown);
    }
    void end_message() {
        // A note about the same line as the message it belongs to does not repeat it.
        if (!below.empty() && below != last_below) write(below);
        if (!below.empty()) last_below = std::move(below);
        below.clear();
    }
    void write(const std::string& text) {
        out.flush();
        err.write(text);
        err.flush();
        if (log) log->add_line(text);
    }
};

// A solver's request for one program of the model.
solve_request base_request(const solve_options& o, std::string_view program, bool disjunctive, bool as2trans,
                           const std::vector<solve_constant>& constants) {
    solve_request r;
    r.program = program;
    r.models = o.models;
    r.solver_args = o.solver_args;
    r.json = o.json;
    r.hide_false = o.hide_false;
    r.disjunctive = disjunctive;
    r.as2trans = as2trans;
    r.constants = constants;
    return r;
}

// The horizon's value given to the solver, before the user's own arguments.
void set_horizon(solve_request& r, const std::string& name, long value) {
    r.solver_args.insert(r.solver_args.begin(), {"-c", name + "=" + std::to_string(value)});
}

// What one solver run said, kept until it is known to be the one printed.
struct kept_run {
    std::string out;
    std::vector<std::string> err;
    int status = 2;
};

// Runs the requests at once, keeping what each says; returns the signal that stopped the run, if any.
// With `first_only`, a run is stopped once one before it has ended with another result than
// UNSATISFIABLE: only the first such one counts.
int run_kept(const std::vector<solve_request>& requests, std::vector<kept_run>& runs, bool first_only = false) {
    runs.assign(requests.size(), kept_run{});
    std::vector<solve_job> jobs(requests.size());
    for (std::size_t k = 0; k < requests.size(); ++k) {
        jobs[k].request = &requests[k];
        kept_run* run = &runs[k];
        jobs[k].out = [run](std::string_view s) { run->out += s; };
        jobs[k].err = [run](std::string_view s) { run->err.emplace_back(s); };
        if (first_only)
            jobs[k].wanted = [&jobs, k] {
                for (std::size_t i = 0; i < k; ++i)
                    if (jobs[i].ended && jobs[i].status != 20) return false;
                return true;
            };
    }
    int sig = solve_all(jobs);
    for (std::size_t k = 0; k < jobs.size(); ++k) runs[k].status = jobs[k].status;
    return sig;
}

// A JSON document with more members before its closing brace.
std::string with_members(std::string document, const std::string& members) {
    if (members.empty() || document.size() < 3 || document.compare(document.size() - 3, 3, "\n}\n") != 0)
        return document;
    document.resize(document.size() - 3);
    return document + members + "\n}\n";
}

// A member of a JSON document's top object, laid out as dump(2) lays it out there.
std::string member(const char* key, const ordered& value) {
    std::string text = ",\n  " + ordered(key).dump() + ": ";
    for (char ch : value.dump(2, ' ', false, ordered::error_handler_t::replace)) {
        text += ch;
        if (ch == '\n') text += "  ";
    }
    return text;
}

// One constraint of the model's, or the line that says the rules alone have no answer set.
struct explanation {
    bool rules_alone = false;
    std::vector<std::size_t> constraints;  // into the line map's, in input order
    std::string failure;                   // why there is none, when there is none
};

// An irreducible set of constraints with no answer set: each is taken out in turn and stays out
// when the program still has none. One solver run per constraint, after one without any.
explanation explain(const solve_options& o, const modasp::program_facts& map, std::string_view program,
                    const solve_request& base, int& end_signal) {
    explanation e;
    std::size_t n = map.constraints.size();
    if (static_cast<long>(n + 1) > o.explain_limit) {
        e.failure = "--explain would take " + std::to_string(n + 1) + " solver runs, more than its limit of " +
                    std::to_string(o.explain_limit) + "; raise it with --explain=" + std::to_string(n + 1);
        return e;
    }
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < program.size();) {
        std::size_t nl = program.find('\n', at);
        if (nl == std::string_view::npos) nl = program.size() - 1;
        lines.push_back(program.substr(at, nl + 1 - at));
        at = nl + 1;
    }
    std::vector<char> kept(n, 1);
    // Whether the program with the kept constraints has no answer set; nullopt when it cannot be told.
    auto unsatisfiable = [&]() -> std::optional<bool> {
        std::string text;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            int c = k < map.lines.size() ? map.lines[k].constraint : -1;
            if (c < 0 || kept[static_cast<std::size_t>(c)]) text += lines[k];
        }
        solve_request r = base;
        r.program = text;
        r.json = false;
        r.models = 1;
        std::vector<kept_run> runs;
        end_signal = run_kept({r}, runs);
        if (end_signal) return std::nullopt;
        if (runs[0].status == 20) return true;
        if (runs[0].status == 10 || runs[0].status == 30) return false;
        return std::nullopt;
    };
    std::fill(kept.begin(), kept.end(), 0);
    std::optional<bool> none = unsatisfiable();
    if (!none) {
        e.failure = "no explanation: a solver run was stopped, or found neither an answer set nor that there is none";
        return e;
    }
    if (*none) {
        e.rules_alone = true;
        return e;
    }
    std::fill(kept.begin(), kept.end(), 1);
    for (std::size_t k = 0; k < n; ++k) {
        kept[k] = 0;
        std::optional<bool> still = unsatisfiable();
        if (!still) {
            e.failure = "no explanation: a solver run was stopped, or found neither an answer set nor that there is none";
            return e;
        }
        if (!*still) kept[k] = 1;
    }
    for (std::size_t k = 0; k < n; ++k)
        if (kept[k]) e.constraints.push_back(k);
    return e;
}

// The explanation as note lines, or as the members of a JSON document.
std::string explanation_text(const explanation& e, const modasp::program_facts& map, const std::string& file) {
    if (e.rules_alone) return file + ": note: the rules alone have no answer set, without any constraint\n";
    std::string text;
    for (std::size_t k : e.constraints) {
        const modasp::program_constraint& c = map.constraints[k];
        text += file + ":" + std::to_string(c.where.line);
        if (c.where.column > 0) text += ":" + std::to_string(c.where.column);
        text += ": note: " + c.text + "\n";
    }
    return text;
}

std::string explanation_members(const explanation& e, const modasp::program_facts& map, const std::string& file) {
    ordered list = ordered::array();
    if (e.rules_alone) {
        ordered item = ordered::object();
        item["file"] = file;
        item["line"] = nullptr;
        item["column"] = nullptr;
        item["text"] = "the rules alone have no answer set, without any constraint";
        list.push_back(std::move(item));
    }
    for (std::size_t k : e.constraints) {
        const modasp::program_constraint& c = map.constraints[k];
        ordered item = ordered::object();
        item["file"] = file;
        item["line"] = c.where.line;
        item["column"] = c.where.column > 0 ? ordered(c.where.column) : ordered(nullptr);
        item["text"] = c.text;
        list.push_back(std::move(item));
    }
    return member("explanation", list);
}

// How many solvers run at once while a horizon is searched.
std::size_t horizon_batch() {
    unsigned n = std::thread::hardware_concurrency();
    return n < 2 ? 1 : n > 8 ? 4 : n / 2;
}

void end_by_signal(int sig, output& out, output& err) {
    if (!sig) return;
    // Stopped from outside (SIGTERM, SIGHUP, SIGQUIT): what was found is out, and the parent sees
    // modasp end by that signal, as it asked.
    out.flush();
    err.flush();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
}  // namespace

int solve_model(const modasp::options& translation, int input_fd, const std::string& file_name,
                const solve_options& options, output& out, output& err) {
    std::string program;
    modasp::program_facts facts;
    const modasp::program_facts& map = facts;
    const std::string& file = file_name;
    message_log log(file);
    message_log* json_log = options.json ? &log : nullptr;
    int status = translate_for_solving(translation, input_fd, file, out, err, json_log, program, facts);
    auto failed = [&](int status) {
        // With --json a script reads one document whatever happened.
        if (options.json) {
            out.write(log.document());
            out.flush();
        }
        return status;
    };
    // A model with an error is not solved: its messages were said, on standard error.
    if (status != 0) return failed(status);

    std::optional<long> to;
    if (!options.horizon.empty()) {
        const model_const* found = nullptr;
        for (const model_const& c : facts.consts)
            if (c.name == options.horizon) found = &c;
        if (!found) {
            message m;
            m.where.line = facts.consts.empty() ? 1 : facts.consts.front().line;
            m.text = "--horizon=" + options.horizon + ": " + options.horizon + " is no #const of the model";
            if (!facts.consts.empty()) m.text += " (its first is " + facts.consts.front().name + ")";
            out.flush();
            err.write(format_with_excerpt(m, file, {}));
            err.flush();
            log.add(file, m.where.line, 0, "error", m.text);
            return failed(1);
        }
        to = options.to;
        if (*to < 0) {
            char* end = nullptr;
            long v = std::strtol(found->value.c_str(), &end, 10);
            to = !found->value.empty() && *end == '\0' && v >= 0 ? v : 100;
        }
    }

    message_mapper mapper(map, program, file);
    sinks where{out, err, mapper, json_log, {}, {}};
    solve_request base =
        base_request(options, program, facts.disjunctive, translation.eql_atoms, facts.constants);
    std::string horizon_member;

    // The run whose answers are printed: one program, or the first value of the horizon with any.
    solve_request chosen = base;
    kept_run result;
    bool streamed = false;
    int sig = 0;
    if (!to) {
        if (options.json || options.explain) {
            std::vector<kept_run> runs;
            sig = run_kept({base}, runs);
            result = std::move(runs[0]);
        } else {
            // Streamed as the solver answers.
            streamed = true;
            result.status = solve(
                base, [&](std::string_view s) { out.write(s); },
                [&](std::string_view s) { where.error_line(s); }, &sig, [&] { out.flush(); });
            where.end_message();
        }
    } else {
        const std::string& name = options.horizon;
        std::size_t batch = horizon_batch();
        bool settled = false;
        for (long k = options.from; k <= *to && !settled;) {
            std::vector<solve_request> requests;
            std::vector<long> values;
            for (; k <= *to && requests.size() < batch; ++k) {
                requests.push_back(base);
                set_horizon(requests.back(), name, k);
                values.push_back(k);
            }
            std::vector<kept_run> runs;
            sig = run_kept(requests, runs, true);
            for (std::size_t i = 0; i < runs.size(); ++i) {
                chosen = requests[i];
                result = std::move(runs[i]);
                if (result.status == 20 && i + 1 < runs.size()) continue;
                if (result.status == 20) break;
                settled = true;
                if (!options.json) out.write("Horizon: " + name + " = " + std::to_string(values[i]) + "\n");
                horizon_member = member("horizon", {{"name", name}, {"value", values[i]}});
                break;
            }
            // Stopped from outside: what was found is said, and the search goes no further.
            if (sig) settled = true;
        }
        if (!settled) {
            if (!options.json) out.write("Horizon: " + name + ": no answer set up to " + std::to_string(*to) + "\n");
            horizon_member = member("horizon", {{"name", name}, {"value", nullptr}});
        }
    }
    if (!streamed) {
        for (const std::string& l : result.err) where.error_line(l);
        where.end_message();
        if (options.json && (result.status == 1 || result.status == 2)) {
            out.write(log.document());
        } else if (options.json) {
            std::string members = horizon_member;
            if (options.explain && result.status == 20 && !sig) {
                explanation e = explain(options, map, program, chosen, sig);
                if (!e.failure.empty())
                    where.error_line("modasp: " + e.failure + "\n");
                else
                    members += explanation_members(e, map, file);
            }
            out.write(with_members(std::move(result.out), members));
        } else {
            out.write(result.out);
            if (options.explain && result.status == 20 && !sig) {
                out.flush();
                explanation e = explain(options, map, program, chosen, sig);
                if (!e.failure.empty())
                    where.error_line("modasp: " + e.failure + "\n");
                else
                    out.write(explanation_text(e, map, file));
            }
        }
    }
    out.flush();
    end_by_signal(sig, out, err);
    return result.status;
}
