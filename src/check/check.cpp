// The checker as a reader of the parse: its tables, its record of uses and its reader of
// statements, the judgements once the input is read, and the findings given in input order.
#include "check/check.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "check/judgements.h"
#include "check/reader.h"
#include "check/tables.h"
#include "check/uses.h"
#include "support/diagnostics.h"

namespace {
using check::finding;

// The findings in input order: by offset, with a radix sort (linear), stable for equal offsets.
void give(session& ses, const std::vector<finding>& findings) {
    std::vector<const finding*> ordered, other;
    for (const finding& f : findings) ordered.push_back(&f);
    other.resize(ordered.size());
    std::size_t largest = 0;
    for (const finding& f : findings) largest = std::max(largest, f.where.begin);
    for (int shift = 0; shift < 64 && (largest >> shift) != 0; shift += 16) {
        std::vector<std::size_t> counts((1u << 16) + 1, 0);
        for (const finding* f : ordered) ++counts[((f->where.begin >> shift) & 0xffff) + 1];
        for (std::size_t i = 1; i < counts.size(); ++i) counts[i] += counts[i - 1];
        for (const finding* f : ordered) other[counts[(f->where.begin >> shift) & 0xffff]++] = f;
        ordered.swap(other);
    }
    for (const finding* f : ordered) {
        std::vector<fix> fixes;
        if (!f->replacement.empty()) {
            position p = ses.diag.source.locate(f->fix_where);
            // An empty place is an insertion: it ends before it begins.
            int end = f->fix_where.end > f->fix_where.begin ? p.end_column : p.column - 1;
            fixes.push_back(fix{p.line, p.column, p.line, end, f->replacement});
        }
        ses.diag.warn(f->c, f->where, f->text, std::move(fixes));
    }
}
}  // namespace

// All of a run's state is the checker's own: two checkers know nothing of each other.
struct checker::impl {
    explicit impl(session& s) : ses(s), read(s, tables, uses) {}

    session& ses;
    check::tables tables;
    check::uses uses;
    check::reader read;
    bool parse_finished = false;
    bool judged = false;
};

checker::checker(session& s) : impl_(std::make_unique<impl>(s)) { s.diag.keep_source = true; }

checker::~checker() = default;

void checker::constants_given(const std::vector<std::string>& names) {
    for (const std::string& n : names) {
        int id = impl_->tables.name_id(n);
        impl_->tables.const_names.insert(id);
        impl_->tables.given_consts.insert(id);
    }
}

void checker::statement(const ::statement& s) { impl_->read.statement(s); }

void checker::end_of_input() { impl_->parse_finished = true; }

void checker::finish() {
    // After a syntax error the model is not whole: judging what was read would mislead, unless the
    // parse recovered, read every other statement and reached the end of the input.
    if (impl_->judged || !impl_->parse_finished || (impl_->ses.syntax_error_seen && !impl_->ses.opt.recover)) return;
    impl_->judged = true;
    std::vector<finding> findings = check::judge(impl_->ses, impl_->tables, impl_->uses);
    // The findings say all that is left to say: the uses and tables go before the sorting needs its room.
    impl_->uses = {};
    impl_->tables = {};
    give(impl_->ses, findings);
}
