// The statement level of the classic builder: statements finished one at a time (their text kept,
// their records shown to the run's consumers, then recycled), and the program printed at the end.
#include <cstring>
#include <vector>

#include "classic/builder.h"
#include "scanner/scanner.h"
#include "session/session.h"

// Finishes statements one at a time and prints the program. A finish_statement() overload has
// finish() make the statement and keep its text, attaches the parsed part as child, and calls
// recycle(), which passes it to the session and starts the compaction marks afresh; after that,
// child must not be followed. The constructor makes two constants shared by all statements, in the
// permanent arena because they outlast each statement. make_program() comes last, when the
// sequence is complete.
classic_builder::classic_builder(session& s) : s_(s), statement_level_(&s.budget) {
    // The atom true as a single-term expression, and the constant -1.
    auto* truth = new_record<atom>(s.permanent_arena);
    truth->name = "true";
    truth->text = LIT("true");
    auto* truth_term = new_record<term>(s.permanent_arena);
    truth_term->kind = term_kind::atom;
    truth_term->child.atom = truth;
    truth_term->text = truth->text;
    truth_ = new_record<arithmetic_expression>(s.permanent_arena);
    truth_->kind = expression_kind::single_term;
    truth_->left.term = truth_term;
    truth_->op = ' ';
    truth_->text = truth_term->text;
    auto* minus_one_range = new_record<number_range>(s.permanent_arena);
    minus_one_range->low = -1;
    minus_one_range->high = no_bound;
    minus_one_range->text = LIT("-1");
    minus_one_ = new_record<term>(s.permanent_arena);
    minus_one_->kind = term_kind::number_or_variable;
    minus_one_->child.number_range = minus_one_range;
    minus_one_->text = minus_one_range->text;
}

// grow_marks() gets the array from realloc, so it has to be released with free.
classic_builder::~classic_builder() { std::free(marks_); }

arena& classic_builder::records() { return s_.statement_arena; }

statement* classic_builder::finish(statement_kind kind, span where, text_t text) {
    // Gives back the previous statement, so pointers to it end here; make_statement_sequence() has
    // copied the place of the first text for that reason.
    statement_level_.reset();
    statement* st = new_record<statement>(statement_level_);
    st->kind = kind;
    st->line = s_.scan.statement_line;
    st->where = where;
    // Has to happen before recycle(), while the records that make up the text still exist. Without
    // printing, the text is only borrowed until then.
    st->text = s_.opt.print_program ? s_.texts.keep(text, statement_level_) : text;
    return st;
}

statement* classic_builder::recycle(statement* st, bool ahead) {
    s_.statement_done(*st, ahead);
    // Not kept, the text lived in the arena just recycled.
    if (!s_.opt.print_program) st->text = nullptr;
    // The marks are arena positions within the finished statement; left in place, they would give
    // the next one wrong regions to rewind to.
    compaction_reset();
    return st;
}

statement* classic_builder::finish_statement(const sort_declaration* d, span where, bool ahead) {
    statement* st = finish(statement_kind::sort_declaration, where, d->text);
    // Set before recycle(), where the statement is handed on with its records; the other overloads
    // keep this order.
    st->child.sort_declaration = d;
    return recycle(st, ahead);
}

statement* classic_builder::finish_statement(const object_declaration* d, span where, bool ahead) {
    statement* st = finish(statement_kind::object_declaration, where, d->text);
    st->child.object_declaration = d;
    return recycle(st, ahead);
}

statement* classic_builder::finish_statement(const constant_declaration* d, span where, bool ahead) {
    statement* st = finish(statement_kind::constant_declaration, where, d->text);
    st->child.constant_declaration = d;
    return recycle(st, ahead);
}

statement* classic_builder::finish_statement(const variable_declaration* d, span where, bool ahead) {
    statement* st = finish(statement_kind::variable_declaration, where, d->text);
    st->child.variable_declaration = d;
    return recycle(st, ahead);
}

statement* classic_builder::finish_statement(const rule* r, span where, bool ahead) {
    statement* st = finish(statement_kind::rule, where, r->text);
    st->child.rule = r;
    return recycle(st, ahead);
}

statement* classic_builder::finish_statement(const text_token* t, span where, bool ahead) {
    statement* st = finish(statement_kind::asp_text, where, t->text);
    st->child.asp_text = t->text;
    st->asp_kind = t->kind;
    return recycle(st, ahead);
}

program* classic_builder::make_program(statement_sequence* seq) {
    static constexpr char prelude[] = "boolean(true;false).\n#hide boolean/1.\n";
    program* p = new_record<program>(s_.permanent_arena);
    p->statement_sequence = seq;
    bool print = s_.opt.print_program;
    // seq->text stops before the last statement's line feed, so one is added here. The - 1 leaves
    // out the prelude's closing zero byte.
    if (print)
        p->text = text_join({text_leaf(prelude, sizeof prelude - 1, s_.permanent_arena), seq->text, LIT("\n")},
                            s_.permanent_arena);
    // Consumers are told of the end with or without printing, and before the program text is
    // written.
    for (consumer* c : s_.consumers) c->end_of_input();
    if (print) s_.out.text(p->text);
    return p;
}

void classic_builder::trace_line(std::initializer_list<text_t> parts) {
    for (text_t t : parts) s_.out.text(t);
    s_.out.write("\n", 1);
}

// Checks the debug level itself, which trace_line() leaves to TRACE. With a null lexeme only the
// label is written.
void classic_builder::trace_sort() {
    if (s_.opt.debug != 2) return;
    const char* lexeme = scanner_text(s_);
    s_.out.write("sort found:");
    if (lexeme) s_.out.write(lexeme, std::strlen(lexeme));
    s_.out.write(" \n");
}
