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

// The findings in input order: by offset, with a radix sort (linear), stable for equal offsets;
// each finding's text is made as it is given.
void give(session& ses, check::tables& tables, const check::uses& uses, check::judged& judged) {
    const auto& findings = judged.findings;
    std::vector<const finding*> ordered, other;
    ordered.reserve(findings.size());
    std::size_t largest = 0;
    for (std::size_t i = 0; i < findings.size(); ++i) {
        ordered.push_back(&findings[i]);
        largest = std::max(largest, findings[i].where.begin);
    }
    other.resize(ordered.size());
    std::vector<std::size_t> counts((1u << 16) + 1, 0);
    for (int shift = 0; shift < 64 && (largest >> shift) != 0; shift += 16) {
        std::fill(counts.begin(), counts.end(), 0);
        for (const finding* f : ordered) ++counts[((f->where.begin >> shift) & 0xffff) + 1];
        for (std::size_t i = 1; i < counts.size(); ++i) counts[i] += counts[i - 1];
        for (const finding* f : ordered) other[counts[(f->where.begin >> shift) & 0xffff]++] = f;
        ordered.swap(other);
    }
    other = {};
    for (const finding* f : ordered) {
        // A warning past what is shown is counted, and its text never made.
        position at = ses.diag.source.locate(f->where);
        if (!ses.diag.wants_text(f->c, at)) {
            ses.diag.warn(f->c, at, std::string());
            continue;
        }
        check::finding_text said = check::text_of(ses, tables, uses, judged, *f);
        std::vector<fix> fixes;
        if (!said.replacement.empty()) {
            position p = ses.diag.source.locate(said.fix_where);
            // An empty place is an insertion: it ends before it begins.
            int end = said.fix_where.end > said.fix_where.begin ? p.end_column : p.column - 1;
            fixes.push_back(fix{p.line, p.column, p.line, end, std::move(said.replacement)});
        }
        ses.diag.warn(f->c, at, std::move(said.text), std::move(fixes));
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

// The messages quote the input through excerpt() when finish() runs, long after the text was read,
// so keeping the source is requested before the first statement.
checker::checker(session& s) : impl_(std::make_unique<impl>(s)) { s.diag.keep_source = true; }

// Defined here, where impl is complete, because unique_ptr needs the full type to delete it.
checker::~checker() = default;

void checker::constants_given(const std::vector<std::string>& names) {
    for (const std::string& n : names) {
        int id = impl_->tables.name_id(n);
        impl_->tables.const_names.insert(id);
        impl_->tables.given_consts.insert(id);
    }
}

void checker::statement(const ::statement& s) { impl_->read.statement(s); }

// Only marks that the parser reached the end; the judging waits for finish().
void checker::end_of_input() { impl_->parse_finished = true; }

void checker::finish() {
    // After a syntax error the model is not whole: judging what was read would mislead, unless the
    // parse recovered, read every other statement and reached the end of the input.
    if (impl_->judged || !impl_->parse_finished || (impl_->ses.syntax_error_seen && !impl_->ses.opt.recover)) return;
    impl_->judged = true;
    check::judged judged = check::judge(impl_->ses, impl_->tables, impl_->uses);
    give(impl_->ses, impl_->tables, impl_->uses, judged);
    impl_->uses = {};
    impl_->tables = {};
}
