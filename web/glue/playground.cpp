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

#include <nlohmann/json.hpp>

#include "session/run.h"
#include "solve/solve.h"
#include "support/diagnostics.h"
#include "support/output.h"

namespace {
using json = nlohmann::ordered_json;

// The name the page's messages give the model, as a file named on the command line would be.
constexpr const char* model_name = "model.ma";

enum flag : int { partial = 1, weak_typing = 2, show_types = 4, eql_atoms = 8 };

// A JSON string. A model may have many thousands of messages, and its program megabytes: the
// documents with them are written here directly, which takes a fraction of building them as
// values first. Bytes that are not valid UTF-8 cannot come from the page, which hands over UTF-8.
void append_string(std::string& o, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    o += '"';
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            o += '\\';
            o += ch;
        } else if (c == '\n') {
            o += "\\n";
        } else if (c < 0x20) {
            o += "\\u00";
            o += hex[c >> 4];
            o += hex[c & 15];
        } else {
            o += ch;
        }
    }
    o += '"';
}

// What the command line prints for each message (positions, excerpts, the limits of each warning
// class), and every message with its position besides.
class collecting_printer : public message_sink {
  public:
    collecting_printer(output& out, output& err, const std::string& file, std::string& into)
        : printer_(&out, &err, file), into_(into) {}
    void take(const message& m) override {
        printer_.take(m);
        std::string& o = into_;
        o += o.empty() ? "[" : ",";
        o += "{\"line\":" + std::to_string(m.where.line);
        o += ",\"column\":" + std::to_string(m.where.column);
        o += ",\"end_line\":" + std::to_string(m.where.column > 0 ? m.where.line : 0);
        o += ",\"end_column\":" + std::to_string(m.where.column > 0 ? m.where.end_column : 0);
        o += ",\"severity\":\"";
        o += severity_name(m.level);
        o += "\",\"class\":";
        append_string(o, m.has_class ? warning_name(m.cls) : std::string_view());
        o += ",\"text\":";
        append_string(o, m.text);
        o += '}';
    }
    bool wants_excerpt(const message& m) const override { return printer_.wants_excerpt(m); }
    void finish() { printer_.finish(); }

  private:
    message_printer printer_;
    std::string& into_;  // a JSON list being written
};

// One run as the command line makes it: mode 0 the default, 1 --clingo, 2 --check, 3 --solve's
// translation (every warning but the advice to pass --eq=0, which solving passes itself).
struct translation {
    int status = 0;
    std::string output;    // standard output: the program, and the default mode's classic lines
    std::string messages;  // standard error
    std::string diagnostics;  // a JSON list
    solve_request request;  // for solving: the constants, whether the program is disjunctive
};

translation run_model(std::string_view model, int mode, int flags) {
    translation t;
    run_config c;
    c.mode = mode == 0 ? run_mode::classic : mode == 2 ? run_mode::check : run_mode::clingo;
    c.opt.partial = flags & partial;
    c.opt.strong_types = !(flags & weak_typing);
    c.opt.hide_types = !(flags & show_types);
    c.opt.as2trans = flags & eql_atoms;
    c.file_name = model_name;
    c.keep_source = true;
    c.index = mode == 3;
    c.warnings.enable_all(mode != 0);
    if (mode == 3) c.warnings.enable(warning_class::disjunctive, false);
    input_source in;
    in.bytes = model.data();
    in.size = model.size();
    {
        output out(&t.output);
        output err(&t.messages);
        collecting_printer printer(out, err, c.file_name, t.diagnostics);
        run_result r = run_translation(c, in, out, printer);
        printer.finish();
        t.diagnostics += t.diagnostics.empty() ? "[]" : "]";
        out.flush();
        err.flush();
        t.status = r.status;
        t.request.disjunctive = r.disjunctive;
        for (const symbol_index::entry& e : r.symbols)
            if (e.what == symbol_index::kind::constant)
                t.request.constants.push_back({e.name, e.arity, e.value_sort == "boolean"});
    }
    t.request.as2trans = c.opt.as2trans;
    return t;
}

// The document as a buffer the caller frees. Every text here came from the model, which the page
// hands over as UTF-8; replace keeps dump from throwing should that ever not hold.
char* hand_over(const std::string& text, std::size_t* size) {
    char* buffer = static_cast<char*>(std::malloc(text.size() + 1));
    if (!buffer) return nullptr;
    std::memcpy(buffer, text.data(), text.size() + 1);
    *size = text.size();
    return buffer;
}

char* hand_over(const json& doc, std::size_t* size) {
    return hand_over(doc.dump(-1, ' ', false, json::error_handler_t::replace), size);
}

char* failure(const char* what, std::size_t* size) {
    json doc;
    doc["status"] = 2;
    doc["error"] = std::string("modasp: ") + what;
    return hand_over(doc, size);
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
        std::string doc = "{\"status\":" + std::to_string(t.status) + ",\"output\":";
        doc.reserve(doc.size() + t.output.size() + t.messages.size() + t.diagnostics.size() + 64);
        append_string(doc, t.output);
        doc += ",\"messages\":";
        append_string(doc, t.messages);
        doc += ",\"diagnostics\":";
        doc += t.diagnostics;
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
        json doc;
        doc["status"] = t.status;
        doc["messages"] = std::move(t.messages);
        doc["program"] = std::move(t.output);
        doc["arguments"] = solver_arguments(t.request);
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
