// A run: its parts set up in order, the parse, and the messages about the input.
#include "session/session.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "parser/symbols.h"
#include "session/habit_fixes.h"
#include "scanner/scanner.h"

session::session(const translation_options& options, output& o, std::size_t memory_limit)
    : opt(options), budget(memory_limit), out(o) {
    positioned = opt.positioned;
}

session::~session() {
    scanner_close(*this);
    std::free(parse.heap_states);
    std::free(parse.heap_values);
    std::free(parse.heap_locations);
}

namespace {
// The size of the input when it is known before it is read (bytes in memory, a file from where it
// is read to its end); 0 for a pipe or a terminal, which are kept as they come.
std::size_t input_size(const input_source& in) {
    if (in.bytes) return in.size;
    struct stat st;
    if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    off_t at = ::lseek(in.fd, 0, SEEK_CUR);
    if (at < 0 || at > st.st_size) return 0;
    return static_cast<std::size_t>(st.st_size - at);
}
}  // namespace

void session::run(const input_source& in, parse_function parse_with) {
    // Its arenas, tables and texts are the first run's: a second would build on them.
    if (scanner) throw run_failure("a session runs once");
    scan.in = in;
    if (diag.keep_source) diag.source.reserve(input_size(in));
    scanner_open(*this);
    int parsed = parse_with(*this);
    // A recovering parse gives up only where the end of input comes inside a statement with a syntax
    // error: every statement before it was read, so the model is as complete as it can be.
    if (parsed == 1 && opt.recover && syntax_error_seen)
        for (consumer* c : consumers) c->end_of_input();
    report_unreported_invalid_characters();
    parse.lookahead = nullptr;
    parse.lookahead_value = nullptr;
    for (consumer* c : consumers) c->finish();
}

void session::enter_symbol(const char* name, bool is_function, int arity) {
    if (!symbols.enter(name, is_function, arity, permanent_arena)) report_error("too many arguments");
}

text_token* session::text_token_of(const char* bytes, std::size_t size, text_kind kind) {
    auto* t = new_record<text_token>(statement_arena);
    t->bytes = token_text(bytes, size);
    t->kind = kind;
    return t;
}

void session::statement_done(::statement& st, bool ahead) {
    for (consumer* c : consumers) c->statement(st);
    st.child.rule = nullptr;
    std::vector<parser_state::read_token_record>& tokens = parse.statement_tokens;
    if (ahead && !tokens.empty())
        tokens.erase(tokens.begin(), tokens.end() - 1);
    else
        tokens.clear();
    if (!ahead) {
        statement_arena.reset();
        scan.at_statement_start = true;
    } else {
        scan.statement_line = scan.token_line;
    }
}

::statement* session::skip_statement(span) {
    parse.statement_tokens.clear();
    // The tokens read again keep their texts in the statement's records until the next is done.
    if (parse.replay.empty()) statement_arena.reset();
    scan.at_statement_start = true;
    return nullptr;
}

bool session::begins_line(std::size_t offset) const {
    const std::string& bytes = diag.source.bytes();
    return offset <= bytes.size() && (offset == 0 || bytes[offset - 1] == '\n');
}

void session::token_replayed(span where) {
    if (!scan.at_statement_start) return;
    scan.statement_line = diag.source.locate(where).line;
    scan.at_statement_start = false;
}

span session::last_match() const {
    auto length = static_cast<std::size_t>(scanner_length(*this));
    return span{scan.offset - length, scan.offset};
}

namespace {
// What a positioned message says of the bytes of the token just read that start no token.
std::string invalid_text(const char* text, int length) {
    static constexpr char hex[] = "0123456789abcdef";
    auto byte = [](char c) { return static_cast<unsigned char>(c); };
    std::string out;
    if (length > 1 || (byte(text[0]) > 0x20 && byte(text[0]) < 0x7f)) {
        out = "invalid character '";
        out.append(text, static_cast<std::size_t>(length));
        out += '\'';
    } else {
        out = "invalid byte 0x";
        out += hex[byte(text[0]) >> 4];
        out += hex[byte(text[0]) & 15];
    }
    return out;
}

// A token as messages name it: the named tokens as they are, punctuation and keywords quoted.
std::string token_name(const char* name) {
    if (std::strcmp(name, "ASP_TEXT") == 0) return "comment or directive";
    if (std::strcmp(name, "end of file") == 0) return "end of input";
    if (name[0] >= 'A' && name[0] <= 'Z') return name;
    return std::string("\"") + name + "\"";
}
}  // namespace

