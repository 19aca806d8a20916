// The editor server's protocol: Content-Length framing of the byte stream, and the JSON-RPC
// messages (responses, errors, notifications) with the protocol's positions and ranges in them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/document.h"

namespace modasp::lsp {

// The protocol's error codes.
namespace error_code {
constexpr int parse_error = -32700;
constexpr int invalid_request = -32600;
constexpr int method_not_found = -32601;
constexpr int invalid_params = -32602;
constexpr int server_not_initialized = -32002;
constexpr int request_failed = -32803;
}  // namespace error_code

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

nlohmann::json response(const nlohmann::json& id, nlohmann::json result);
nlohmann::json error_response(const nlohmann::json& id, int code, const std::string& message);
nlohmann::json notification(const std::string& method, nlohmann::json params);

// A message's text to send. The texts are the document's own, valid UTF-8; should one not be, its
// bytes are replaced rather than the message lost.
std::string text_of(const nlohmann::json& message);
void emit(std::vector<std::string>& out, const nlohmann::json& message);

nlohmann::json to_json(point p);
nlohmann::json to_json(const range& r);
// A range written directly into a message, where many are written at once.
void append_range(std::string& out, const range& r);
point point_of(const nlohmann::json& j);
range range_of_json(const nlohmann::json& j);

// The document a request names ("textDocument": {"uri": ...}).
const std::string& uri_of(const nlohmann::json& params);

// Sends one message with its header on a file descriptor; false when the peer is gone.
bool send(int fd, const std::string& body);

}  // namespace modasp::lsp
