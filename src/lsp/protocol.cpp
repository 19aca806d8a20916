// The editor server's protocol: Content-Length framing and the JSON-RPC messages.
#include "lsp/protocol.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <utility>

using nlohmann::json;

namespace modasp::lsp {

namespace {
// Must stay in lower case, as the search lowers only the text's side. The colon is part of the
// name, so a space before it prevents a match.
constexpr std::string_view length_name = "content-length:";

// The cast matters for bytes of 0x80 and up: where char is signed they are negative, and
// std::tolower is undefined for such values.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Where "Content-Length:", in any case, first stands in text from from on; npos where nowhere.
std::size_t find_length_field(std::string_view text, std::size_t from) {
    // The start is clamped to the text's size, so a from past the end finds nothing instead of
    // stepping outside the text.
    auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())), text.end(),
                          length_name.begin(), length_name.end(), [](char a, char b) { return lower(a) == b; });
    return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

[[noreturn]] void refuse_field(const char* key, const char* wanted) {
    throw refusal{error_code::invalid_params, std::string("Invalid params: '") + key + "' is not " + wanted};
}
}  // namespace

// Erasing moves the unread rest to the front, so it waits until at least half the buffer is read:
// then no more bytes are moved than dropped. With 100 bytes, 60 of them read, 40 are moved; with
// 30 read nothing happens. scanned_ counts from start_ and so stays right.
void frame_reader::drop_read_bytes() {
    if (start_ > 0 && start_ * 2 >= buffer_.size()) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
}

// Returns false only at the blank line that ends a header, and true while more lines are to come.
// If a header repeats Content-Length, the last one holds.
bool frame_reader::read_header_line(std::string_view line) {
    // The line feed is already cut off; lines that end in it alone are accepted too.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) return !header_lines_;  // blank lines before a header are passed over
    header_lines_ = true;
    // A field may follow bytes that are no header (the rest of a body whose length was wrong).
    std::size_t at = find_length_field(line, 0);
    if (at == std::string_view::npos) return true;  // another field: read and left
    std::string_view value = trimmed(line.substr(at + length_name.size()));
    // Kept for the error message, cut to 40 bytes so that a long value does not swell it.
    length_text_.assign(value.substr(0, 40));
    // Eighteen digits fit in 64 bits, so the sum below cannot overflow there. A sign, a space
    // between digits or an empty value makes the field invalid.
    bool digits = !value.empty() && value.size() <= 18 &&
                  std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    length_field_ = digits ? length_field::valid : length_field::invalid;
    length_ = 0;
    if (digits)
        for (char c : value) length_ = length_ * 10 + static_cast<std::size_t>(c - '0');
    return true;
}

// Chooses the next state from what the header's lines left behind. The members are cleared first,
// ready for the next header, but length_ and length_text_ stay, as the next state and the message
// need them.
frame_reader::outcome frame_reader::end_of_header(std::string& message) {
    length_field field = length_field_;
    header_lines_ = false;
    header_bytes_ = 0;
    length_field_ = length_field::absent;
    if (field == length_field::valid && length_ <= body_limit) {
        state_ = state::body;
        return outcome::none;
    }
    // The length is well formed, only too large, so exactly that many bytes can be passed over and
    // the next header is met in step. Without a usable length, below, the only way on is to search
    // for the next field.
    if (field == length_field::valid) {
        message = "a message of " + std::to_string(length_) + " bytes, over the limit of " +
                  std::to_string(body_limit) + " (64 MiB): skipped";
        state_ = state::skip;
        return outcome::bad_header;
    }
    message = field == length_field::absent ? "a header without Content-Length"
                                            : "a Content-Length that is no number of bytes: '" + length_text_ + "'";
    state_ = state::resync;
    return outcome::bad_header;
}

