// Solving's steps: the runs wanted (the program, the horizon's values, the explanation's trials), what
// their results decide, and what is printed.
#include "solve/steps.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

#include <nlohmann/json.hpp>

#include "solve/assumptions.h"
#include "support/diagnostics.h"
#include "solve/why.h"
#include "support/json.h"

namespace {
using ordered = nlohmann::ordered_json;

// A JSON document with more members before its closing brace.
std::string with_members(std::string document, const std::string& members) {
    if (members.empty() || document.size() < 3 || document.compare(document.size() - 3, 3, "\n}\n") != 0)
        return document;
    document.resize(document.size() - 3);
    return document + members + "\n}\n";
}

// A member of a JSON document's top object, laid out as dump(2) lays it out there.
std::string member(const char* key, const ordered& value) {
    std::string text = ",\n  ";
    json_text::append_string(text, key);
    text += ": ";
    for (char ch : value.dump(2, ' ', false, ordered::error_handler_t::replace)) {
        text += ch;
        if (ch == '\n') text += "  ";
    }
    return text;
}

solver_run run_of(solve_request request) { return solver_run{std::move(request)}; }

// Whether a run found an answer set (10, 30; 11 and 31 when an interrupt came after).
bool found_answer(int status) { return status == 10 || status == 11 || status == 30 || status == 31; }

constexpr const char* incomplete = "modasp: the search ended before the consequences were complete\n";

constexpr const char* no_explanation =
    "no explanation: a solver run was stopped, or found neither an answer set nor that there is none";
}  // namespace

solver_result read_result(const solver_run& run, std::string_view document, bool interrupted) {
    solver_result r;
    std::string error;
    r.status = report_answers(
        document, run.request, interrupted, [&](std::string_view s) { r.out += s; }, error);
    if (r.status == 2) r.err.push_back("modasp: cannot read the solver's answer: " + error + "\n");
    return r;
}

// The answers read of each run, and in how many the atom of --why held, by the run's key; the
// readers of several runs at once write here.
struct solve_steps::why_tally {
    std::mutex m;
    std::map<long, std::pair<std::uint64_t, std::uint64_t>> answers;
};

solve_steps::solve_steps(std::string program, modasp::program_facts facts, solve_options options, std::string file,
                         message_log log, solve_printer print)
    : program_(std::move(program)),
      facts_(std::move(facts)),
      options_(std::move(options)),
      file_(std::move(file)),
      log_(std::move(log)),
      print_(std::move(print)),
      messages_(facts_.lines, program_, file_, options_.json ? &log_ : nullptr, print_.err),
      base_{.program = program_,
            .models = options_.models,
            .solver_args = options_.solver_args,
            .json = options_.json,
            .disjunctive = facts_.disjunctive,
            .eql_atoms = options_.eql_atoms,
            .hide_false = options_.hide_false,
            .optimization = program_optimizes(program_),
            .constants = facts_.constants,
            .step_arguments = step_arguments(facts_, options_.horizon),
            .aside_prefix = {},
            .aside = nullptr},
      chosen_(base_) {}

std::vector<solver_run> solve_steps::start() {
    bool horizon = !options_.horizon.empty();
    if (horizon && !horizon_fits()) {
        status_ = 1;
        phase_ = phase::done;
        return {};
    }
    if (!read_assumptions() || (!options_.why.empty() && !why_fits())) {
        status_ = 2;
        phase_ = phase::done;
        return {};
    }
    if (!horizon) {
        if (options_.consequences) return consequence_runs(base_);
        phase_ = phase::single;
        streamed_ = !options_.json && !options_.explain;
        return {run_of(base_)};
    }
    phase_ = phase::horizon;
    std::vector<solver_run> runs = horizon_round();
    if (!runs.empty()) return runs;
    std::vector<solver_result> none;
    return take_horizon(none, false);
}

std::vector<solver_run> solve_steps::next(std::vector<solver_result> results, bool stopped) {
    streamed_ = false;
    switch (phase_) {
    case phase::single:
        stopped_ = stopped;
        result_ = std::move(results.at(0));
        return report();
    case phase::horizon: return take_horizon(results, stopped);
    case phase::consequences: return take_consequences(results, stopped);
    case phase::forced: return take_forced(results.at(0), stopped);
    case phase::explanation: return take_trial(results.at(0), stopped);
    case phase::start:
    case phase::done: break;
    }
    return {};
}

