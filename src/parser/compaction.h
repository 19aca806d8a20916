// Huge statements. A statement's records are recycled when it is finished; inside one statement of
// millions of parts (a long conjunction, a list of a million objects) that is too late. When nothing
// but the default program reads the records, a finished formula, expression, object list or
// declaration group gives back everything its subtree allocated: its text is laid out flat in the
// text store, where the statement will be kept, and its record is copied down to where its subtree
// began. Small statements are left alone: a part is compacted only when its subtree (for a rule or
// a declaration group: its statement) has filled the record arena past a threshold.
#pragma once

#include <cstddef>
#include <cstdint>

#include "parser/records.h"

namespace compaction {
// Where a stack entry's subtree ended: the record arena's position and the open tail's size, each
// in 32 bits (none when unknown or larger). The marks hold for one statement: they are forgotten
// when it is finished.
struct mark {
    std::uint32_t records;
    std::uint32_t text;
};
constexpr std::uint32_t none = ~std::uint32_t{0};
// marks[i] for i < known: the mark of the stack entry at index i, taken when the token after it was
// read. Everything allocated after it belongs to the entries above it and to the token read ahead.
// The array grows like the parser's stacks, by reallocation.
extern mark* marks;
extern std::size_t known;
// The index of the entry below the first symbol of the rule being reduced.
extern std::ptrdiff_t below;
void grow(std::size_t size);
}  // namespace compaction

// Called with the parser's stack depth (the index of its top entry) before each token is read.
inline void note_scan(std::ptrdiff_t depth) {
    auto i = static_cast<std::size_t>(depth);
    if (i >= compaction::known) compaction::grow(i + 1);
    std::size_t records = statement_arena.position();
    std::size_t text = tail_mark() - kept_size;
    bool fits = records < compaction::none && text < compaction::none;
    compaction::marks[i] = {fits ? static_cast<std::uint32_t>(records) : compaction::none,
                            static_cast<std::uint32_t>(text)};
}

// Called at the start of each reduction, with the index of the top entry and the rule's length.
inline void note_reduction(std::ptrdiff_t depth, int length) {
    compaction::below = depth - length;
    // The rule's symbol takes the place of its first; where it ends is known at the next read.
    auto i = static_cast<std::size_t>(depth - length + 1);
    if (i < compaction::known) compaction::marks[i].records = compaction::none;
}
// Forgets the marks: when the record arena is reset, and for another translation in the process.
void compaction_reset();

// The record just built by the current reduction, or its compacted copy. A rule or a declaration
// group is part of nothing of its kind, so its text is laid out flat whatever that costs; a part that
// can be nested only when that costs at most four times the memory it gives back, so that nested
// parts do not copy the same bytes over and over.
formula* compacted(formula* f);
atomic_formula* compacted(atomic_formula* f);
formula_rule* compacted(formula_rule* r);
constant* compacted(constant* c);
variable* compacted(variable* v);
object* compacted(object* o);
object_value_list* compacted(object_value_list* l);
// A single term is left alone: the equality's translation reads its atom.
arithmetic_expression* compacted(arithmetic_expression* e);

// True when no hook reads the records and the default program is kept: compaction may happen.
bool records_private();

// The size of a part's records from which compaction is worth its while (a quarter of a megabyte).
// Tests and the fuzzer set it small, so that small inputs are compacted too.
void set_compaction_threshold(std::size_t bytes);
