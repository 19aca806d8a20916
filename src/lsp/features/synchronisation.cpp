// The documents' synchronisation: a document opened, changed (whole or by ranges) and closed;
// each change is checked afresh and its diagnostics published.
#include <optional>
#include <string>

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

json did_open(workspace& w, const json& params) {
    const json& item = params.at("textDocument");
    std::string uri = item.at("uri").get<std::string>();
    auto it = w.documents
                  .insert_or_assign(uri, document(uri, item.at("text").get<std::string>(), item.value("version", 0)))
                  .first;
    it->second.analyse(w.settings);
    publish(w, it->second);
    return nullptr;
}

json did_change(workspace& w, const json& params) {
    auto it = w.documents.find(uri_of(params));
    if (it == w.documents.end()) return nullptr;
    document& d = it->second;
    for (const json& change : params.at("contentChanges")) {
        std::optional<range> where;
        if (change.contains("range")) where = range_of_json(change["range"]);
        d.replace(where, change.at("text").get_ref<const std::string&>());
    }
    d.set_version(params.at("textDocument").value("version", d.version()));
    d.analyse(w.settings);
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