// The horizon names a #const of the model; its last value is found. Else the error is said.
bool solve_steps::horizon_fits() {
    const std::string& name = options_.horizon;
    const modasp::const_definition* found = nullptr;
    for (const modasp::const_definition& c : facts_.consts)
        if (c.name == name) found = &c;
    if (!found) {
        message m;
        m.where.line = facts_.consts.empty() ? 1 : facts_.consts.front().line;
        m.text = "--horizon=" + name + ": " + name + " is no #const of the model";
        if (!facts_.consts.empty()) m.text += " (its first is " + facts_.consts.front().name + ")";
        print_.err(format_with_excerpt(m, file_, {}));
        log_.add(file_, m.where.line, 0, "error", m.text);
        // With --json a script reads one document whatever happened.
        if (options_.json) print_.out(log_.document());
        return false;
    }
    next_value_ = options_.from;
    last_value_ = options_.to;
    if (last_value_ < 0) {
        char* end = nullptr;
        long v = std::strtol(found->value.c_str(), &end, 10);
        last_value_ = !found->value.empty() && *end == '\0' && v >= 0 ? v : 100;
    }
    return true;
}

// Each assumption read with the model's declarations, its constraint added to every run's program;
// else the first that cannot be read is said, as a usage error.
bool solve_steps::read_assumptions() {
    if (options_.assumptions.empty()) return true;
    sort_table sorts(facts_, options_.solver_args, options_.horizon, last_value_);
    std::string lines;
    for (const std::string& a : options_.assumptions) {
        std::string error;
        std::string rule = assumption_rules(a, sorts, options_.eql_atoms, error);
        if (rule.empty()) {
            std::string text = "--assume=" + a + ": " + error;
            print_.err("modasp: " + text + "\n");
            log_.add({}, 0, 0, "error", text);
            if (options_.json) print_.out(log_.document());
            return false;
        }
        lines += rule;
    }
    assumed_program_ = program_;
    if (!assumed_program_.empty() && assumed_program_.back() != '\n') assumed_program_ += '\n';
    assumed_program_ += lines;
    base_.program = assumed_program_;
    chosen_ = base_;
    return true;
}

// The program with a value of the horizon, given to the solver before the user's own arguments.
solve_request solve_steps::with_horizon(long value) const {
    solve_request r = base_;
    if (why_) why_aside(r, value);
    r.solver_args.insert(r.solver_args.begin(), {"-c", options_.horizon + "=" + std::to_string(value)});
    return r;
}

// The next values of the horizon.
std::vector<solver_run> solve_steps::horizon_round() {
    values_.clear();
    std::vector<solver_run> runs;
    std::size_t at_once = std::max<std::size_t>(options_.at_once, 1);
    for (; next_value_ <= last_value_ && values_.size() < at_once; ++next_value_) {
        values_.push_back(next_value_);
        runs.push_back(run_of(with_horizon(next_value_)));
    }
    return runs;
}

// The first value of the round that is not UNSATISFIABLE decides; a round of nothing but UNSATISFIABLE
// goes on to the next values, and after the last, its last run is printed.
std::vector<solver_run> solve_steps::take_horizon(std::vector<solver_result>& results, bool stopped) {
    bool decided = false;
    for (std::size_t i = 0; i < results.size() && i < values_.size(); ++i) {
        chosen_ = with_horizon(values_[i]);
        chosen_key_ = values_[i];
        result_ = std::move(results[i]);
        if (result_.status == 20 && i + 1 < results.size()) continue;
        if (result_.status == 20) break;
        decided = true;
        say_horizon(values_[i], result_.status);
        break;
    }
    // Stopped from outside: what was found is said, and the search goes no further.
    stopped_ = stopped;
    bool found = result_.status == 10 || result_.status == 30;
    if (decided && found && options_.consequences && !stopped) return consequence_runs(chosen_);
    if (!decided) {
        if (!stopped) {
            std::vector<solver_run> runs = horizon_round();
            if (!runs.empty()) return runs;
        }
        if (next_value_ <= last_value_)
            say_undecided(next_value_);
        else
            say_none();
    }
    return report();
}

// What the run of `value` that decides the search says of the horizon. Only an answer set gives the
// value; a search that ended without one (UNKNOWN, interrupted) leaves it undecided; a solver that
// failed gives no line at all, only its error.
void solve_steps::say_horizon(long value, int status) {
    switch (status) {
    case 10:
    case 11:
    case 30:
    case 31:
        if (!options_.json) print_.out("Horizon: " + options_.horizon + " = " + std::to_string(value) + "\n");
        horizon_member_ = member("horizon", {{"name", options_.horizon}, {"value", value}});
        return;
    case 21:
        // No answer set at this value, and the interrupt ends the search after it.
        if (value < last_value_)
            say_undecided(value + 1);
        else
            say_none();
        return;
    case 0: say_undecided(value); return;
    default: return;
    }
}

