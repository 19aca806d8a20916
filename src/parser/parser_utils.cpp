// Translation helpers: numbers, the symbol table, value atoms, equalities, declarations.
#include <cstdlib>
#include <cstring>
#include <string>

#include "parser/builder.h"
#include "parser/symbols.h"
#include "session/session.h"

// Turns parsed sorts, constants, variables and equalities into the text of a logic program.
// Declared names go through session::enter_symbol into a hash table keyed by name and arity;
// translate_equality and lone_atom_text look atoms up there to choose between a value atom and a
// plain equation. A name therefore has to be entered before the equalities that use it are
// translated. The declaration writers gather their pieces in the builder's member vectors, which
// they clear on entry, and join them into one text.
std::size_t format_int(int v, char* out) {
    char digits[12];
    std::size_t n = 0;
    // Through unsigned arithmetic, so that the most negative value has a magnitude too.
    unsigned magnitude = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    // The body runs once even for 0, which gives "0". Digits come lowest first, 305 as 5, 0, 3, so
    // the loop after the sign copies them backwards.
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    std::size_t size = 0;
    if (v < 0) out[size++] = '-';
    while (n) out[size++] = digits[--n];
    return size;
}

text_t classic_builder::itoa(int v) {
    char digits[12];
    return text_copy(digits, format_int(v, digits), records());
}

// Symbol table.

std::uint32_t symbol_table::hash_of(std::string_view name, int arity) {
    // The arity is mixed into the starting value, so that f with one argument and f with two tend
    // to probe from different slots.
    std::uint32_t h = 2166136261u ^ static_cast<std::uint32_t>(arity);
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h;
}

void symbol_table::grow() {
    std::vector<slot> old(slots.empty() ? 64 : slots.size() * 2, slot{nullptr, 0, 0, 0});
    // After the swap slots is the empty table and old holds the entries. They must be placed anew
    // because the wider mask takes in one more bit: hash 70 starts at slot 6 of 64 but at slot 70
    // of 128. Entries are already distinct, so no names are compared.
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
    // The terminator test rejects a longer stored name: "block" matches the first five bytes of
    // "blocks", but stored[5] is 's'.
    return std::strncmp(stored, name.data(), name.size()) == 0 && stored[name.size()] == '\0';
}
}  // namespace

void symbol_table::insert(const symbol& s) {
    // Growing first keeps a free slot in the table, without which the probe loops could run
    // forever. With 64 slots the 48th entry still fits (192 > 192 is false) and the 49th doubles
    // the table.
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
    // With no slots the mask would wrap to the largest value and the probe would read outside the
    // vector.
    if (slots.empty()) return found::nothing;
    std::uint32_t h = hash_of(name, arity);
    std::size_t mask = slots.size() - 1;
    // Entries are never removed, so the first free slot on the path proves that the name is
    // absent.
    for (std::size_t i = h & mask; slots[i].name; i = (i + 1) & mask) {
        const slot& e = slots[i];
        if (e.hash == h && e.arity == static_cast<std::uint32_t>(arity) && same_name(e.name, name)) return e.what();
    }
    return found::nothing;
}

void session::enter_symbol(const char* name, bool is_function, int arity) {
    // A slot holds the arity in 24 bits; a larger one would be cut short and could pass for
    // another entry's.
    if (arity > symbol_table::max_arity) {
        report_error("too many arguments");
        return;
    }
    // The bytes alone, with their terminator: a table of millions of names holds nothing else.
    std::size_t size = std::strlen(name) + 1;
    char* copy = static_cast<char*>(permanent_arena.allocate(size, 1));
    std::memcpy(copy, name, size);
    symbols.insert(symbol{copy, is_function, arity});
}

int argument_count(const atom* a) {
    int n = 0;
    for (const term_list* l = a->term_list; l; l = l->next) ++n;
    return n;
}

namespace {
symbol_table::found look_up_atom(const symbol_table& symbols, const atom* a) {
    int n = argument_count(a);
    // enter_symbol refuses such arities, so no entry can exist.
    return n > symbol_table::max_arity ? symbol_table::found::nothing : symbols.lookup(a->name, n);
}
}  // namespace

// t must be of kind atom, since child is a union and is read here unchecked; translate_equality
// gets its term from lone_atom_term, which ensures this.
bool classic_builder::in_function_table(const term* t) const {
    return look_up_atom(s_.symbols, t->child.atom) == symbol_table::found::function;
}

// Value atoms and equalities.

text_t classic_builder::value_atom(text_t name, text_t args, text_t value) {
    if (s_.opt.as2trans) {
        if (!args) return join({LIT("h(eql("), name, LIT(","), value, LIT("))")});
        return join({LIT("h(eql("), name, LIT("("), args, LIT("),"), value, LIT("))")});
    }
    if (!args) return join({name, LIT("("), value, LIT(")")});
    return join({name, LIT("("), args, LIT(","), value, LIT(")")});
}

text_t name_text(const char* name, arena& a) { return text_leaf(name, std::strlen(name), a); }

