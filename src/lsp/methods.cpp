// The table of methods: one row per request or notification served, with its capability.
#include "lsp/methods.h"

#include <iterator>

using nlohmann::json;

namespace modasp::lsp {
namespace {
// The order of the rows does not matter: operator[] makes textDocumentSync an object at its first
// use, and the rows for opening, changing and closing each set their own member in it. The change
// value 1 is the protocol's full synchronisation, where the client sends the whole text;
// did_change() takes ranges as well. The lambdas must capture nothing, or they would not convert
// to the plain function pointer of a row.
const method_row table[] = {
    {"textDocument/didOpen", false, did_open, [](json& c) { c["textDocumentSync"]["openClose"] = true; }},
    {"textDocument/didChange", false, did_change, [](json& c) { c["textDocumentSync"]["change"] = 1; }},
    {"textDocument/didClose", false, did_close, [](json& c) { c["textDocumentSync"]["openClose"] = true; }},
    {"workspace/didChangeConfiguration", false, did_change_configuration, nullptr},
    {"textDocument/hover", true, hover, [](json& c) { c["hoverProvider"] = true; }},
    {"textDocument/definition", true, definition, [](json& c) { c["definitionProvider"] = true; }},
    {"textDocument/references", true, references, [](json& c) { c["referencesProvider"] = true; }},
    {"textDocument/rename", true, rename, [](json& c) { c["renameProvider"] = true; }},
    {"textDocument/documentSymbol", true, document_symbols, [](json& c) { c["documentSymbolProvider"] = true; }},
    {"textDocument/completion", true, completion, [](json& c) { c["completionProvider"] = json::object(); }},
    {"textDocument/codeAction", true, code_actions,
     [](json& c) { c["codeActionProvider"] = {{"codeActionKinds", {"quickfix"}}}; }},
    {"textDocument/semanticTokens/full", true, semantic_tokens,
     [](json& c) { c["semanticTokensProvider"] = {{"legend", semantic_tokens_legend()}, {"full", true}}; }},
};
}  // namespace

// The name must match exactly, case included. The pointer leads into the static table, so it stays
// valid and is not to be freed.
const method_row* find_method(std::string_view name) {
    for (const method_row& m : table)
        if (m.name == name) return &m;
    return nullptr;
}

json capabilities() {
    json c = json::object();
    for (const method_row& m : table)
        if (m.announce) m.announce(c);
    return c;
}

}  // namespace modasp::lsp
