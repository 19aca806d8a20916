// The constant table: declared constants and the ranges up to a name from their declarations, #const
// values read from the target-dialect text through target_text.h.
#include "library/constants.h"

#include <cstring>
#include <string>
#include <utility>

#include "parser/records.h"
#include "parser/target_text.h"

namespace {
bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || c == '_'; }
// A clingo name goes on with letters, digits, '_' and primes.
bool is_name_char(char c) { return target_text::name_char(c) || c == '\''; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// One part of an object declaration: an object by name, an integer, or a number range, its bounds
// as written and, where written as numbers, their values.
modasp::declared_object declared(const char* sort, const object_value_list& v) {
    modasp::declared_object o;
    o.sort = sort;
    if (!v.number_range) {
        if (v.object_value->name) {
            o.name = v.object_value->name;
        } else {
            o.numbers.low = std::to_string(v.object_value->number);
            o.numbers.first = o.numbers.last = v.object_value->number;
        }
        return o;
    }
    const number_range& r = *v.number_range;
    o.numbers.low = r.low_name ? std::string(r.low_name) : std::to_string(r.low);
    if (!r.low_name) o.numbers.first = r.low;
    if (r.high == no_bound && !r.high_name) {
        o.numbers.last = o.numbers.first;  // one integer
        return o;
    }
    o.numbers.high = r.high_name ? std::string(r.high_name) : std::to_string(r.high);
    if (r.has_less) {
        o.numbers.high += '-';
        o.numbers.high += std::to_string(r.less);
    }
    if (!r.high_name) o.numbers.last = r.high - (r.has_less ? r.less : 0);
    return o;
}
}  // namespace

void constant_table::read_const(std::string_view t, int line) {
    if (t.substr(0, 5) != "const" || t.size() < 6 || !is_blank(t[5])) return;
    std::size_t i = 5;
    while (i < t.size() && is_blank(t[i])) ++i;
    std::size_t name_at = i;
    if (i >= t.size() || !is_name_start(t[i])) return;
    while (i < t.size() && is_name_char(t[i])) ++i;
    std::string_view name = t.substr(name_at, i - name_at);
    while (i < t.size() && is_blank(t[i])) ++i;
    if (i >= t.size() || t[i] != '=') return;
    consts.push_back({std::string(name), std::string(target_text::trim(t.substr(i + 1))), line});
}

void constant_table::statement(const ::statement& s) {
    if (s.kind == statement_kind::asp_text) {
        if (s.asp_kind != text_kind::directive && s.asp_kind != text_kind::raw_block) return;
        std::string text = text_string(s.child.asp_text);
        std::string_view t(text);
        if (s.asp_kind == text_kind::directive) {
            // A directive line's statements; the '#' may be left out there.
            target_text::split_directive_line(t, [&](target_text::part_kind k, std::string_view d) {
                if (k != target_text::part_kind::statement) return;
                if (d.substr(0, 1) == "#") d.remove_prefix(1);
                read_const(d, s.line);
            });
            return;
        }
        // A raw block's `#const` statements, each up to its period; comments and strings hold none.
        // The lines are counted as far as the last `#const`, once over the block.
        const char* open = nullptr;
        std::size_t counted = 0;
        int line = s.line;
        target_text::read_items(t, [&](target_text::item_kind k, std::string_view item) {
            if (k == target_text::item_kind::hash_word && item == "#const") {
                open = item.data();
            } else if (k == target_text::item_kind::period && open) {
                std::size_t at = static_cast<std::size_t>(open - t.data());
                for (; counted < at; ++counted) line += t[counted] == '\n';
                read_const(t.substr(at + 1, static_cast<std::size_t>(item.data() - open) - 1), line);
                open = nullptr;
            }
        });
        return;
    }
    if (s.kind == statement_kind::sort_declaration) {
        for (const sort_list* l = s.child.sort_declaration->sort_list; l; l = l->next)
            if (l->sort->subsort_name) subsorts.push_back({l->sort->name, l->sort->subsort_name});
        return;
    }
    if (s.kind == statement_kind::object_declaration) {
        for (const object_list* l = s.child.object_declaration->object_list; l; l = l->next)
            for (const object_value_list* v = l->object->object_value_list; v; v = v->next) {
                objects.push_back(declared(l->object->sort->name, *v));
                // The ranges whose upper bound is a name: a plan's steps run up to its horizon.
                if (v->number_range && v->number_range->high_name)
                    named_ranges.push_back({l->object->sort->name, v->number_range->high_name});
            }
        return;
    }
    if (s.kind != statement_kind::constant_declaration) return;
    for (const constant_list* l = s.child.constant_declaration->constant_list; l; l = l->next) {
        bool boolean = std::strcmp(l->constant->sort->name, "boolean") == 0;
        for (const constant_value_list* v = l->constant->constant_value_list; v; v = v->next) {
            std::vector<std::string> sorts;
            for (const sort_list* a = v->constant_value->argument_sort_list; a; a = a->next)
                sorts.emplace_back(a->sort->name);
            constants.push_back({v->constant_value->name, static_cast<int>(sorts.size()), boolean});
            argument_sorts.push_back(std::move(sorts));
            value_sorts.emplace_back(l->constant->sort->name);
        }
    }
}