namespace {
bool among(const char* const* names, int n, const char* name) {
    for (int i = 0; i < n; ++i)
        if (std::strcmp(names[i], name) == 0) return true;
    return false;
}

// Whether a "<-" or "->" stands in the statement before offset: from the period that ended the
// one before it (not one of the two of a range), comments not counted.
bool arrow_before(std::string_view bytes, std::size_t offset) {
    std::size_t start = offset;
    while (start > 0) {
        char c = bytes[start - 1];
        if (c == '.' && !(start >= 2 && bytes[start - 2] == '.') && !(start < bytes.size() && bytes[start] == '.'))
            break;
        --start;
    }
    std::string_view statement = bytes.substr(start, offset - start);
    for (std::size_t i = 0; i + 1 < statement.size(); ++i) {
        if (statement[i] == '%') {
            std::size_t nl = statement.find('\n', i);
            if (nl == std::string_view::npos) break;
            i = nl;
            continue;
        }
        if ((statement[i] == '<' && statement[i + 1] == '-') || (statement[i] == '-' && statement[i + 1] == '>'))
            return true;
    }
    return false;
}
// Whether "not(" (blanks allowed before the parenthesis) stands on offset's line before it: the
// negation of other languages, which reads the literal inside as the arguments of an atom "not".
// Both look no further than hint_window bytes around the error, so that a model with a syntax error
// in every statement costs time in proportion to its size.
constexpr std::size_t hint_window = 4096;

bool not_with_parentheses_before(std::string_view bytes, std::size_t offset) {
    std::size_t from = offset > hint_window ? offset - hint_window : 0;
    std::string_view line = bytes.substr(from, offset - from);
    if (std::size_t nl = line.rfind('\n'); nl != std::string_view::npos) line.remove_prefix(nl + 1);
    auto word_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (std::size_t at = line.find("not"); at != std::string_view::npos; at = line.find("not", at + 1)) {
        if (at > 0 && word_char(line[at - 1])) continue;
        std::size_t next = at + 3;
        while (next < line.size() && line[next] == ' ') ++next;
        if (next < line.size() && line[next] == '(') return true;
    }
    return false;
}
// Whether a line before offset's own starts a comment with "%*" that no "*%" closes before
// offset's line: the block comment of other languages, whose later lines are read as statements.
bool open_block_comment_before(std::string_view bytes, std::size_t offset) {
    if (offset == 0) return false;
    std::size_t from = offset > hint_window ? offset - hint_window : 0;
    std::string_view before = bytes.substr(from, offset - from);
    std::size_t line_start = before.rfind('\n');
    if (line_start == std::string_view::npos) return false;
    std::size_t opened = before.rfind("%*", line_start);
    if (opened == std::string_view::npos) return false;
    // The '%' must start the comment of its line.
    std::size_t opened_line = before.rfind('\n', opened);
    opened_line = opened_line == std::string_view::npos ? 0 : opened_line + 1;
    if (before.substr(opened_line, opened - opened_line).find('%') != std::string_view::npos) return false;
    // A closing "*%" on offset's line or after it: a block was meant, not a line of stars.
    return before.substr(opened, line_start - opened).find("*%") == std::string_view::npos &&
           bytes.substr(from + line_start, hint_window).find("*%") != std::string_view::npos;
}
// A hint's edit, when the bytes around the error give one.
void take_edit(session::syntax_hint& h, const std::optional<habit_fixes::edit>& e) {
    if (!e) return;
    h.replace = e->replace;
    h.replacement = e->replacement;
}
// A declaration's keyword in any case ("Sorts" is no constraint's body).
bool is_declaration_word(std::string_view w) {
    std::string lower;
    for (char c : w) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "sorts" || lower == "objects" || lower == "constants" || lower == "variables";
}
}  // namespace

