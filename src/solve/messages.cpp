// The solver's messages at the model's lines, and the ERROR document of --json.
#include "solve/messages.h"

#include <cstdlib>
#include <utility>

namespace {
using ordered = nlohmann::ordered_json;

// The message's beginning: a positioned message, clingo's own ("*** ..."), or modasp's.
bool starts_message(std::string_view l) {
    for (const char* level : {": error: ", ": warning: ", ": info: ", ": note: "})
        if (l.find(level) != std::string_view::npos) return true;
    return l.substr(0, 4) == "*** " || l.substr(0, 8) == "modasp: ";
}
}  // namespace

void message_log::add(std::string_view file, int line, int column, std::string_view level, std::string text) {
    ordered m = ordered::object();
    m["file"] = file.empty() ? ordered(nullptr) : ordered(std::string(file));
    m["line"] = line > 0 ? ordered(line) : ordered(nullptr);
    m["column"] = column > 0 ? ordered(column) : ordered(nullptr);
    m["severity"] = std::string(level);
    m["text"] = std::move(text);
    list_.push_back(std::move(m));
}

void message_log::add_line(std::string_view l) {
    if (!l.empty() && l.back() == '\n') l.remove_suffix(1);
    if (l.empty()) return;
    if (l.substr(0, 8) == "modasp: ") return add({}, 0, 0, "error", std::string(l.substr(8)));
    // clingo's own lines: "*** ERROR: (clingo): TEXT", "*** Warning : (clingo): TEXT".
    if (l.substr(0, 4) == "*** ") {
        std::size_t at = l.find("): ");
        bool error = l.substr(4, 5) == "ERROR";
        return add({}, 0, 0, error ? "error" : "warning",
                   std::string(at == std::string_view::npos ? l.substr(4) : l.substr(at + 3)));
    }
    // FILE:LINE[:COL[-END]]: LEVEL: TEXT
    for (const char* level : {"error", "warning", "info", "note"}) {
        std::string tag = std::string(": ") + level + ": ";
        std::size_t at = l.find(tag);
        if (at == std::string_view::npos) continue;
        std::string_view where = l.substr(0, at);
        std::size_t c1 = where.find(':');
        std::string_view file = where.substr(0, c1);
        // FILE: LEVEL: TEXT, a message about the whole model.
        if (c1 == std::string_view::npos)
            return add(file == "-" ? std::string_view() : file, 0, 0, level, std::string(l.substr(at + tag.size())));
        int line = std::atoi(std::string(where.substr(c1 + 1)).c_str());
        std::size_t c2 = where.find(':', c1 + 1);
        int column = c2 == std::string_view::npos ? 0 : std::atoi(std::string(where.substr(c2 + 1)).c_str());
        return add(file == "-" ? std::string_view() : file, line, column, level, std::string(l.substr(at + tag.size())));
    }
    // A line of its own, or the indented text of the message before it.
    if (list_.empty() || l.substr(0, 2) != "  ") return add({}, 0, 0, "info", std::string(l));
    std::string& text = list_.back()["text"].get_ref<std::string&>();
    text += '\n';
    text += l;
}

std::string message_log::document() const {
    ordered d = ordered::object();
    d["result"] = "ERROR";
    d["messages"] = list_;
    return d.dump(2, ' ', false, ordered::error_handler_t::replace) + "\n";
}

solver_messages::solver_messages(const std::vector<modasp::program_line>& map, std::string_view program,
                                 std::string file, message_log* log, std::function<void(std::string_view)> err)
    : map_(map), file_(std::move(file)), log_(log), err_(std::move(err)) {
    for (std::size_t at = 0; at < program.size();) {
        std::size_t nl = program.find('\n', at);
        if (nl == std::string_view::npos) nl = program.size();
        lines_.push_back(program.substr(at, nl - at));
        at = nl + 1;
    }
}

void solver_messages::line(std::string_view l) {
    if (starts_message(l)) {
        long at = l.substr(0, 2) == "-:" ? std::strtol(std::string(l.substr(2, 12)).c_str(), nullptr, 10) : 0;
        leaving_out_ = at > 0 && static_cast<std::size_t>(at) > leave_out_past_;
    }
    if (leaving_out_) {
        if (l == "\n") leaving_out_ = false;
        return;
    }
    // A message ends at an empty line, or where another one starts.
    if (starts_message(l) || l == "\n") end_message();
    if (l == "\n") last_below_.clear();
    std::string next_below;
    std::string shown = mapped(l, next_below);
    if (!next_below.empty()) below_ = std::move(next_below);
    write(shown);
}

void solver_messages::end_message() {
    // A note about the same line as the message it belongs to does not repeat it.
    if (!below_.empty() && below_ != last_below_) write(below_);
    if (!below_.empty()) last_below_ = std::move(below_);
    below_.clear();
}

void solver_messages::write(const std::string& text) {
    err_(text);
    if (log_) log_->add_line(text);
}

// The line as shown: mapped, or as it came; `below` is set to what goes at the end of the message
// the line starts.
std::string solver_messages::mapped(std::string_view l, std::string& below) const {
    // -:LINE:COL-END: or -:LINE:COL-LINE2:COL2:
    if (l.substr(0, 2) != "-:") return std::string(l);
    std::size_t i = 2;
    auto number = [&](long& n) {
        std::size_t start = i;
        n = 0;
        while (i < l.size() && l[i] >= '0' && l[i] <= '9' && i - start < 9) n = n * 10 + (l[i++] - '0');
        return i > start;
    };
    long line = 0, column = 0, a = 0, b = 0;
    if (!number(line) || i >= l.size() || l[i++] != ':' || !number(column) || i >= l.size() || l[i++] != '-' ||
        !number(a) || i >= l.size() || l[i++] != ':')
        return std::string(l);
    bool two_lines = false;
    std::size_t rest = i;
    if (number(b) && i < l.size() && l[i] == ':') {
        two_lines = true;
        rest = i + 1;
    }
    // Past the program's end, or a line that stands nowhere in the model (a model with no statement):
    // the model's file alone, as a message about the whole model is said.
    if (line < 1 || static_cast<std::size_t>(line) > map_.size()) return file_ + ":" + std::string(l.substr(rest));
    const modasp::program_line& p = map_[static_cast<std::size_t>(line) - 1];
    if (p.where.line == 0) return file_ + ":" + std::string(l.substr(rest));
    std::string out = file_ + ":";
    if (p.exact) {
        // A span over several lines is cut to its first, as the model's own messages are.
        int c = p.where.column + static_cast<int>(column) - 1;
        out += std::to_string(p.where.line) + ":" + std::to_string(c);
        if (!two_lines && a - 1 > column) out += "-" + std::to_string(c + static_cast<int>(a - 1 - column));
    } else {
        out += std::to_string(p.where.line);
        if (p.where.column > 0) {
            out += ":" + std::to_string(p.where.column);
            if (p.where.end_column > p.where.column) out += "-" + std::to_string(p.where.end_column);
        }
    }
    out += ":";
    out += l.substr(rest);
    if (!p.exact)
        below = "  (the program's line " + std::to_string(line) + ": " +
                std::string(lines_[static_cast<std::size_t>(line) - 1]) + ")\n";
    return out;
}
