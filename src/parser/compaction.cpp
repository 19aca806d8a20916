// Compacting huge statements: marks of where each stack entry's subtree ends, and the copy down.
#include "parser/compaction.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "parser/modasp.h"
#include "parser/translator.h"
#include "support/fatal.h"

extern int yychar;

namespace compaction {
mark* marks = nullptr;
std::size_t known = 0;
std::size_t capacity = 0;
std::ptrdiff_t below = -1;

void grow(std::size_t size) {
    if (size > capacity) {
        std::size_t grown = capacity ? capacity : 256;
        while (grown < size) grown *= 2;
        auto* moved = static_cast<mark*>(std::realloc(marks, grown * sizeof(mark)));
        if (!moved) fatal_out_of_memory();
        marks = moved;
        capacity = grown;
    }
    for (; known < size; ++known) marks[known] = mark{none, 0};
}
}  // namespace compaction

using compaction::mark;
using compaction::none;

namespace {
constexpr std::size_t usual_threshold = std::size_t{1} << 18;
std::size_t threshold = usual_threshold;

flat_plan plan;
std::size_t retry_after = 0;

// The read-ahead token's text lives in the record arena: the bytes to put back after a rewind.
std::string ahead;

template <class T>
T* new_record_copy(const T& copy) {
    return new (statement_arena.allocate(sizeof(T), alignof(T))) T(copy);
}

template <class T, class Drop>
T* compact(T* r, bool once, Drop drop_children) {
    std::ptrdiff_t below = compaction::below;
    if (below < 0 || static_cast<std::size_t>(below) >= compaction::known || !records_private()) return r;
    const mark& m = compaction::marks[static_cast<std::size_t>(below)];
    if (m.records == none) return r;
    struct {
        std::size_t records;
        std::size_t text;
    } region{m.records, kept_size + m.text};
    std::size_t now = statement_arena.position();
    if (region.records > now) return r;
    // A construct that may be nested is compacted when its own subtree has grown large, and when the
    // bytes it copies are at most four times what it gives back: the copying is paid for by the
    // memory, and however deep the nesting, all of it costs time in proportion to the input. One that
    // is not nested is compacted once the statement is large, at a cost of its own size.
    std::size_t freed = now - region.records;
    if ((once ? now : freed) < threshold) return r;
    // After a construct too large for what it gives back, the next try waits until as much again
    // has been allocated.
    if (!once && now < retry_after) return r;
    if (!plan_flat(r->text, region.text, once ? SIZE_MAX : 4 * freed, plan)) {
        retry_after = now + freed;
        return r;
    }
    bool ahead_text = yychar == IDENTIFIER || yychar == VARIABLE || yychar == ASP_TEXT;
    if (ahead_text) ahead.assign(yylval.str->bytes(), yylval.str->count());
    std::size_t size = lay_out(plan, region.text);
    T copy = *r;
    drop_children(copy);
    statement_arena.rewind(region.records);
    // The copy is the first thing of the region: the next compaction of a parent finds the text there.
    T* moved = new_record_copy(copy);
    moved->text = tail_leaf(region.text, size);
    if (ahead_text) yylval.str = text_copy(ahead.data(), ahead.size());
    return moved;
}
}  // namespace

void compaction_reset() {
    compaction::known = 0;
    compaction::below = -1;
    retry_after = 0;
}

// The children's records are given back: the copy's pointers to them are cleared, so that nothing
// reads them.

formula* compacted(formula* f) {
    return compact(f, false, [](formula& c) { c.left = c.right = nullptr, c.atomic_formula = nullptr; });
}

atomic_formula* compacted(atomic_formula* f) {
    return compact(f, false, [](atomic_formula& c) { c.child.equality = nullptr; });
}

formula_rule* compacted(formula_rule* r) {
    return compact(r, true, [](formula_rule& c) { c.formula = nullptr; });
}

constant* compacted(constant* k) {
    return compact(k, true, [](constant& c) { c.constant_value_list = nullptr, c.sort = nullptr; });
}

variable* compacted(variable* v) {
    return compact(v, true, [](variable& c) { c.variable_value_list = nullptr, c.sort = nullptr; });
}

object* compacted(object* o) {
    return compact(o, true, [](object& c) { c.object_value_list = nullptr, c.sort = nullptr; });
}

arithmetic_expression* compacted(arithmetic_expression* e) {
    if (e->kind == expression_kind::single_term) return e;
    return compact(e, false, [](arithmetic_expression& c) { c.left.expression = nullptr, c.right = nullptr; });
}

object_value_list* compacted(object_value_list* l) {
    return compact(l, false, [](object_value_list& c) { c.object_value = nullptr, c.next = nullptr; });
}

void set_compaction_threshold(std::size_t bytes) { threshold = bytes; }
