// The library's calls: options turned into a run's configuration, messages into diagnostics, the
// index of the model's names, the facts a solver needs, and the printer of the command line.
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "index/symbol_index.h"
#include "library/configuration.h"
#include "library/run.h"
#include "modasp/modasp.hpp"

namespace modasp {
namespace {
// The words the calls give a refusal.
std::string refusal_text(refusal r, const std::string& unknown) {
    switch (r) {
    case refusal::none: break;
    case refusal::unknown_warning: return "unknown warning class '" + unknown + "'";
    case refusal::smt_with_clingo: return "the clingo mode cannot be combined with smt";
    case refusal::smt_with_solve: return "the solve mode cannot be combined with smt";
    case refusal::debug_with_solve: return "the solve mode cannot be combined with debug";
    }
    return {};
}

// A diagnostic but for its text, fixes and excerpt: what a handler is asked about before it is
// handed over.
diagnostic placed(const message& m, const std::string& file) {
    diagnostic d;
    d.file = file;
    d.line = m.where.line;
    d.column = m.where.column;
    d.end_line = m.where.column > 0 ? m.where.line : 0;
    d.end_column = m.where.column > 0 ? m.where.end_column : 0;
    d.severity = m.level;
    if (m.has_class) d.warning_class = std::string(warning_name(m.cls));
    d.in_output = !m.classic.empty();
    return d;
}

diagnostic public_of(const message& m, const std::string& file) {
    diagnostic d = placed(m, file);
    d.text = m.text;
    d.fixes = m.fixes;
    d.excerpt = m.excerpt;
    return d;
}

// The message a diagnostic says, for the renderer.
message message_of(const diagnostic& d) {
    message m;
    m.level = d.severity;
    m.where = position{d.line, d.column, d.end_column};
    m.text = d.text;
    return m;
}

// Follows the same convention for the end as public_of.
location location_of(const position& p) {
    return location{p.line, p.column, p.column > 0 ? p.line : 0, p.column > 0 ? p.end_column : 0};
}

// Hands each message over as a diagnostic, once the output has passed on what was written before
// it; the classic lines of the default mode go to the output, as the command line prints them.
class forwarder : public message_sink {
  public:
    forwarder(output& out, const std::string& file, diagnostic_handler& to)
        : out_(out), classic_(&out, nullptr, file), file_(file), to_(to) {}
    void take(const message& m) override {
        classic_.take(m);
        out_.flush();
        to_.take(public_of(m, file_));
    }
    bool wants_excerpt(const message& m) const override { return to_.wants_excerpt(placed(m, file_)); }
    bool wants_text(const message& m) const override { return to_.wants_text(placed(m, file_)); }

  private:
    output& out_;
    message_printer classic_;
    const std::string& file_;
    diagnostic_handler& to_;
};

// The cap of the command line: at most warning_limit warnings of each class are shown, counted by
// class in `counts`.
bool shown(const std::vector<std::size_t>& counts, const diagnostic& d) {
    if (d.in_output || d.line == 0) return false;
    warning_class c;
    if (d.warning_class.empty() || !warning_by_name(d.warning_class, c) || counts.empty()) return true;
    return counts[static_cast<std::size_t>(c)] < static_cast<std::size_t>(warning_limit);
}
// Counts d; false when it is past the cap.
bool count(std::vector<std::size_t>& counts, const diagnostic& d) {
    warning_class c;
    if (d.warning_class.empty() || !warning_by_name(d.warning_class, c)) return true;
    counts.resize(warning_class_count);
    return ++counts[static_cast<std::size_t>(c)] <= static_cast<std::size_t>(warning_limit);
}

// Every diagnostic into a result, with its excerpt where the command line shows one.
class collector : public diagnostic_handler {
  public:
    explicit collector(std::vector<diagnostic>& into) : into_(into) {}
    void take(const diagnostic& d) override {
        count(counts_, d);
        into_.push_back(d);
    }
    bool wants_excerpt(const diagnostic& d) const override { return shown(counts_, d); }

  private:
    std::vector<diagnostic>& into_;
    std::vector<std::size_t> counts_;
};

// Lets the run's output write to the caller's sink: output knows only byte_sink, and this passes
// each block on as a view, without copying it.
class sink_adapter : public byte_sink {
  public:
    explicit sink_adapter(output_sink& to) : to_(to) {}
    void write(const char* bytes, std::size_t size) override { to_.write(std::string_view(bytes, size)); }

