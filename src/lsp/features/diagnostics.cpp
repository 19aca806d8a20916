// A document's diagnostics as the protocol has them, and their publication after each check.
#include <string>

#include "lsp/features.h"
#include "lsp/protocol.h"
#include "support/json.h"

using nlohmann::json;

namespace modasp::lsp {
namespace {
// The numbers are the protocol's DiagnosticSeverity: 1 is an error, 2 a warning, 3 an information.
// The 4, a hint, is not used.
int diagnostic_severity(severity s) {
    switch (s) {
    case severity::error: return 1;
    case severity::warning: return 2;
    case severity::note: return 3;
    }
    return 1;
}

// Both forms of a diagnostic below take their range and severity through the same two helpers, so
// they agree on these.
range range_of(const document& d, const diagnostic& g) { return d.range_of(g.line, g.column, g.end_line, g.end_column); }
}  // namespace

json diagnostic_json(const document& d, const diagnostic& g) {
    json j = {{"range", to_json(range_of(d, g))},
              {"severity", diagnostic_severity(g.severity)},
              {"source", "modasp"},
              {"message", g.text}};
    // A diagnostic without a warning class gets no code member at all, rather than an empty one.
    if (!g.warning_class.empty()) j["code"] = g.warning_class;
    return j;
}

// Written directly: a model with thousands of warnings publishes them after every change.
void publish(workspace& w, const document& d) {
    // The members of each diagnostic must stay the same as in diagnostic_json(), which
    // quick_fixes() puts into its actions. No quotes are written around the strings here, as
    // append_string() is left to write them.
    std::string body = "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/publishDiagnostics\",\"params\":{\"uri\":";
    json_text::append_string(body, d.uri());
    body += ",\"version\":" + std::to_string(d.version()) + ",\"diagnostics\":[";
    bool first = true;
    for (const diagnostic& g : d.diagnostics()) {
        body += first ? "{\"range\":" : ",{\"range\":";
        first = false;
        append_range(body, range_of(d, g));
        body += ",\"severity\":" + std::to_string(diagnostic_severity(g.severity)) + ",\"source\":\"modasp\"";
        if (!g.warning_class.empty()) {
            body += ",\"code\":";
            json_text::append_string(body, g.warning_class);
        }
        body += ",\"message\":";
        json_text::append_string(body, g.text);
        body += '}';
    }
    body += "]}}";
    // The body is only queued in w.out, without a Content-Length header.
    w.out->push_back(std::move(body));
}

}  // namespace modasp::lsp
