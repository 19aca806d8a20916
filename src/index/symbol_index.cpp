// The model's index of names: declarations and uses read from each statement's records.
#include "index/symbol_index.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "parser/symbols.h"
#include "parser/target_text.h"
#include "parser/walk.h"

namespace {
bool unplaced(span s) { return s.begin == s.end; }

// Whether a directive's first item makes it one that names the model's names: #show, #hide, and
// #const (whose name the solver replaces by its value).
bool names_symbols(target_text::item_kind i, std::string_view item) {
    if (i == target_text::item_kind::hash_word) item.remove_prefix(1);
    else if (i != target_text::item_kind::name) return false;
    return item == "show" || item == "hide" || item == "const";
}

// The N of name/N; a number no arity has when it is none (as "_" or a huge one).
int arity_of(std::string_view number) {
    if (number.empty() || number.size() > 6 || number.find_first_not_of("0123456789") != std::string_view::npos)
        return std::numeric_limits<int>::max() - 1;
    return std::stoi(std::string(number));
}
}  // namespace

// "a >> b": the record keeps the span of a alone; b follows it after ">>" and blanks. Where the
// kept input says otherwise (a comment between them), the use stands at a.
span symbol_index::subsort_span(const sort& s) const {
    const std::string& bytes = s_.diag.source.bytes();
    std::size_t at = s.where.end;
    auto blanks = [&] {
        while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\n' || bytes[at] == '\r')) ++at;
    };
    blanks();
    if (bytes.compare(at, 2, ">>") != 0) return s.where;
    at += 2;
    blanks();
    std::size_t length = std::strlen(s.subsort_name);
    if (bytes.compare(at, length, s.subsort_name) != 0) return s.where;
    return span{at, at + length};
}

std::uint32_t symbol_index::name_table::id(std::string_view name) {
    auto it = ids_.find(name);
    if (it != ids_.end()) return it->second;
    auto id = static_cast<std::uint32_t>(names_.size());
    ids_.emplace(names_.emplace_back(name), id);
    return id;
}

symbol_index::entry& symbol_index::declare(kind what, std::string_view name, int arity, span where) {
    auto [it, fresh] = by_key_.try_emplace(entry_key{names_.id(name), arity, what}, entries_.size());
    if (fresh) {
        entry e;
        e.what = what;
        e.name = std::string(name);
        e.arity = arity;
        e.declaration = s_.diag.source.locate(where);
        entries_.push_back(std::move(e));
    }
    return entries_[it->second];
}

void symbol_index::statement(const ::statement& st) {
    switch (st.kind) {
    case statement_kind::sort_declaration:
        for (const sort_list* l = st.child.sort_declaration->sort_list; l; l = l->next) {
            entry& e = declare(kind::sort, l->sort->name, 0, l->sort->where);
            if (l->sort->subsort_name) {
                uses_.push_back({names_.id(l->sort->subsort_name), 0, subsort_span(*l->sort), true});
                std::string sub(l->sort->subsort_name);
                if (std::find(e.subsorts.begin(), e.subsorts.end(), sub) == e.subsorts.end())
                    e.subsorts.push_back(std::move(sub));
            }
        }
        break;
    case statement_kind::object_declaration:
        for (const object_list* l = st.child.object_declaration->object_list; l; l = l->next) {
            const sort* s = l->object->sort;
            add_integers(declare(kind::sort, s->name, 0, s->where), l->object->object_value_list);
            uses_.push_back({names_.id(s->name), 0, s->where, true});
            for (const object_value_list* v = l->object->object_value_list; v; v = v->next) {
                if (!v->object_value || !v->object_value->name) continue;
                entry& e = declare(kind::object, v->object_value->name, 0, v->object_value->where);
                if (e.value_sort.empty()) e.value_sort = s->name;
                std::string name(s->name);
                if (std::find(e.sorts.begin(), e.sorts.end(), name) == e.sorts.end()) e.sorts.push_back(std::move(name));
            }
        }
        break;
    case statement_kind::constant_declaration:
        for (const constant_list* g = st.child.constant_declaration->constant_list; g; g = g->next) {
            const sort* value_sort = g->constant->sort;
            uses_.push_back({names_.id(value_sort->name), 0, value_sort->where, true});
            for (const constant_value_list* l = g->constant->constant_value_list; l; l = l->next) {
                const constant_value* c = l->constant_value;
                std::vector<std::string> sorts;
                for (const sort_list* a = c->argument_sort_list; a; a = a->next) {
                    sorts.emplace_back(a->sort->name);
                    uses_.push_back({names_.id(a->sort->name), 0, a->sort->where, true});
                }
                entry& e = declare(kind::constant, c->name, static_cast<int>(sorts.size()), c->where);
                if (e.value_sort.empty()) {
                    e.argument_sorts = std::move(sorts);
                    e.value_sort = value_sort->name;
                }
            }
        }
        break;
    case statement_kind::variable_declaration:
        for (const variable_list* g = st.child.variable_declaration->variable_list; g; g = g->next) {
            const sort* s = g->variable->sort;
            uses_.push_back({names_.id(s->name), 0, s->where, true});
            for (const variable_value_list* l = g->variable->variable_value_list; l; l = l->next) {
                entry& e = declare(kind::variable, l->variable_value->name, 0, l->variable_value->where);
                if (e.value_sort.empty()) e.value_sort = s->name;
            }
        }
        break;
    case statement_kind::rule: walk_rule(st.child.rule); break;
    case statement_kind::optimization: walk_optimization(st.child.optimization); break;
    case statement_kind::asp_text:
        if (st.asp_kind == text_kind::directive) {
            read_directive_line(st);
            read_const_values(st);
        }
        break;
    }
}

