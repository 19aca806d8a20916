// The editor server's session: each message checked as JSON-RPC, the session's own methods, the
// others handed to the table of methods, and the loop on standard input and output.
#include "lsp/server.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "lsp/methods.h"
#include "lsp/protocol.h"

using nlohmann::json;

namespace modasp::lsp {

std::string server::bad_header() {
    return text_of(error_response(nullptr, error_code::parse_error, "Parse error: a header without Content-Length"));
}

std::vector<std::string> server::handle(std::string_view body) {
    std::vector<std::string> out;
    json message = json::parse(body.begin(), body.end(), nullptr, false);
    if (message.is_discarded()) {
        emit(out, error_response(nullptr, error_code::parse_error, "Parse error: the message is not JSON"));
        return out;
    }
    const json* id = nullptr;
    if (message.is_object() && message.contains("id")) {
        id = &message["id"];
        if (!id->is_number_integer() && !id->is_string()) id = nullptr;
    }
    if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
        // A response to a request of ours: the server sends none, so there is nothing to match.
        if (message.is_object() && id && (message.contains("result") || message.contains("error"))) return out;
        emit(out, error_response(id ? *id : json(nullptr), error_code::invalid_request, "Invalid request"));
        return out;
    }
    const std::string& method = message["method"].get_ref<const std::string&>();
    static const json no_params = json::object();
    const json& params = message.contains("params") ? message["params"] : no_params;
    try {
        dispatch(method, params, id, out);
    } catch (const json::exception& e) {
        if (id) emit(out, error_response(*id, error_code::invalid_params, std::string("Invalid params: ") + e.what()));
    }
    return out;
}

bool server::lifecycle(const std::string& method, const json& params, const json* id, std::vector<std::string>& out) {
    if (method == "exit") {
        exited_ = true;
        return true;
    }
    if (!initialized_) {
        if (method == "initialize") {
            initialized_ = true;
            if (params.contains("initializationOptions")) workspace_.settings = options_from(params["initializationOptions"]);
            if (id) emit(out, response(*id, {{"capabilities", capabilities()}, {"serverInfo", {{"name", "modasp"}}}}));
        } else if (id) {
            emit(out, error_response(*id, error_code::server_not_initialized, "the server is not initialized"));
        }
        return true;
    }
    if (shutdown_) {
        if (id) emit(out, error_response(*id, error_code::invalid_request, "the server was shut down"));
        return true;
    }
    if (method == "shutdown") {
        shutdown_ = true;
        if (id) emit(out, response(*id, nullptr));
        return true;
    }
    if (method == "initialize") {
        if (id) emit(out, error_response(*id, error_code::invalid_request, "the server is initialized already"));
        return true;
    }
    return method == "initialized";
}

void server::dispatch(const std::string& method, const json& params, const json* id, std::vector<std::string>& out) {
    if (lifecycle(method, params, id, out)) return;
    const method_row* m = find_method(method);
    if (!m) {
        // Other notifications ($/cancelRequest, didSave, ...) need nothing.
        if (id) emit(out, error_response(*id, error_code::method_not_found, "Method not found: " + method));
        return;
    }
    if (m->request && !id) return;
    workspace_.out = &out;
    try {
        json result = m->handle(workspace_, params);
        if (m->request) emit(out, response(*id, std::move(result)));
    } catch (const refusal& r) {
        if (m->request) emit(out, error_response(*id, r.code, r.message));
    }
}

int serve(int in, int out) {
    // A client that goes away ends the session through a failed write, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    server s;
    frame_reader reader;
    std::string buffer(1 << 16, '\0');
    std::string body;
    for (;;) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return s.exit_status();  // the input ended without exit
        reader.append(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        for (;;) {
            frame_reader::outcome got = reader.next(body);
            if (got == frame_reader::outcome::none) break;
            std::vector<std::string> answers;
            if (got == frame_reader::outcome::bad_header)
                answers.push_back(server::bad_header());
            else
                answers = s.handle(body);
            for (const std::string& a : answers)
                if (!send(out, a)) return 1;
            if (s.done()) return s.exit_status();
        }
    }
}

}  // namespace modasp::lsp