namespace {
// The term that a single-term expression holds when it is an atom, or null.
const term* lone_atom_term(const arithmetic_expression* e) {
    // The kind is tested first because left is a union, whose term member is valid here only for a
    // single term.
    if (e->kind != expression_kind::single_term || e->left.term->kind != term_kind::atom) return nullptr;
    return e->left.term;
}

text_t equation_text(const arithmetic_expression* left, const arithmetic_expression* right, arena& a) {
    return text_join({left->text, LIT(" = "), right->text}, a);
}
}  // namespace

text_t classic_builder::value_atom_of(const atom* a, const arithmetic_expression* right) {
    return value_atom(word(a->name), a->term_list ? a->term_list->text : nullptr, right->text);
}

text_t classic_builder::translate_equality(const arithmetic_expression* left, const arithmetic_expression* right,
                                           equality_form* form) {
    // Only the left side is examined; with -s equalities stay equations.
    const term* t = s_.opt.smt ? nullptr : lone_atom_term(left);
    // If f is a declared function of one argument, f(a) = 3 becomes "f(a,3)" in the plain form;
    // otherwise it stays "f(a) = 3".
    bool value = t && in_function_table(t);
    if (form) *form = value ? equality_form::value_atom : equality_form::equation;
    return value ? value_atom_of(t->child.atom, right) : equation_text(left, right, records());
}

void classic_builder::lone_atom_text(equality* eq, const atom* a) {
    // A sort's own predicate is a plain atom, as in the sort's facts: it keeps its text unless a
    // function of the same name and arity was declared. Otherwise the text is that of the equality
    // translation of atom = true, with the one lookup made here.
    symbol_table::found declared = look_up_atom(s_.symbols, a);
    // The flag is set whatever opt.smt says. eq->left and eq->right must be filled in before this
    // call, as the texts below are built from them.
    eq->sort_atom = declared == symbol_table::found::sort;
    bool value = !s_.opt.smt && declared == symbol_table::found::function;
    eq->form = value ? equality_form::value_atom : equality_form::equation;
    if (eq->sort_atom)
        eq->text = a->text;
    else
        eq->text = value ? value_atom_of(a, eq->right) : equation_text(eq->left, eq->right, records());
}

// For name a and subsort b the rule makes everything in b a member of a: "a(SUPERSORT_VAR) <-
// b(SUPERSORT_VAR)." It begins with a line feed, also when no #hide lines precede it.
text_t classic_builder::sort_text(text_t name, text_t subsort) {
    if (!subsort) return s_.opt.hide_types ? join({LIT("#hide "), name, LIT("/1.")}) : LIT("");
    text_t rule = join({LIT("\n"), name, LIT("(SUPERSORT_VAR) <- "), subsort, LIT("(SUPERSORT_VAR).")});
    return s_.opt.hide_types ? join({LIT("#hide "), name, LIT("/1."), LIT("\n#hide "), subsort, LIT("/1."), rule})
                             : rule;
}

text_t classic_builder::constant_group_text(const constant_value_list* values, const sort* value_sort) {
    std::vector<text_t>& lines = lines_;
    // translate_constant_declaration, called in the loop, works in sorts_, vars_ and parts_; if it
    // used lines_ too, it would wipe the lines gathered so far.
    lines.clear();
    for (const constant_value_list* l = values; l; l = l->next) {
        lines.push_back(translate_constant_declaration(l->constant_value, value_sort));
        if (l->next) lines.push_back(LIT("\n"));
    }
    return join(lines);
}

text_t classic_builder::domain_lines_text(const variable_value_list* values, const sort* s) {
    text_t sort_name = word(s->name);
    std::vector<text_t>& lines = lines_;
    lines.clear();
    for (const variable_value_list* l = values; l; l = l->next) {
        lines.insert(lines.end(), {LIT("#domain "), sort_name, LIT("("), l->variable_value->text, LIT(").")});
        if (l->next) lines.push_back(LIT("\n"));
    }
    return join(lines);
}

// For f with argument sorts s and t and value sort v this writes ":- not
// 1{f(UTIL_VAR_1,UTIL_VAR_2,UTIL_VAR_) : v(UTIL_VAR_)}1, s(UTIL_VAR_1), t(UTIL_VAR_2)."; the
// unnumbered variable stands for the value.
text_t classic_builder::translate_constant_declaration(const constant_value* c, const sort* value_sort) {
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

    // parts held the argument list until here; that list is already joined into atom_text, so the
    // vector can be reused.
    parts.clear();
    // Without the lower bound 1 a partial constant may have no value, but still at most one.
    parts.push_back(s_.opt.partial ? LIT(":- not {") : LIT(":- not 1{"));
    parts.insert(parts.end(), {atom_text, LIT(" : "), vsort, LIT("(UTIL_VAR_)}1")});
    if (n == 0) {
        parts.push_back(LIT("."));
    } else {
        for (std::size_t i = 0; i < n; ++i)
            parts.insert(parts.end(), {LIT(", "), sorts[i], LIT("("), vars[i], LIT(")")});
        parts.push_back(LIT("."));
    }
    // The second constraint forbids the atom when an argument or the value lies outside its sort.
    // Each argument's test ends in " | ", which the value's test, written last, completes.
    if (s_.opt.strong_types) {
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
