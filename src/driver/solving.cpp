#include "driver/solving.h"

#include <csignal>
#include <cstring>
#include <string>

#include "solve/solve.h"

namespace {
// The declared constants, for reading value atoms back as equations.
class constant_table : public consumer {
  public:
    void statement(const ::statement& s) override {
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
};
}  // namespace

int solve_model(run_config config, const input_source& in, const solve_options& options, output& out, output& err) {
    std::string program;
    output program_out(&program);
    constant_table constants;
    config.mode = run_mode::clingo;
    config.extra.push_back(&constants);
    message_printer messages(&out, &err, config.file_name);
    run_result r = run_translation(config, in, program_out, messages);
    messages.finish();
    // A model with an error is not solved: its messages were said, on standard error.
    if (r.status != 0) return r.status;
    solve_request request;
    request.program = program;
    request.models = options.models;
    request.solver_args = options.solver_args;
    request.json = options.json;
    request.disjunctive = r.disjunctive;
    request.as2trans = config.opt.as2trans;
    request.constants = std::move(constants.constants);
    int end_signal = 0;
    int status = solve(
        request, [&](std::string_view s) { out.write(s); },
        [&](std::string_view s) {
            out.flush();
            err.write(s);
            err.flush();
        },
        &end_signal, [&] { out.flush(); });
    out.flush();
    if (end_signal) {
        // Stopped from outside (SIGTERM, SIGHUP, SIGQUIT): what was found is out, and the parent
        // sees modasp end by that signal, as it asked.
        err.flush();
        std::signal(end_signal, SIG_DFL);
        std::raise(end_signal);
    }
    return status;
}
