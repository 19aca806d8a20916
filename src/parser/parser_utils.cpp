// Translation helpers: numbers, the symbol table, value atoms, equalities, declarations.
#include "parser/parser_utils.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "parser/modasp.h"
#include "parser/parser_types.h"
#include "support/diagnostics.h"
#include "support/output.h"

symbol_table symTab;

std::size_t format_int(int v, char* out) {
    char digits[12];
    std::size_t n = 0;
    // Through unsigned arithmetic, so that the most negative value has a magnitude too.
    unsigned magnitude = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    std::size_t size = 0;
    if (v < 0) out[size++] = '-';
    while (n) out[size++] = digits[--n];
    return size;
}

text_t itoa(int v) {
    char digits[12];
    return text_copy(digits, format_int(v, digits));
}

// Symbol table.

std::uint32_t symbol_table::hash_of(std::string_view name, int arity) {
    std::uint32_t h = 2166136261u ^ static_cast<std::uint32_t>(arity);
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h;
}

void symbol_table::grow() {
    std::vector<slot> old(slots.empty() ? 64 : slots.size() * 2, slot{nullptr, 0, 0, 0});
    old.swap(slots);
    std::size_t mask = slots.size() - 1;
    for (const slot& s : old) {
        if (!s.name) continue;
        std::size_t i = s.hash & mask;
        while (slots[i].name) i = (i + 1) & mask;
        slots[i] = s;
    }
}

namespace {
bool same_name(const char* stored, std::string_view name) {
    return std::strncmp(stored, name.data(), name.size()) == 0 && stored[name.size()] == '\0';
}
}  // namespace

void symbol_table::insert(const symbol& s) {
    if (4 * (used + 1) > 3 * slots.size()) grow();
    std::string_view name(s.name);
    std::uint32_t h = hash_of(name, s.arity);
    std::size_t mask = slots.size() - 1;
    std::size_t i = h & mask;
    for (; slots[i].name; i = (i + 1) & mask) {
        slot& e = slots[i];
        if (e.hash == h && e.arity == static_cast<std::uint32_t>(s.arity) && same_name(e.name, name)) {
            if (s.is_function)
                e.kind = static_cast<std::uint32_t>(found::function);  // a function entry wins over a sort's
            return;
        }
    }
    found kind = s.is_function ? found::function : found::sort;
    slots[i] = slot{s.name, h, static_cast<std::uint32_t>(s.arity), static_cast<std::uint32_t>(kind)};
    ++used;
}

symbol_table::found symbol_table::lookup(std::string_view name, int arity) const {
    if (slots.empty()) return found::nothing;
    std::uint32_t h = hash_of(name, arity);
    std::size_t mask = slots.size() - 1;
    for (std::size_t i = h & mask; slots[i].name; i = (i + 1) & mask) {
        const slot& e = slots[i];
        if (e.hash == h && e.arity == static_cast<std::uint32_t>(arity) && same_name(e.name, name)) return e.what();
    }
    return found::nothing;
}

void enter_symbol(const char* name, bool is_function, int arity) {
    if (arity > symbol_table::max_arity) {
        report_error("too many arguments");
        return;
    }
    symbol s = new_symbol();
    // The bytes alone, with their terminator: a table of millions of names holds nothing else.
    std::size_t size = std::strlen(name) + 1;
    char* copy = static_cast<char*>(permanent_arena.allocate(size, 1));
    std::memcpy(copy, name, size);
    s.name = copy;
    s.is_function = is_function;
    s.arity = arity;
    symTab.insert(s);
}

int argument_count(const atom* a) {
    int n = 0;
    for (const term_list* l = a->term_list; l; l = l->next) ++n;
    return n;
}

namespace {
symbol_table::found look_up_atom(const atom* a) {
    int n = argument_count(a);
    return n > symbol_table::max_arity ? symbol_table::found::nothing : symTab.lookup(a->name, n);
}
}  // namespace

bool inFunctionSymTab(const term* t) { return look_up_atom(t->child.atom) == symbol_table::found::function; }

// Value atoms and equalities.