// No answer set below `value`, and none known at it.
void solve_steps::say_undecided(long value) {
    const std::string& name = options_.horizon;
    std::string below = value > options_.from ? "no answer set up to " + std::to_string(value - 1) + "; " : "";
    if (!options_.json) print_.out("Horizon: " + name + ": " + below + std::to_string(value) + " undecided\n");
    horizon_member_ = member("horizon", {{"name", name}, {"value", nullptr}, {"undecided", value}});
}

// No value up to the last has an answer set.
void solve_steps::say_none() {
    const std::string& name = options_.horizon;
    if (!options_.json) print_.out("Horizon: " + name + ": no answer set up to " + std::to_string(last_value_) + "\n");
    horizon_member_ = member("horizon", {{"name", name}, {"value", nullptr}});
}

// A brave and a cautious run of the request's program with the atoms of the consequences.
std::vector<solver_run> solve_steps::consequence_runs(const solve_request& from) {
    phase_ = phase::consequences;
    consequence_program_ = std::string(from.program) + consequence_rules(facts_, options_.eql_atoms);
    std::vector<solver_run> runs;
    for (bool brave : {true, false}) {
        solve_request r = from;
        r.program = consequence_program_;
        r.models = 0;
        r.json = true;
        r.hide_false = false;
        std::vector<std::string> ours = consequence_arguments(brave);
        r.solver_args.insert(r.solver_args.begin(), ours.begin(), ours.end());
        runs.push_back(run_of(std::move(r)));
    }
    return runs;
}

// The consequences once both runs are complete; a search that ended before (stopped, or limited by
// the user's arguments) gives only its result, nothing partial. The cautious run's messages are the
// brave one's again: only its failure is said.
std::vector<solver_run> solve_steps::take_consequences(std::vector<solver_result>& results, bool stopped) {
    solver_result& brave = results.at(0);
    solver_result& cautious = results.at(1);
    stopped_ = stopped;
    result_ = solver_result{.out = {}, .err = std::move(brave.err), .status = brave.status};
    if (brave.status != 2 && cautious.status == 2) {
        result_.err.insert(result_.err.end(), cautious.err.begin(), cautious.err.end());
        result_.status = 2;
    }
    auto complete = [](int s) { return s == 30 || s == 31; };
    int status = result_.status;
    if (status == 2) return report();
    if (status == 20 || status == 21) {
        result_.out = consequence_document(status, nullptr);
        return report();
    }
    if (!complete(brave.status) || !complete(cautious.status)) {
        bool interrupted = stopped || brave.status % 2 || cautious.status % 2 || !found_answer(brave.status);
        result_.status = !found_answer(brave.status) && !found_answer(cautious.status) ? 0 : interrupted ? 11 : 10;
        result_.err.push_back(incomplete);
        result_.out = consequence_document(result_.status, nullptr);
        return report();
    }
    std::vector<consequence> list;
    sort_table sorts(facts_, options_.solver_args, options_.horizon, last_value_);
    if (!read_consequences(brave.out, cautious.out, base_, sorts, list)) {
        result_.err.push_back("modasp: cannot read the solver's consequences\n");
        result_.status = 2;
        return report();
    }
    result_.status = 30;
    result_.out = consequence_document(30, &list);
    return report();
}

// The consequences' result, as --solve says it, with their lines when they are complete.
std::string solve_steps::consequence_document(int status, const std::vector<consequence>* list) const {
    const char* result = status == 20 || status == 21 ? "UNSATISFIABLE"
                         : status == 0                ? "UNKNOWN"
                         : list && base_.optimization ? "OPTIMUM FOUND"
                                                      : "SATISFIABLE";
    if (!options_.json)
        return (list ? "Consequences:\n" + consequence_lines(*list, facts_, options_.hide_false) : std::string()) +
               result + "\n";
    ordered document = {{"result", result}};
    if (list) document["consequences"] = consequence_list(*list, facts_, options_.hide_false);
    return document.dump(2, ' ', false, ordered::error_handler_t::replace) + "\n";
}

