// Go to definition: from the name at a place to its first declaration.
#include "lsp/features.h"
#include "lsp/protocol.h"

using nlohmann::json;

namespace modasp::lsp {

json definition(workspace& w, const json& params) {
    auto [d, o] = name_at(w, params);
    if (!o) return nullptr;
    const symbol& s = d.symbols()[o->symbol];
    if (s.declaration.line <= 0) return nullptr;
    return {{"uri", d.uri()}, {"range", to_json(d.range_of(s.declaration))}};
}

}  // namespace modasp::lsp