text_t value_atom(text_t name, text_t args, text_t value) {
    if (as2trans) {
        if (!args) return text_join({LIT("h(eql("), name, LIT(","), value, LIT("))")});
        return text_join({LIT("h(eql("), name, LIT("("), args, LIT("),"), value, LIT("))")});
    }
    if (!args) return text_join({name, LIT("("), value, LIT(")")});
    return text_join({name, LIT("("), args, LIT(","), value, LIT(")")});
}

text_t name_text(const char* name) { return text_leaf(name, std::strlen(name)); }

namespace {
// The term that a single-term expression holds when it is an atom, or null.
const term* lone_atom_term(const arithmetic_expression* e) {
    if (e->kind != expression_kind::single_term || e->left.term->kind != term_kind::atom) return nullptr;
    return e->left.term;
}

text_t equation_text(const arithmetic_expression* left, const arithmetic_expression* right) {
    return text_join({left->text, LIT(" = "), right->text});
}

text_t value_atom_of(const atom* a, const arithmetic_expression* right) {
    return value_atom(name_text(a->name), a->term_list ? a->term_list->text : nullptr, right->text);
}
}  // namespace

text_t translate_equality(const arithmetic_expression* left, const arithmetic_expression* right, equality_form* form) {
    // Only the left side is examined; with -s equalities stay equations.
    const term* t = toSMT ? nullptr : lone_atom_term(left);
    bool value = t && inFunctionSymTab(t);
    if (form) *form = value ? equality_form::value_atom : equality_form::equation;
    return value ? value_atom_of(t->child.atom, right) : equation_text(left, right);
}

void lone_atom_text(equality* eq, const atom* a) {
    // A sort's own predicate is a plain atom, as in the sort's facts: it keeps its text unless a
    // function of the same name and arity was declared. Otherwise the text is that of the equality
    // translation of atom = true, with the one lookup made here.
    symbol_table::found declared = look_up_atom(a);
    eq->sort_atom = declared == symbol_table::found::sort;
    bool value = !toSMT && declared == symbol_table::found::function;
    eq->form = value ? equality_form::value_atom : equality_form::equation;
    if (eq->sort_atom)
        eq->text = a->text;
    else
        eq->text = value ? value_atom_of(a, eq->right) : equation_text(eq->left, eq->right);
}

text_t sort_text(text_t name, text_t subsort) {
    if (!subsort) return hideTypes == 1 ? text_join({LIT("#hide "), name, LIT("/1.")}) : LIT("");
    text_t rule = text_join({LIT("\n"), name, LIT("(SUPERSORT_VAR) <- "), subsort, LIT("(SUPERSORT_VAR).")});
    return hideTypes == 1 ? text_join({LIT("#hide "), name, LIT("/1."), LIT("\n#hide "), subsort, LIT("/1."), rule})
                          : rule;
}

text_t constant_group_text(const constant_value_list* values, const sort* value_sort) {
    static std::vector<text_t> lines;  // scratch, reused
    lines.clear();
    for (const constant_value_list* l = values; l; l = l->next) {
        lines.push_back(translate_constant_declaration(l->constant_value, value_sort));
        if (l->next) lines.push_back(LIT("\n"));
    }
    return text_join(lines);
}

text_t domain_lines_text(const variable_value_list* values, const sort* s) {
    text_t sort_name = name_text(s->name);
    static std::vector<text_t> lines;  // scratch, reused
    lines.clear();
    for (const variable_value_list* l = values; l; l = l->next) {
        lines.insert(lines.end(), {LIT("#domain "), sort_name, LIT("("), l->variable_value->text, LIT(").")});
        if (l->next) lines.push_back(LIT("\n"));
    }
    return text_join(lines);
}

