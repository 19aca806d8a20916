// --solve on the command line: the model translated for solving, and solving's steps over clingo processes.
// The driver runs the steps' rounds, passes the stream of a plain --solve on, and raises a signal that stopped it.
#include "driver/solving.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "clingo/clingo.h"
#include "solve/run.h"
#include "solve/steps.h"
#include "support/diagnostics.h"

namespace {
bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || c == '_'; }
bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '\'';
}

using model_const = modasp::const_definition;

// The declared constants, for reading value atoms back as equations, and the #const directives
// (in directive lines and raw blocks), for --horizon.
class constant_table : public consumer {
  public:
    void statement(const ::statement& s) override {
        if (s.kind == statement_kind::asp_text) {
            if (s.asp_kind == text_kind::directive || s.asp_kind == text_kind::raw_block)
                read_consts(text_string(s.child.asp_text), s.line, s.asp_kind == text_kind::directive);
            return;
        }
        if (s.kind != statement_kind::constant_declaration) return;
        for (const constant_list* l = s.child.constant_declaration->constant_list; l; l = l->next) {
            bool boolean = std::strcmp(l->constant->sort->name, "boolean") == 0;
            for (const constant_value_list* v = l->constant->constant_value_list; v; v = v->next) {
                int arity = 0;
                for (const sort_list* a = v->constant_value->argument_sort_list; a; a = a->next) ++arity;
                constants.push_back({v->constant_value->name, arity, boolean});
            }
        }
    }

    std::vector<solve_constant> constants;
    std::vector<model_const> consts;

  private:
    // `#const NAME = VALUE.`; in a directive line the `#` may be left out.
    void read_consts(const std::string& t, int line, bool directive_line) {
        for (std::size_t at = 0; (at = t.find("const", at)) != std::string::npos; at += 5) {
            bool hashed = at > 0 && t[at - 1] == '#';
            bool bare = directive_line && (at == 0 || t[at - 1] == ' ' || t[at - 1] == '.');
            if (!hashed && !bare) continue;
            std::size_t i = at + 5;
            if (i >= t.size() || (t[i] != ' ' && t[i] != '\t')) continue;
            while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
            std::size_t name_at = i;
            if (i >= t.size() || !is_name_start(t[i])) continue;
            while (i < t.size() && is_name_char(t[i])) ++i;
            std::string name = t.substr(name_at, i - name_at);
            while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
            if (i >= t.size() || t[i] != '=') continue;
            std::size_t end = t.find('.', i);
            if (end == std::string::npos) continue;
            std::string value = t.substr(i + 1, end - i - 1);
            value.erase(0, value.find_first_not_of(" \t"));
            value.erase(value.find_last_not_of(" \t") + 1);
            int at_line = line;
            for (std::size_t k = 0; k < at; ++k) at_line += t[k] == '\n';
            consts.push_back({std::move(name), std::move(value), at_line});
        }
    }
};

// The translator's messages: printed as ever, and kept for --json.
class logging_sink : public message_sink {
  public:
    logging_sink(message_printer& printer, message_log* log) : printer_(printer), log_(log) {}
    void take(const message& m) override {
        printer_.take(m);
        if (!log_ || !m.classic.empty()) return;
        log_->add(m.where.line ? log_->file() : std::string_view(), m.where.line, m.where.column,
                  severity_name(m.level), m.text);
    }
    bool wants_excerpt(const message& m) const override { return printer_.wants_excerpt(m); }

  private:
    message_printer& printer_;
    message_log* log_;
};

// The translation in clingo mode: the program, and the facts a solver needs of it; returns the
// translation's status. Its messages go to `messages` as they are made.
int translate_for_solving(run_config config, const input_source& in, message_sink& messages, std::string& program,
                          modasp::program_facts& facts) {
    output program_out(&program);
    constant_table constants;
    clingo::line_map map;
    config.mode = run_mode::clingo;
    config.extra.push_back(&constants);
    config.lines = &map;
    run_result r = run_translation(config, in, program_out, messages);
    facts.constants = std::move(constants.constants);
    facts.consts = std::move(constants.consts);
    facts.disjunctive = r.disjunctive;
    facts.lines = std::move(map.lines);
    facts.constraints = std::move(map.constraints);
    return r.status;
}

// Runs a round of solving's runs at once, keeping what each says; returns the signal that stopped
// them, if any. With `first_only`, a run is stopped once one before it has ended with another result
// than UNSATISFIABLE.
int run_round(const std::vector<solver_run>& runs, bool first_only, std::vector<solver_result>& results) {
    results.assign(runs.size(), solver_result{});
    std::vector<solve_job> jobs(runs.size());
    for (std::size_t k = 0; k < runs.size(); ++k) {
        jobs[k].request = &runs[k].request;
        solver_result* result = &results[k];
        jobs[k].out = [result](std::string_view s) { result->out += s; };
        jobs[k].err = [result](std::string_view s) { result->err.emplace_back(s); };
        if (first_only)
            jobs[k].wanted = [&jobs, k] {
                for (std::size_t i = 0; i < k; ++i)
                    if (jobs[i].ended && jobs[i].status != 20) return false;
                return true;
            };
    }
    int sig = solve_all(jobs);
    for (std::size_t k = 0; k < jobs.size(); ++k) results[k].status = jobs[k].status;
    return sig;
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

int solve_model(run_config config, const input_source& in, const solve_options& options, output& out, output& err) {
    std::string file = config.file_name;
    message_log log(file);
    message_printer messages(&out, &err, config.file_name);
    logging_sink sink(messages, options.json ? &log : nullptr);
    std::string program;
    modasp::program_facts facts;
    int translated = translate_for_solving(config, in, sink, program, facts);
    messages.finish();
    // A model with an error is not solved: its messages were said, on standard error.
    if (translated != 0) {
        // With --json a script reads one document whatever happened.
        if (options.json) out.write(log.document());
        out.flush();
        return translated;
    }

    solve_options settings = options;
    settings.as2trans = config.opt.as2trans;
    settings.at_once = horizon_batch();
    solve_printer print{[&](std::string_view s) { out.write(s); },
                        [&](std::string_view s) {
                            out.flush();
                            err.write(s);
                            err.flush();
                        }};
    solve_steps steps(std::move(program), std::move(facts), std::move(settings), file, std::move(log), print);
    int sig = 0;
    for (std::vector<solver_run> runs = steps.start(); !runs.empty();) {
        out.flush();
        std::vector<solver_result> results;
        int stopped = 0;
        if (steps.streamed()) {
            // Streamed as the solver answers.
            results.resize(1);
            results[0].status = solve(
                runs[0].request, [&](std::string_view s) { out.write(s); },
                [&](std::string_view s) { steps.error_line(s); }, &stopped, [&] { out.flush(); });
        } else {
            stopped = run_round(runs, steps.first_only(), results);
        }
        if (!sig) sig = stopped;
        runs = steps.next(std::move(results), stopped != 0);
    }
    out.flush();
    end_by_signal(sig, out, err);
    return steps.status();
}
