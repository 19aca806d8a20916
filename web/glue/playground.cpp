// The page's calls into the translator and into solving's steps, compiled to WebAssembly.
//
// A call takes bytes and answers with one JSON document in a buffer that the caller frees, its size
// written to *size. Translating keeps nothing between calls; a solving session lives in the module
// between its calls, behind a handle that the page frees (one call at a time: the module has no
// threads).
//
//   modasp_translate(model, length, mode, flags, size)
//       mode 0 the default program, 1 the clingo program (--clingo), 2 the check alone (--check).
//       The document: {"status": N, "output": TEXT, "messages": TEXT, "diagnostics": [{"line",
//       "column", "end_line", "end_column", "severity", "class", "text"}]}: "output" is what the
//       command line prints on standard output, "messages" what it prints on standard error, and
//       "diagnostics" every message with its position, for the editor's marks. The check's
//       document also has "horizons": the names that bound a sort's integers (`0..n`, `0..n-1`),
//       in input order, each once: the values a horizon can name.
//   modasp_solve_start(model, length, flags, options, options_length, size)
//       Starts solving the model as --solve does, with the options of a JSON object (each may be
//       left out): {"models": N (--solve=N, 1 by default, 0 for all), "solver_args": [the arguments
//       after --], "horizon": "NAME" or "NAME=FROM..TO", "explain": true or LIMIT (--explain=LIMIT),
//       "why": "ATOM" (--why=ATOM), "json": true (--json), "hide_false": true (--hide-false),
//       "consequences": true (--consequences), "assume": [ATOM, ...] (--assume=ATOM each)}. The answer
//       is a step document:
//           {"session": H, "done": false, "status": N, "runs": [{"program": TEXT, "arguments":
//            [...]}], "stdout": TEXT, "stderr": TEXT, "answers": DOCUMENT or null, "program": TEXT}
//       "runs" are the solver runs wanted now, one after the other, each clingo given the program
//       and the arguments after its name (those that --solve gives clingo: "-" names standard input,
//       and the answer is the --outf=2 document); "stdout" and "stderr" hold everything solving has
//       printed so far, as the command line prints it. Once "done" is true there are no runs left:
//       "status" is the exit status, and "answers" the document of --solve --json, whether or not
//       "json" was asked for (the answers' table is made from it), null if a step failed. "program"
//       is the clingo program, and "constants" the model's constants, [{"name", "sorts": [each
//       argument's sort], "step": the argument that is the horizon's step, or -1}] (both in the
//       first answer only; empty when the model has an error). Options
//       that are not understood end the session at once, with status 2 and the reason on "stderr".
//       A call that fails as a whole (the module out of memory, a result that is not JSON) answers
//       done with status 2 and its reason on "stderr"; H is then 0 when no session was made.
//   modasp_solve_next(session, results, results_length, size)
//       The results of the runs last wanted, a JSON list in their order: [{"document": clingo-wasm's
//       result object, "interrupted": true when the page stopped that search, "unkept": N when the
//       page counted N answer sets in "Models" that it left out of the document}, ...]. Once a search
//       was stopped, solving goes no further; a run left out of the list (the page stopped before
//       making it) is a search stopped before it found anything. The answer is the next step
//       document.
//   modasp_solve_free(session)
//       Frees the session (0 is no session).
//
// flags: 1 -p (partial functions), 2 -t (weak typing), 4 -y (types shown), 8 -a (value atoms as
// h(eql(...))).
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "modasp/modasp.hpp"
#include "solve/messages.h"
#include "solve/steps.h"
#include "support/diagnostics.h"
#include "support/json.h"

