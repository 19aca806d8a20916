// The solver's messages at the model's lines, and the messages of a solving as --json's ERROR document.
// A message about a line of the program is said at the statement that line came from.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "modasp/modasp.hpp"

// The messages said while solving, the translator's and the solver's, as the members of the document
// whose result is ERROR: --json writes it where there is no answer to give.
class message_log {
  public:
    explicit message_log(std::string file) : file_(std::move(file)) {}
    // A message: an empty file and a line or column of 0 are written as null.
    void add(std::string_view file, int line, int column, std::string_view level, std::string text);
    // A line of the solver's standard error, as shown: a positioned message, clingo's own, modasp's
    // own, or a line that goes on the message before it.
    void add_line(std::string_view l);
    // {"result": "ERROR", "messages": [...]}, laid out as dump(2) lays it out, with a final line feed.
    std::string document() const;
    const std::string& file() const { return file_; }

  private:
    std::string file_;
    nlohmann::ordered_json list_ = nlohmann::ordered_json::array();
};

// The solver's standard error lines as they are shown, written through `err` (and kept in the log,
// when there is one). A line "-:LINE:COL-END: ..." about a line of the program is said at the model's
// statement it came from (in a raw block at its own line and columns); the program's line goes below
// the message, once the message has ended, unless the one before showed the same.
class solver_messages {
  public:
    solver_messages(const std::vector<modasp::program_line>& map, std::string_view program, std::string file,
                    message_log* log, std::function<void(std::string_view)> err);

    // One line, with its line feed.
    void line(std::string_view l);
    // The message so far has ended (the solver has, say): the program's line it is about goes below.
    void end_message();
    // Messages about the lines past the program's first `lines` (lines solving added to it, which
    // repeat what the solver says of the program's own) are left out, with their empty line.
    void leave_out_past(std::size_t lines) { leave_out_past_ = lines; }

  private:
    std::string mapped(std::string_view l, std::string& below) const;
    void write(const std::string& text);

    const std::vector<modasp::program_line>& map_;
    std::vector<std::string_view> lines_;  // the program's, without their line feeds
    std::string file_;
    message_log* log_;
    std::function<void(std::string_view)> err_;
    std::string below_;       // the program's line, once the message about it has ended
    std::string last_below_;  // the one written last, until an empty line
    std::size_t leave_out_past_ = static_cast<std::size_t>(-1);
    bool leaving_out_ = false;  // the message being written is about such a line
};