text_t translate_constant_declaration(const constant_value* c, const sort* value_sort) {
    // Scratch lists, reused from call to call: models declare constants by the hundred thousand.
    static std::vector<text_t> sorts, vars, parts;
    sorts.clear();
    vars.clear();
    parts.clear();
    for (const sort_list* l = c->argument_sort_list; l; l = l->next) sorts.push_back(name_text(l->sort->name));
    std::size_t n = sorts.size();

    for (std::size_t i = 0; i < n; ++i) vars.push_back(text_join({LIT("UTIL_VAR_"), itoa(static_cast<int>(i + 1))}));
    for (std::size_t i = 0; i < n; ++i) {
        if (i) parts.push_back(LIT(","));
        parts.push_back(vars[i]);
    }
    text_t value = LIT("UTIL_VAR_");
    text_t atom_text = value_atom(name_text(c->name), n ? text_join(parts) : nullptr, value);
    text_t vsort = name_text(value_sort->name);

    parts.clear();
    parts.push_back(partial == 1 ? LIT(":- not {") : LIT(":- not 1{"));
    parts.insert(parts.end(), {atom_text, LIT(" : "), vsort, LIT("(UTIL_VAR_)}1")});
    if (n == 0) {
        parts.push_back(LIT("."));
    } else {
        for (std::size_t i = 0; i < n; ++i)
            parts.insert(parts.end(), {LIT(", "), sorts[i], LIT("("), vars[i], LIT(")")});
        parts.push_back(LIT("."));
    }
    if (strongTypes == 1) {
        parts.insert(parts.end(), {LIT("\n<- "), atom_text});
        if (n == 0) {
            parts.insert(parts.end(), {LIT(" & not "), vsort, LIT("(UTIL_VAR_).")});
        } else {
            parts.push_back(LIT(" & ("));
            for (std::size_t i = 0; i < n; ++i)
                parts.insert(parts.end(), {LIT("not "), sorts[i], LIT("("), vars[i], LIT(") | ")});
            parts.insert(parts.end(), {LIT("not "), vsort, LIT("(UTIL_VAR_)).")});
        }
    }
    return text_join(parts);
}

void trace_line(std::initializer_list<text_t> parts) {
    for (text_t t : parts) out_text(t);
    out_write("\n", 1);
}

void trace_sort() {
    if (debug != 2) return;
    out_str("sort found:");
    out_str(yytext);
    out_str(" \n");
}

namespace {
// What a checked model is told about the bytes of the token just read that start no token.
std::string invalid_text() {
    static const char hex[] = "0123456789abcdef";
    auto byte = [](char c) { return static_cast<unsigned char>(c); };
    std::string text;
    if (yyleng > 1 || (byte(yytext[0]) > 0x20 && byte(yytext[0]) < 0x7f)) {
        text = "invalid character '";
        text.append(yytext, static_cast<std::size_t>(yyleng));
        text += '\'';
    } else {
        text = "invalid byte 0x";
        text += hex[byte(yytext[0]) >> 4];
        text += hex[byte(yytext[0]) & 15];
    }
    return text;
}
}  // namespace

void report_error(const char* message) {
    if (check_only) {
        bool invalid = std::strcmp(message, "Invalid token ") == 0;
        // The scanner reports from inside a match, before the token (if any) is handed over.
        position at = source_position(last_match());
        report_at("error", at.line, at.column, invalid ? invalid_text() : std::string(message));
        raise_status(std::strcmp(message, "memory exhausted") == 0 ? 2 : 1);
        return;
    }
    out_int(yylineno);
    out_str(": ");
    out_str(message);
    out_str(" at ");
    out_str(yytext ? yytext : "");
    out_write("\n", 1);
    raise_status(std::strcmp(message, "memory exhausted") == 0 ? 2 : 1);
}

namespace {
// A token as messages name it: the named tokens as they are, punctuation and keywords quoted.
std::string token_name(const char* name) {
    if (std::strcmp(name, "ASP_TEXT") == 0) return "comment or directive";
    if (std::strcmp(name, "end of file") == 0) return "end of input";
    if (name[0] >= 'A' && name[0] <= 'Z') return name;
    return std::string("\"") + name + "\"";
}
}  // namespace

void report_syntax_error(span where, const char* unexpected, const char* const* expected, int n, bool period) {
    syntax_error_seen = true;
    if (!check_only) {
        report_error("syntax error");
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
    position at = source_position(where);
    report_at("error", at.line, at.column, text);
    // The token before ended a line where a period would have done: the likeliest slip of all.
    const span& before = previous_token_where;
    if (period && before.end > before.begin) {
        position last = source_position(span{before.end - 1, before.end});
        if (last.line < at.line)
            report_at("note", last.line, last.column + 1,
                      "missing period at the end of line " + std::to_string(last.line) + "?");
    }
    raise_status(1);
}
