// What the editor server's features share: the open documents and the options they are checked
// with, the refusal a request may end in, and the handler of each method, one feature file each
// under features/ (the table of methods in methods.cpp names them).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/document.h"
#include "lsp/protocol.h"
#include "modasp/modasp.hpp"

namespace modasp::lsp {

// The server's state that the handlers work on.
struct workspace {
    std::map<std::string, document> documents;
    options settings;
    // The most diagnostics of one warning class published for a document (0: no limit), from the
    // initialization options; the rest are counted.
    std::size_t diagnostics_per_class = default_diagnostics_per_class;
    static constexpr std::size_t default_diagnostics_per_class = 100;
    // Where a handler puts the messages it sends on its own (the diagnostics it publishes).
    std::vector<std::string>* out = nullptr;
    // The texts of documents in the message being handled, set aside from its tree (read_message);
    // a handler may move them away.
    std::vector<std::string> texts;

    // The document that params name; a refusal (InvalidParams) when it is not open.
    document& open_document(const nlohmann::json& params);
};

// The document a request names, and the name at the request's position in it (null where none).
struct name_at_position {
    const document& in;
    const occurrence* name;
};
name_at_position name_at(workspace& w, const nlohmann::json& params);

// A method's handler: a request's result (a notification's is ignored). It throws a refusal, or
// the JSON library's exception where params lack what it reads.
using handler = nlohmann::json (*)(workspace& w, const nlohmann::json& params);

// Synchronisation (features/synchronisation.cpp).
nlohmann::json did_open(workspace& w, const nlohmann::json& params);
nlohmann::json did_change(workspace& w, const nlohmann::json& params);
nlohmann::json did_close(workspace& w, const nlohmann::json& params);
// Settings (features/configuration.cpp): as {"partial": true, "warn": ["no-variable"], ...}, at the
// top or under "modasp"; what they leave out is --check's default.
options options_from(const nlohmann::json& settings);
// The limit of diagnostics per class, "diagnosticsPerClass": N (at the top or under "modasp"); the
// default where none is given.
std::size_t diagnostics_per_class_from(const nlohmann::json& settings);
nlohmann::json did_change_configuration(workspace& w, const nlohmann::json& params);
// Diagnostics (features/diagnostics.cpp): a document's, published after each translation.
void publish(workspace& w, const document& d);
nlohmann::json diagnostic_json(const document& d, const diagnostic& g);

// Questions about a place or the document (one file each under features/).
nlohmann::json hover(workspace& w, const nlohmann::json& params);
nlohmann::json definition(workspace& w, const nlohmann::json& params);
nlohmann::json references(workspace& w, const nlohmann::json& params);
nlohmann::json rename(workspace& w, const nlohmann::json& params);
nlohmann::json document_symbols(workspace& w, const nlohmann::json& params);
nlohmann::json completion(workspace& w, const nlohmann::json& params);
nlohmann::json code_actions(workspace& w, const nlohmann::json& params);
nlohmann::json semantic_tokens(workspace& w, const nlohmann::json& params);
// The token types and modifiers that semantic_tokens numbers.
nlohmann::json semantic_tokens_legend();
// The code actions for a range of the document: one quick fix for each fix of each diagnostic that
// overlaps the range, as an edit of the document.
nlohmann::json quick_fixes(const document& d, const std::vector<diagnostic>& diagnostics, const range& r);

}  // namespace modasp::lsp