namespace {
using nlohmann::json;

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

modasp::options options_for(modasp::mode mode, int flags) {
    modasp::options o;
    o.mode = mode;
    o.partial = flags & partial;
    o.weak_typing = flags & weak_typing;
    o.show_types = flags & show_types;
    o.eql_atoms = flags & eql_atoms;
    return o;
}

// One translation as the command line makes it, with what it prints on standard error.
struct translation {
    modasp::result result;
    std::string messages;     // standard error
    std::string diagnostics;  // a JSON list
};

translation run_model(std::string_view model, const modasp::options& o) {
    translation t;
    t.result = modasp::translate(model, model_name, o);
    // What the command line prints for each message (positions, excerpts, the limits of each
    // warning class), and every message with its position besides.
    modasp::string_sink err(t.messages);
    modasp::diagnostic_printer printer(err, model_name);
    t.diagnostics = "[";
    for (const modasp::diagnostic& d : t.result.diagnostics) {
        printer.take(d);
        if (t.diagnostics.size() > 1) t.diagnostics += ',';
        append_diagnostic(t.diagnostics, d);
    }
    printer.finish();
    t.diagnostics += ']';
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

// The names that bound a sort's integers, as the index writes them ("n", or "n-1" for 0..n-1).
std::string horizon_names(const std::vector<modasp::symbol>& symbols) {
    std::vector<std::string_view> names;
    for (const modasp::symbol& s : symbols)
        for (const modasp::number_range& r : s.numbers) {
            std::string_view high = r.high;
            if (high.empty() || !std::islower(static_cast<unsigned char>(high[0]))) continue;
            high = high.substr(0, high.find('-'));
            if (std::find(names.begin(), names.end(), high) == names.end()) names.push_back(high);
        }
    std::string list = "[";
    for (std::string_view n : names) {
        if (list.size() > 1) list += ',';
        json_text::append_string(list, n);
    }
    return list + ']';
}

// The constants of program_facts with their argument sorts and, for a horizon, which argument
// is its step (as the answer reader orders them).
std::string constants_list(const modasp::program_facts& facts, const std::string& horizon) {
    std::vector<int> steps = step_arguments(facts, horizon);
    std::string list = "[";
    for (std::size_t k = 0; k < facts.constants.size() && k < facts.argument_sorts.size(); ++k) {
        if (list.size() > 1) list += ',';
        list += "{\"name\":";
        json_text::append_string(list, facts.constants[k].name);
        list += ",\"sorts\":[";
        for (std::size_t a = 0; a < facts.argument_sorts[k].size(); ++a) {
            if (a) list += ',';
            json_text::append_string(list, facts.argument_sorts[k][a]);
        }
        list += "],\"step\":" + std::to_string(steps[k]) + '}';
    }
    return list + ']';
}

char* failure(const char* what, std::size_t* size) {
    std::string doc;
    member(doc, "status", "2");
    string_member(doc, "error", std::string("modasp: ") + what);
    return hand_over(doc + '}', size);
}

// ---- Solving.

// The NAME or NAME=FROM..TO of --horizon, as the command line reads it; false when it is neither.
bool read_horizon(std::string_view text, solve_options& o) {
    std::size_t eq = text.find('=');
    std::string_view name = text.substr(0, eq);
    if (name.empty() || name[0] < 'a' || name[0] > 'z') return false;
    for (char ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '\'') return false;
    o.horizon = name;
    if (eq == std::string_view::npos) return true;
    std::string_view range = text.substr(eq + 1);
    std::size_t dots = range.find("..");
    auto count = [](std::string_view digits, long& n) {
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        n = std::stol(std::string(digits));
        return true;
    };
    return dots != std::string_view::npos && count(range.substr(0, dots), o.from) &&
           count(range.substr(dots + 2), o.to) && o.from <= o.to;
}

// What the page asks for, as --solve's options; an empty text when they are understood, else why not.
std::string read_solve_options(const json& asked, solve_options& o) try {
    if (!asked.is_object()) return "the solving options are not a JSON object";
    if (asked.contains("models")) {
        const json& n = asked["models"];
        if (!n.is_number_integer() || n.get<long long>() < 0 || n.get<long long>() >= 1000000000LL)
            return "\"models\" is not a count of answer sets";
        o.models = n.get<long>();
    }
    const json args = asked.value("solver_args", json::array());
    for (const json& a : args) {
        if (!args.is_array() || !a.is_string()) return "\"solver_args\" is not a list of texts";
        o.solver_args.push_back(a.get<std::string>());
    }
    std::string horizon = asked.value("horizon", std::string());
    if (!horizon.empty() && !read_horizon(horizon, o)) return "unrecognised option '--horizon=" + horizon + "'";
    const json explain = asked.value("explain", json(false));
    if (explain.is_number_integer() && explain.get<long long>() > 0 && explain.get<long long>() < 1000000000LL) {
        o.explain = true;
        o.explain_limit = explain.get<long>();
    } else if (explain.is_boolean()) {
        o.explain = explain.get<bool>();
    } else {
        return "\"explain\" is neither true, false nor a number of solver runs";
    }
    o.why = asked.value("why", std::string());
    o.json = asked.value("json", false);
    o.hide_false = asked.value("hide_false", false);
    o.consequences = asked.value("consequences", false);
    const json assume = asked.value("assume", json::array());
    for (const json& a : assume) {
        if (!assume.is_array() || !a.is_string()) return "\"assume\" is not a list of texts";
        o.assumptions.push_back(a.get<std::string>());
    }
    return {};
} catch (const json::type_error&) {
    return "a solving option is not of its type: \"horizon\" and \"why\" are texts, \"json\", \"hide_false\" "
           "and \"consequences\" are true or false";
}

// The names the solver's arguments give values (-c NAME=V, --const NAME=V, -cNAME=V,
// --const=NAME=V): the translation counts them as defined, as the command line does.
std::vector<std::string> given_constants(const std::vector<std::string>& args) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        bool separate = (arg == "-c" || arg == "--const") && i + 1 < args.size();
        std::string_view definition = separate                   ? std::string_view(args[++i])
                                      : arg.starts_with("--const=") ? arg.substr(8)
                                      : arg.starts_with("-c")        ? arg.substr(2)
                                                                     : std::string_view();
        std::size_t eq = definition.find('=');
        if (eq != std::string_view::npos && eq > 0) names.emplace_back(definition.substr(0, eq));
    }
    return names;
}