// What the chosen run's messages and answers are; then the explanation's first trial, when one is wanted.
std::vector<solver_run> solve_steps::report() {
    // The horizon's search ended with no consequences to ask for (no value has an answer set, or the
    // search was stopped): only its result is said.
    if (options_.consequences && phase_ == phase::horizon && result_.status != 2) {
        result_.out = consequence_document(result_.status, nullptr);
        if (found_answer(result_.status)) result_.err.push_back(incomplete);
    }
    status_ = result_.status;
    for (const std::string& l : result_.err) messages_.line(l);
    messages_.end_message();
    bool json = options_.json;
    if (json && (status_ == 1 || status_ == 2)) {
        print_.out(log_.document());
        phase_ = phase::done;
        return {};
    }
    if (!json && !result_.out.empty()) print_.out(result_.out);
    // The program solved: the model's and the assumptions' lines, which an explanation keeps in.
    if (options_.explain && status_ == 20 && !stopped_) return explain(solved_program());
    if (why_ && !stopped_ && (status_ == 10 || status_ == 30)) {
        std::lock_guard<std::mutex> lock(tally_->m);
        auto [answers, held] = tally_->answers[chosen_key_];
        if (answers > 0 && held == answers) {
            // Held in every answer printed: whether the program has an answer set without it.
            phase_ = phase::forced;
            explained_program_ = with_other_values(solved_program(), why_target{why_target_atom_, {}});
            return {run_of(question(explained_program_))};
        }
    }
    if (json) print_.out(with_members(std::move(result_.out), horizon_member_));
    phase_ = phase::done;
    return {};
}

// --why's atom read with the model's declarations, and the labelled program solved in place of the
// program; a usage error when the atom is not one (status 2).
bool solve_steps::why_fits() {
    why_target target;
    std::string error;
    // The consequences print no answer set to say why of.
    if (options_.consequences) error = "it explains the answer sets printed, and --consequences prints none";
    if (!error.empty() || !read_why_target(options_.why, facts_, options_.eql_atoms, target, error)) {
        std::string text = "--why=" + options_.why + ": " + error;
        print_.err("modasp: " + text + "\n");
        log_.add({}, 0, 0, "error", text);
        // With --json a script reads one document whatever happened.
        if (options_.json) print_.out(log_.document());
        return false;
    }
    why_target_atom_ = target.atom;
    why_shown_ = target.shown;
    why_ = std::make_shared<why_explainer>(solved_program(), facts_, file_, options_.eql_atoms, std::move(target));
    tally_ = std::make_shared<why_tally>();
    base_.program = why_->labelled();
    messages_.leave_out_past(static_cast<std::size_t>(std::count(program_.begin(), program_.end(), '\n')) +
                             (program_.empty() || program_.back() == '\n' ? 0 : 1));
    why_aside(base_, -1);
    chosen_ = base_;
    return true;
}

// The request's answers explained, each counted under `key`.
void solve_steps::why_aside(solve_request& r, long key) const {
    r.aside_prefix = std::string(derivation::label_prefix);
    r.aside = [why = why_, tally = tally_, key, json = options_.json](const std::vector<std::string>& labels) {
        bool holds = false;
        std::string said = why->answer(labels, json, holds);
        std::lock_guard<std::mutex> lock(tally->m);
        auto& counts = tally->answers[key];
        ++counts.first;
        if (holds) ++counts.second;
        return said;
    };
}

// With the atom's other values assumed: no answer set means it is forced, and --explain's trials find
// what forces it.
std::vector<solver_run> solve_steps::take_forced(const solver_result& result, bool stopped) {
    if (stopped || result.status != 20) {
        if (options_.json) print_.out(with_members(std::move(result_.out), horizon_member_));
        phase_ = phase::done;
        return {};
    }
    forcing_ = true;
    return explain(explained_program_);
}

// The first trial of the explanation of `program` (the program, or with --why the program with its
// atom's other values assumed).
std::vector<solver_run> solve_steps::explain(std::string program) {
    std::size_t n = facts_.constraints.size();
    const char* option = forcing_ ? "--why" : "--explain";
    if (static_cast<long>(n + 1) > options_.explain_limit)
        return explained(std::string(option) + " would take " + std::to_string(n + 1) +
                         " solver runs, more than its limit of " + std::to_string(options_.explain_limit) +
                         "; raise it with --explain=" + std::to_string(n + 1));
    explained_program_ = std::move(program);
    const std::string& text = explained_program_;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size() - 1;
        program_lines_.push_back(std::string_view(text).substr(at, nl + 1 - at));
        at = nl + 1;
    }
    phase_ = phase::explanation;
    kept_.assign(n, 0);
    taken_out_ = n;
    return trial();
}

// The chosen run's request on the program with the kept constraints, for one answer set in text.
std::vector<solver_run> solve_steps::trial() {
    trial_program_.clear();
    for (std::size_t k = 0; k < program_lines_.size(); ++k) {
        int c = k < facts_.lines.size() ? facts_.lines[k].constraint : -1;
        if (c < 0 || kept_[static_cast<std::size_t>(c)]) trial_program_ += program_lines_[k];
    }
    ++trials_;
    return {run_of(question(trial_program_))};
}

