// The clingo printer's statement level: the consumer, the declarations, the messages, and the
// program printed at the end with the domain atoms of every rule and the show block.
#include <algorithm>
#include <cstring>
#include <string>

#include "clingo/clingo.h"
#include "clingo/state.h"
#include "parser/layout.h"

namespace clingo {

namespace {
bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Whether a rule's head holds nothing but auxiliary atoms, `_auxN` or `_auxN(...)` (a constraint's
// none): atoms of no other statement.
bool auxiliary_head(std::string_view rule) {
    std::string_view head = rule.substr(0, rule.find(":-"));
    for (std::size_t at = 0; at < head.size();) {
        std::size_t end = std::min(head.find("; ", at), head.size());
        std::string_view atom = head.substr(at, end - at);
        if (!atom.empty() && atom != " " && !starts_with(atom, "_aux")) return false;
        at = end + 2;
    }
    return true;
}

// A place as the library gives it: the end on the same line, where there is a column.
modasp::location location_of(const position& p) {
    return modasp::location{p.line, p.column, p.column > 0 ? p.line : 0, p.column > 0 ? p.end_column : 0};
}

// The bytes of a written constraint that its note shows; past them, "...".
constexpr std::size_t longest_note = 200;

// A statement as its note shows it: whole, on one line (each line end a blank), cut after
// longest_note bytes, never inside a character.
std::string on_one_line(std::string_view written) {
    std::string line;
    for (std::size_t i = 0; i < written.size(); ++i) {
        char c = written[i];
        if (c == '\r' && i + 1 < written.size() && written[i + 1] == '\n') continue;
        line += c == '\n' || c == '\r' ? ' ' : c;
    }
    if (line.size() <= longest_note) return line;
    std::size_t cut = longest_note;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    line.resize(cut);
    return line + "...";
}
}  // namespace

namespace {
// Room for n characters, left uninitialised (every byte is written before it is read).
std::unique_ptr<char[]> room_for(std::size_t n) { return std::unique_ptr<char[]>(new char[n]); }
}  // namespace

std::string_view text_chunks::add(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() > room_) {
        if (text.size() > chunk_size / 4) {
            chunks_.push_back(room_for(text.size()));
            std::memcpy(chunks_.back().get(), text.data(), text.size());
            return std::string_view(chunks_.back().get(), text.size());
        }
        chunks_.push_back(room_for(chunk_size));
        free_ = chunks_.back().get();
        room_ = chunk_size;
    }
    std::memcpy(free_, text.data(), text.size());
    std::string_view kept(free_, text.size());
    free_ += text.size();
    room_ -= text.size();
    return kept;
}

printer::printer(session& s, output& sink, bool messages_only)
    : t_(std::make_unique<translation>(s, sink, !messages_only)) {}
printer::~printer() = default;
void printer::statement(const ::statement& s) { t_->read_statement(s); }
void printer::end_of_input() { t_->end_of_input(); }
bool printer::program_is_disjunctive() const { return t_->disjunctive(); }
void printer::set_line_map(line_map* map) { t_->set_line_map(map); }

translation::translation(session& s, output& sink, bool keep_program)
    : s_(s), sink_(sink), keep_program_(keep_program) {
    note_signature("boolean", 1);
    set_visibility("boolean", 1, false);
}

std::uint32_t translation::intern_variable(std::string_view name) {
    auto [id, fresh] = find_or_enter(variable_ids_, name, static_cast<std::uint32_t>(variable_names_.size()));
    if (fresh) {
        variable_names_.emplace_back(name);
        domain_of_.emplace_back();
    }
    return id;
}

bool translation::declared(std::uint32_t var) const { return var < domain_of_.size() && !domain_of_[var].empty(); }

translation::note& translation::error(span where, std::string_view text, std::size_t period_at) {
    // One message per text and statement, at the first place in the text: walks do not go in
    // input order.
    for (std::size_t i : statement_errors_) {
        note& n = notes_[i];
        if (n.text != text) continue;
        if (where.begin < n.where.begin) {
            n.where = where;
            n.period_at = period_at;
        }
        return n;
    }
    statement_errors_.push_back(notes_.size());
    notes_.push_back(note{where, current_->line, note_kind::error, 0, text});
    notes_.back().period_at = period_at;
    ++errors_;
    return notes_.back();
}