// Runs the states until there is something to report: a body, a bad header with its message in
// body, or none when more bytes are needed. A call gives at most one body, so several buffered
// messages take several calls.
frame_reader::outcome frame_reader::next(std::string& body) {
    for (;;) {
        drop_read_bytes();
        std::size_t available = buffer_.size() - start_;
        switch (state_) {
        case state::body:
            // Nothing is consumed until the whole body is there. A length of 0 gives an empty body
            // at once.
            if (available < length_) return outcome::none;
            body.assign(buffer_, start_, length_);
            start_ += length_;
            state_ = state::header;
            return outcome::body;
        case state::skip: {
            // length_ counts down over the calls: of 70000000 bytes to skip, a first piece of
            // 65536 leaves 69934464.
            std::size_t n = std::min(available, length_);
            start_ += n;
            length_ -= n;
            if (length_ > 0) return outcome::none;
            state_ = state::header;
            break;
        }
        case state::resync: {
            // scanned_ is 1 after an overlong header line. Were it 0, a line that itself begins
            // with the field's name would be found again at the same place and reported without
            // end.
            std::size_t at = find_length_field(std::string_view(buffer_).substr(start_), scanned_);
            if (at == std::string_view::npos) {
                // Only the bytes that may begin the field's name are kept, and looked at again.
                std::size_t keep = std::min(available, length_name.size() - 1);
                // The name has 15 bytes, so the last 14 may be its beginning: a buffer that ends
                // in "Content-Le" keeps those letters until the rest arrives.
                start_ = buffer_.size() - keep;
                scanned_ = 0;
                return outcome::none;
            }
            // Stops at the field's name, not after it, so that the header state reads the field as
            // an ordinary line.
            start_ += at;
            scanned_ = 0;
            state_ = state::header;
            break;
        }
        case state::header: {
            // Starts after the bytes already searched, so a line that arrives in many pieces is
            // not scanned from its beginning each time.
            std::size_t end = buffer_.find('\n', start_ + scanned_);
            // The limit covers the header's finished lines and the current one together, and holds
            // even while no line feed has come, so an endless line cannot grow the buffer without
            // bound.
            if (end == std::string::npos || header_bytes_ + (end - start_) > header_limit) {
                if (end == std::string::npos) scanned_ = available;
                if (end == std::string::npos && header_bytes_ + scanned_ <= header_limit) return outcome::none;
                body = "a header of more than " + std::to_string(header_limit) + " bytes";
                header_lines_ = false;
                header_bytes_ = 0;
                length_field_ = length_field::absent;
                scanned_ = 1;  // the next field is looked for after this line's first byte
                state_ = state::resync;
                return outcome::bad_header;
            }
            // The view points into buffer_. It outlives the move of start_ because bytes are
            // erased only at the top of the loop, after the line is read.
            std::string_view line(buffer_.data() + start_, end - start_);
            // A line is dropped once read: what a header says is kept in the members.
            start_ = end + 1;
            scanned_ = 0;
            header_bytes_ += line.size() + 1;
            if (read_header_line(line)) {
                // Blank lines before a header do not count towards its limit.
                if (!header_lines_) header_bytes_ = 0;
                break;
            }
            // After a good header the loop goes on in the body state, so a body already buffered
            // is returned by this same call.
            if (end_of_header(body) == outcome::bad_header) return outcome::bad_header;
            break;
        }
        }
    }
}

namespace {
// Builds the tree of a message from the SAX reader's events, with an explicit stack, as the
// library's own builder does, and sets the texts of documents aside. Each container on the stack
// knows where it stands on the way to such a text.
class message_builder {
  public:
    message_builder(json& root, std::vector<std::string>& texts) : root_(root), texts_(texts) {}

