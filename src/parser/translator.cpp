// The statement level of the translation: statements finished one at a time (their text kept, their
// records shown to the hook, then recycled), the program printed at the end, and the run itself.
#include "parser/translator.h"

#include <cstring>
#include <vector>

#include "parser/compaction.h"
#include "parser/modasp.h"
#include "parser/parser_types.h"
#include "parser/parser_utils.h"
#include "scanner/scanner.h"
#include "support/output.h"

int debug = 0;
int partial = 0;
int strongTypes = 1;
int hideTypes = 1;
int toSMT = 0;
int as2trans = 0;

int exit_status = 0;
bool syntax_error_seen = false;

void raise_status(int status) {
    if (status > exit_status) exit_status = status;
}

extern int yychar;

int check_only = 0;

span previous_token_where = {0, 0};

namespace {
// The registered hooks, called in the order of registration. A handful at most.
std::vector<statement_hook> statement_hooks;
std::vector<program_hook> program_hooks;

// The line of a statement is the line of its first token: the first token read after the statement
// before it was finished.
bool at_statement_start = true;
int statement_line = 1;

// Whether the default program is wanted: when another printer prints its own (or nothing is
// printed), the statements' texts need not be kept for it.
bool keeping = true;

// The record of the statement being finished and its kept text: the statement sequence takes what it
// needs of them before the next statement is finished.
arena statement_level;

statement* finish(statement_kind kind, text_t text) {
    statement_level.reset();
    statement* s = new_record<statement>(statement_level);
    s->kind = kind;
    s->line = statement_line;
    s->text = keeping ? keep_text(text, statement_level) : text;
    return s;
}

statement* recycle(statement* s) {
    for (statement_hook hook : statement_hooks) hook(*s);
    s->child.rule = nullptr;
    // Not kept, the text lives in the arena that is about to be recycled.
    if (!keeping) s->text = nullptr;
    // The statement's records are read by no one any more: recycle them, unless the parser already
    // holds the next token, whose text lives in the same arena.
    compaction_reset();
    if (yychar == YYEMPTY) {
        statement_arena.reset();
        at_statement_start = true;
    } else {
        statement_line = token_line;
    }
    return s;
}
}  // namespace

int next_token() {
    int t = yylex();
    yylloc = last_match();
    if (at_statement_start) {
        statement_line = token_line;
        at_statement_start = false;
    }
    return t;
}

statement* finish_statement(const sort_declaration* d) {
    statement* s = finish(statement_kind::sort_declaration, d->text);
    s->child.sort_declaration = d;
    return recycle(s);
}

statement* finish_statement(const object_declaration* d) {
    statement* s = finish(statement_kind::object_declaration, d->text);
    s->child.object_declaration = d;
    return recycle(s);
}

statement* finish_statement(const constant_declaration* d) {
    statement* s = finish(statement_kind::constant_declaration, d->text);
    s->child.constant_declaration = d;
    return recycle(s);
}

statement* finish_statement(const variable_declaration* d) {
    statement* s = finish(statement_kind::variable_declaration, d->text);
    s->child.variable_declaration = d;
    return recycle(s);
}

statement* finish_statement(const rule* r) {
    statement* s = finish(statement_kind::rule, r->text);
    s->child.rule = r;
    return recycle(s);
}

statement* finish_statement(text_t asp_text) {
    statement* s = finish(statement_kind::asp_text, asp_text);
    s->child.asp_text = asp_text;
    return recycle(s);
}

program* make_program(statement_sequence* seq) {
    static const char prelude[] = "boolean(true;false).\n#hide boolean/1.\n";
    program* p = new_program();
    p->statement_sequence = seq;
    if (keeping) p->text = text_join({text_leaf(prelude, sizeof prelude - 1), seq->text, LIT("\n")}, permanent_arena);
    // Every hook runs; the default program is printed unless one of them prints its own.
    bool print = true;
    for (program_hook hook : program_hooks) print = hook() && print;
    if (print && keeping) out_text(p->text);
    return p;
}

void set_statement_hook(statement_hook hook) { statement_hooks.push_back(hook); }
void set_program_hook(program_hook hook) { program_hooks.push_back(hook); }

void keep_default_program(bool keep) { keeping = keep; }

bool records_private() { return keeping && statement_hooks.empty() && !check_only; }

void clear_hooks() {
    statement_hooks.clear();
    program_hooks.clear();
}

void translate() { yyparse(); }

void translator_reset() {
    scanner_reset();
    compaction_reset();
    statement_arena.reset();
    permanent_arena.reset();
    forget_kept_texts();
    symTab = symbol_table();
    exit_status = 0;
    syntax_error_seen = false;
    at_statement_start = true;
    statement_line = 1;
    previous_token_where = span{0, 0};
}
