// The editor server's messages: framing, the requests and notifications it serves, and the loop on
// standard input and output.
#include "lsp/server.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <set>
#include <utility>

using nlohmann::json;

namespace modasp::lsp {
namespace {
// The protocol's error codes.
constexpr int parse_error = -32700;
constexpr int invalid_request = -32600;
constexpr int method_not_found = -32601;
constexpr int invalid_params = -32602;
constexpr int server_not_initialized = -32002;
constexpr int request_failed = -32803;

// The protocol's kinds of symbols and completion items.
constexpr int symbol_class = 5, symbol_function = 12, symbol_variable = 13, symbol_constant = 14;
constexpr int item_function = 3, item_variable = 6, item_class = 7, item_enum_member = 20;

json error_response(const json& id, int code, const std::string& message) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

json response(const json& id, json result) { return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}; }

json notification(const std::string& method, json params) {
    return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

// A message's text to send. The texts are the document's own, valid UTF-8; should one not be, its
// bytes are replaced rather than the message lost.
std::string text_of(const json& message) { return message.dump(-1, ' ', false, json::error_handler_t::replace); }
void emit(std::vector<std::string>& out, const json& message) { out.push_back(text_of(message)); }

// A JSON string, written directly where many are written at once (the diagnostics).
void append_string(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20) {
            out += "\\u00";
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

void append_range(std::string& out, const range& r) {
    out += "{\"start\":{\"line\":" + std::to_string(r.start.line) + ",\"character\":" + std::to_string(r.start.character) +
           "},\"end\":{\"line\":" + std::to_string(r.end.line) + ",\"character\":" + std::to_string(r.end.character) + "}}";
}

json to_json(point p) { return {{"line", p.line}, {"character", p.character}}; }
json to_json(const range& r) { return {{"start", to_json(r.start)}, {"end", to_json(r.end)}}; }

point point_of(const json& j) { return {j.at("line").get<int>(), j.at("character").get<int>()}; }
range range_of_json(const json& j) { return {point_of(j.at("start")), point_of(j.at("end"))}; }

bool not_after(point a, point b) { return a.line < b.line || (a.line == b.line && a.character <= b.character); }
bool overlap(const range& a, const range& b) { return not_after(a.start, b.end) && not_after(b.start, a.end); }

int diagnostic_severity(severity s) {
    switch (s) {
    case severity::error: return 1;
    case severity::warning: return 2;
    case severity::note: return 3;
    }
    return 1;
}

const std::string& uri_of(const json& params) { return params.at("textDocument").at("uri").get_ref<const std::string&>(); }

const char* kind_name(symbol_kind k) {
    switch (k) {
    case symbol_kind::sort: return "sort";
    case symbol_kind::object: return "object";
    case symbol_kind::constant: return "constant";
    case symbol_kind::variable: return "variable";
    }
    return "name";
}
}  // namespace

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

std::string server::bad_header() {
    return text_of(error_response(nullptr, parse_error, "Parse error: a header without Content-Length"));
}

std::vector<std::string> server::handle(std::string_view body) {
    std::vector<std::string> out;
    json message = json::parse(body.begin(), body.end(), nullptr, false);
    if (message.is_discarded()) {
        emit(out, error_response(nullptr, parse_error, "Parse error: the message is not JSON"));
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
        emit(out, error_response(id ? *id : json(nullptr), invalid_request, "Invalid request"));
        return out;
    }
    const std::string& method = message["method"].get_ref<const std::string&>();
    static const json no_params = json::object();
    const json& params = message.contains("params") ? message["params"] : no_params;
    try {
        dispatch(method, params, id, out);
    } catch (const json::exception& e) {
        if (id) emit(out, error_response(*id, invalid_params, std::string("Invalid params: ") + e.what()));
    }
    return out;
}

void server::dispatch(const std::string& method, const json& params, const json* id, std::vector<std::string>& out) {
    if (method == "exit") {
        exited_ = true;
        return;
    }
    if (!initialized_) {
        if (method == "initialize") {
            initialized_ = true;
            if (params.contains("initializationOptions")) read_options(params["initializationOptions"]);
            json capabilities = {
                {"textDocumentSync", {{"openClose", true}, {"change", 1}}},
                {"hoverProvider", true},
                {"definitionProvider", true},
                {"referencesProvider", true},
                {"renameProvider", true},
                {"documentSymbolProvider", true},
                {"completionProvider", json::object()},
                {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
            };
            if (id) emit(out, response(*id, {{"capabilities", capabilities}, {"serverInfo", {{"name", "modasp"}}}}));
        } else if (id) {
            emit(out, error_response(*id, server_not_initialized, "the server is not initialized"));
        }
        return;
    }
    if (shutdown_) {
        if (id) emit(out, error_response(*id, invalid_request, "the server was shut down"));
        return;
    }
    if (method == "shutdown") {
        shutdown_ = true;
        if (id) emit(out, response(*id, nullptr));
        return;
    }
    if (method == "initialized") return;
    if (method == "initialize") {
        if (id) emit(out, error_response(*id, invalid_request, "the server is initialized already"));
        return;
    }
    if (method == "textDocument/didOpen") {
        const json& item = params.at("textDocument");
        std::string uri = item.at("uri").get<std::string>();
        auto [it, fresh] = documents_.insert_or_assign(
            uri, document(uri, item.at("text").get<std::string>(), item.value("version", 0)));
        (void)fresh;
        it->second.analyse(options_);
        publish(it->second, out);
        return;
    }
    if (method == "textDocument/didChange") {
        auto it = documents_.find(uri_of(params));
        if (it == documents_.end()) return;
        document& d = it->second;
        for (const json& change : params.at("contentChanges")) {
            std::optional<range> where;
            if (change.contains("range")) where = range_of_json(change["range"]);
            d.replace(where, change.at("text").get_ref<const std::string&>());
        }
        d.set_version(params.at("textDocument").value("version", d.version()));
        d.analyse(options_);
        publish(d, out);
        return;
    }
    if (method == "textDocument/didClose") {
        std::string uri = uri_of(params);
        if (documents_.erase(uri))
            emit(out, notification("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}}));
        return;
    }
    if (method == "workspace/didChangeConfiguration") {
        read_options(params.contains("settings") ? params["settings"] : json(nullptr));
        for (auto& [uri, d] : documents_) {
            d.analyse(options_);
            publish(d, out);
        }
        return;
    }
    if (!id) return;  // other notifications ($/cancelRequest, didSave, ...) need nothing
    auto request = [&](auto&& answer) {
        auto it = documents_.find(uri_of(params));
        if (it == documents_.end()) {
            emit(out, error_response(*id, invalid_params, "the document is not open"));
            return;
        }
        emit(out, response(*id, answer(it->second)));
    };
    if (method == "textDocument/hover") {
        request([&](const document& d) { return hover(d, point_of(params.at("position"))); });
    } else if (method == "textDocument/definition") {
        request([&](const document& d) { return definition(d, point_of(params.at("position"))); });
    } else if (method == "textDocument/references") {
        bool with_declaration = params.contains("context") && params["context"].value("includeDeclaration", false);
        request([&](const document& d) { return references(d, point_of(params.at("position")), with_declaration); });
    } else if (method == "textDocument/rename") {
        auto it = documents_.find(uri_of(params));
        if (it == documents_.end()) {
            emit(out, error_response(*id, invalid_params, "the document is not open"));
            return;
        }
        std::string refusal;
        json edit = rename(it->second, point_of(params.at("position")), params.at("newName").get<std::string>(), refusal);
        emit(out, refusal.empty() ? response(*id, std::move(edit)) : error_response(*id, request_failed, refusal));
    } else if (method == "textDocument/documentSymbol") {
        request([&](const document& d) { return document_symbols(d); });
    } else if (method == "textDocument/completion") {
        request([&](const document& d) { return completion(d); });
    } else if (method == "textDocument/codeAction") {
        request([&](const document& d) { return quick_fixes(d, d.analysis().diagnostics, range_of_json(params.at("range"))); });
    } else {
        emit(out, error_response(*id, method_not_found, "Method not found: " + method));
    }
}

// Settings as {"partial": true, "warn": ["no-variable"], ...}, at the top or under "modasp"; what
// they leave out is --check's default.
void server::read_options(const json& settings) {
    options_ = options();
    const json* s = &settings;
    if (s->is_object() && s->contains("modasp") && (*s)["modasp"].is_object()) s = &(*s)["modasp"];
    if (!s->is_object()) return;
    auto flag = [&](const char* key, bool& into) {
        if (s->contains(key) && (*s)[key].is_boolean()) into = (*s)[key].get<bool>();
    };
    flag("partial", options_.partial);
    flag("weakTyping", options_.weak_typing);
    flag("showTypes", options_.show_types);
    flag("eqlAtoms", options_.eql_atoms);
    if (s->contains("warn") && (*s)["warn"].is_array())
        for (const json& w : (*s)["warn"])
            if (w.is_string()) options_.warn.push_back(w.get<std::string>());
}

json diagnostic_json(const document& d, const diagnostic& g) {
    json j = {{"range", to_json(d.range_of(g.line, g.column, g.end_line, g.end_column))},
              {"severity", diagnostic_severity(g.severity)},
              {"source", "modasp"},
              {"message", g.text}};
    if (!g.warning_class.empty()) j["code"] = g.warning_class;
    return j;
}

// Written directly: a model with thousands of warnings publishes them after every change.
void server::publish(document& d, std::vector<std::string>& out) {
    std::string body = "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/publishDiagnostics\",\"params\":{\"uri\":";
    append_string(body, d.uri());
    body += ",\"version\":" + std::to_string(d.version()) + ",\"diagnostics\":[";
    bool first = true;
    for (const diagnostic& g : d.analysis().diagnostics) {
        body += first ? "{\"range\":" : ",{\"range\":";
        first = false;
        append_range(body, d.range_of(g.line, g.column, g.end_line, g.end_column));
        body += ",\"severity\":" + std::to_string(diagnostic_severity(g.severity)) + ",\"source\":\"modasp\"";
        if (!g.warning_class.empty()) {
            body += ",\"code\":";
            append_string(body, g.warning_class);
        }
        body += ",\"message\":";
        append_string(body, g.text);
        body += '}';
    }
    body += "]}}";
    out.push_back(std::move(body));
}

json server::hover(const document& d, point p) const {
    const occurrence* o = d.occurrence_at(p);
    if (!o) return nullptr;
    const std::vector<symbol>& all = d.analysis().symbols;
    return {{"contents", {{"kind", "plaintext"}, {"value", hover_text(all[o->symbol], all)}}}, {"range", to_json(o->range)}};
}

json server::definition(const document& d, point p) const {
    const occurrence* o = d.occurrence_at(p);
    if (!o) return nullptr;
    const symbol& s = d.analysis().symbols[o->symbol];
    if (s.declaration.line <= 0) return nullptr;
    return {{"uri", d.uri()}, {"range", to_json(d.range_of(s.declaration))}};
}

namespace {
// The #show and #hide lines name a constant by name/N, N its arity or (its value atoms) one more, a
// sort by name/1, an object by its name; no directive names a variable of the model.
std::vector<range> every_place(const document& d, std::size_t symbol) {
    std::vector<range> places = d.places_of(symbol);
    const modasp::symbol& s = d.analysis().symbols[symbol];
    if (s.kind == symbol_kind::variable) return places;
    std::vector<int> arities;
    if (s.kind == symbol_kind::constant) arities = {s.arity, s.arity + 1};
    if (s.kind == symbol_kind::sort) arities = {1};
    for (const range& r : d.directive_uses(s.name, arities)) places.push_back(r);
    return places;
}
}  // namespace

json server::references(const document& d, point p, bool with_declaration) const {
    const occurrence* o = d.occurrence_at(p);
    if (!o) return nullptr;
    json list = json::array();
    const symbol& s = d.analysis().symbols[o->symbol];
    bool first = s.declaration.line > 0;
    for (const range& r : every_place(d, o->symbol)) {
        if (first && !with_declaration) {
            first = false;
            continue;
        }
        first = false;
        list.push_back({{"uri", d.uri()}, {"range", to_json(r)}});
    }
    return list;
}

json server::rename(const document& d, point p, const std::string& name, std::string& refusal) const {
    const occurrence* o = d.occurrence_at(p);
    if (!o) {
        refusal = "no declared name here";
        return nullptr;
    }
    const std::vector<symbol>& all = d.analysis().symbols;
    const symbol& s = all[o->symbol];
    if (!is_name_for(s.kind, name)) {
        refusal = "'" + name + "' is not a name for a " + kind_name(s.kind);
        return nullptr;
    }
    if (name != s.name) {
        bool variable = s.kind == symbol_kind::variable;
        for (const symbol& other : all) {
            if (other.name == name && (other.kind == symbol_kind::variable) == variable) {
                refusal = "'" + name + "' is taken: the " + kind_name(other.kind) + " " + declaration_text(other);
                return nullptr;
            }
        }
        if (!variable && (name == "true" || name == "false")) {
            refusal = "'" + name + "' is taken: an object of the sort boolean";
            return nullptr;
        }
    }
    json edits = json::array();
    std::set<std::pair<int, int>> seen;
    for (const range& r : every_place(d, o->symbol))
        if (seen.insert({r.start.line, r.start.character}).second) edits.push_back({{"range", to_json(r)}, {"newText", name}});
    return {{"changes", {{d.uri(), std::move(edits)}}}};
}

json server::document_symbols(const document& d) const {
    json list = json::array();
    for (const symbol& s : d.analysis().symbols) {
        if (s.kind == symbol_kind::object || s.declaration.line <= 0) continue;
        int kind = s.kind == symbol_kind::sort       ? symbol_class
                   : s.kind == symbol_kind::variable ? symbol_variable
                   : s.arity > 0                     ? symbol_function
                                                     : symbol_constant;
        range r = d.range_of(s.declaration);
        std::string name = s.kind == symbol_kind::constant ? s.name + "/" + std::to_string(s.arity) : s.name;
        list.push_back({{"name", name},
                        {"detail", declaration_text(s)},
                        {"kind", kind},
                        {"range", to_json(r)},
                        {"selectionRange", to_json(r)}});
    }
    return list;
}

json server::completion(const document& d) const {
    json items = json::array();
    std::set<std::pair<std::string, int>> seen;
    for (const symbol& s : d.analysis().symbols) {
        int kind = s.kind == symbol_kind::sort       ? item_class
                   : s.kind == symbol_kind::object   ? item_enum_member
                   : s.kind == symbol_kind::variable ? item_variable
                                                     : item_function;
        std::string detail = declaration_text(s);
        if (!seen.insert({detail, kind}).second) continue;
        items.push_back({{"label", s.name}, {"kind", kind}, {"detail", detail}});
    }
    return items;
}

json quick_fixes(const document& d, const std::vector<diagnostic>& diagnostics, const range& r) {
    json actions = json::array();
    for (const diagnostic& g : diagnostics) {
        if (g.fixes.empty()) continue;
        range where = d.range_of(g.line, g.column, g.end_line, g.end_column);
        if (!overlap(where, r)) continue;
        for (const fix& f : g.fixes) {
            range target = d.range_of(f.line, f.column, f.end_line, f.end_column);
            std::size_t begin = d.offset_of(target.start), end = d.offset_of(target.end);
            std::string old = d.text().substr(begin, end > begin ? end - begin : 0);
            std::string title = f.replacement.empty() ? "Remove '" + old + "'"
                                : old.empty()         ? "Insert '" + f.replacement + "'"
                                                      : "Replace '" + old + "' with '" + f.replacement + "'";
            json edit = {{"range", to_json(target)}, {"newText", f.replacement}};
            actions.push_back({{"title", title},
                               {"kind", "quickfix"},
                               {"diagnostics", {diagnostic_json(d, g)}},
                               {"isPreferred", g.fixes.size() == 1},
                               {"edit", {{"changes", {{d.uri(), {edit}}}}}}});
        }
    }
    return actions;
}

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

bool send(int fd, const std::string& body) {
    return write_all(fd, "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}
}  // namespace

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