// The chosen run's request on another program, asking only whether it has an answer set: one, in
// text, no search for an optimum, nothing set aside.
solve_request solve_steps::question(std::string_view program) const {
    solve_request r = chosen_;
    r.program = program;
    r.aside = nullptr;
    r.json = false;
    r.models = 1;
    r.optimization = false;
    return r;
}

// Each constraint is taken out in turn and stays out when the program still has no answer set.
// When some constraint's rules can give answer sets (restricts_only is false), taking one out may
// change what another's absence does: the kept ones are then tried again, round after round, until
// each has been found needed since the last one went out.
std::vector<solver_run> solve_steps::take_trial(const solver_result& result, bool stopped) {
    bool told = !stopped && (result.status == 20 || result.status == 10 || result.status == 30);
    if (!told) return explained(no_explanation);
    bool unsatisfiable = result.status == 20;
    std::size_t n = kept_.size();
    if (taken_out_ == n) {
        // The first trial, without any constraint.
        if (unsatisfiable) {
            rules_alone_ = true;
            return explained({});
        }
        if (n == 0) return explained({});
        std::fill(kept_.begin(), kept_.end(), 1);
        taken_out_ = 0;
    } else {
        if (unsatisfiable) {
            needed_since_ = 0;
        } else {
            kept_[taken_out_] = 1;
            ++needed_since_;
        }
        auto kept = static_cast<std::size_t>(std::count(kept_.begin(), kept_.end(), 1));
        if (needed_since_ >= kept) return explained({});
        bool one_round = std::all_of(facts_.constraints.begin(), facts_.constraints.end(),
                                     [](const modasp::program_constraint& c) { return c.restricts_only; });
        do {
            if (++taken_out_ < n) continue;
            if (one_round) return explained({});
            taken_out_ = 0;
        } while (!kept_[taken_out_]);
        if (trials_ + 1 > static_cast<std::size_t>(options_.explain_limit))
            return explained("--explain reached its limit of " + std::to_string(options_.explain_limit) +
                             " solver runs before its set was irreducible; raise it with --explain=" +
                             std::to_string(2 * options_.explain_limit));
    }
    kept_[taken_out_] = 0;
    return trial();
}

// The explanation said, or why there is none; then the JSON document, held until now.
std::vector<solver_run> solve_steps::explained(const std::string& failure) {
    std::string members = horizon_member_;
    if (!failure.empty())
        messages_.line("modasp: " + failure + "\n");
    else if (options_.json)
        members += explanation_member();
    else if (forcing_)
        print_.out(why_shown_ + " holds in every answer set; what rules out its other values:\n" + explanation_notes());
    else
        print_.out(explanation_notes());
    if (options_.json) print_.out(with_members(std::move(result_.out), members));
    phase_ = phase::done;
    return {};
}

std::string solve_steps::rules_alone_text() const {
    return forcing_ ? "the rules alone rule out every other value, without any constraint"
                    : "the rules alone have no answer set, without any constraint";
}

std::string solve_steps::explanation_notes() const {
    std::string text;
    for (const std::string& a : options_.assumptions) text += file_ + ": note: assumed " + a + "\n";
    if (rules_alone_) return text + file_ + ": note: " + rules_alone_text() + "\n";
    for (std::size_t k = 0; k < kept_.size(); ++k) {
        if (!kept_[k]) continue;
        const modasp::program_constraint& c = facts_.constraints[k];
        text += file_ + ":" + std::to_string(c.where.line);
        if (c.where.column > 0) text += ":" + std::to_string(c.where.column);
        text += ": note: " + c.text + "\n";
    }
    return text;
}

std::string solve_steps::explanation_member() const {
    ordered list = ordered::array();
    auto item = [&](ordered line, ordered column, const std::string& text) {
        list.push_back({{"file", file_}, {"line", std::move(line)}, {"column", std::move(column)}, {"text", text}});
    };
    for (const std::string& a : options_.assumptions) item(nullptr, nullptr, "assumed " + a);
    if (rules_alone_) item(nullptr, nullptr, rules_alone_text());
    for (std::size_t k = 0; k < kept_.size(); ++k) {
        if (!kept_[k]) continue;
        const modasp::program_constraint& c = facts_.constraints[k];
        item(c.where.line, c.where.column > 0 ? ordered(c.where.column) : ordered(nullptr), c.text);
    }
    if (forcing_) return member("forced", {{"atom", why_shown_}, {"by", list}});
    return member("explanation", list);
}
