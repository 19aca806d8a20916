/*
 * Runs one session from input to output: the mode sets the options and, with the rest of the
 * configuration, picks the consumers that join the session's list before its run drives them. The
 * results are read from them while the session still lives. A failure is kept as text until the
 * session is gone; only then is it given to the sink, with status 2.
 */
#include "session/run.h"

#include <memory>
#include <new>

#include "check/check.h"
#include "clingo/clingo.h"

run_result run_translation(const run_config& config, const input_source& in, output& out, message_sink& messages) {
    translation_options opt = config.opt;
    opt.positioned = config.mode != run_mode::classic;
    opt.print_program = config.mode == run_mode::classic;
    // The readers need no texts; the trace lines of -dd do.
    opt.tree = !opt.print_program && opt.debug != 2;
    run_result result;
    std::string failure;
    try {
        session s(opt, out, config.memory_limit);
        s.diag.warnings = config.warnings;
        s.diag.file_name = config.file_name;
        s.diag.keep_source = opt.positioned || config.keep_source || config.warnings.any();
        s.diag.set_sink(&messages);
        // Declared after the session, so they are destroyed before it; its list holds plain
        // pointers to them, which must stay good through the run.
        std::unique_ptr<checker> check;
        std::unique_ptr<clingo::printer> printer;
        std::unique_ptr<symbol_index> index;
        try {
            if (config.index) {
                index = std::make_unique<symbol_index>(s);
                s.consumers.push_back(index.get());
            }
            if (config.mode == run_mode::check || config.warnings.any()) {
                check = std::make_unique<checker>(s);
                s.consumers.push_back(check.get());
            }
            if (config.mode == run_mode::clingo) {
                printer = std::make_unique<clingo::printer>(s, out);
                if (config.lines) printer->set_line_map(config.lines);
                s.consumers.push_back(printer.get());
            }
            // The caller's consumers come last, so each statement reaches them after the mode's
            // own.
            s.consumers.insert(s.consumers.end(), config.extra.begin(), config.extra.end());
            s.run(in);
            if (config.mode == run_mode::check && s.diag.warnings_given() > 0) s.raise_status(1);
            if (printer) result.disjunctive = printer->program_is_disjunctive();
            if (index) result.symbols = index->entries();
            out.flush();
        } catch (const run_failure& f) {
            // Caught while the session lives, so its status can still be read below; the failure
            // then overrides it with 2.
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
            // What was written before the failure still goes out; a second failure here is
            // dropped, since the first is the one told.
            out.flush();
        } catch (const run_failure&) {
        }
        messages.take(m);
        result.status = 2;
    }
    return result;
}