// The statements of a directive line that show, hide or define a constant (with or without the
// '#', as the scanner reads them): each name in them, with the arity after its slash. Raw blocks
// and comments name nothing of the model here.
void symbol_index::read_directive_line(const ::statement& st) {
    using target_text::item_kind;
    std::string line = text_string(st.child.asp_text);
    target_text::split_directive_line(line, [&](target_text::part_kind k, std::string_view part) {
        if (k != target_text::part_kind::statement) return;
        // Where the reading stands: before the directive's word, just after a name, after the
        // name's slash, elsewhere among the names; off in a directive of another kind.
        enum class step : unsigned char { directive, name, slash, names, off } at = step::directive;
        target_text::read_items(part, [&](item_kind i, std::string_view item) {
            switch (at) {
            case step::off: return;
            case step::directive: at = names_symbols(i, item) ? step::names : step::off; return;
            case step::name:
                if (item == "/") {
                    at = step::slash;
                    return;
                }
                break;
            case step::slash:
                if (i == item_kind::number) {
                    directive_uses_.back().arity = arity_of(item);
                    at = step::names;
                    return;
                }
                break;
            case step::names: break;
            }
            at = step::names;
            if (i != item_kind::name) return;
            std::size_t begin = st.where.begin + static_cast<std::size_t>(item.data() - line.data());
            directive_uses_.push_back({std::string(item), -1, span{begin, begin + item.size()}});
            at = step::name;
        });
    });
}

// A directive names a constant by name/N, N its arity or (its value atoms) one more, a sort by
// name/1, an object by its name with any N; it names no variable of the model.
void symbol_index::resolve_directive_uses() {
    if (directive_uses_.empty()) return;
    std::unordered_multimap<std::string_view, std::size_t> by_name;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].what != kind::variable) by_name.emplace(entries_[i].name, i);
    for (const directive_use& u : directive_uses_) {
        auto [first, last] = by_name.equal_range(u.name);
        if (first == last) continue;
        position at = s_.diag.source.locate(u.where);
        for (auto it = first; it != last; ++it) {
            entry& e = entries_[it->second];
            bool named = u.arity < 0 || e.what == kind::object ||
                         (e.what == kind::sort ? u.arity == 1 : u.arity == e.arity || u.arity == e.arity + 1);
            if (named) e.directive_uses.push_back(at);
        }
    }
    directive_uses_.clear();
}

// The integers among a sort's object values: each integer and the range that ends the list. A
// named bound is resolved once every #const line is read (one may follow the declaration).
void symbol_index::add_integers(entry& sort, const ::object_value_list* values) {
    std::size_t at = static_cast<std::size_t>(&sort - entries_.data());
    for (const object_value_list* v = values; v; v = v->next) {
        if (v->object_value && !v->object_value->name) {
            long long n = v->object_value->number;
            sort.numbers.push_back({std::to_string(n), "", n, n});
        }
        const number_range* r = v->number_range;
        if (!r) continue;
        integers i;
        i.low = r->low_name ? r->low_name : std::to_string(r->low);
        if (r->low_name)
            named_bounds_.push_back({at, sort.numbers.size(), false, r->low_name, 0});
        else
            i.first = r->low;
        long long less = r->has_less ? r->less : 0;
        if (r->high_name) {
            i.high = r->high_name;
            named_bounds_.push_back({at, sort.numbers.size(), true, r->high_name, less});
        } else if (r->high != no_bound) {
            i.high = std::to_string(r->high);
            i.last = r->high - less;
        }
        if (r->has_less) i.high.append(1, '-').append(std::to_string(less));
        if (i.high.empty()) i.last = i.first;  // a number alone
        sort.numbers.push_back(std::move(i));
    }
}

