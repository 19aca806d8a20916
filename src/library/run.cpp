// The run of one translation: the readers of the mode registered, the messages of --check put in
// input order, a failure of the run said once its memory is given back.
#include "library/run.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "check/check.h"
#include "classic/builder.h"
#include "clingo/clingo.h"
#include "library/constants.h"
#include "tree/builder.h"

namespace {
// Where --check sends the clingo program that it makes only for that mode's messages.
class discarded : public byte_sink {
  public:
    void write(const char*, std::size_t) override {}
};

// The messages of --check that come once the whole input is read, passed on in input order (by
// line, then column, stable; a note stays after the message it is about, wherever it points). The
// clingo printer's, as the input ends, and the session's are held and sorted. The checker's, by far
// the most, come last, as the run finishes, already in input order: each passes as it comes, after
// the held ones that stand before it or at its place, so that nothing of that stream is copied. The
// messages of the parse (an error and its note) pass at once. As a consumer, it learns when the parse
// is over and when the run finishes.
class in_input_order : public message_sink, public consumer {
  public:
    in_input_order(message_sink& to, const source_text& source) : to_(to), source_(source) {}
    void statement(const ::statement&) override {}
    void end_of_input() override { holding_ = true; }
    // Registered before the checker, so it is told first.
    void finish() override {
        if (holding_) sort_held();
    }
    void take(const message& m) override {
        if (!holding_) {
            to_.take(m);
        } else if (!merging_) {
            held_.push_back(m);
        } else {
            // A note of the checker's follows its message at once.
            if (m.level != severity::note) pass_held_up_to(m.where);
            pass(m);
        }
    }
    // A message that comes once the input is read gets its excerpt when it is passed on, if the
    // sink will show it then.
    bool wants_excerpt(const message& m) const override { return !holding_ && to_.wants_excerpt(m); }
    // What passes as it comes, the sink says whether it shows it (its counts only grow, so a message
    // it would show is never told no); a message held to be sorted keeps its text.
    bool wants_text(const message& m) const override { return !holding_ || merging_ ? to_.wants_text(m) : true; }
    // Passes on what is still held.
    void pass_on() {
        if (!merging_) sort_held();
        for (; next_held_ < held_.size(); ++next_held_) pass(held_[next_held_]);
        held_.clear();
    }

  private:
    static bool before(const position& a, const position& b) {
        return a.line < b.line || (a.line == b.line && a.column < b.column);
    }
    // Each held message's place in the order is its own, or for a note that of the message before it.
    // The held messages are few beside the lines of a large model: they are sorted, not bucketed by line.
    void sort_held() {
        std::vector<position> placed(held_.size());
        for (std::size_t i = 0; i < held_.size(); ++i)
            placed[i] = held_[i].level == severity::note && i > 0 ? placed[i - 1] : held_[i].where;
        std::vector<std::size_t> order(held_.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return before(placed[a], placed[b]); });
        std::vector<message> sorted;
        sorted.reserve(held_.size());
        held_places_.clear();
        held_places_.reserve(held_.size());
        for (std::size_t i : order) {
            sorted.push_back(std::move(held_[i]));
            held_places_.push_back(placed[i]);
        }
        held_ = std::move(sorted);
        merging_ = true;
    }
    void pass_held_up_to(const position& where) {
        for (; next_held_ < held_.size() && !before(where, held_places_[next_held_]); ++next_held_)
            pass(held_[next_held_]);
    }
    void pass(const message& m) {
        if (!m.excerpt.empty() || !to_.wants_excerpt(m)) {
            to_.take(m);
            return;
        }
        message shown = m;
        shown.excerpt = source_.excerpt_at(m.where.line, m.where.column, m.where.end_column);
        to_.take(shown);
    }

    message_sink& to_;
    const source_text& source_;
    std::vector<message> held_;
    std::vector<position> held_places_;  // by held message, once sorted: where it stands in the order
    std::size_t next_held_ = 0;
    bool holding_ = false;
    bool merging_ = false;
};
}  // namespace