position translation::place(span where, int line) {
    if (!s_.diag.keep_source) return position{line, 0, 0};
    return s_.diag.source.locate(where);
}

void translation::add_item(std::string_view text, item_kind kind, std::uint32_t vars_offset, std::uint32_t vars_size) {
    if (!keep_program_) return;
    items_.push_back(item{texts_.add(text), vars_offset, vars_size, kind});
    if (!line_map_) return;
    if (raw_text_at_) {
        origins_.push_back(item_origin{span{*raw_text_at_, *raw_text_at_}, current_->line, true, -1, -1});
        raw_text_at_.reset();
        return;
    }
    int constraint = item_constraint_;
    // Every line a written `<- F.` became is that one constraint: taking it out takes out the rules
    // its rewriting made as well. A rule's own constraint lines stay with the rule.
    if (current_->kind == statement_kind::rule && current_->child.rule->formula_rule->constraint) {
        if (rule_constraint_ < 0 || constraint_statement_at_ != current_->where.begin) {
            constraint_statement_at_ = current_->where.begin;
            rule_constraint_ = add_constraint(current_->where, current_->line, line_map_->statements[static_cast<std::size_t>(statement_text())]);
        }
        constraint = rule_constraint_;
        // A line with a head that is not one of the statement's own auxiliary atoms can give
        // answer sets that the rest of the program has not.
        if (!auxiliary_head(text))
            line_map_->constraints[static_cast<std::size_t>(constraint)].restricts_only = false;
    }
    origins_.push_back(item_origin{current_->where, current_->line, false, constraint, statement_text()});
}

// The number of the current statement's text, kept once for all its lines.
int translation::statement_text() {
    if (statement_text_at_ != current_->where.begin || line_map_->statements.empty()) {
        statement_text_at_ = current_->where.begin;
        std::string written;
        if (s_.diag.keep_source)
            written = on_one_line(std::string_view(s_.diag.source.bytes())
                                      .substr(current_->where.begin, current_->where.end - current_->where.begin));
        line_map_->statements.push_back(std::move(written));
    }
    return static_cast<int>(line_map_->statements.size()) - 1;
}

int translation::add_constraint(span where, int line, std::string text) {
    line_map_->constraints.push_back(program_constraint{location_of(place(where, line)), std::move(text)});
    return static_cast<int>(line_map_->constraints.size()) - 1;
}

void translation::add_line(std::string_view text) {
    if (!text.empty()) add_item(text, item_kind::line, 0, 0);
}

void translation::add_rule(std::string_view text, bool has_body, const std::vector<std::uint32_t>& vars) {
    add_item_with_vars(text, has_body ? item_kind::rule_with_body : item_kind::rule_without_body, vars);
}

void translation::add_item_with_vars(std::string_view text, item_kind kind, const std::vector<std::uint32_t>& vars) {
    if (!keep_program_) return;
    auto offset = static_cast<std::uint32_t>(item_vars_.size());
    // Only declared variables can get domain atoms, but declarations may still follow: keep all.
    item_vars_.insert(item_vars_.end(), vars.begin(), vars.end());
    add_item(text, kind, offset, static_cast<std::uint32_t>(vars.size()));
}

void translation::add_element(std::string_view text, bool has_condition, const std::vector<std::uint32_t>& vars) {
    add_item_with_vars(text, has_condition ? item_kind::element_with_condition : item_kind::element_without_condition,
                       vars);
}

void translation::add_declaration(std::string atom, const std::vector<std::uint32_t>& vars) {
    auto number = static_cast<std::uint32_t>(declaration_atoms_.size());
    declaration_atoms_.push_back(std::move(atom));
    for (std::uint32_t v : vars) {
        auto& list = domain_of_[v];
        if (list.empty() || list.back() != number) list.push_back(number);
    }
}

