#include "driver/solving.h"

#include <cstring>
#include <string>

#include "clingo/clingo.h"
#include "parser/translator.h"
#include "solve/solve.h"
#include "support/output.h"

namespace {
std::string clingo_text;
// The declared constants, for reading value atoms back as equations.
std::vector<solve_constant> constants;

void note_constants(const statement& s) {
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
}  // namespace

void begin_solving() {
    set_statement_hook(note_constants);
    out_capture(&clingo_text);
}

int finish_solving(const solve_options& options) {
    out_capture(nullptr);
    if (exit_status != 0) {
        out_write(clingo_text.data(), clingo_text.size());
        return exit_status;
    }
    solve_request r;
    r.program = clingo_text;
    r.models = options.models;
    r.solver_args = options.solver_args;
    r.json = options.json;
    r.disjunctive = clingo_program_is_disjunctive();
    r.as2trans = as2trans == 1;
    r.constants = std::move(constants);
    int status = solve(r, [](std::string_view s) { out_write(s.data(), s.size()); });
    out_flush();
    return status;
}
