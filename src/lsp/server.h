// The editor server (modasp --lsp): the Language Server Protocol over standard input and output,
// one process for a whole editing session. The server keeps the session's state (initialized,
// shut down, exited) and hands every other method to its row of the table of methods
// (methods.h), whose handlers are the features (features.h).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/features.h"

namespace modasp::lsp {

class server {
  public:
    // Handles one message body and returns the bodies to send back (responses and notifications),
    // in order.
    std::vector<std::string> handle(std::string_view body);
    // The answer to a message that came without a valid header, what was wrong with it given.
    static std::string bad_header(const std::string& what);
    // Whether exit was received, and the status the process then ends with (0 after shutdown).
    bool done() const { return exited_; }
    int exit_status() const { return exited_ && shutdown_ ? 0 : 1; }

    // The open documents, for the tests and the fuzz target.
    const std::map<std::string, document>& documents() const { return workspace_.documents; }

  private:
    void dispatch(const std::string& method, const nlohmann::json& params, const nlohmann::json* id,
                  std::vector<std::string>& out);
    // A message that could not be served: the error response to a request; a notification has
    // none, so the client is told in a message for its user.
    void refuse(const std::string& method, const nlohmann::json* id, int code, const std::string& text,
                std::vector<std::string>& out);
    // The session's own methods (initialize, shutdown, exit, initialized); false for any other.
    bool lifecycle(const std::string& method, const nlohmann::json& params, const nlohmann::json* id,
                   std::vector<std::string>& out);

    workspace workspace_;
    bool initialized_ = false;
    bool shutdown_ = false;
    bool exited_ = false;
};

// Serves on the file descriptors until exit or the end of the input; returns the exit status.
int serve(int in, int out);

}  // namespace modasp::lsp
