// One run of the translator: everything it needs, owned by one object, and the readers' interface.
// Nothing of a run lives anywhere else, so two runs can go on at once, in two threads, and one after
// another in a process with nothing to reset between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "parser/actions.h"
#include "parser/records.h"
#include "parser/symbols.h"
#include "scanner/nul_bytes.h"
#include "support/arena.h"
#include "support/diagnostics.h"
#include "support/output.h"
#include "support/text.h"

// What the command line chooses for the translation itself.
struct translation_options {
    int debug = 0;             // 0 silent, 1 scanner lines, 2 also one trace line per reduced rule
    bool partial = false;      // partial functions: at most one value
    bool weak_typing = false;  // constants get no typing constraint
    bool show_types = false;   // sort predicates are not hidden
    bool smt = false;          // equalities stay equations
    bool eql_atoms = false;    // value atoms written h(eql(f(A),v))
    // Messages in the positioned form, with the tokens a syntax error expected, and no classic
    // lines; the input is kept for their excerpts.
    bool positioned = false;
    // The default program is kept and printed at the end.
    bool print_program = true;
    // The records are built without texts, for the readers alone: no program, no trace lines.
    bool tree = false;
    // A syntax error skips its statement to the next period and the parse goes on (the tree's
    // parser only); the readers see the statements around it and the end of the input.
    bool recover = false;
};

// A reader of the parse: it sees every statement's records while they are valid, then the end.
class consumer {
  public:
    virtual ~consumer() = default;
    // Called once per statement, when it is complete and before its records are recycled.
    virtual void statement(const ::statement& s) = 0;
    // Called when the whole input has been parsed (not after a syntax error unless the parse
    // recovers from it), before the default program is printed.
    virtual void end_of_input() {}
    // Called after the parse, whatever became of it (not when the run itself fails, as when
    // memory runs out).
    virtual void finish() {}

    // A reader may also take the parts of a statement as they are reduced, before the statement
    // is complete (so that one huge statement can be read piece by piece). It says so once, before
    // the parse; the parts' records are valid until their statement has been seen.
    virtual bool takes_parts() const { return false; }
    // Each element of an object list, in order: a value, or the range that ends the list (the
    // cell's next is not final yet: read its element alone).
    virtual void object_element(const ::object_value_list&) {}
    // Each operand of a conjunction that is no conjunction itself, as the conjunction is reduced:
    // "a & b & c" gives a and b, then c. A conjunction inside an operand is reduced before it: in
    // "q & (r & u)" r and u come first, then q and the parentheses.
    virtual void conjunct(const ::formula&) {}
};

// Where the input comes from: a file descriptor read in blocks, or bytes in memory.
struct input_source {
    int fd = -1;
    const char* bytes = nullptr;
    std::size_t size = 0;
};

class session final : public parse_host {
  public:
    session(const translation_options& options, output& out, std::size_t memory_limit = 0);
    session(const session&) = delete;
    session& operator=(const session&) = delete;
    ~session();

    // Reads the input and translates it with the parser given (parse_for_mode of the library's run
    // picks the builder the options call for); the messages go to diag, the program to out. A
    // session runs once.
    using parse_function = int (*)(session&);
    void run(const input_source& in, parse_function parse_with);

    void raise_status(int status) {
        if (status > exit_status) exit_status = status;
    }
    // A message about the input: the classic line "LINE: MESSAGE at LEXEME" in the default mode, or
    // a positioned error at the token just read.
    void report_error(const char* message) override;
    // A syntax error at the token where: the classic line, or the unexpected token and the n
    // expected ones (by their grammar names; period: "." among them), with a note when a period at
    // the end of the line before would have helped. A half-typed statement's error stands after
    // its last token.
    void report_syntax_error(span where, const char* unexpected, const char* const* expected, int n, bool period,
                             const half_typed_end& end) override;
    bool begins_line(std::size_t offset) const override;
    void token_replayed(span where) override;
    // A hint on a syntax error for a habit of other rule languages, with an edit that mends it
    // when there is one (an empty replacement: none).
    struct syntax_hint {
        std::string text;
        span replace;
        std::string replacement;
    };
    syntax_hint hint_for(span where, const char* unexpected, const char* const* expected, int n) const;
    // An edit of the input at where (a span of one line or more), as a message's fix.
    fix fix_at(span where, std::string replacement);
    // Enters a name with a copy of its text that lives to the end of the run. An arity past
    // symbol_table::max_arity is reported as an error and not entered.
    void enter_symbol(const char* name, bool is_function, int arity);

    translation_options opt;
    memory_budget budget;
    output& out;
    diagnostics diag;
    std::vector<consumer*> consumers;
    int exit_status = 0;
    bool syntax_error_seen = false;
    // The invalid characters of a positioned run, and the line of the first that was not reported.
    std::size_t invalid_characters = 0;
    int first_unreported_invalid_line = 0;

    // Records and texts of the statement being parsed; reset once a statement's text is kept.
    arena statement_arena{&budget};
    // What lives to the end: the statement level, symbol names, kept statement texts.
    arena permanent_arena{&budget};
    text_store texts{&budget};
    symbol_table symbols;
    // The size of a huge statement's part from which the classic builder compacts it, a quarter of
    // a megabyte; tests and the fuzzer set it small, so that small inputs are compacted too.
    std::size_t compaction_threshold = std::size_t{1} << 18;

    // The scanner's own state (scanner.l).
    struct scanner_state {
        input_source in;
        std::size_t bytes_read = 0;  // how many bytes of the input the scanner was given
        nul_bytes nuls;              // those that were NUL
        int line = 1;                // line feeds read, plus one
        int token_line = 1;          // the line on which the last token starts
        std::size_t offset = 0;      // the end of the last match among the bytes read
        // Two facts learnt while scanning let later matches skip a search that can no longer
        // succeed: no directive can end on this line; no raw block can close at a line start.
        bool no_period_on_line = false;
        int no_period_line = 0;
        bool no_closing_marker = false;
        // The line of a statement is the line of its first token: the first token read after the
        // statement before it was finished.
        bool at_statement_start = true;
        int statement_line = 1;
        // An optimisation statement is open: "@" is its token until the next period.
        bool in_optimization = false;
    } scan;
    // The token the scanner read: its text, a copy in the record arena.
    text_t token_text(const char* bytes, std::size_t size) { return text_copy(bytes, size, statement_arena); }
    text_token* text_token_of(const char* bytes, std::size_t size, text_kind kind);
    // Notes the first token of a statement.
    void token_read() {
        if (scan.at_statement_start) {
            scan.statement_line = scan.token_line;
            scan.at_statement_start = false;
        }
    }
    // A statement is complete: its readers see it, then its records are recycled, unless the
    // parser already holds the next token (ahead), whose text lives with them.
    void statement_done(::statement& st, bool ahead);
    // A statement with a syntax error was skipped to its period: its records are dropped, no reader
    // sees it, and the next token starts a statement. Returns no statement.
    ::statement* skip_statement(span where) override;
    // The span of the last match.
    span last_match() const;

  private:
    // Counts an invalid character of a positioned run; false when it is past the limit and goes
    // unreported.
    bool invalid_character_reported(span where);
    // The error that counts the invalid characters not reported, if there were any.
    void report_unreported_invalid_characters();
};
