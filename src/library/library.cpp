// The library's calls: options turned into a run's configuration, messages into diagnostics, and
// the index of the model's names.
#include <exception>
#include <new>
#include <utility>

#include "index/symbol_index.h"
#include "modasp/modasp.hpp"
#include "session/run.h"

namespace modasp {
namespace {
// The configuration of a run, or the text of the error that refuses the options.
bool configure(const options& opt, std::string_view file_name, run_config& c, std::string& refusal) {
    c.mode = opt.mode == mode::clingo  ? run_mode::clingo
             : opt.mode == mode::check ? run_mode::check
                                       : run_mode::classic;
    c.opt.partial = opt.partial;
    c.opt.strong_types = !opt.weak_typing;
    c.opt.hide_types = !opt.show_types;
    c.opt.smt = opt.smt;
    c.opt.as2trans = opt.eql_atoms;
    c.opt.debug = opt.debug < 0 ? 0 : opt.debug > 2 ? 2 : opt.debug;
    // Checking writes nothing on the output: no debug lines either.
    if (c.mode == run_mode::check) c.opt.debug = 0;
    c.file_name = std::string(file_name);
    c.memory_limit = opt.memory_limit;
    c.keep_source = true;
    c.warnings.enable_all(c.mode != run_mode::classic);
    for (const std::string& w : opt.warn) {
        if (!c.warnings.apply(w)) {
            refusal = "unknown warning class '" + w + "'";
            return false;
        }
    }
    if (opt.smt && c.mode == run_mode::clingo) {
        refusal = "the clingo mode cannot be combined with smt";
        return false;
    }
    return true;
}

severity severity_of(::severity s) {
    switch (s) {
    case ::severity::error: return severity::error;
    case ::severity::warning: return severity::warning;
    case ::severity::note: return severity::note;
    }
    return severity::error;
}

diagnostic public_of(const message& m, const std::string& file) {
    diagnostic d;
    d.file = file;
    d.line = m.where.line;
    d.column = m.where.column;
    d.end_line = m.where.column > 0 ? m.where.line : 0;
    d.end_column = m.where.column > 0 ? m.where.end_column : 0;
    d.severity = severity_of(m.level);
    if (m.has_class) d.warning_class = std::string(warning_name(m.cls));
    d.text = m.text;
    for (const ::fix& f : m.fixes) d.fixes.push_back({f.line, f.column, f.end_line, f.end_column, f.replacement});
    return d;
}

location location_of(const position& p) {
    return location{p.line, p.column, p.column > 0 ? p.line : 0, p.column > 0 ? p.end_column : 0};
}

// Hands each message over as a diagnostic; the classic lines of the default mode go to the output,
// as the command line prints them.
class forwarder : public message_sink {
  public:
    forwarder(output& out, const std::string& file, diagnostic_handler& to)
        : classic_(&out, nullptr, file), file_(file), to_(to) {}
    void take(const message& m) override {
        classic_.take(m);
        to_.take(public_of(m, file_));
    }
    // A diagnostic carries no excerpt: format takes it from the source.
    bool wants_excerpt(const message&) const override { return false; }

  private:
    message_printer classic_;
    const std::string& file_;
    diagnostic_handler& to_;
};

class collector : public diagnostic_handler {
  public:
    explicit collector(std::vector<diagnostic>& into) : into_(into) {}
    void take(const diagnostic& d) override { into_.push_back(d); }

  private:
    std::vector<diagnostic>& into_;
};

class string_sink : public output_sink {
  public:
    explicit string_sink(std::string& into) : into_(into) {}
    void write(std::string_view bytes) override { into_.append(bytes); }

  private:
    std::string& into_;
};

class sink_adapter : public byte_sink {
  public:
    explicit sink_adapter(output_sink& to) : to_(to) {}
    void write(const char* bytes, std::size_t size) override { to_.write(std::string_view(bytes, size)); }

  private:
    output_sink& to_;
};

int refuse(const std::string& file, const std::string& text, diagnostic_handler& to) {
    diagnostic d;
    d.file = file;
    d.text = text;
    to.take(d);
    return 2;
}

symbol_kind kind_of(symbol_index::kind k) {
    switch (k) {
    case symbol_index::kind::sort: return symbol_kind::sort;
    case symbol_index::kind::object: return symbol_kind::object;
    case symbol_index::kind::constant: return symbol_kind::constant;
    case symbol_index::kind::variable: return symbol_kind::variable;
    }
    return symbol_kind::sort;
}

int run(const input_source& in, std::string_view file_name, const options& opt, output& out,
        diagnostic_handler& diagnostics, std::vector<symbol>* symbols) {
    run_config c;
    std::string refusal;
    if (!configure(opt, file_name, c, refusal)) return refuse(std::string(file_name), refusal, diagnostics);
    c.index = symbols != nullptr;
    forwarder messages(out, c.file_name, diagnostics);
    run_result r = run_translation(c, in, out, messages);
    if (symbols) {
        for (symbol_index::entry& e : r.symbols) {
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
            symbols->push_back(std::move(sym));
        }
    }
    return r.status;
}

// Memory may run out outside the translation itself too (the output's buffer, the configuration,
// the index copied out): the call then ends as a run that ran out of memory, with no index.
template <class Call>
int guarded(std::string_view file_name, diagnostic_handler& diagnostics, std::vector<symbol>* symbols, Call call) {
    try {
        return call();
    } catch (const std::bad_alloc&) {
        if (symbols) symbols->clear();
        return refuse(std::string(file_name), "out of memory", diagnostics);
    }
}
}  // namespace

result translate(std::string_view source, std::string_view file_name, const options& opt) {
    result r;
    collector diagnostics(r.diagnostics);
    input_source in;
    in.bytes = source.data();
    in.size = source.size();
    r.status = guarded(file_name, diagnostics, &r.symbols, [&] {
        output out(&r.output);
        return run(in, file_name, opt, out, diagnostics, &r.symbols);
    });
    return r;
}

int translate(int fd, std::string_view file_name, const options& opt, output_sink& sink,
              diagnostic_handler& diagnostics) {
    input_source in;
    in.fd = fd;
    return guarded(file_name, diagnostics, nullptr, [&] {
        sink_adapter adapter(sink);
        output out(&adapter);
        return run(in, file_name, opt, out, diagnostics, nullptr);
    });
}

std::string format(const diagnostic& d, std::string_view source) {
    message m;
    m.level = d.severity == severity::warning ? ::severity::warning
              : d.severity == severity::note  ? ::severity::note
                                              : ::severity::error;
    m.where = position{d.line, d.column, d.end_column};
    m.text = d.text;
    if (d.line == 0) return "modasp: " + d.text + "\n";
    return format_message(m, d.file, source);
}

}  // namespace modasp
