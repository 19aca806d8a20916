// The document's symbols: its sorts, constants and variables with their declarations.
#include <string>

#include "lsp/features.h"
#include "lsp/protocol.h"

using nlohmann::json;

namespace modasp::lsp {
namespace {
// The protocol's kinds of symbols.
constexpr int symbol_class = 5, symbol_function = 12, symbol_variable = 13, symbol_constant = 14;

// A constant with arguments is shown as a function, one without as a constant. An object would
// fall through to the last line too, but document_symbols() passes objects over.
int kind_of(const symbol& s) {
    if (s.kind == symbol_kind::sort) return symbol_class;
    if (s.kind == symbol_kind::variable) return symbol_variable;
    return s.arity > 0 ? symbol_function : symbol_constant;
}
}  // namespace

json document_symbols(workspace& w, const json& params) {
    const document& d = w.open_document(params);
    json list = json::array();
    for (const symbol& s : d.symbols()) {
        // A declaration line of 0 or less means there is no place to point at, as in definition().
        if (s.kind == symbol_kind::object || s.declaration.line <= 0) continue;
        range r = d.range_of(s.declaration);
        // The arity tells constants of one name apart: one named on with two arguments is listed
        // as on/2, and without arguments as on/0.
        std::string name = s.kind == symbol_kind::constant ? s.name + "/" + std::to_string(s.arity) : s.name;
        list.push_back({{"name", name},
                        {"detail", declaration_text(s)},
                        {"kind", kind_of(s)},
                        {"range", to_json(r)},
                        {"selectionRange", to_json(r)}});
    }
    return list;
}

}  // namespace modasp::lsp
