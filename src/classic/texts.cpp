// The classic builder's texts: numbers, value atoms, the equality translation, ranges, declarations.
#include "classic/texts.h"

#include <cstring>
#include <new>

#include "parser/symbols.h"
#include "session/session.h"

classic_texts::classic_texts(session& s) : s_(s), records_(s.statement_arena) {}

namespace {
// Joins of leaves up to this many bytes are made one leaf: each join copies at most that many
// bytes, so the copying stays in proportion to the joins, and most statements reach the store as
// one leaf instead of a tree of a few dozen nodes to walk.
constexpr std::size_t flat_join_limit = 256;
}  // namespace

text_t classic_texts::join(const text_t* parts, std::size_t count) {
    std::size_t size = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const rope* p = parts[i];
        // A kept leaf stands in the store, where compaction may still move it: left as a part.
        if (p->is_join() || p->is_kept() || (size += p->count()) > flat_join_limit)
            return text_join(parts, count, records_);
    }
    char* memory = static_cast<char*>(records_.allocate(sizeof(rope) + size, alignof(rope)));
    char* out = memory + sizeof(rope);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t n = parts[i]->count();
        const char* from = parts[i]->bytes();
        // Most parts are a name or a sign of a few bytes: those are copied without a call.
        if (n <= 8) {
            for (std::size_t j = 0; j < n; ++j) out[j] = from[j];
        } else {
            std::memcpy(out, from, n);
        }
        out += n;
    }
    return new (memory) rope{memory + sizeof(rope), size};
}

text_t classic_texts::word(const char* name) { return text_leaf(name, std::strlen(name), records_); }

text_t classic_texts::itoa(int v) {
    char digits[12];
    return text_copy(digits, format_int(v, digits), records_);
}

namespace {
symbol_table::found look_up_atom(const symbol_table& symbols, const atom* a) {
    int n = argument_count(a);
    // An arity above max_arity is answered here without a lookup, so such an atom counts as
    // neither function nor sort.
    return n > symbol_table::max_arity ? symbol_table::found::nothing : symbols.lookup(a->name, n);
}
}  // namespace

namespace {
bool in_function_table(const symbol_table& symbols, const term* t) {
    return look_up_atom(symbols, t->child.atom) == symbol_table::found::function;
}
}  // namespace

// Value atoms and equalities.

text_t classic_texts::value_atom(text_t name, text_t args, text_t value) {
    if (s_.opt.eql_atoms) {
        if (!args) return join({LIT("h(eql("), name, LIT(","), value, LIT("))")});
        return join({LIT("h(eql("), name, LIT("("), args, LIT("),"), value, LIT("))")});
    }
    if (!args) return join({name, LIT("("), value, LIT(")")});
    return join({name, LIT("("), args, LIT(","), value, LIT(")")});
}

namespace {
// The term that a single-term expression holds when it is an atom, or null.
const term* lone_atom_term(const arithmetic_expression* e) {
    if (e->kind != expression_kind::single_term || e->left.term->kind != term_kind::atom) return nullptr;
    return e->left.term;
}
}  // namespace

text_t classic_texts::equation_text(const arithmetic_expression* left, const arithmetic_expression* right) {
    return join({text_of(left), LIT(" = "), text_of(right)});
}

text_t classic_texts::value_atom_of(const atom* a, const arithmetic_expression* right) {
    return value_atom(word(a->name), a->term_list ? text_of(a->term_list) : nullptr, text_of(right));
}

text_t classic_texts::translate_equality(const arithmetic_expression* left, const arithmetic_expression* right) {
    // Only the left side is examined; with -s equalities stay equations.
    const term* t = s_.opt.smt ? nullptr : lone_atom_term(left);
    bool value = t && in_function_table(s_.symbols, t);
    return value ? value_atom_of(t->child.atom, right) : equation_text(left, right);
}

// The form the tree builder found says which text it is.
text_t classic_texts::equality_text(const equality* e) {
    switch (e->form) {
    case equality_form::double_equal: return join({text_of(e->left), LIT(" == "), text_of(e->right)});
    case equality_form::value_atom: return value_atom_of(e->left->left.term->child.atom, e->right);
    default: return equation_text(e->left, e->right);
    }
}