// clingo's exit status for an error, which web/tools/clingo-wasm.mjs gives the command line for
// clingo-wasm's ERROR result.
constexpr int clingo_error_status = 65;

// The text as the lines a solver's standard error gives, each with its line feed.
void add_lines(std::vector<std::string>& lines, std::string_view text) {
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        lines.emplace_back(text.substr(0, nl));
        lines.back() += '\n';
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    }
}

// A run's result from clingo-wasm's result object, as the command line has it from clingo-wasm
// through web/tools/clingo-wasm.mjs: the warnings that are not blank are the solver's standard
// error, a blank line between two and a line feed after the last, and an ERROR result is a solver
// that failed, its message on standard error. `counted`: the page kept some of the witnesses and
// counted the others, so that "Models" counts more than the document holds, as clingo's count does
// of the answer sets that -q leaves unprinted; the document is read as such.
solver_result result_of(const solver_run& run, const json& document, bool interrupted, bool counted) {
    std::vector<std::string> errors;
    if (document.is_object() && document.value("Result", json()) == "ERROR") {
        const json& error = document.value("Error", json());
        add_lines(errors, error.is_string() ? error.get<std::string>() : error.dump());
        errors.push_back("modasp: clingo failed (exit status " + std::to_string(clingo_error_status) + ")\n");
        return solver_result{.out = {}, .err = std::move(errors), .status = 2};
    }
    std::string warnings;
    if (document.is_object() && document.contains("Warnings") && document["Warnings"].is_array())
        for (const json& w : document["Warnings"]) {
            if (!w.is_string() || w.get_ref<const std::string&>().find_first_not_of(" \t\r\n\f\v") == std::string::npos)
                continue;
            if (!warnings.empty()) warnings += "\n\n";
            warnings += w.get_ref<const std::string&>();
        }
    if (!warnings.empty()) add_lines(errors, warnings + '\n');
    solver_run reading = run;
    if (counted) reading.request.solver_args.emplace_back("--quiet");
    solver_result r =
        read_result(reading, document.dump(-1, ' ', false, json::error_handler_t::replace), interrupted);
    errors.insert(errors.end(), std::make_move_iterator(r.err.begin()), std::make_move_iterator(r.err.end()));
    r.err = std::move(errors);
    return r;
}