// Sorts: `#hide s/1.` is collected; a supersort rule is printed as a clingo rule.
void translation::sort_declaration_text(const sort_declaration& d) {
    if (!keep_program_) return;
    for (const sort_list* l = d.sort_list; l; l = l->next) {
        const sort* s = l->sort;
        note_signature(s->name, 1);
        if (!s_.opt.show_types) set_visibility(s->name, 1, false);
        if (!s->subsort_name) continue;
        note_signature(s->subsort_name, 1);
        if (!s_.opt.show_types) set_visibility(s->subsort_name, 1, false);
        std::string rule = s->name;
        rule += "(SUPERSORT_VAR) :- ";
        rule += s->subsort_name;
        rule += "(SUPERSORT_VAR).";
        add_line(rule);
    }
}

void translation::object_declaration_text(const object_declaration& d) {
    if (!keep_program_) return;
    for (const object_list* l = d.object_list; l; l = l->next) {
        note_signature(l->object->sort->name, 1);
        std::string line = l->object->sort->name;
        line += '(';
        for (const object_value_list* v = l->object->object_value_list; v; v = v->next) {
            if (v != l->object->object_value_list) line += ';';
            if (v->number_range)
                spell(line, v->number_range);
            else
                spell(line, v->object_value);
        }
        line += ").";
        add_line(line);
    }
}

// A constant's value constraint is valid clingo as it stands; its typing constraint, a negated
// disjunction in the default text, becomes one constraint per argument and one for the value.
void translation::constant_declaration_text(const constant_declaration& d) {
    if (!keep_program_) return;
    for (const constant_list* g = d.constant_list; g; g = g->next) {
        const char* value_sort = g->constant->sort->name;
        if (std::string_view(value_sort) == "boolean") note_boolean_named();
        for (const constant_value_list* l = g->constant->constant_value_list; l; l = l->next) {
            const constant_value* c = l->constant_value;
            std::vector<const char*> sorts;
            for (const sort_list* s = c->argument_sort_list; s; s = s->next) {
                sorts.push_back(s->sort->name);
                if (std::string_view(s->sort->name) == "boolean") note_boolean_named();
            }
            std::string args;
            for (std::size_t i = 0; i < sorts.size(); ++i) {
                if (i) args += ',';
                args += "UTIL_VAR_" + std::to_string(i + 1);
            }
            std::string atom;
            if (s_.opt.eql_atoms) {
                atom = std::string("h(eql(") + c->name + (sorts.empty() ? "" : "(" + args + ")") + ",UTIL_VAR_))";
            } else {
                atom = std::string(c->name) + "(" + args + (sorts.empty() ? "" : ",") + "UTIL_VAR_)";
            }
            note_constant(c->name, static_cast<int>(sorts.size()));
            std::string shape = c->name;
            if (!sorts.empty()) {
                shape += '(';
                for (std::size_t i = 0; i < sorts.size(); ++i) shape += std::string(i ? "," : "") + sorts[i];
                shape += ')';
            }
            if (line_map_) {
                bool boolean = std::string_view(value_sort) == "boolean";
                item_constraint_ = add_constraint(c->where, current_->line,
                                                  "every " + shape + " has " +
                                                      (s_.opt.partial ? "at most one value" : "exactly one value") +
                                                      (boolean ? ", true or false" : std::string(" in ") + value_sort));
            }
            std::string value = s_.opt.partial ? ":- not {" : ":- not 1{";
            value += atom + " : " + value_sort + "(UTIL_VAR_)}1";
            for (std::size_t i = 0; i < sorts.size(); ++i)
                value += std::string(", ") + sorts[i] + "(UTIL_VAR_" + std::to_string(i + 1) + ")";
            add_line(value + ".");
            item_constraint_ = -1;
            if (s_.opt.weak_typing) continue;
            if (line_map_)
                item_constraint_ = add_constraint(c->where, current_->line,
                                                  "the arguments and the value of every " + shape + " are in their sorts");
            for (std::size_t i = 0; i < sorts.size(); ++i)
                add_line(":- " + atom + ", not " + sorts[i] + "(UTIL_VAR_" + std::to_string(i + 1) + ").");
            add_line(":- " + atom + ", not " + value_sort + "(UTIL_VAR_).");
            item_constraint_ = -1;
        }
    }
}

