// The documents' synchronisation: a document opened, changed (whole or by ranges) and closed;
// each change is checked afresh and its diagnostics published.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lsp/features.h"
#include "lsp/protocol.h"

using nlohmann::json;

namespace modasp::lsp {

document& workspace::open_document(const json& params) {
    auto it = documents.find(uri_of(params));
    if (it == documents.end()) throw refusal{error_code::invalid_params, "the document is not open"};
    return it->second;
}

name_at_position name_at(workspace& w, const json& params) {
    const document& d = w.open_document(params);
    return {d, d.occurrence_at(point_of(params.at("position")))};
}

namespace {
// A document's version, where the message gives one; otherwise what it was.
int version_in(const json& item, int otherwise) { return item.contains("version") ? int_field(item, "version") : otherwise; }
}  // namespace

json did_open(workspace& w, const json& params) {
    const json& item = object_field(params, "textDocument");
    const std::string& uri = string_field(item, "uri");
    std::string& text = text_field(item, "text", w.texts);
    int version = version_in(item, 0);
    auto it = w.documents.insert_or_assign(uri, document(uri, std::move(text), version)).first;
    it->second.analyse(w.settings, w.diagnostics_per_class);
    publish(w, it->second);
    return nullptr;
}

// Every change is read before the first is applied: a change refused leaves the document as it was.
json did_change(workspace& w, const json& params) {
    const json& item = object_field(params, "textDocument");
    const json& changes = params.at("contentChanges");
    if (!changes.is_array()) throw refusal{error_code::invalid_params, "Invalid params: 'contentChanges' is not an array"};
    std::vector<std::pair<std::optional<range>, std::string*>> edits;
    for (const json& change : changes) {
        if (!change.is_object()) throw refusal{error_code::invalid_params, "Invalid params: a change is not an object"};
        std::optional<range> where;
        if (change.contains("range")) where = range_of_json(change["range"]);
        edits.emplace_back(where, &text_field(change, "text", w.texts));
    }
    document& d = w.open_document(params);
    int version = version_in(item, d.version());
    for (const auto& [where, text] : edits) {
        if (where)
            d.replace(where, *text);
        else
            d.assign(std::move(*text));
    }
    d.set_version(version);
    d.analyse(w.settings, w.diagnostics_per_class);
    publish(w, d);
    return nullptr;
}

json did_close(workspace& w, const json& params) {
    std::string uri = uri_of(params);
    if (w.documents.erase(uri))
        emit(*w.out, notification("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}}));
    return nullptr;
}

}  // namespace modasp::lsp
