// Hover: what the name at a place is (a constant's declaration, a sort's objects and relations).
#include "lsp/features.h"
#include "lsp/protocol.h"

using nlohmann::json;

namespace modasp::lsp {

json hover(workspace& w, const json& params) {
    auto [d, o] = name_at(w, params);
    if (!o) return nullptr;
    const std::vector<symbol>& all = d.analysis().symbols;
    return {{"contents", {{"kind", "plaintext"}, {"value", hover_text(all[o->symbol], all)}}}, {"range", to_json(o->range)}};
}

}  // namespace modasp::lsp