  private:
    output_sink& to_;
};

symbol_kind kind_of(symbol_index::kind k) {
    switch (k) {
    case symbol_index::kind::sort: return symbol_kind::sort;
    case symbol_index::kind::object: return symbol_kind::object;
    case symbol_index::kind::constant: return symbol_kind::constant;
    case symbol_index::kind::variable: return symbol_kind::variable;
    }
    return symbol_kind::sort;
}

symbol symbol_of(symbol_index::entry& e) {
    symbol sym;
    sym.kind = kind_of(e.what);
    sym.name = std::move(e.name);
    sym.arity = e.arity;
    sym.argument_sorts = std::move(e.argument_sorts);
    sym.value_sort = std::move(e.value_sort);
    sym.sorts = std::move(e.sorts);
    sym.subsorts = std::move(e.subsorts);
    sym.declaration = location_of(e.declaration);
    for (const position& p : e.uses) sym.uses.push_back(location_of(p));
    for (const position& p : e.directive_uses) sym.directive_uses.push_back(location_of(p));
    for (symbol_index::integers& i : e.numbers)
        sym.numbers.push_back({std::move(i.low), std::move(i.high), i.first, i.last});
    return sym;
}

// What a call asks of the run besides the program and the diagnostics.
struct wanted {
    bool keep_source = false;                 // positions and excerpts even where the mode needs none
    std::vector<symbol>* symbols = nullptr;   // the index of names
    bool index_only = false;                  // the index alone: neither checked nor translated
    program_facts* facts = nullptr;           // what a solver needs
};

int run(const input_source& in, std::string_view file_name, const options& opt, output& out,
        diagnostic_handler& diagnostics, const wanted& w) {
    run_config c;
    std::string unknown;
    c.file_name = std::string(file_name);
    if (refusal r = configure(opt, c, &unknown); r != refusal::none) {
        diagnostic d;
        d.file = c.file_name;
        d.text = refusal_text(r, unknown);
        diagnostics.take(d);
        return 2;
    }
    c.keep_source = w.keep_source;
    c.index = w.symbols != nullptr;
    c.index_only = w.index_only;
    c.facts = w.facts;
    forwarder messages(out, c.file_name, diagnostics);
    run_result r = run_translation(c, in, out, messages);
    if (w.symbols)
        for (symbol_index::entry& e : r.symbols) w.symbols->push_back(symbol_of(e));
    return r.status;
}

// Memory may run out outside the translation itself too (the output's buffer, the configuration,
// the index copied out): the call then ends as a run that ran out of memory, with no index.
template <class Call>
int guarded(std::string_view file_name, diagnostic_handler& diagnostics, const wanted& w, Call call) {
    try {
        return call();
    } catch (const std::bad_alloc&) {
        if (w.symbols) w.symbols->clear();
        if (w.facts) *w.facts = program_facts{};
        diagnostic d;
        d.file = std::string(file_name);
        d.text = "out of memory";
        diagnostics.take(d);
        return 2;
    }
}

// The streaming forms' run: the program into the sink as it is made.
int streamed(const input_source& in, std::string_view file_name, const options& opt, output_sink& sink,
             diagnostic_handler& diagnostics, const wanted& w) {
    return guarded(file_name, diagnostics, w, [&] {
        sink_adapter adapter(sink);
        output out(&adapter, sink.each_write());
        return run(in, file_name, opt, out, diagnostics, w);
    });
}

input_source text_input(std::string_view source) {
    input_source in;
    in.bytes = source.data();
    in.size = source.size();
    return in;
}

// A handler that takes every diagnostic and keeps none.
class dropped : public diagnostic_handler {
  public:
    void take(const diagnostic&) override {}
};
}  // namespace

refusal refused(const options& opt) {
    run_config c;
    return configure(opt, c);
}

result translate(std::string_view source, std::string_view file_name, const options& opt) {
    result r;
    collector diagnostics(r.diagnostics);
    input_source in = text_input(source);
    wanted w;
    // The source is at hand: a caller wants columns in every mode.
    w.keep_source = true;
    w.symbols = &r.symbols;
    if (opt.mode == mode::solve) w.facts = &r.facts;
    r.status = guarded(file_name, diagnostics, w, [&] {
        output out(&r.output);
        return run(in, file_name, opt, out, diagnostics, w);
    });
    return r;
}

std::vector<symbol> index_of(std::string_view source) {
    std::vector<symbol> symbols;
    options opt;
    opt.mode = mode::check;
    wanted w;
    w.symbols = &symbols;
    w.index_only = true;
    std::string nothing;  // the check mode writes no program
    string_sink out(nothing);
    dropped diagnostics;
    streamed(text_input(source), "-", opt, out, diagnostics, w);
    return symbols;
}

int translate(std::string_view source, std::string_view file_name, const options& opt, output_sink& sink,
              diagnostic_handler& diagnostics) {
    wanted w;
    w.keep_source = true;
    return streamed(text_input(source), file_name, opt, sink, diagnostics, w);
}

int translate(int fd, std::string_view file_name, const options& opt, output_sink& sink,
              diagnostic_handler& diagnostics, program_facts* facts) {
    input_source in;
    in.fd = fd;
    wanted w;
    w.facts = facts;
    return streamed(in, file_name, opt, sink, diagnostics, w);
}

std::string format(const diagnostic& d, std::string_view source) {
    if (d.line == 0) return "modasp: " + d.text + "\n";
    return format_message(message_of(d), d.file, source);
}

bool diagnostic_printer::wants_excerpt(const diagnostic& d) const { return shown(counts_, d); }

bool diagnostic_printer::wants_text(const diagnostic& d) const { return d.line == 0 || shown(counts_, d); }

void diagnostic_printer::take(const diagnostic& d) {
    if (d.in_output || !count(counts_, d)) return;
    // A failure of the run itself is about no place in the input.
    to_.write(d.line == 0 ? "modasp: " + d.text + "\n" : format_with_excerpt(message_of(d), file_name_, d.excerpt));
}

void diagnostic_printer::finish() {
    for (std::size_t i = 0; i < counts_.size(); ++i) {
        if (counts_[i] <= static_cast<std::size_t>(warning_limit)) continue;
        to_.write(file_name_ + ": warning: " + std::to_string(counts_[i] - warning_limit) + " more of class " +
                  std::string(warning_name(static_cast<warning_class>(i))) + " not shown\n");
    }
}

}  // namespace modasp
