// The editor server's protocol: Content-Length framing and the JSON-RPC messages.
#include "lsp/protocol.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <utility>

using nlohmann::json;

namespace modasp::lsp {

frame_reader::outcome frame_reader::next(std::string& body) {
    // Bytes already handed out are dropped once they are the larger part of the buffer.
    if (start_ > 0 && start_ * 2 >= buffer_.size()) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    std::size_t blank = buffer_.find("\r\n\r\n", start_);
    if (blank == std::string::npos) return outcome::none;
    std::string_view header(buffer_.data() + start_, blank - start_);
    bool found = false;
    std::size_t length = 0;
    std::size_t at = 0;
    while (at <= header.size()) {
        std::size_t end = header.find("\r\n", at);
        if (end == std::string_view::npos) end = header.size();
        std::string_view line = header.substr(at, end - at);
        std::size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            std::string name(line.substr(0, colon));
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            if (name == "content-length") {
                std::string_view value = line.substr(colon + 1);
                while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
                while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
                found = !value.empty() && value.size() < 12 &&
                        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
                length = 0;
                if (found)
                    for (char c : value) length = length * 10 + static_cast<std::size_t>(c - '0');
            }
        }
        at = end + 2;
    }
    if (!found) {
        start_ = blank + 4;
        return outcome::bad_header;
    }
    if (buffer_.size() - (blank + 4) < length) return outcome::none;
    body.assign(buffer_, blank + 4, length);
    start_ = blank + 4 + length;
    return outcome::body;
}

json error_response(const json& id, int code, const std::string& message) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

json response(const json& id, json result) { return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}; }

json notification(const std::string& method, json params) {
    return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

std::string text_of(const json& message) { return message.dump(-1, ' ', false, json::error_handler_t::replace); }

void emit(std::vector<std::string>& out, const json& message) { out.push_back(text_of(message)); }

json to_json(point p) { return {{"line", p.line}, {"character", p.character}}; }
json to_json(const range& r) { return {{"start", to_json(r.start)}, {"end", to_json(r.end)}}; }

void append_range(std::string& out, const range& r) {
    out += "{\"start\":{\"line\":" + std::to_string(r.start.line) + ",\"character\":" + std::to_string(r.start.character) +
           "},\"end\":{\"line\":" + std::to_string(r.end.line) + ",\"character\":" + std::to_string(r.end.character) + "}}";
}

point point_of(const json& j) { return {j.at("line").get<int>(), j.at("character").get<int>()}; }
range range_of_json(const json& j) { return {point_of(j.at("start")), point_of(j.at("end"))}; }

const std::string& uri_of(const json& params) { return params.at("textDocument").at("uri").get_ref<const std::string&>(); }

namespace {
bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

bool send(int fd, const std::string& body) {
    return write_all(fd, "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

}  // namespace modasp::lsp
