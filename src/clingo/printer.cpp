// The clingo printer's statement level: the hooks, the declarations, and the program printed at
// the end with the domain atoms of every rule and the show block.
#include <algorithm>
#include <string>
#include <unordered_map>

#include "clingo/clingo.h"
#include "clingo/state.h"
#include "parser/parser_utils.h"
#include "parser/translator.h"
#include "support/output.h"

namespace clingo {

state the;

namespace {
name_map<std::uint32_t> variable_ids;
}  // namespace

std::uint32_t intern_variable(std::string_view name) {
    auto [id, fresh] = find_or_enter(variable_ids, name, static_cast<std::uint32_t>(the.variable_names.size()));
    if (fresh) {
        the.variable_names.emplace_back(name);
        the.domain_of.emplace_back();
    }
    return id;
}

bool declared(std::uint32_t var) { return var < the.domain_of.size() && !the.domain_of[var].empty(); }

void add_error(int line, std::string_view text) {
    std::string e = std::to_string(line) + ": clingo mode: ";
    e += text;
    // One line per message and statement.
    for (std::size_t i = the.errors.size(); i-- > 0;) {
        if (the.errors[i] == e) return;
        if (the.errors[i].compare(0, e.find(':') + 1, e, 0, e.find(':') + 1) != 0) break;
    }
    the.errors.push_back(std::move(e));
}

namespace {
void add_item(std::string_view text, item_kind kind, std::uint32_t vars_offset, std::uint32_t vars_size) {
    the.items.push_back(item{the.texts.size(), text.size(), vars_offset, vars_size, kind});
    the.texts += text;
}
}  // namespace

void add_line(std::string_view text) {
    if (!text.empty()) add_item(text, item_kind::line, 0, 0);
}

void add_rule(std::string_view text, bool has_body, const std::vector<std::uint32_t>& vars) {
    auto offset = static_cast<std::uint32_t>(the.item_vars.size());
    // Only declared variables can get domain atoms, but declarations may still follow: keep all.
    the.item_vars.insert(the.item_vars.end(), vars.begin(), vars.end());
    add_item(text, has_body ? item_kind::rule_with_body : item_kind::rule_without_body, offset,
             static_cast<std::uint32_t>(vars.size()));
}

void add_declaration(std::string atom, const std::vector<std::uint32_t>& vars) {
    auto number = static_cast<std::uint32_t>(the.declaration_atoms.size());
    the.declaration_atoms.push_back(std::move(atom));
    for (std::uint32_t v : vars) {
        auto& list = the.domain_of[v];
        if (list.empty() || list.back() != number) list.push_back(number);
    }
}

namespace {
// Sorts: `#hide s/1.` is collected; a supersort rule is printed as a clingo rule.
void sort_declaration_text(const sort_declaration& d) {
    for (const sort_list* l = d.sort_list; l; l = l->next) {
        const sort* s = l->sort;
        note_signature(s->name, 1);
        if (hideTypes == 1) set_visibility(s->name, 1, false);
        if (!s->subsort_name) continue;
        note_signature(s->subsort_name, 1);
        if (hideTypes == 1) set_visibility(s->subsort_name, 1, false);
        std::string rule = s->name;
        rule += "(SUPERSORT_VAR) :- ";
        rule += s->subsort_name;
        rule += "(SUPERSORT_VAR).";
        add_line(rule);
    }
}

void object_declaration_text(const object_declaration& d) {
    for (const object_list* l = d.object_list; l; l = l->next) {
        note_signature(l->object->sort->name, 1);
        add_line(text_string(l->object->text));
    }
}

// A constant's value constraint is valid clingo as it stands; its typing constraint, a negated
// disjunction in the default text, becomes one constraint per argument and one for the value.
void constant_declaration_text(const constant_declaration& d) {
    for (const constant_list* g = d.constant_list; g; g = g->next) {
        const char* value_sort = g->constant->sort->name;
        for (const constant_value_list* l = g->constant->constant_value_list; l; l = l->next) {
            const constant_value* c = l->constant_value;
            std::vector<const char*> sorts;
            for (const sort_list* s = c->argument_sort_list; s; s = s->next) sorts.push_back(s->sort->name);
            std::string args;
            for (std::size_t i = 0; i < sorts.size(); ++i) {
                if (i) args += ',';
                args += "UTIL_VAR_" + std::to_string(i + 1);
            }
            std::string atom;
            if (as2trans) {
                atom = std::string("h(eql(") + c->name + (sorts.empty() ? "" : "(" + args + ")") + ",UTIL_VAR_))";
                note_signature("h", 1);
            } else {
                atom = std::string(c->name) + "(" + args + (sorts.empty() ? "" : ",") + "UTIL_VAR_)";
                note_signature(c->name, static_cast<int>(sorts.size()) + 1);
            }
            std::string value = partial == 1 ? ":- not {" : ":- not 1{";
            value += atom + " : " + value_sort + "(UTIL_VAR_)}1";
            for (std::size_t i = 0; i < sorts.size(); ++i)
                value += std::string(", ") + sorts[i] + "(UTIL_VAR_" + std::to_string(i + 1) + ")";
            add_line(value + ".");
            if (strongTypes != 1) continue;
            for (std::size_t i = 0; i < sorts.size(); ++i)
                add_line(":- " + atom + ", not " + sorts[i] + "(UTIL_VAR_" + std::to_string(i + 1) + ").");
            add_line(":- " + atom + ", not " + value_sort + "(UTIL_VAR_).");
        }
    }
}

void variable_declaration_text(const variable_declaration& d) {
    for (const variable_list* g = d.variable_list; g; g = g->next) {
        for (const variable_value_list* l = g->variable->variable_value_list; l; l = l->next) {
            std::uint32_t v = intern_variable(l->variable_value->name);
            add_declaration(std::string(g->variable->sort->name) + "(" + l->variable_value->name + ")", {v});
        }
    }
}

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// A text statement is a directive line, a comment or the inside of a raw block; the token holds
// only its text. A directive ends with its period; a raw block's inside is empty or ends with a
// line feed; a line comment holds no line feed before its last byte.
void text_statement(const statement& s) {
    std::string t = text_string(s.child.asp_text);
    std::string_view v = t;
    if (starts_with(v, "%%*") && v.size() >= 5 && v.substr(v.size() - 2) == "*%") {
        // clingo reads "%%*" as a line comment; its block comments open with "%*".
        add_line(std::string("%") + t.substr(2));
        return;
    }
    if (starts_with(v, "%") && v.find('\n') >= v.size() - 1) {
        if (!v.empty() && v.back() == '\n') v.remove_suffix(1);
        // A line comment that clingo would read as the start of a block comment.
        if (starts_with(v, "%*")) {
            add_line(std::string("% ") + std::string(v.substr(1)));
            return;
        }
        add_line(v);
        return;
    }
    if (!v.empty() && v.back() == '.') {
        read_directive_line(s.line, v);
        return;
    }
    read_raw_block(s.line, v);
}

void on_statement(const statement& s) {
    switch (s.kind) {
    case statement_kind::sort_declaration: sort_declaration_text(*s.child.sort_declaration); break;
    case statement_kind::object_declaration: object_declaration_text(*s.child.object_declaration); break;
    case statement_kind::constant_declaration: constant_declaration_text(*s.child.constant_declaration); break;
    case statement_kind::variable_declaration: variable_declaration_text(*s.child.variable_declaration); break;
    case statement_kind::rule: translate_rule(s); break;
    case statement_kind::asp_text: text_statement(s); break;
    }
}

void give_pending_warnings() {
    for (const state::pending_warning& w : the.pending) {
        for (std::uint32_t v : w.vars) {
            if (!declared(v)) continue;
            const std::string& name = the.variable_names[v];
            if (w.cls == warning_class::aggregate_global)
                warn(w.cls, at_line(w.line),
                     "declared variable " + name +
                         " occurs only inside aggregates: it is global to the rule, so each aggregate counts "
                         "for one value of it (an undeclared variable bound by the condition counts them all)");
            else
                warn(w.cls, at_line(w.line),
                     "raw block mentions the declared variable " + name + ": raw blocks get no domain atoms");
        }
    }
    if (the.disjunctive_rules)
        warn(warning_class::disjunctive, at_line(the.first_disjunctive_line),
             std::to_string(the.disjunctive_rules) +
                 (the.disjunctive_rules == 1 ? " disjunctive rule" : " disjunctive rules") +
                 ": clingo 5.4 can lose answer sets of disjunctive programs; run it with --eq=0");
}

void print_item(const item& it, std::vector<std::uint32_t>& numbers) {
    out_write(the.texts.data() + it.text_offset, it.text_size);
    if (it.kind != item_kind::line) {
        numbers.clear();
        for (std::uint32_t i = 0; i < it.vars_size; ++i) {
            const auto& list = the.domain_of[the.item_vars[it.vars_offset + i]];
            numbers.insert(numbers.end(), list.begin(), list.end());
        }
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        bool body = it.kind == item_kind::rule_with_body;
        for (std::uint32_t n : numbers) {
            out_str(body ? ", " : " :- ");
            body = true;
            const std::string& a = the.declaration_atoms[n];
            out_write(a.data(), a.size());
        }
        out_write(".", 1);
    }
    out_write("\n", 1);
}

bool on_program() {
    give_pending_warnings();
    if (!the.errors.empty()) {
        for (const std::string& e : the.errors) {
            out_write(e.data(), e.size());
            out_write("\n", 1);
        }
        raise_status(1);
        return false;
    }
    out_str("boolean(true;false).\n");
    std::vector<std::uint32_t> numbers;
    for (const item& it : the.items) print_item(it, numbers);
    print_show_block();
    return false;
}
}  // namespace

}  // namespace clingo

void clingo_mode_begin() {
    clingo::note_signature("boolean", 1);
    clingo::set_visibility("boolean", 1, false);
    set_statement_hook(clingo::on_statement);
    set_program_hook(clingo::on_program);
}

bool clingo_program_is_disjunctive() { return clingo::the.disjunctive_rules > 0; }

void clingo_mode_reset() {
    clingo::the = clingo::state();
    clingo::variable_ids.clear();
    clingo::reset_rules();
    clingo::reset_shows();
}