// "#const n = 3." (or "const n = -2."): the integer values, the first definition of a name
// counting; a value that is no integer literal leaves the name's bounds unknown.
void symbol_index::read_const_values(const ::statement& st) {
    using target_text::item_kind;
    std::string line = text_string(st.child.asp_text);
    target_text::split_directive_line(line, [&](target_text::part_kind k, std::string_view part) {
        if (k != target_text::part_kind::statement) return;
        std::vector<std::string_view> items;
        target_text::read_items(part, [&](item_kind, std::string_view item) { items.push_back(item); });
        if (items.size() < 4 || (items[0] != "#const" && items[0] != "const") || items[2] != "=") return;
        bool negative = items[3] == "-";
        std::size_t digits = negative ? 4 : 3;
        if (items.size() != digits + 1) return;
        std::string_view number = items[digits];
        if (number.empty() || number.size() > 18 || number.find_first_not_of("0123456789") != std::string_view::npos)
            return;
        long long value = std::stoll(std::string(number));
        const_values_.try_emplace(std::string(items[1]), negative ? -value : value);
    });
}

void symbol_index::resolve_number_bounds() {
    for (const named_bound& b : named_bounds_) {
        auto value = const_values_.find(b.name);
        if (value == const_values_.end()) continue;
        integers& i = entries_[b.sort].numbers[b.range];
        (b.high ? i.last : i.first) = value->second - b.less;
        if (i.high.empty()) i.last = i.first;
    }
    named_bounds_.clear();
}

namespace {
// The atoms and variables of a rule as uses, in input order. A term with no place in the input
// (one the parser made up) is no use, and neither are its arguments.
struct rule_uses {
    std::vector<symbol_index::use>& uses;
    symbol_index::name_table& names;

    bool enter(const term* t, walk::no_context&) {
        if (unplaced(t->where)) return false;
        if (t->is_variable) {
            uses.push_back({names.id(t->child.variable), -1, t->where, false});
        } else if (t->kind == term_kind::atom && t->child.atom) {
            const atom* at = t->child.atom;
            // The use is the name, where a rename or a hover points.
            std::string_view name(at->name);
            uses.push_back({names.id(name), argument_count(at), span{at->where.begin, at->where.begin + name.size()}, false});
        }
        return true;
    }
};
}  // namespace

void symbol_index::walk_rule(const ::rule* r) {
    if (!r || !r->formula_rule || !r->formula_rule->formula) return;
    rule_uses visitor{uses_, names_};
    walk_.formula(r->formula_rule->formula, visitor);
}

// An optimisation's elements in written order: the weight, the priority, the tuple, the condition.
void symbol_index::walk_optimization(const optimization* o) {
    rule_uses visitor{uses_, names_};
    for (const optimization_element_list* l = o->elements; l; l = l->next) {
        const optimization_element* e = l->element;
        walk_.expression(e->weight, visitor);
        if (e->priority) walk_.expression(e->priority, visitor);
        for (const term_list* t = e->terms; t; t = t->next) walk_.expression(t->arithmetic_expression, visitor);
        if (e->condition) walk_.formula(e->condition, visitor);
    }
}

symbol_index::entry* symbol_index::find(kind what, std::uint32_t name, int arity) {
    auto it = by_key_.find(entry_key{name, arity, what});
    return it == by_key_.end() ? nullptr : &entries_[it->second];
}

std::vector<symbol_index::entry> symbol_index::entries() {
    for (const use& u : uses_) {
        entry* e = nullptr;
        if (u.arity < 0)
            e = find(kind::variable, u.name, 0);
        else if (u.sort_only)
            e = find(kind::sort, u.name, 0);
        else if ((e = find(kind::constant, u.name, u.arity)) == nullptr) {
            if (u.arity == 0) e = find(kind::object, u.name, 0);
            if (!e && u.arity == 1) e = find(kind::sort, u.name, 0);
        }
        if (!e) continue;
        position at = s_.diag.source.locate(u.where);
        // A sort first named by an object declaration is declared there, not used.
        if (at.line == e->declaration.line && at.column == e->declaration.column) continue;
        e->uses.push_back(at);
    }
    uses_.clear();
    resolve_directive_uses();
    resolve_number_bounds();
    return std::move(entries_);
}
