// The compaction of huge statements by the classic builder, as they are parsed.
// A statement's records are recycled when it is finished; inside one statement of
// millions of parts (a long conjunction, a list of a million objects) that is too late. When nothing
// but the default program reads the records, a finished formula, expression, object list or
// declaration group gives back everything its subtree allocated: its text is laid out flat in the
// text store, where the statement will be kept, and its record is copied down to where its subtree
// began. Small statements are left alone: a part is compacted only when its subtree (for a rule or
// a declaration group: its statement) has filled the record arena past a threshold.
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "classic/builder.h"
#include "parser/tokens.h"
#include "session/session.h"

using compaction::mark;
using compaction::none;

void classic_builder::grow_marks(std::size_t size) {
    if (size > capacity_) {
        std::size_t grown = capacity_ ? capacity_ : 256;
        while (grown < size) grown *= 2;
        auto* moved = static_cast<mark*>(std::realloc(marks_, grown * sizeof(mark)));
        if (!moved) throw std::bad_alloc();
        marks_ = moved;
        capacity_ = grown;
    }
    for (; known_ < size; ++known_) marks_[known_] = mark{none, 0};
}

void classic_builder::note_scan(std::ptrdiff_t depth) {
    auto i = static_cast<std::size_t>(depth);
    if (i >= known_) grow_marks(i + 1);
    std::size_t records = s_.statement_arena.position();
    std::size_t text = s_.texts.tail_mark() - s_.texts.kept_size();
    bool fits = records < none && text < none;
    marks_[i] = {fits ? static_cast<std::uint32_t>(records) : none, static_cast<std::uint32_t>(text)};
}

bool classic_builder::records_private() const {
    return s_.opt.print_program && s_.consumers.empty() && !s_.opt.positioned;
}

void classic_builder::compaction_reset() {
    known_ = 0;
    below_ = -1;
    retry_after_ = 0;
}

// The record just built by the current reduction, or its compacted copy. A rule or a declaration
// group is part of nothing of its kind, so its text is laid out flat whatever that costs; a part that
// can be nested only when that costs at most four times the memory it gives back, so that nested
// parts do not copy the same bytes over and over.
template <class T, class Drop>
T* classic_builder::compact(T* r, bool once, Drop drop_children) {
    std::ptrdiff_t below = below_;
    if (below < 0 || static_cast<std::size_t>(below) >= known_ || !records_private()) return r;
    const mark& m = marks_[static_cast<std::size_t>(below)];
    if (m.records == none) return r;
    struct {
        std::size_t records;
        std::size_t text;
    } region{m.records, s_.texts.kept_size() + m.text};
    arena& a = s_.statement_arena;
    std::size_t now = a.position();
    if (region.records > now) return r;
    // A construct that may be nested is compacted when its own subtree has grown large, and when the
    // bytes it copies are at most four times what it gives back: the copying is paid for by the
    // memory, and however deep the nesting, all of it costs time in proportion to the input. One that
    // is not nested is compacted once the statement is large, at a cost of its own size.
    std::size_t freed = now - region.records;
    if ((once ? now : freed) < threshold_) return r;
    // After a construct too large for what it gives back, the next try waits until as much again
    // has been allocated.
    if (!once && now < retry_after_) return r;
    if (!s_.texts.plan_flat(text_of(r), region.text, once ? SIZE_MAX : 4 * freed, plan_)) {
        retry_after_ = now + freed;
        return r;
    }
    int ahead_token = *s_.parse.lookahead;
    auto* ahead_value = static_cast<YYSTYPE*>(s_.parse.lookahead_value);
    bool ahead_text = ahead_token == IDENTIFIER || ahead_token == VARIABLE || ahead_token == ASP_TEXT;
    text_kind ahead_kind = text_kind::comment;
    if (ahead_token == ASP_TEXT) {
        ahead_.assign(ahead_value->text_->bytes->bytes(), ahead_value->text_->bytes->count());
        ahead_kind = ahead_value->text_->kind;
    } else if (ahead_text) {
        ahead_.assign(ahead_value->str->bytes(), ahead_value->str->count());
    }
    std::size_t size = s_.texts.lay_out(plan_, region.text);
    T copy = *r;
    drop_children(copy);
    a.rewind(region.records);
    // The copy is the first thing of the region: the next compaction of a parent finds the text there.
    auto* moved = new (a.allocate(sizeof(texted<T>), alignof(texted<T>))) texted<T>{copy, nullptr};
    moved->extra = s_.texts.tail_leaf(region.text, size, a);
    if (ahead_token == ASP_TEXT)
        ahead_value->text_ = s_.text_token_of(ahead_.data(), ahead_.size(), ahead_kind);
    else if (ahead_text)
        ahead_value->str = text_copy(ahead_.data(), ahead_.size(), a);
    return &moved->record;
}

// The children's records are given back: the copy's pointers to them are cleared, so that nothing
// reads them.

formula* classic_builder::compacted(formula* f) {
    return compact(f, false, [](formula& c) { c.left = c.right = nullptr, c.atomic_formula = nullptr; });
}

atomic_formula* classic_builder::compacted(atomic_formula* f) {
    return compact(f, false, [](atomic_formula& c) { c.child.equality = nullptr; });
}

formula_rule* classic_builder::compacted(formula_rule* r) {
    return compact(r, true, [](formula_rule& c) { c.formula = nullptr; });
}

constant* classic_builder::compacted(constant* k) {
    return compact(k, true, [](constant& c) { c.constant_value_list = nullptr, c.sort = nullptr; });
}

variable* classic_builder::compacted(variable* v) {
    return compact(v, true, [](variable& c) { c.variable_value_list = nullptr, c.sort = nullptr; });
}

object* classic_builder::compacted(object* o) {
    return compact(o, true, [](object& c) { c.object_value_list = nullptr, c.sort = nullptr; });
}

// A single term is left alone: the equality's translation reads its atom.
arithmetic_expression* classic_builder::compacted(arithmetic_expression* e) {
    if (e->kind == expression_kind::single_term) return e;
    return compact(e, false, [](arithmetic_expression& c) { c.left.expression = nullptr, c.right = nullptr; });
}

object_value_list* classic_builder::compacted(object_value_list* l) {
    return compact(l, false, [](object_value_list& c) { c.object_value = nullptr, c.next = nullptr; });
}
