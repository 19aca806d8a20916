// References: every place the name at a place stands, its declaration first when asked for.
#include "lsp/features.h"
#include "lsp/protocol.h"

using nlohmann::json;

namespace modasp::lsp {

json references(workspace& w, const json& params) {
    bool with_declaration = params.contains("context") && params["context"].value("includeDeclaration", false);
    auto [d, o] = name_at(w, params);
    if (!o) return nullptr;
    json list = json::array();
    const symbol& s = d.symbols()[o->symbol];
    bool first = s.declaration.line > 0;
    for (const range& r : d.every_place(o->symbol)) {
        if (first && !with_declaration) {
            first = false;
            continue;
        }
        first = false;
        list.push_back({{"uri", d.uri()}, {"range", to_json(r)}});
    }
    return list;
}

}  // namespace modasp::lsp