bool same_runs(const std::vector<solver_run>& a, const std::vector<solver_run>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k].request.program != b[k].request.program || a[k].arguments() != b[k].arguments()) return false;
    return true;
}

// One solving of the page: solving's steps with the page's options, printing into texts, and,
// when those do not ask for --json, the same steps with --json beside them, fed the same results,
// for the answers' table. Both want the same runs: what a step decides depends on the results'
// statuses alone.
class solving_session {
  public:
    // Translates the model for solving; an error in it (or options not understood) ends the session.
    solving_session(std::string_view model, int flags, const json& asked) {
        std::string refused = read_solve_options(asked, options_);
        if (!refused.empty()) {
            err_ = "modasp: " + refused + "\n";
            end(2);
            return;
        }
        modasp::options o = options_for(modasp::mode::solve, flags);
        o.given_constants = given_constants(options_.solver_args);
        translation t = run_model(model, o);
        err_ = std::move(t.messages);
        // The translator's messages, for the ERROR document of --json.
        message_log log(model_name);
        for (const modasp::diagnostic& d : t.result.diagnostics)
            if (!d.in_output)
                log.add(d.line ? log.file() : std::string_view(), d.line, d.column, severity_name(d.severity), d.text);
        // A model with an error is not solved: its messages were said, on standard error.
        if (t.result.status != 0) {
            answers_ = log.document();
            // With --json a script reads one document whatever happened.
            if (options_.json) out_ = answers_;
            end(t.result.status);
            return;
        }
        program_ = std::move(t.result.output);
        constants_ = constants_list(t.result.facts, options_.horizon);
        options_.eql_atoms = o.eql_atoms;
        options_.at_once = 1;  // clingo-wasm solves one program at a time
        solve_printer print{[this](std::string_view s) { out_ += s; }, [this](std::string_view s) { err_ += s; }};
        if (!options_.json) {
            solve_options with_json = options_;
            with_json.json = true;
            table_ = std::make_unique<solve_steps>(program_, t.result.facts, std::move(with_json), model_name, log,
                                                   solve_printer{[this](std::string_view s) { answers_ += s; },
                                                                 [](std::string_view) {}});
        }
        steps_ = std::make_unique<solve_steps>(program_, std::move(t.result.facts), options_, model_name,
                                               std::move(log), std::move(print));
        runs_ = steps_->start();
        if (table_) table_runs_ = table_->start();
        settle();
    }

    // Hands the runs' results to the steps.
    void take(const json& results) {
        if (done_) return;
        if (!results.is_array()) throw std::invalid_argument("the runs' results are not a JSON list");
        // A run the page did not make was stopped before it found anything.
        const json not_made = {{"Result", "UNKNOWN"}, {"Models", {{"Number", 0}, {"More", "yes"}}}, {"Call", json::array()}};
        bool stopped = false;
        std::vector<solver_result> given, beside;
        for (std::size_t k = 0; k < runs_.size(); ++k) {
            const json* r = k < results.size() && results[k].is_object() ? &results[k] : nullptr;
            bool made = r && r->contains("document");
            const json& document = made ? (*r)["document"] : not_made;
            bool interrupted = !made || r->value("interrupted", false);
            bool counted = made && r->value("unkept", 0LL) > 0;
            stopped = stopped || interrupted;
            given.push_back(result_of(runs_[k], document, interrupted, counted));
            if (table_) beside.push_back(result_of(table_runs_[k], document, interrupted, counted));
        }
        runs_ = steps_->next(std::move(given), stopped);
        if (table_) table_runs_ = table_->next(std::move(beside), stopped);
        settle();
    }

