// Completion: every declared name of the document, objects too, with its declaration as detail.
#include <set>
#include <string>
#include <utility>

#include "lsp/features.h"

using nlohmann::json;

namespace modasp::lsp {
namespace {
// The protocol's kinds of completion items.
constexpr int item_function = 3, item_variable = 6, item_class = 7, item_enum_member = 20;

int kind_of(const symbol& s) {
    switch (s.kind) {
    case symbol_kind::sort: return item_class;
    case symbol_kind::object: return item_enum_member;
    case symbol_kind::variable: return item_variable;
    case symbol_kind::constant: return item_function;
    }
    return item_function;
}
}  // namespace

json completion(workspace& w, const json& params) {
    const document& d = w.open_document(params);
    json items = json::array();
    std::set<std::pair<std::string, int>> seen;
    for (const symbol& s : d.analysis().symbols) {
        int kind = kind_of(s);
        std::string detail = declaration_text(s);
        if (!seen.insert({detail, kind}).second) continue;
        items.push_back({{"label", s.name}, {"kind", kind}, {"detail", detail}});
    }
    return items;
}

}  // namespace modasp::lsp
