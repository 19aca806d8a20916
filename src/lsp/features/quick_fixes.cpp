// Quick fixes: the edits that the diagnostics over a range suggest, one code action each.
#include <algorithm>
#include <string>
#include <vector>

#include "lsp/features.h"
#include "lsp/protocol.h"

using nlohmann::json;

namespace modasp::lsp {
namespace {
// Compares the line first and the character only on the same line; equal points count as not after
// each other.
bool not_after(point a, point b) { return a.line < b.line || (a.line == b.line && a.character <= b.character); }
// Both ends count as inside, so an empty range, a bare cursor, can match: a diagnostic from 3:4 to
// 3:9 overlaps a cursor at 3:9 but not one at 3:10.
bool overlap(const range& a, const range& b) { return not_after(a.start, b.end) && not_after(b.start, a.end); }

std::string title_of(const std::string& old, const std::string& replacement) {
    if (replacement.empty()) return "Remove '" + old + "'";
    if (old.empty()) return "Insert '" + replacement + "'";
    return "Replace '" + old + "' with '" + replacement + "'";
}
}  // namespace

json quick_fixes(const document& d, const std::vector<diagnostic>& diagnostics, const range& r) {
    json actions = json::array();
    // Two messages about one mistake (the lines of a block comment, say) may carry the same edit:
    // it is offered once.
    std::vector<json> edits;
    for (const diagnostic& g : diagnostics) {
        if (g.fixes.empty()) continue;
        range where = d.range_of(g.line, g.column, g.end_line, g.end_column);
        if (!overlap(where, r)) continue;
        for (const fix& f : g.fixes) {
            range target = d.range_of(f.line, f.column, f.end_line, f.end_column);
            std::size_t begin = d.offset_of(target.start), end = d.offset_of(target.end);
            // The lengths are unsigned: without the test, an end before the begin would wrap to a
            // huge count and substr would take the rest of the text.
            std::string old = d.text().substr(begin, end > begin ? end - begin : 0);
            json edit = {{"range", to_json(target)}, {"newText", f.replacement}};
            // Edits are compared by range and new text across all the diagnostics, so the action
            // kept names the first diagnostic that carries the edit.
            if (std::find(edits.begin(), edits.end(), edit) != edits.end()) continue;
            edits.push_back(edit);
            actions.push_back({{"title", title_of(old, f.replacement)},
                               {"kind", "quickfix"},
                               {"diagnostics", {diagnostic_json(d, g)}},
                               {"isPreferred", g.fixes.size() == 1},
                               {"edit", {{"changes", {{d.uri(), {edit}}}}}}});
        }
    }
    return actions;
}

// The actions come from the document's own diagnostics, not from any the client sends in the
// request's context.
json code_actions(workspace& w, const json& params) {
    const document& d = w.open_document(params);
    return quick_fixes(d, d.diagnostics(), range_of_json(params.at("range")));
}

}  // namespace modasp::lsp