    // The step document; `first` with the program.
    std::string document(std::uintptr_t handle, bool first) const {
        std::string doc;
        member(doc, "session", std::to_string(handle));
        member(doc, "done", done_ ? "true" : "false");
        member(doc, "status", std::to_string(status_));
        std::string runs = "[";
        for (const solver_run& run : runs_) {
            if (runs.size() > 1) runs += ',';
            runs += "{\"program\":";
            json_text::append_string(runs, run.request.program);
            runs += ",\"arguments\":[";
            bool after = false;
            for (const std::string& a : run.arguments()) {
                if (after) runs += ',';
                json_text::append_string(runs, a);
                after = true;
            }
            runs += "]}";
        }
        member(doc, "runs", runs + ']');
        string_member(doc, "stdout", out_);
        string_member(doc, "stderr", err_);
        // The user's document (--json), or the table's steps'.
        const std::string& answers = options_.json ? out_ : answers_;
        bool whole = done_ && json::accept(answers);
        member(doc, "answers", whole ? std::string_view(answers) : std::string_view("null"));
        if (first) {
            string_member(doc, "program", program_);
            member(doc, "constants", constants_);
        }
        return doc + '}';
    }

  private:
    void end(int status) {
        done_ = true;
        status_ = status;
        runs_.clear();
    }

    // Done once the steps want no more runs; the table is given up if its steps ever wanted others.
    void settle() {
        if (table_ && !same_runs(runs_, table_runs_)) {
            table_.reset();
            answers_.clear();
        }
        if (runs_.empty()) end(steps_->status());
    }

    solve_options options_;
    std::string program_;
    std::string constants_ = "[]";  // constants_list's
    std::string out_, err_;
    std::string answers_;  // the table's JSON document (or the ERROR document of a model with an error)
    std::unique_ptr<solve_steps> steps_;
    std::unique_ptr<solve_steps> table_;
    std::vector<solver_run> runs_, table_runs_;
    bool done_ = false;
    int status_ = 2;
};

std::uintptr_t handle_of(const solving_session* s) { return reinterpret_cast<std::uintptr_t>(s); }

// A step document for a call that failed as a whole: done, with the reason on standard error.
char* solving_failure(std::uintptr_t handle, const char* what, std::size_t* size) {
    std::string doc;
    member(doc, "session", std::to_string(handle));
    member(doc, "done", "true");
    member(doc, "status", "2");
    member(doc, "runs", "[]");
    string_member(doc, "stdout", "");
    string_member(doc, "stderr", std::string("modasp: ") + what + "\n");
    member(doc, "answers", "null");
    return hand_over(doc + '}', size);
}
}  // namespace

extern "C" {

char* modasp_translate(const char* model, std::size_t length, int mode, int flags, std::size_t* size) {
    try {
        modasp::mode m = mode == 1 ? modasp::mode::clingo : mode == 2 ? modasp::mode::check : modasp::mode::classic;
        translation t = run_model(std::string_view(model, length), options_for(m, flags));
        std::string doc;
        doc.reserve(t.result.output.size() + t.messages.size() + t.diagnostics.size() + 64);
        member(doc, "status", std::to_string(t.result.status));
        string_member(doc, "output", t.result.output);
        string_member(doc, "messages", t.messages);
        member(doc, "diagnostics", t.diagnostics);
        if (m == modasp::mode::check) member(doc, "horizons", horizon_names(t.result.symbols));
        doc += '}';
        return hand_over(doc, size);
    } catch (const std::exception& e) {
        return failure(e.what(), size);
    }
}

char* modasp_solve_start(const char* model, std::size_t length, int flags, const char* options,
                         std::size_t options_length, std::size_t* size) {
    std::unique_ptr<solving_session> s;
    try {
        json asked = json::parse(std::string_view(options, options_length), nullptr, false);
        s = std::make_unique<solving_session>(std::string_view(model, length), flags, asked);
        std::string doc = s->document(handle_of(s.get()), true);
        char* answer = hand_over(doc, size);
        if (answer) s.release();
        return answer;
    } catch (const std::exception& e) {
        return solving_failure(0, e.what(), size);
    }
}

char* modasp_solve_next(std::uintptr_t session, const char* results, std::size_t results_length, std::size_t* size) {
    auto* s = reinterpret_cast<solving_session*>(session);
    if (!s) return solving_failure(0, "no solving session", size);
    try {
        s->take(json::parse(std::string_view(results, results_length)));
        return hand_over(s->document(session, false), size);
    } catch (const std::exception& e) {
        return solving_failure(session, e.what(), size);
    }
}

void modasp_solve_free(std::uintptr_t session) { delete reinterpret_cast<solving_session*>(session); }

}  // extern "C"
