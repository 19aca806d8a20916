// --solve on the command line: the model translated for solving, and solving's steps over clingo processes.
// The driver runs the steps' rounds, passes the stream of a plain --solve on, and raises a signal that stopped it.
#include "driver/solving.h"

#include <csignal>
#include <string>
#include <string_view>
#include <thread>

#include "driver/streams.h"
#include "solve/run.h"
#include "solve/steps.h"
#include "support/diagnostics.h"

namespace {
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
    bool wants_text(const modasp::diagnostic& d) const override { return log_ || printer_.wants_text(d); }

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

int solve_model(const modasp::options& translation, int input_fd, const std::string& file,
                const solve_options& options, output& out, output& err) {
    message_log log(file);
    std::string program;
    modasp::program_facts facts;
    int translated =
        translate_for_solving(translation, input_fd, file, out, err, options.json ? &log : nullptr, program, facts);
    // A model with an error is not solved: its messages were said, on standard error.
    if (translated != 0) {
        // With --json a script reads one document whatever happened.
        if (options.json) out.write(log.document());
        out.flush();
        return translated;
    }

    solve_options settings = options;
    settings.eql_atoms = translation.eql_atoms;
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
