// The page's calls into the translator, compiled to WebAssembly: a model in, one JSON document out.
//
// Every call is whole in itself (the page's worker keeps nothing between them either): the model
// comes as bytes, and the answer is a buffer that the caller frees, its size written to *size.
//
//   modasp_translate(model, length, mode, flags, size)
//       mode 0 the default program, 1 the clingo program (--clingo), 2 the check alone (--check).
//       The document: {"status": N, "output": TEXT, "messages": TEXT, "diagnostics": [{"line",
//       "column", "end_line", "end_column", "severity", "class", "text"}]}: "output" is what the
//       command line prints on standard output, "messages" what it prints on standard error, and
//       "diagnostics" every message with its position, for the editor's marks.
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

#include "modasp/modasp.hpp"
#include "solve/solve.h"
#include "support/diagnostics.h"
#include "support/json.h"

namespace {
// The name the page's messages give the model, as a file named on the command line would be.
constexpr const char* model_name = "model.ma";

enum flag : int { partial = 1, weak_typing = 2, show_types = 4, eql_atoms = 8 };

// A diagnostic with its position, for the editor's marks.
void append_diagnostic(std::string& o, const modasp::diagnostic& d) {
    o += "{\"line\":" + std::to_string(d.line);
    o += ",\"column\":" + std::to_string(d.column);
    o += ",\"end_line\":" + std::to_string(d.end_line);
    o += ",\"end_column\":" + std::to_string(d.end_column);
    o += ",\"severity\":\"";
    o += severity_name(d.severity);
    o += "\",\"class\":";
    json_text::append_string(o, d.warning_class);
    o += ",\"text\":";
    json_text::append_string(o, d.text);
    o += '}';
}

// One run as the command line makes it: mode 0 the default, 1 --clingo, 2 --check, 3 --solve's
// translation.
struct translation {
    int status = 0;
    std::string output;       // standard output: the program, and the default mode's classic lines
    std::string messages;     // standard error
    std::string diagnostics;  // a JSON list
    solve_request request;    // for solving: the constants, whether the program is disjunctive
};

translation run_model(std::string_view model, int mode, int flags) {
    using modasp::mode;
    modasp::options o;
    o.mode = mode == 0 ? mode::classic : mode == 1 ? mode::clingo : mode == 2 ? mode::check : mode::solve;
    o.partial = flags & partial;
    o.weak_typing = flags & weak_typing;
    o.show_types = flags & show_types;
    o.eql_atoms = flags & eql_atoms;
    modasp::result r = modasp::translate(model, model_name, o);
    translation t;
    t.status = r.status;
    t.output = std::move(r.output);
    // What the command line prints for each message (positions, excerpts, the limits of each
    // warning class), and every message with its position besides.
    modasp::string_sink err(t.messages);
    modasp::diagnostic_printer printer(err, model_name);
    t.diagnostics = "[";
    for (const modasp::diagnostic& d : r.diagnostics) {
        printer.take(d);
        if (t.diagnostics.size() > 1) t.diagnostics += ',';
        append_diagnostic(t.diagnostics, d);
    }
    printer.finish();
    t.diagnostics += ']';
    t.request.disjunctive = r.facts.disjunctive;
    t.request.constants = std::move(r.facts.constants);
    t.request.as2trans = o.eql_atoms;
    return t;
}

// The document as a buffer the caller frees.
char* hand_over(const std::string& text, std::size_t* size) {
    char* buffer = static_cast<char*>(std::malloc(text.size() + 1));
    if (!buffer) return nullptr;
    std::memcpy(buffer, text.data(), text.size() + 1);
    *size = text.size();
    return buffer;
}

// A member of a document: its name, then the value's JSON text.
void member(std::string& doc, const char* name, std::string_view value_json) {
    doc += doc.empty() ? '{' : ',';
    json_text::append_string(doc, name);
    doc += ':';
    doc += value_json;
}

void string_member(std::string& doc, const char* name, std::string_view text) {
    member(doc, name, json_text::quoted(text));
}

char* failure(const char* what, std::size_t* size) {
    std::string doc;
    member(doc, "status", "2");
    string_member(doc, "error", std::string("modasp: ") + what);
    return hand_over(doc + '}', size);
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
        translation t = run_model(std::string_view(model, length), mode < 0 || mode > 2 ? 0 : mode, flags);
        std::string doc;
        doc.reserve(t.output.size() + t.messages.size() + t.diagnostics.size() + 64);
        member(doc, "status", std::to_string(t.status));
        string_member(doc, "output", t.output);
        string_member(doc, "messages", t.messages);
        member(doc, "diagnostics", t.diagnostics);
        doc += '}';
        return hand_over(doc, size);
    } catch (const std::exception& e) {
        return failure(e.what(), size);
    }
}

char* modasp_prepare(const char* model, std::size_t length, int flags, long models, const char* solver_args,
                     std::size_t* size) {
    try {
        translation t = run_model(std::string_view(model, length), 3, flags);
        t.request.models = models;
        for (std::string_view rest = solver_args; !rest.empty();) {
            std::size_t end = rest.find('\n');
            std::string_view arg = rest.substr(0, end);
            if (!arg.empty()) t.request.solver_args.emplace_back(arg);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
        std::string doc;
        member(doc, "status", std::to_string(t.status));
        string_member(doc, "messages", t.messages);
        string_member(doc, "program", t.output);
        std::string arguments = "[";
        for (const std::string& a : solver_arguments(t.request)) {
            if (arguments.size() > 1) arguments += ',';
            json_text::append_string(arguments, a);
        }
        member(doc, "arguments", arguments + ']');
        doc += '}';
        return hand_over(doc, size);
    } catch (const std::exception& e) {
        return failure(e.what(), size);
    }
}

char* modasp_answers(const char* model, std::size_t length, int flags, const char* document,
                     std::size_t document_length, int interrupted, std::size_t* size) {
    try {
        translation t = run_model(std::string_view(model, length), 3, flags);
        std::string_view text(document, document_length);
        std::string answers, lines, error;
        t.request.json = true;
        int status = read_answers(text, t.request, interrupted != 0, answers, error);
        if (status != 2) {
            t.request.json = false;
            read_answers(text, t.request, interrupted != 0, lines, error);
        }
        std::string doc;
        member(doc, "status", std::to_string(status));
        // The answer reader's JSON document as it is.
        member(doc, "answers", status == 2 ? std::string_view("null") : std::string_view(answers));
        string_member(doc, "text", lines);
        string_member(doc, "error", error);
        doc += '}';
        return hand_over(doc, size);
    } catch (const std::exception& e) {
        return failure(e.what(), size);
    }
}

}  // extern "C"