void translation::variable_declaration_text(const variable_declaration& d) {
    for (const variable_list* g = d.variable_list; g; g = g->next) {
        if (std::string_view(g->variable->sort->name) == "boolean") note_boolean_named();
        for (const variable_value_list* l = g->variable->variable_value_list; l; l = l->next) {
            std::uint32_t v = intern_variable(l->variable_value->name);
            // Without a program only whether a variable is declared counts.
            std::string atom;
            if (keep_program_) atom = std::string(g->variable->sort->name) + "(" + l->variable_value->name + ")";
            add_declaration(std::move(atom), {v});
        }
    }
}

namespace {
// The bytes of "#BEGIN_ASP", which stand in a raw block's span before its text.
constexpr std::size_t raw_block_opening = 10;
}  // namespace

// A text statement is a directive line, a comment or the inside of a raw block; the token holds
// only its text. A directive ends with its period; a raw block's inside is empty or ends with a
// line feed; a line comment holds no line feed before its last byte.
void translation::text_statement(const statement& s) {
    std::string t = text_string(s.child.asp_text);
    std::string_view v = t;
    switch (s.asp_kind) {
    case text_kind::block_comment:
        // clingo reads "%%*" as a line comment; its block comments open with "%*".
        add_line(std::string("%") + t.substr(2));
        return;
    case text_kind::comment:
        if (!v.empty() && v.back() == '\n') v.remove_suffix(1);
        // A line comment that clingo would read as the start of a block comment.
        if (starts_with(v, "%*")) {
            add_line(std::string("% ") + std::string(v.substr(1)));
            return;
        }
        add_line(v);
        return;
    case text_kind::directive: read_directive_line(text_place{v.data(), s.where.begin, s.line}, v); return;
    case text_kind::raw_block:
        read_raw_block(text_place{v.data(), s.where.begin + raw_block_opening, s.line}, v);
        return;
    }
}

void translation::read_statement(const statement& s) {
    current_ = &s;
    statement_errors_.clear();
    if (!first_statement_.set()) first_statement_ = {s.where, s.line};
    bool declaration = s.kind == statement_kind::sort_declaration || s.kind == statement_kind::object_declaration ||
                       s.kind == statement_kind::constant_declaration || s.kind == statement_kind::variable_declaration;
    if (declaration && !first_declaration_.set()) first_declaration_ = {s.where, s.line};
    switch (s.kind) {
    case statement_kind::sort_declaration: sort_declaration_text(*s.child.sort_declaration); break;
    case statement_kind::object_declaration: object_declaration_text(*s.child.object_declaration); break;
    case statement_kind::constant_declaration: constant_declaration_text(*s.child.constant_declaration); break;
    case statement_kind::variable_declaration: variable_declaration_text(*s.child.variable_declaration); break;
    case statement_kind::rule: translate_rule(s); break;
    case statement_kind::optimization: translate_optimization(s); break;
    case statement_kind::asp_text: text_statement(s); break;
    }
    current_ = nullptr;
}