// The habits of other rule languages that make syntax errors here, told by the unexpected token,
// the token before it and what was expected instead.
session::syntax_hint session::hint_for(span where, const char* unexpected, const char* const* expected, int n) const {
    syntax_hint h;
    std::string_view bytes = diag.source.bytes();
    auto text_of = [&](span s) {
        return s.end <= bytes.size() && s.begin < s.end ? bytes.substr(s.begin, s.end - s.begin) : std::string_view();
    };
    std::string_view token = text_of(where);
    std::string_view before = text_of(parse.previous_token);
    // A keyword's match may take the blanks after it.
    while (!before.empty() && std::isspace(static_cast<unsigned char>(before.back()))) before.remove_suffix(1);
    // The word after the unexpected token.
    std::size_t next = where.end;
    while (next < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[next]))) ++next;
    std::size_t next_end = next;
    while (next_end < bytes.size() && std::isalpha(static_cast<unsigned char>(bytes[next_end]))) ++next_end;
    std::string_view word_after = bytes.substr(next, next_end - next);
    if (std::strcmp(unexpected, ":-") == 0 && !is_declaration_word(word_after)) {
        h.text =
            "a rule's body follows '<-'; ':-' only starts the declarations of sorts, objects, constants and "
            "variables";
        if (!arrow_before(bytes, where.begin)) {
            h.replace = where;
            h.replacement = std::string("<-");
        }
    } else if (before == ":-" && among(expected, n, "sorts") && !is_declaration_word(token)) {
        h.text =
            "a constraint is written '<- BODY.': ':-' only starts the declarations of sorts, objects, constants "
            "and variables";
        h.replace = parse.previous_token;
        h.replacement = std::string("<-");
    } else if (std::strcmp(unexpected, ",") == 0 && among(expected, n, "&")) {
        h.text = "the literals of a body are joined with '&'; ',' separates arguments and aggregate elements";
        h.replace = where;
        h.replacement = std::string("&");
    } else if (std::strcmp(unexpected, "VARIABLE") == 0 && among(expected, n, "IDENTIFIER") &&
               !among(expected, n, "VARIABLE") && !token.empty()) {
        h.text = "names of sorts, objects and constants start with a lower-case letter; a capital starts a variable";
        h.replace = where;
        h.replacement.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(token[0]))));
        h.replacement.append(token.substr(1));
    } else if (std::strcmp(unexpected, "-") == 0 && among(expected, n, "INTEGER") && among(expected, n, "IDENTIFIER") &&
               !among(expected, n, "(")) {
        h.text =
            "a negative number cannot stand here: give it a name with #const (#const low = -2.) and write the "
            "name";
    } else if (std::strcmp(unexpected, ".") == 0 && (before == "not" || before == "~")) {
        h.text = before == "not" ? "'not' negates the formula after it, and nothing follows it here"
                                 : "'~' negates the formula after it, and nothing follows it here";
    } else if (std::strcmp(unexpected, "(") == 0 && !before.empty() && std::isupper(static_cast<unsigned char>(before[0]))) {
        // A capitalised name with arguments is a constant meant, read as a variable.
        h.text = "names of sorts, objects and constants start with a lower-case letter; a capital starts a variable";
        h.replace = parse.previous_token;
        h.replacement.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(before[0]))));
        h.replacement.append(before.substr(1));
    } else if (std::strcmp(unexpected, ">") == 0 && before == "<" && parse.previous_token.end == where.begin) {
        h.text = "'<>' is no operator here: 'X != Y' says that two terms differ";
        h.replace = span{parse.previous_token.begin, where.end};
        h.replacement = std::string("!=");
    } else if (not_with_parentheses_before(bytes, where.begin)) {
        h.text = "'not' is written before the literal it negates, with no parentheses: not p, not f(X) = v";
        take_edit(h, habit_fixes::negation_without_parentheses(bytes, where.begin));
    } else if (open_block_comment_before(bytes, where.begin)) {
        h.text =
            "'%*' opens no block comment: a comment runs from '%' to the end of its line, so each line of it "
            "starts with '%'";
        take_edit(h, habit_fixes::line_comments_for_block(bytes, where.begin));
    }
    return h;
}

// An edit of the input at where, which may run over several lines.
fix session::fix_at(span where, std::string replacement) {
    position from = diag.source.locate(where);
    position to = where.end > where.begin ? diag.source.locate(span{where.end - 1, where.end}) : from;
    return fix{from.line, from.column, to.line, to.end_column, std::move(replacement)};
}

