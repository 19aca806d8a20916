// Fuzz target over the editor server: its framing, and its document handling. Inputs whose first
// byte has the bit 0x40 are a byte stream cut into reads and framed (lengths negative, huge and
// missing, LF line ends, garbage between messages, bodies of any kind); each body the reader hands
// out is served, and none is over the limit. The others open one of the bundled examples, then send
// random edits as the protocol's ranged changes, each followed by the questions an editor asks at
// the edited place. The document's text must be what the same edits make of the example in a
// model of its own (lines of code points, positions in UTF-16 units), and every range the server
// answers with, and every semantic token, must lie inside the document.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/protocol.h"
#include "lsp/server.h"

using nlohmann::json;

namespace {
const std::vector<std::string>& examples() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> all;
        for (const char* name : {"blocks_plan.ma", "blocks_world.ma", "colouring_choice.ma", "graph_colouring.ma",
                                 "scheduling.ma", "scheduling_plan.ma"}) {
            std::ifstream in(std::string(MODASP_EXAMPLES) + "/" + name, std::ios::binary);
            all.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (all.back().empty()) __builtin_trap();  // the examples must be there
        }
        return all;
    }();
    return texts;
}

// What an edit inserts: pieces of the language, and characters of one to four bytes.
const char* const pieces[] = {"a",  "X",   "(",  ")",      ".",      ":-", "<-",   "&",  "|",    ",",    ";",
                              "=",  "::",  "\n", " ",      "sorts ", "%",  "%%*", "*%", "#show ", "1..3", "\xc3\xa9",
                              "\xe2\x82\xac", "\xf0\x9f\x98\x80", "not ", "{", "}", "p(X)", ">>", "-", "#BEGIN_ASP\n",
                              "#END_ASP.\n"};
constexpr std::size_t piece_count = sizeof(pieces) / sizeof(pieces[0]);

// The model: lines of code points.
using line_t = std::u32string;
std::vector<line_t> lines_of(const std::string& utf8) {
    std::vector<line_t> lines(1);
    for (std::size_t i = 0; i < utf8.size();) {
        auto b = static_cast<unsigned char>(utf8[i]);
        int n = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1f) : n == 3 ? (b & 0x0f) : (b & 0x07);
        for (int k = 1; k < n && i + k < utf8.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
        i += static_cast<std::size_t>(n);
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

std::string utf8_of(const std::vector<line_t>& lines) {
    std::string out;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (l) out += '\n';
        for (char32_t c : lines[l]) {
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (c < 0x800) {
                out += static_cast<char>(0xc0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3f));
            } else if (c < 0x10000) {
                out += static_cast<char>(0xe0 | (c >> 12));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
                out += static_cast<char>(0x80 | (c & 0x3f));
            } else {
                out += static_cast<char>(0xf0 | (c >> 18));
                out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
                out += static_cast<char>(0x80 | (c & 0x3f));
            }
        }
    }
    return out;
}

// A point of the protocol as (line, index of code point): past the end of the lines it is the end of
// the text, past a line's end that end, inside a surrogate pair after its character.
struct place {
    std::size_t line;
    std::size_t index;
};
place resolve(const std::vector<line_t>& lines, std::size_t line, std::size_t units) {
    if (line >= lines.size()) return {lines.size() - 1, lines.back().size()};
    std::size_t i = 0, counted = 0;
    while (i < lines[line].size() && counted < units) counted += lines[line][i++] >= 0x10000 ? 2 : 1;
    return {line, i};
}

bool before(const place& a, const place& b) { return a.line < b.line || (a.line == b.line && a.index < b.index); }

void apply(std::vector<line_t>& lines, place from, place to, const std::string& text) {
    if (before(to, from)) to = from;
    line_t tail = lines[to.line].substr(to.index);
    line_t head = lines[from.line].substr(0, from.index);
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(from.line) + 1,
                lines.begin() + static_cast<std::ptrdiff_t>(to.line) + 1);
    std::vector<line_t> inserted = lines_of(text);
    inserted.front() = head + inserted.front();
    inserted.back() += tail;
    lines[from.line] = inserted[0];
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(from.line) + 1, inserted.begin() + 1, inserted.end());
}

json position(std::size_t line, std::size_t character) { return {{"line", line}, {"character", character}}; }

std::size_t units_of(const line_t& line) {
    std::size_t n = 0;
    for (char32_t c : line) n += c >= 0x10000 ? 2 : 1;
    return n;
}

// Every range in an answer lies inside the document: its lines exist, its columns are within them,
// and its start is not after its end.
void check_ranges(const json& j, const std::vector<line_t>& lines) {
    if (j.is_object()) {
        if (j.contains("start") && j.contains("end") && j["start"].is_object()) {
            auto sl = j["start"]["line"].get<std::size_t>(), el = j["end"]["line"].get<std::size_t>();
            auto sc = j["start"]["character"].get<std::size_t>(), ec = j["end"]["character"].get<std::size_t>();
            if (el >= lines.size() || sl > el || (sl == el && sc > ec)) __builtin_trap();
            if (sc > units_of(lines[sl]) || ec > units_of(lines[el])) __builtin_trap();
        }
        for (const auto& item : j.items()) check_ranges(item.value(), lines);
    } else if (j.is_array()) {
        for (const json& item : j) check_ranges(item, lines);
    }
}

std::string body(const std::string& method, json params, int id = 0) {
    json m = {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
    if (id) m["id"] = id;
    return m.dump();
}
}  // namespace