run_result run_translation(const run_config& config, const input_source& in, output& out, message_sink& messages) {
    translation_options opt = config.opt;
    opt.positioned = config.mode != run_mode::classic;
    opt.print_program = config.mode == run_mode::classic;
    // The readers need no texts; the trace lines of -dd do.
    opt.tree = !opt.print_program && opt.debug != 2;
    // Checking reports every statement it can read, around syntax errors too.
    opt.recover = config.mode == run_mode::check && opt.tree;
    run_result result;
    std::string failure;
    try {
        session s(opt, out, config.memory_limit);
        s.diag.warnings = config.warnings;
        s.diag.file_name = config.file_name;
        s.diag.keep_source = opt.positioned || config.keep_source || config.warnings.any();
        // Under --check the clingo printer runs for its messages alone: what the clingo mode would
        // refuse or warn about is said there too.
        in_input_order ordered(messages, s.diag.source);
        discarded nowhere;
        output unused(&nowhere);
        s.diag.set_sink(config.mode == run_mode::check ? static_cast<message_sink*>(&ordered) : &messages);
        std::unique_ptr<checker> check;
        std::unique_ptr<clingo::printer> printer;
        std::unique_ptr<symbol_index> index;
        std::unique_ptr<constant_table> constants;
        clingo::line_map lines;
        try {
            if (config.mode == run_mode::check) s.consumers.push_back(&ordered);
            if (config.index) {
                index = std::make_unique<symbol_index>(s);
                s.consumers.push_back(index.get());
            }
            if (!config.index_only && (config.mode == run_mode::check || config.warnings.any())) {
                check = std::make_unique<checker>(s);
                check->constants_given(config.given_constants);
                s.consumers.push_back(check.get());
            }
            if (!config.index_only && (config.mode == run_mode::clingo || config.mode == run_mode::check)) {
                bool check = config.mode == run_mode::check;
                printer = std::make_unique<clingo::printer>(s, check ? unused : out, check);
                s.consumers.push_back(printer.get());
            }
            if (config.facts && config.mode == run_mode::clingo) {
                printer->set_line_map(&lines);
                constants = std::make_unique<constant_table>();
                s.consumers.push_back(constants.get());
            }
            s.run(in, parse_for_mode);
            ordered.pass_on();
            if (config.mode == run_mode::check && s.diag.warnings_given() > 0) s.raise_status(1);
            if (constants) {
                modasp::program_facts& f = *config.facts;
                f.constants = std::move(constants->constants);
                f.consts = std::move(constants->consts);
                f.argument_sorts = std::move(constants->argument_sorts);
                f.named_ranges = std::move(constants->named_ranges);
                f.value_sorts = std::move(constants->value_sorts);
                f.objects = std::move(constants->objects);
                f.subsorts = std::move(constants->subsorts);
                f.disjunctive = printer->program_is_disjunctive();
                f.lines = std::move(lines.lines);
                f.constraints = std::move(lines.constraints);
                f.statements = std::move(lines.statements);
            }
            if (index) result.symbols = index->entries();
            out.flush();
        } catch (const run_failure& f) {
            ordered.pass_on();
            failure = f.what();
        }
        result.status = s.exit_status;
    } catch (const std::bad_alloc&) {
        // The session is given back before anything is said.
        failure = "out of memory";
    }
    if (!failure.empty()) {
        // Said once the run's memory is given back.
        message m;
        m.text = failure;
        try {
            out.flush();
        } catch (const run_failure&) {
        }
        messages.take(m);
        result.status = 2;
    }
    return result;
}

int parse_for_mode(session& s) {
    if (!s.opt.tree) {
        classic_builder build(s);
        return parse_classic(build, s);
    }
    tree_builder tree(s);
    return s.opt.recover ? parse_checking(tree, s) : parse_tree(tree, s);
}