void session::report_error(const char* message) {
    raise_status(std::strcmp(message, "memory exhausted") == 0 ? 2 : 1);
    // The scanner reports from inside a match, before the token (if any) is handed over.
    span where = last_match();
    if (opt.positioned) {
        bool invalid = std::strcmp(message, "Invalid token ") == 0;
        if (invalid && !invalid_character_reported(where)) return;
        const char* text = scanner_text(*this);
        ::message m;
        m.where = diag.source.locate(where);
        m.text = invalid && text ? invalid_text(text, scanner_length(*this)) : std::string(message);
        bool underscore = invalid && text && scanner_length(*this) == 1 && text[0] == '_';
        if (auto e = underscore ? habit_fixes::variable_for_underscore(diag.source.bytes(), where.begin) : std::nullopt)
            m.fixes.push_back(fix_at(e->replace, e->replacement));
        diag.add(std::move(m));
        if (underscore)
            diag.report(severity::note, diag.source.locate(where),
                        "there is no anonymous variable '_': write a variable of its own that occurs only here");
        return;
    }
    const char* lexeme = scanner_text(*this);
    std::string classic = std::to_string(scan.line) + ": " + message + " at " + (lexeme ? lexeme : "");
    position at{scan.line, 0, 0};
    if (diag.keep_source) at = diag.source.locate(where);
    std::string text(message);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    diag.report(severity::error, at, std::move(text), std::move(classic));
}

// A million bad bytes would be a million messages: past the limit they are counted, as the
// warnings of a class are, and said in one line at the end.
bool session::invalid_character_reported(span where) {
    if (++invalid_characters <= static_cast<std::size_t>(invalid_character_limit)) return true;
    if (first_unreported_invalid_line == 0) first_unreported_invalid_line = diag.source.locate(where).line;
    return false;
}

void session::report_unreported_invalid_characters() {
    if (invalid_characters <= static_cast<std::size_t>(invalid_character_limit)) return;
    std::size_t more = invalid_characters - static_cast<std::size_t>(invalid_character_limit);
    // At the line of the first not reported, with no column: the line's whole extent in an editor.
    diag.report(severity::error, position{first_unreported_invalid_line, 0, 0},
                std::to_string(more) +
                    (more == 1 ? " more invalid-character error" : " more invalid-character errors") + " not shown");
}

void session::report_syntax_error(span where, const char* unexpected, const char* const* expected, int n, bool period,
                                  const half_typed_end& end) {
    syntax_error_seen = true;
    if (!opt.positioned) {
        report_error("syntax error");
        return;
    }
    // The statement stops making sense after its last token; where the parse went on past the
    // start of the next statement, what it expected there is not what the statement lacked.
    position at = diag.source.locate(where);
    position stop = at;
    if (end.found) {
        position last = diag.source.locate(span{end.last.end - 1, end.last.end});
        stop = position{last.line, last.column + 1, last.column + 1};
    }
    if (end.next.end > end.next.begin) {
        diag.report(severity::error, stop,
                    "syntax error, unfinished statement (the next starts on line " +
                        std::to_string(diag.source.locate(end.next).line) + ")");
        raise_status(1);
        return;
    }
    std::string text = "syntax error, unexpected ";
    text += token_name(unexpected);
    // A long list helps no one: it is given only when short. A period, the likeliest want, comes first.
    if (n > 0 && n <= 10) {
        text += ", expecting ";
        bool first = true;
        if (period) {
            text += "\".\"";
            first = false;
        }
        for (int i = 0; i < n; ++i) {
            if (period && std::strcmp(expected[i], ".") == 0) continue;
            if (!first) text += " or ";
            text += token_name(expected[i]);
            first = false;
        }
    }
    syntax_hint hint = hint_for(where, unexpected, expected, n);
    message m;
    m.level = severity::error;
    m.where = stop;
    m.text = text;
    if (!hint.replacement.empty()) m.fixes.push_back(fix_at(hint.replace, hint.replacement));
    diag.add(std::move(m));
    if (!hint.text.empty()) diag.report(severity::note, stop, hint.text);
    // The token before ended a line where a period would have done: the likeliest slip of all.
    const span& before = parse.previous_token;
    if (period && before.end > before.begin) {
        position last = diag.source.locate(span{before.end - 1, before.end});
        if (last.line < at.line)
            diag.report(severity::note, position{last.line, last.column + 1, last.column + 1},
                        "missing period at the end of line " + std::to_string(last.line) + "?");
    }
    raise_status(1);
}
