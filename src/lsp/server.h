// The editor server (modasp --lsp): the Language Server Protocol over standard input and output,
// one process for a whole editing session. Messages are JSON-RPC with Content-Length framing; every
// open document is translated afresh in check mode after each change, and its diagnostics are
// published; hover, definition, references, rename, symbols, completion and quick fixes are answered
// from the index of names that the translation gives.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/document.h"
#include "modasp/modasp.hpp"

namespace modasp::lsp {

// Cuts a byte stream into message bodies, however the reads split it.
class frame_reader {
  public:
    enum class outcome { none, body, bad_header };
    void append(std::string_view bytes) { buffer_.append(bytes); }
    // The next complete message: its body, or a header without a valid Content-Length (skipped up
    // to its blank line); none while the bytes so far end inside a message.
    outcome next(std::string& body);

  private:
    std::string buffer_;
    std::size_t start_ = 0;
};

class server {
  public:
    // Handles one message body and returns the bodies to send back (responses and notifications),
    // in order.
    std::vector<std::string> handle(std::string_view body);
    // The answer to a message that came without a valid header.
    static std::string bad_header();
    // Whether exit was received, and the status the process then ends with (0 after shutdown).
    bool done() const { return exited_; }
    int exit_status() const { return shutdown_ ? 0 : 1; }

    // The open documents, for the tests and the fuzz target.
    const std::map<std::string, document>& documents() const { return documents_; }

  private:
    void dispatch(const std::string& method, const nlohmann::json& params, const nlohmann::json* id,
                  std::vector<std::string>& out);
    void read_options(const nlohmann::json& settings);
    void publish(document& d, std::vector<std::string>& out);
    nlohmann::json hover(const document& d, point p) const;
    nlohmann::json definition(const document& d, point p) const;
    nlohmann::json references(const document& d, point p, bool with_declaration) const;
    nlohmann::json rename(const document& d, point p, const std::string& name, std::string& refusal) const;
    nlohmann::json document_symbols(const document& d) const;
    nlohmann::json completion(const document& d) const;

    std::map<std::string, document> documents_;
    options options_;
    bool initialized_ = false;
    bool shutdown_ = false;
    bool exited_ = false;
};

// A diagnostic as the protocol has it.
nlohmann::json diagnostic_json(const document& d, const diagnostic& g);
// The code actions for a range of the document: one quick fix for each fix of each diagnostic that
// overlaps the range, as an edit of the document.
nlohmann::json quick_fixes(const document& d, const std::vector<diagnostic>& diagnostics, const range& r);

// Serves on the file descriptors until exit or the end of the input; returns the exit status.
int serve(int in, int out);

}  // namespace modasp::lsp