    // A handler that returns false stops the parser. put() returns the address of the stored
    // value, so these events let it go on.
    bool null() { return put(nullptr) != nullptr; }
    bool boolean(bool b) { return put(b) != nullptr; }
    bool number_integer(json::number_integer_t n) { return put(n) != nullptr; }
    bool number_unsigned(json::number_unsigned_t n) { return put(n) != nullptr; }
    bool number_float(json::number_float_t x, const std::string&) { return put(x) != nullptr; }
    bool string(std::string& s) {
        if (next_place() != place::text) return put(std::move(s)) != nullptr;
        texts_.push_back(std::move(s));
        // The tree gets an empty binary value whose subtype is the text's index in texts_: with
        // texts_ empty at first, the third text gets 2. JSON text yields no binary value of its
        // own, so text_field() can tell this one apart.
        return put(json::binary({}, texts_.size() - 1)) != nullptr;
    }
    bool binary(json::binary_t&) { return false; }  // JSON text has none
    bool start_object(std::size_t) { return open(json::object()); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool key(std::string& k) {
        frame& f = stack_.back();
        // operator[] makes the member, or finds it again for a repeated key, whose last value then
        // wins.
        f.member = &(*f.node)[k];
        f.member_place = member_place(f.where, k);
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    // Ends the parse without an exception; read_message() then returns false.
    bool parse_error(std::size_t, const std::string&, const json::exception&) { return false; }

  private:
    // The containers and values on the way from the top of a message to a document's text.
    enum class place : unsigned char { other, top, params, text_document, changes, change, text };
    // The node pointers hold because a container gets a new element only when its previous one is
    // closed and off the stack: a push_back that moves an array's elements leaves no pointer to
    // them in use.
    struct frame {
        json* node;
        place where;
        json* member = nullptr;  // an object's member whose value comes next
        place member_place = place::other;
    };

    // Two paths lead to a text: params.textDocument.text and params.contentChanges[i].text. Any
    // other key on the way gives other, from which no path leads back, so a "text" elsewhere stays
    // a plain string.
    static place member_place(place object, const std::string& key) {
        if (object == place::top && key == "params") return place::params;
        if (object == place::params && key == "textDocument") return place::text_document;
        if (object == place::params && key == "contentChanges") return place::changes;
        if ((object == place::text_document || object == place::change) && key == "text") return place::text;
        return place::other;
    }
    // Where the next value stands.
    place next_place() const {
        if (stack_.empty()) return place::top;
        const frame& f = stack_.back();
        // An object's next value stands where its last key said; an array's elements have no key,
        // and count as changes only directly in contentChanges.
        if (!f.node->is_array()) return f.member_place;
        return f.where == place::changes ? place::change : place::other;
    }
    // The value in its place: the top, an array's next element or an object's member.
    json* put(json value) {
        json* at = &root_;
        if (!stack_.empty()) {
            frame& f = stack_.back();
            if (f.node->is_array()) {
                f.node->push_back(std::move(value));
                return &f.node->back();
            }
            at = f.member;
        }
        *at = std::move(value);
        return at;
    }
    bool open(json container) {
        // Read before the push, while the parent is still on top of the stack.
        place where = next_place();
        json* node = put(std::move(container));
        stack_.push_back({node, where});
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }

    json& root_;
    std::vector<std::string>& texts_;
    std::vector<frame> stack_;
};
}  // namespace

bool read_message(std::string_view body, json& message, std::vector<std::string>& texts) {
    message_builder builder(message, texts);
    if (json::sax_parse(body.begin(), body.end(), &builder)) return true;
    // A failed parse leaves a part of the tree behind, which is dropped for null. The texts set
    // aside until then stay in texts.
    message = json();
    return false;
}

// Works only for the members that message_builder sets aside. The reference leads into texts, so a
// caller may move the text out, as did_open() does, and must not let texts grow while it holds
// one.
std::string& text_field(const json& object, const char* key, std::vector<std::string>& texts) {
    const json& v = object.at(key);
    // Every string where a text stands was set aside: anything else there is no string.
    if (!v.is_binary() || !v.get_binary().has_subtype() || v.get_binary().subtype() >= texts.size())
        refuse_field(key, "a string");
    return texts[static_cast<std::size_t>(v.get_binary().subtype())];
}

json error_response(const json& id, int code, const std::string& message) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

json response(const json& id, json result) { return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}; }

json notification(const std::string& method, json params) {
    return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

// Compact, on one line. Bytes that are not valid UTF-8 become the replacement character; by
// default dump() would throw on them.
std::string text_of(const json& message) { return message.dump(-1, ' ', false, json::error_handler_t::replace); }

void emit(std::vector<std::string>& out, const json& message) { out.push_back(text_of(message)); }

json to_json(point p) { return {{"line", p.line}, {"character", p.character}}; }
json to_json(const range& r) { return {{"start", to_json(r.start)}, {"end", to_json(r.end)}}; }

// Must give the same members as to_json() of a range; it spares publish() a tree for each
// diagnostic.
void append_range(std::string& out, const range& r) {
    out += "{\"start\":{\"line\":" + std::to_string(r.start.line) + ",\"character\":" + std::to_string(r.start.character) +
           "},\"end\":{\"line\":" + std::to_string(r.end.line) + ",\"character\":" + std::to_string(r.end.character) + "}}";
}

// The protocol's positions count from 0: a negative one is no position.
point point_of(const json& j) {
    if (!j.is_object()) refuse_field("position", "an object");
    point p{int_field(j, "line"), int_field(j, "character")};
    if (p.line < 0 || p.character < 0) refuse_field(p.line < 0 ? "line" : "character", "0 or more");
    return p;
}
range range_of_json(const json& j) {
    if (!j.is_object()) refuse_field("range", "an object");
    return {point_of(j.at("start")), point_of(j.at("end"))};
}

int int_field(const json& object, const char* key) {
    const json& v = object.at(key);
    // The parser stores integers of 0 and up as unsigned and negative ones as signed. The unsigned
    // are compared as such first: 18446744073709551615 read as a signed 64-bit number would pass
    // as -1.
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            refuse_field(key, "an integer of an int's range");
        return static_cast<int>(v.get<std::uint64_t>());
    }
    // A number written as 1.0 is a float and is refused as well.
    if (!v.is_number_integer()) refuse_field(key, "an integer");
    auto n = v.get<std::int64_t>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        refuse_field(key, "an integer of an int's range");
    return static_cast<int>(n);
}

// The reference points into the message, so it holds only while that lives. A missing key makes
// at() throw the library's own exception, not a refusal; the other field readers share this.
const std::string& string_field(const json& object, const char* key) {
    const json& v = object.at(key);
    if (!v.is_string()) refuse_field(key, "a string");
    return v.get_ref<const std::string&>();
}

const json& object_field(const json& object, const char* key) {
    const json& v = object.at(key);
    if (!v.is_object()) refuse_field(key, "an object");
    return v;
}

const std::string& uri_of(const json& params) { return string_field(object_field(params, "textDocument"), "uri"); }

namespace {
// write() may take only a part of the bytes, so the loop goes on from where it stopped, and a call
// interrupted by a signal is repeated. On false, some bytes may already be out.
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

// The length counts bytes, not characters: an é in UTF-8 adds 2.
bool send(int fd, const std::string& body) {
    return write_all(fd, "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

}  // namespace modasp::lsp