text_t classic_texts::lone_atom_text(const equality* eq, const atom* a) {
    // A sort's own predicate is a plain atom, as in the sort's facts: it keeps its text unless a
    // function of the same name and arity was declared. Otherwise the text is that of the equality
    // translation of atom = true.
    if (eq->sort_atom) return text_of(a);
    return eq->form == equality_form::value_atom ? value_atom_of(a, eq->right) : equation_text(eq->left, eq->right);
}

text_t classic_texts::range_text(const number_range* r, text_t low_name, text_t high_name) {
    text_t from = low_name ? low_name : itoa(r->low);
    text_t to = high_name ? high_name : itoa(r->high);
    return r->has_less ? join({from, LIT(".."), to, LIT("-"), itoa(r->less)}) : join({from, LIT(".."), to});
}

text_t classic_texts::sort_text(text_t name, text_t subsort) {
    if (!subsort) return s_.opt.show_types ? LIT("") : join({LIT("#hide "), name, LIT("/1.")});
    text_t rule = join({LIT("\n"), name, LIT("(SUPERSORT_VAR) <- "), subsort, LIT("(SUPERSORT_VAR).")});
    return s_.opt.show_types ? rule
                             : join({LIT("#hide "), name, LIT("/1."), LIT("\n#hide "), subsort, LIT("/1."), rule});
}

text_t classic_texts::constant_group_text(const constant_value_list* values, const sort* value_sort) {
    std::vector<text_t>& lines = lines_;
    lines.clear();
    for (const constant_value_list* l = values; l; l = l->next) {
        lines.push_back(translate_constant_declaration(l->constant_value, value_sort));
        if (l->next) lines.push_back(LIT("\n"));
    }
    return join(lines);
}

text_t classic_texts::domain_lines_text(const variable_value_list* values, const sort* s) {
    text_t sort_name = word(s->name);
    std::vector<text_t>& lines = lines_;
    lines.clear();
    for (const variable_value_list* l = values; l; l = l->next) {
        lines.insert(lines.end(), {LIT("#domain "), sort_name, LIT("("), text_of(l->variable_value), LIT(").")});
        if (l->next) lines.push_back(LIT("\n"));
    }
    return join(lines);
}

text_t classic_texts::translate_constant_declaration(const constant_value* c, const sort* value_sort) {
    std::vector<text_t>& sorts = sorts_;
    std::vector<text_t>& vars = vars_;
    std::vector<text_t>& parts = parts_;
    sorts.clear();
    vars.clear();
    parts.clear();
    for (const sort_list* l = c->argument_sort_list; l; l = l->next) sorts.push_back(word(l->sort->name));
    std::size_t n = sorts.size();

    for (std::size_t i = 0; i < n; ++i) vars.push_back(join({LIT("UTIL_VAR_"), itoa(static_cast<int>(i + 1))}));
    for (std::size_t i = 0; i < n; ++i) {
        if (i) parts.push_back(LIT(","));
        parts.push_back(vars[i]);
    }
    text_t value = LIT("UTIL_VAR_");
    text_t atom_text = value_atom(word(c->name), n ? join(parts) : nullptr, value);
    text_t vsort = word(value_sort->name);

    parts.clear();
    parts.push_back(s_.opt.partial ? LIT(":- not {") : LIT(":- not 1{"));
    parts.insert(parts.end(), {atom_text, LIT(" : "), vsort, LIT("(UTIL_VAR_)}1")});
    if (n == 0) {
        parts.push_back(LIT("."));
    } else {
        for (std::size_t i = 0; i < n; ++i)
            parts.insert(parts.end(), {LIT(", "), sorts[i], LIT("("), vars[i], LIT(")")});
        parts.push_back(LIT("."));
    }
    if (!s_.opt.weak_typing) {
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
    return join(parts);
}

text_t classic_texts::aggregate_text(const aggregate* a) {
    std::vector<text_t>& parts = parts_;
    parts.clear();
    if (a->lower) parts.push_back(text_of(a->lower));
    parts.insert(parts.end(), {LIT("{"), text_of(a->and_list)});
    if (a->colon_list) parts.insert(parts.end(), {LIT(" : "), text_of(a->colon_list)});
    parts.push_back(LIT("}"));
    if (a->upper) parts.push_back(text_of(a->upper));
    return join(parts);
}
