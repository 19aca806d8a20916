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
constexpr int internal_error = -32603;
constexpr int server_not_initialized = -32002;
constexpr int request_failed = -32803;
}  // namespace error_code

// A message that cannot be served: the error the client gets instead.
struct refusal {
    int code;
    std::string message;
};

// Cuts a byte stream into message bodies, however the reads split it. A header is lines ended by
// CR LF or by LF alone, up to an empty line; its Content-Length field gives the body's length. Each
// byte is looked at once: a header's lines are read as they complete.
class frame_reader {
  public:
    // The largest body taken (a larger one is skipped as it comes, never stored), and the largest
    // header.
    static constexpr std::size_t body_limit = std::size_t{64} << 20;
    static constexpr std::size_t header_limit = std::size_t{64} << 10;

    enum class outcome { none, body, bad_header };
    void append(std::string_view bytes) { buffer_.append(bytes); }
    // The next message: its body; or bad_header with what was wrong in body (a header without a
    // valid Content-Length, too long a header or too large a body), after which the reader goes on
    // at the next Content-Length field of the stream; none while the bytes so far end inside a
    // message.
    outcome next(std::string& body);

  private:
    enum class state { header, body, skip, resync };
    // Reads one line of a header; false when the header is complete (an empty line after others).
    bool read_header_line(std::string_view line);
    // What a complete header makes of the bytes after it; a bad header's error in message.
    outcome end_of_header(std::string& message);
    void drop_read_bytes();

    std::string buffer_;
    std::size_t start_ = 0;    // the first byte not handed out nor dropped
    std::size_t scanned_ = 0;  // the bytes after start_ already looked at
    state state_ = state::header;
    bool header_lines_ = false;  // the header being read has a line
    enum class length_field { absent, valid, invalid } length_field_ = length_field::absent;
    std::string length_text_;    // the field's value as written, for the message
    std::size_t length_ = 0;     // the body's length, or the bytes left to skip
    std::size_t header_bytes_ = 0;  // the lines of the header being read, so far
};

// Reads a message's body with the JSON library's SAX reader into message, with the texts of
// documents set aside: the string of params.textDocument.text (an opening) or of
// params.contentChanges[i].text (a change) is moved into texts, and the tree holds in its place a
// binary value whose subtype is its place in texts (JSON itself has no binary values, so a message
// cannot make one). False where the body is not JSON.
bool read_message(std::string_view body, nlohmann::json& message, std::vector<std::string>& texts);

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

// Fields of a message read with their types checked: where one is of another type, or a number is
// no integer of an int's range (never converted from beyond it), a refusal (InvalidParams) names
// it. A missing field is the JSON library's exception, which the server answers the same way.
int int_field(const nlohmann::json& object, const char* key);
const std::string& string_field(const nlohmann::json& object, const char* key);
const nlohmann::json& object_field(const nlohmann::json& object, const char* key);
// A document's text in a message read by read_message, where it was set aside; refused (as
// string_field refuses) where the field is no string.
std::string& text_field(const nlohmann::json& object, const char* key, std::vector<std::string>& texts);

// Sends one message with its header on a file descriptor; false when the peer is gone.
bool send(int fd, const std::string& body);

}  // namespace modasp::lsp