// The pieces of a framed stream.
const char* const frame_pieces[] = {
    "Content-Length: ", "content-length:", "-1", "0", "2", "13", "67108865", "99999999999999999999", "\r\n", "\n",
    "\r", "Content-Type: x", ": ", "{}", "{\"id\":", "1.5", "1e300", "}", "xyz", "\xff",
    "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\",\"params\":{}}",
    "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didOpen\",\"params\":{\"textDocument\":{\"uri\":\"u\",\"version\":1,"
    "\"text\":\"p <- q.\"}}}",
    "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"textDocument/hover\",\"params\":{\"textDocument\":{\"uri\":\"u\"},"
    "\"position\":{\"line\":0,\"character\":1e300}}}",
    "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"textDocument/semanticTokens/full\",\"params\":{\"textDocument\":"
    "{\"uri\":\"u\"}}}",
};
constexpr std::size_t frame_piece_count = sizeof(frame_pieces) / sizeof(frame_pieces[0]);

// Two bytes a piece: which one, and whether a read ends after it.
void fuzz_framing(const std::uint8_t* data, std::size_t size) {
    modasp::lsp::server s;
    modasp::lsp::frame_reader reader;
    std::string read, body;
    auto take = [&] {
        reader.append(read);
        read.clear();
        for (;;) {
            modasp::lsp::frame_reader::outcome got = reader.next(body);
            if (got == modasp::lsp::frame_reader::outcome::none) return;
            if (got == modasp::lsp::frame_reader::outcome::body) {
                if (body.size() > modasp::lsp::frame_reader::body_limit) __builtin_trap();
                s.handle(body);
            }
        }
    };
    for (std::size_t at = 1; at + 2 <= size; at += 2) {
        read += frame_pieces[data[at] % frame_piece_count];
        if (data[at + 1] & 1) take();
    }
    take();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    if (data[0] & 0x40) {
        fuzz_framing(data, size);
        return 0;
    }
    const std::string uri = "file:///model.ma";
    const std::string& example = examples()[data[0] % examples().size()];
    std::vector<line_t> model = lines_of(example);
    modasp::lsp::server s;
    s.handle(body("initialize", {{"capabilities", json::object()}}, 1));
    s.handle(body("textDocument/didOpen",
                  {{"textDocument", {{"uri", uri}, {"languageId", "modasp"}, {"version", 1}, {"text", example}}}}));
    int version = 1, id = 2;
    // Each edit takes five bytes: its line, its column, the lines and columns it spans, and then as
    // many pieces as the fifth byte's low bits say, one byte each.
    for (std::size_t at = 1; at + 5 <= size;) {
        std::size_t line = data[at] % (model.size() + 1), character = data[at + 1] % 48;
        std::size_t end_line = line + data[at + 2] % 3, end_character = data[at + 3] % 48;
        if (end_line == line && end_character < character) end_character = character;
        std::size_t count = data[at + 4] & 7;
        at += 5;
        std::string text;
        for (std::size_t k = 0; k < count && at < size; ++k) text += pieces[data[at++] % piece_count];
        place from = resolve(model, line, character), to = resolve(model, end_line, end_character);
        apply(model, from, to, text);
        json range = {{"start", position(line, character)}, {"end", position(end_line, end_character)}};
        std::vector<std::string> out = s.handle(body("textDocument/didChange",
                                              {{"textDocument", {{"uri", uri}, {"version", ++version}}},
                                               {"contentChanges", json::array({{{"range", range}, {"text", text}}})}}));
        const modasp::lsp::document& d = s.documents().at(uri);
        if (d.text() != utf8_of(model)) __builtin_trap();
        for (const std::string& m : out) check_ranges(json::parse(m), model);
        // The questions at the edit's start, as an editor asks them.
        json where = {{"textDocument", {{"uri", uri}}}, {"position", position(line, character)}};
        json with_name = where;
        with_name["newName"] = "renamed";
        json with_context = where;
        with_context["context"] = {{"includeDeclaration", true}};
        json action = {{"textDocument", {{"uri", uri}}}, {"range", range}, {"context", {{"diagnostics", json::array()}}}};
        const std::pair<const char*, json> questions[] = {
            {"textDocument/hover", where},          {"textDocument/definition", where},
            {"textDocument/references", with_context}, {"textDocument/rename", with_name},
            {"textDocument/completion", where},     {"textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}}},
            {"textDocument/codeAction", action}};
        // The semantic tokens decoded: five integers each, in order, each inside one line.
        for (const std::string& text : s.handle(body("textDocument/semanticTokens/full", {{"textDocument", {{"uri", uri}}}}, ++id))) {
            json answer = json::parse(text);
            const json& data = answer.at("result").at("data");
            if (data.size() % 5) __builtin_trap();
            std::size_t token_line = 0, token_start = 0;
            for (std::size_t k = 0; k < data.size(); k += 5) {
                auto line_step = data[k].get<std::size_t>(), start = data[k + 1].get<std::size_t>();
                token_line += line_step;
                token_start = line_step ? start : token_start + start;
                if (token_line >= model.size() || token_start + data[k + 2].get<std::size_t>() > units_of(model[token_line]))
                    __builtin_trap();
            }
        }
        for (const auto& [method, params] : questions)
            for (const std::string& text : s.handle(body(method, params, ++id))) {
                json m = json::parse(text);
                if (m.contains("error") && m["error"]["code"] != -32803) __builtin_trap();
                check_ranges(m, model);
            }
    }
    return 0;
}
