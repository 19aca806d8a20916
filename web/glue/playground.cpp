// The page's calls into the translator, compiled to WebAssembly: a model in, one JSON document out.
//
// Every call is whole in itself (the page's worker keeps nothing between them either): the model
// comes as bytes, and the answer is a buffer that the caller frees, its size written to *size.
//
//   modasp_translate(model, length, mode, flags, size)
//       mode 0 the default program, 1 the clingo program, 2 the check alone. The document:
//       {"status": N, "output": TEXT, "diagnostics": [{"line", "column", "end_line", "end_column",
//        "severity", "class", "text", "message"}]}, where "message" is the text the command line
//       prints for it (position, excerpt), and "output" what it prints on standard output.
//   modasp_prepare(model, length, flags, models, solver_args, size)
//       What --solve=MODELS -- ARGS gives the solver (solver_args: one argument a line):
//       {"status": N, "messages": TEXT, "program": TEXT, "arguments": [...]}; "messages" is what the
//       command line says on standard error before solving. A model with an error has status 1 and
//       is not to be solved.
//   modasp_answers(model, length, flags, document, document_length, interrupted, size)
//       The solver's --outf=2 document read by the command line's answer reader:
//       {"status": N, "answers": JSON of --solve --json, "text": TEXT of --solve, "error": TEXT}.
//
// flags: 1 -p (partial functions), 2 -t (weak typing), 4 -y (types shown), 8 -a (value atoms as
// h(eql(...))).
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "modasp/modasp.hpp"
#include "session/run.h"
#include "solve/solve.h"
#include "support/diagnostics.h"
#include "support/output.h"

namespace {
using json = nlohmann::ordered_json;

// The name the page's messages give the model, as a file named on the command line would be.
constexpr const char* model_name = "model.ma";

enum flag : int { partial = 1, weak_typing = 2, show_types = 4, eql_atoms = 8 };

modasp::options options_of(int mode, int flags) {
    modasp::options o;
    o.mode = mode == 1 ? modasp::mode::clingo : mode == 2 ? modasp::mode::check : modasp::mode::classic;
    o.partial = flags & partial;
    o.weak_typing = flags & weak_typing;
    o.show_types = flags & show_types;
    o.eql_atoms = flags & eql_atoms;
    return o;
}

const char* severity_name(modasp::severity s) {
    switch (s) {
    case modasp::severity::error: return "error";
    case modasp::severity::warning: return "warning";
    case modasp::severity::note: return "note";
    }
    return "error";
}

// The document as a buffer the caller frees. Every text here came from the model, which the page
// hands over as UTF-8; replace keeps dump from throwing should that ever not hold.
char* hand_over(const json& doc, std::size_t* size) {
    std::string text = doc.dump(-1, ' ', false, json::error_handler_t::replace);
    char* buffer = static_cast<char*>(std::malloc(text.size() + 1));
    if (!buffer) return nullptr;
    std::memcpy(buffer, text.data(), text.size() + 1);
    *size = text.size();
    return buffer;
}

char* failure(const char* what, std::size_t* size) {
    json doc;
    doc["status"] = 2;
    doc["error"] = std::string("modasp: ") + what;
    return hand_over(doc, size);
}

// The clingo translation that --solve makes: every warning but the advice to pass --eq=0 (solving
// passes it itself), the messages as the command line prints them, the program, and what reading
// the answers needs.
struct solving_translation {
    int status = 0;
    std::string messages;
    std::string program;
    solve_request request;
};

solving_translation translate_for_solving(std::string_view model, int flags) {
    solving_translation t;
    run_config c;
    c.mode = run_mode::clingo;
    c.opt.partial = flags & partial;
    c.opt.strong_types = !(flags & weak_typing);
    c.opt.hide_types = !(flags & show_types);
    c.opt.as2trans = flags & eql_atoms;
    c.file_name = model_name;
    c.keep_source = true;
    c.index = true;
    c.warnings.enable_all(true);
    c.warnings.enable(warning_class::disjunctive, false);
    input_source in;
    in.bytes = model.data();
    in.size = model.size();
    {
        output program(&t.program);
        output messages(&t.messages);
        // The command line's messages go to standard error in clingo mode; there is no standard
        // output for them here but the program, which must stay the solver's input alone.
        message_printer printer(&messages, &messages, c.file_name);
        run_result r = run_translation(c, in, program, printer);
        printer.finish();
        program.flush();
        messages.flush();
        t.status = r.status;
        t.request.disjunctive = r.disjunctive;
        for (const symbol_index::entry& e : r.symbols)
            if (e.what == symbol_index::kind::constant)
                t.request.constants.push_back({e.name, e.arity, e.value_sort == "boolean"});
    }
    t.request.as2trans = c.opt.as2trans;
    return t;
}

// The one place that calls the command line's answer reader.
int read_answers(std::string_view document, const solve_request& request, bool interrupted, std::string& out,
                 std::string& error) {
    return report_answers(
        document, request, interrupted, [&](std::string_view s) { out.append(s); }, error);
}
}  // namespace

extern "C" {

char* modasp_translate(const char* model, std::size_t length, int mode, int flags, std::size_t* size) {
    try {
        std::string_view source(model, length);
        modasp::result r = modasp::translate(source, model_name, options_of(mode, flags));
        json diagnostics = json::array();
        for (const modasp::diagnostic& d : r.diagnostics) {
            diagnostics.push_back({{"line", d.line},
                                   {"column", d.column},
                                   {"end_line", d.end_line},
                                   {"end_column", d.end_column},
                                   {"severity", severity_name(d.severity)},
                                   {"class", d.warning_class},
                                   {"text", d.text},
                                   {"message", modasp::format(d, source)}});
        }
        json doc;
        doc["status"] = r.status;
        doc["output"] = std::move(r.output);
        doc["diagnostics"] = std::move(diagnostics);
        return hand_over(doc, size);
    } catch (const std::exception& e) {
        return failure(e.what(), size);
    }
}

char* modasp_prepare(const char* model, std::size_t length, int flags, long models, const char* solver_args,
                     std::size_t* size) {
    try {
        solving_translation t = translate_for_solving(std::string_view(model, length), flags);
        t.request.models = models;
        for (std::string_view rest = solver_args; !rest.empty();) {
            std::size_t end = rest.find('\n');
            std::string_view arg = rest.substr(0, end);
            if (!arg.empty()) t.request.solver_args.emplace_back(arg);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
        json doc;
        doc["status"] = t.status;
        doc["messages"] = std::move(t.messages);
        doc["program"] = std::move(t.program);
        doc["arguments"] = solver_arguments(t.request);
        return hand_over(doc, size);
    } catch (const std::exception& e) {
        return failure(e.what(), size);
    }
}

char* modasp_answers(const char* model, std::size_t length, int flags, const char* document,
                     std::size_t document_length, int interrupted, std::size_t* size) {
    try {
        solving_translation t = translate_for_solving(std::string_view(model, length), flags);
        std::string_view text(document, document_length);
        std::string answers, lines, error;
        t.request.json = true;
        int status = read_answers(text, t.request, interrupted != 0, answers, error);
        if (status != 2) {
            t.request.json = false;
            read_answers(text, t.request, interrupted != 0, lines, error);
        }
        json doc;
        doc["status"] = status;
        doc["answers"] = status == 2 ? json() : json::parse(answers);
        doc["text"] = std::move(lines);
        doc["error"] = std::move(error);
        return hand_over(doc, size);
    } catch (const std::exception& e) {
        return failure(e.what(), size);
    }
}

}  // extern "C"
