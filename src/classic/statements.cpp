// The classic builder's statement level, the printed program and the trace lines.
// Statements are finished one at a time: their text kept, then the tree builder hands them to the
// run's consumers and they are recycled; the program is printed at the end.
#include <cstdlib>
#include <cstring>

#include "classic/builder.h"
#include "scanner/scanner.h"
#include "session/session.h"

#define TRACE(...)                                        \
    do {                                                  \
        if (s_.opt.debug == 2) trace_line({__VA_ARGS__}); \
    } while (0)

classic_builder::classic_builder(session& s)
    : s_(s), tree_(s), statement_texts_(&s.budget), texts_(s), threshold_(s.compaction_threshold) {
    // The texts of the atom true as a single-term expression, and of the constant -1.
    arithmetic_expression* truth = tree_.truth();
    text_of(truth->left.term->child.atom) = LIT("true");
    text_of(truth->left.term) = LIT("true");
    text_of(truth) = LIT("true");
    text_of(tree_.minus_one()->child.number_range) = LIT("-1");
    text_of(tree_.minus_one()) = LIT("-1");
}

// grow_marks() gets the array from realloc, so it has to be released with free.
classic_builder::~classic_builder() { std::free(marks_); }

arena& classic_builder::records() { return s_.statement_arena; }

statement* classic_builder::finish(statement* st, text_t text, bool ahead) {
    statement_texts_.reset();
    text_of(st) = s_.opt.print_program ? s_.texts.keep(text, statement_texts_) : text;
    tree_.hand_over(st, ahead);
    // Not kept, the text lived in the arena just recycled.
    if (!s_.opt.print_program) text_of(st) = nullptr;
    compaction_reset();
    return st;
}

statement_sequence* classic_builder::make_statement_sequence(statement_sequence* seq, statement* next) {
    bool first = !seq;
    seq = tree_.make_statement_sequence(seq, next);
    text_t kept = text_of(next);
    if (first) {
        if (kept) {
            // The statement's own record of where its text stands is recycled with it.
            first_place_ = *static_cast<const kept_place*>(kept->ptr);
            kept_span_ = rope{&first_place_, kept->n};
            kept_ = &kept_span_;
        }
    } else if (kept_ && kept) {
        // The kept texts of the statements stand one after another, with a line feed after each.
        kept_span_ = rope{&first_place_, rope::kept_bit | (kept->offset() + kept->count() - first_place_.offset)};
    }
    return seq;
}

void classic_builder::trace_statement() { TRACE(LIT("statement found")); }

void classic_builder::trace_sequence(const statement_sequence* seq) {
    // Written as a right-recursive list would be reduced: one line per statement, at the end.
    for (std::size_t i = 0; i < seq->length; ++i) TRACE(LIT("statement sequence found"));
}

program* classic_builder::on_program(statement_sequence* seq) {
    static constexpr char prelude[] = "boolean(true;false).\n#hide boolean/1.\n";
    trace_sequence(seq);
    TRACE(LIT("program found"));
    program* p = tree_.on_program(seq);
    if (s_.opt.print_program)
        s_.out.text(text_join({text_leaf(prelude, sizeof prelude - 1, s_.permanent_arena), kept_, LIT("\n")},
                              s_.permanent_arena));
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