// The errors and the warnings of the variables that turned out declared, in input order; then the
// count of disjunctive rules, which is about the whole program.
void translation::give_messages() {
    std::stable_sort(notes_.begin(), notes_.end(),
                     [](const note& a, const note& b) { return a.where.begin < b.where.begin; });
    for (const note& n : notes_) {
        if (n.kind == note_kind::error) {
            std::string text = "clingo mode: " + std::string(n.text);
            // Declared at the end, not where it stood: the declaration came after the use.
            if (n.lone_arity >= 0 && s_.symbols.lookup(n.lone_name, n.lone_arity) == symbol_table::found::function)
                text += ": " + n.lone_name + "/" + std::to_string(n.lone_arity) +
                        " is declared only after this statement, and a name is a constant only from its "
                        "declaration on: move the declaration up";
            message m;
            m.where = place(n.where, n.line);
            m.text = std::move(text);
            if (!n.fix_text.empty()) {
                position p = place(n.fix_at, n.line);
                m.fixes.push_back(fix{p.line, p.column, p.line, p.end_column, n.fix_text});
            }
            s_.diag.add(std::move(m));
            if (n.period_at != std::string_view::npos && s_.diag.keep_source) missing_period_note(n.period_at);
            if (!n.hint.empty()) s_.diag.report(severity::note, place(n.where, n.line), n.hint);
            continue;
        }
        if (!declared(n.var)) continue;
        const std::string& name = variable_names_[n.var];
        if (n.kind == note_kind::aggregate_global)
            s_.diag.warn(warning_class::aggregate_global, place(n.where, n.line),
                         "declared variable " + name +
                             " occurs only inside aggregates: it is global to the rule, so each aggregate counts "
                             "for one value of it (an undeclared variable bound by the condition counts them all)");
        else
            s_.diag.warn(warning_class::raw_variable, place(n.where, n.line),
                         "raw block mentions the declared variable " + name + ": raw blocks get no domain atoms");
    }
    if (disjunctive_rules_)
        s_.diag.warn(warning_class::disjunctive, position{first_disjunctive_line_, 0, 0},
                     std::to_string(disjunctive_rules_) +
                         (disjunctive_rules_ == 1 ? " disjunctive rule" : " disjunctive rules") +
                         ": clingo 5.4 can lose answer sets of disjunctive programs; run it with --eq=0");
}

// The note that a period left out explains the error before it, with the fix that inserts it.
void translation::missing_period_note(std::size_t at) {
    position p = s_.diag.source.locate(span{at - 1, at});
    message m;
    m.level = severity::note;
    m.where = position{p.line, p.end_column + 1, p.end_column + 1};
    m.text = missing_period_text(p.line);
    m.fixes.push_back(fix{p.line, p.end_column + 1, p.line, p.end_column, "."});
    s_.diag.add(std::move(m));
}

void translation::map_lines(const item& it, const item_origin& o) {
    std::string_view text = it.text;
    std::size_t at = 0;
    do {
        program_line l;
        l.constraint = o.constraint;
        l.statement = o.statement;
        if (o.raw) {
            l.where = location_of(place(span{o.where.begin + at, o.where.begin + at}, o.line));
            l.exact = s_.diag.keep_source;
        } else {
            l.where = location_of(place(o.where, o.line));
        }
        line_map_->lines.push_back(l);
        at = text.find('\n', at);
        if (at != std::string_view::npos) ++at;
    } while (at != std::string_view::npos);
}

void translation::map_line_to(span where, int line) {
    if (!line_map_) return;
    program_line l;
    if (where.end > where.begin) l.where = location_of(place(where, line));
    line_map_->lines.push_back(l);
}

void translation::print_item(const item& it, std::vector<std::uint32_t>& numbers) {
    sink_.write(it.text);
    if (it.kind != item_kind::line) {
        numbers.clear();
        for (std::uint32_t i = 0; i < it.vars_size; ++i) {
            const auto& list = domain_of_[item_vars_[it.vars_offset + i]];
            numbers.insert(numbers.end(), list.begin(), list.end());
        }
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        bool element = it.kind == item_kind::element_with_condition || it.kind == item_kind::element_without_condition;
        bool body = it.kind == item_kind::rule_with_body || it.kind == item_kind::element_with_condition;
        for (std::uint32_t n : numbers) {
            sink_.write(body ? ", " : element ? " : " : " :- ");
            body = true;
            sink_.write(declaration_atoms_[n]);
        }
        sink_.write(element ? " }." : ".");
    }
    sink_.write("\n", 1);
}

void translation::end_of_input() {
    give_messages();
    if (errors_) {
        s_.raise_status(1);
        return;
    }
    if (!keep_program_) return;
    sink_.write("boolean(true;false).\n");
    const place_in_model& boolean = first_boolean_.set() ? first_boolean_ : first_statement_;
    map_line_to(boolean.at, boolean.line);
    std::vector<std::uint32_t> numbers;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (line_map_) map_lines(items_[i], origins_[i]);
        print_item(items_[i], numbers);
    }
    print_show_block();
}

}  // namespace clingo
