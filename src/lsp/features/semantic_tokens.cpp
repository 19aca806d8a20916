// Semantic tokens: every name of the document with what it is (a sort, an object, a constant, a
// variable), so an editor colours the model by meaning, in the protocol's relative encoding.
#include <string>

#include "lsp/features.h"

using nlohmann::json;

namespace modasp::lsp {
namespace {
// The legend's order: a token's type is its index here, and the modifiers are bits.
constexpr const char* token_types[] = {"type", "enumMember", "function", "variable"};
constexpr const char* token_modifiers[] = {"declaration"};
constexpr int declaration_bit = 1;

int type_of(symbol_kind k) {
    switch (k) {
    case symbol_kind::sort: return 0;
    case symbol_kind::object: return 1;
    case symbol_kind::constant: return 2;
    case symbol_kind::variable: return 3;
    }
    return 0;
}
}  // namespace

json semantic_tokens_legend() { return {{"tokenTypes", token_types}, {"tokenModifiers", token_modifiers}}; }

// Each token is five integers: its line after the previous token's, its start after the previous
// one's on the same line (from the line's start on a new line), its length, its type and its
// modifiers. A place named by two symbols (a directive's bare name) is one token, the first's.
json semantic_tokens(workspace& w, const json& params) {
    const document& d = w.open_document(params);
    const std::vector<symbol>& symbols = d.symbols();
    std::vector<int> data;
    point previous;
    bool first = true;
    for (const occurrence& o : d.occurrences()) {
        const range& r = o.range;
        if (r.start.line != r.end.line || r.end.character <= r.start.character) continue;
        if (!first && r.start.line == previous.line && r.start.character == previous.character) continue;
        int line_step = r.start.line - previous.line;
        data.push_back(line_step);
        data.push_back(line_step == 0 ? r.start.character - previous.character : r.start.character);
        data.push_back(r.end.character - r.start.character);
        data.push_back(type_of(symbols[o.symbol].kind));
        data.push_back(o.declaration ? declaration_bit : 0);
        previous = r.start;
        first = false;
    }
    return {{"data", std::move(data)}};
}

}  // namespace modasp::lsp
