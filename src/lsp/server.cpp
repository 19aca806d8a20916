// The editor server's session: each message checked as JSON-RPC, the session's own methods, the
// others handed to the table of methods, and the loop on standard input and output.
#include "lsp/server.h"

#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cerrno>
#include <csignal>
#include <utility>

#include "lsp/methods.h"
#include "lsp/protocol.h"

using nlohmann::json;

namespace modasp::lsp {

std::string server::bad_header(const std::string& what) {
    return text_of(error_response(nullptr, error_code::parse_error, "Parse error: " + what));
}

namespace {
// The protocol's type of an error in window/showMessage.
constexpr int message_error = 1;
}  // namespace

void server::refuse(const std::string& method, const json* id, int code, const std::string& text,
                    std::vector<std::string>& out) {
    if (id) {
        emit(out, error_response(*id, code, text));
        return;
    }
    emit(out, notification("window/showMessage",
                           {{"type", message_error}, {"message", "modasp could not take " + method + ": " + text}}));
}

std::vector<std::string> server::handle(std::string_view body) {
    std::vector<std::string> out;
    json message;
    const json* id = nullptr;
    const std::string* method = nullptr;
    try {
        workspace_.texts.clear();
        if (!read_message(body, message, workspace_.texts)) {
            emit(out, error_response(nullptr, error_code::parse_error, "Parse error: the message is not JSON"));
            return out;
        }
        bool has_id = message.is_object() && message.contains("id");
        if (has_id && (message["id"].is_number_integer() || message["id"].is_string())) id = &message["id"];
        bool has_method = message.is_object() && message.contains("method") && message["method"].is_string();
        // A response to a request of ours: the server sends none, so there is nothing to match.
        if (!has_method && id && (message.contains("result") || message.contains("error"))) return out;
        if (!has_method || (has_id && !id)) {
            const char* what = has_method ? "Invalid request: an id is an integer or a string" : "Invalid request";
            emit(out, error_response(id ? *id : json(nullptr), error_code::invalid_request, what));
            return out;
        }
        method = &message["method"].get_ref<const std::string&>();
        static const json no_params = json::object();
        const json& params = message.contains("params") ? message["params"] : no_params;
        try {
            dispatch(*method, params, id, out);
        } catch (const json::exception& e) {
            refuse(*method, id, error_code::invalid_params, std::string("Invalid params: ") + e.what(), out);
        } catch (const refusal& r) {
            refuse(*method, id, r.code, r.message, out);
        }
    } catch (const std::exception& e) {
        // Whatever failed (memory included), this message is given up and the server serves on.
        try {
            if (method) refuse(*method, id, error_code::internal_error, std::string("Internal error: ") + e.what(), out);
        } catch (const std::exception&) {
            // Not even the error could be written: the client hears nothing of this message.
        }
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
            // Settings refused leave the server uninitialized, to be asked again.
            if (params.contains("initializationOptions")) {
                const json& given = params["initializationOptions"];
                options settings = options_from(given);
                workspace_.diagnostics_per_class = diagnostics_per_class_from(given);
                workspace_.settings = std::move(settings);
            }
            initialized_ = true;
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
    json result = m->handle(workspace_, params);
    if (m->request) emit(out, response(*id, std::move(result)));
}

int serve(int in, int out) {
    // A client that goes away ends the session through a failed write, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
#ifdef __GLIBC__
    // Every change is translated afresh with as much memory as the one before: what a translation
    // gives back is kept for the next rather than returned to the system and faulted in again.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
    server s;
    frame_reader reader;
    std::string buffer(1 << 16, '\0');
    std::string body;
    for (;;) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 1;  // the input ended without exit
        reader.append(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        for (;;) {
            frame_reader::outcome got = reader.next(body);
            if (got == frame_reader::outcome::none) break;
            std::vector<std::string> answers;
            if (got == frame_reader::outcome::bad_header)
                answers.push_back(server::bad_header(body));
            else
                answers = s.handle(body);
            for (const std::string& a : answers)
                if (!send(out, a)) return 1;
            if (s.done()) return s.exit_status();
        }
    }
}

}  // namespace modasp::lsp
