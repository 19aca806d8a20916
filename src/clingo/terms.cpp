// Terms in clingo syntax, spelt from their records: the default program's spelling but for two
// forms, `|E|` for `#abs(E)` and `E \ F` for `E #mod F`.
#include "clingo/state.h"
#include "parser/symbols.h"
#include "session/session.h"

namespace clingo {

namespace {
// Only ASCII letters, digits and the underscore count, whatever the locale; each_word splits a
// text wherever this is false.
bool name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
}  // namespace

namespace {
void append_int(std::string& out, int v) {
    // The longest 32-bit value, -2147483648, takes 11 characters, so 12 bytes hold it with one to
    // spare.
    char digits[12];
    out.append(digits, format_int(v, digits));
}
}  // namespace

void translation::spell(std::string& out, const number_range* r) {
    if (r->low_name)
        out += r->low_name;
    else
        append_int(out, r->low);
    // The numeric bound alone doesn't decide: a named upper bound still makes a range. With low 3
    // and neither bound the text is `3`; with low 1, high name n and less 1 it is `1..n-1`.
    if (r->high == no_bound && !r->high_name) return;  // a number
    out += "..";
    if (r->high_name)
        out += r->high_name;
    else
        append_int(out, r->high);
    if (r->has_less) {
        out += '-';
        append_int(out, r->less);
    }
}

void translation::spell(std::string& out, const object_value* v) {
    if (v->name)
        out += v->name;
    else
        append_int(out, v->number);
}

// An expression's text, written as the walk passes: what stands before the parts, between them and
// after them.
struct translation::speller {
    translation& tr;
    std::string& out;

    bool enter(const arithmetic_expression* e, walk::no_context&) {
        switch (e->kind) {
        case expression_kind::parentheses: out += '('; break;
        case expression_kind::absolute: out += '|'; break;
        case expression_kind::unary_minus: out += "(-1 * "; break;
        case expression_kind::single_term:
        case expression_kind::operation: break;
        }
        return true;
    }
    void between(const arithmetic_expression* e, const walk::no_context&) {
        switch (e->op) {
        case '+': out += " + "; break;
        case '-': out += " - "; break;
        case '*': out += " * "; break;
        case '/': out += " / "; break;
        case '%': out += " \\ "; break;
        default: out += " ** "; break;
        }
    }
    void leave(const arithmetic_expression* e, const walk::no_context&) {
        if (e->kind == expression_kind::parentheses || e->kind == expression_kind::unary_minus)
            out += ')';
        else if (e->kind == expression_kind::absolute)
            out += '|';
    }

    bool enter(const term* t, walk::no_context&) {
        if (t->kind == term_kind::atom) {
            out += t->child.atom->name;
            if (t->child.atom->term_list) out += '(';
        } else if (t->is_variable) {
            out += t->child.variable;
            tr.spelt_vars_.push_back(tr.intern_variable(t->child.variable));
        } else {
            spell(out, t->child.number_range);
        }
        return true;
    }
    void between(const term*, const walk::no_context&) { out += ','; }
    void leave(const term* t, const walk::no_context&) {
        if (t->kind == term_kind::atom && t->child.atom->term_list) out += ')';
    }
};

namespace {
// A term with no parts: a variable, a number or range, an atom without arguments.
const term* part_free_term(const arithmetic_expression* e) {
    if (e->kind != expression_kind::single_term) return nullptr;
    const term* t = e->left.term;
    return t->kind != term_kind::atom || !t->child.atom->term_list ? t : nullptr;
}
}  // namespace

void translation::spell_part_free(std::string& out, const term* t) {
    if (t->kind == term_kind::atom) {
        out += t->child.atom->name;
    } else if (t->is_variable) {
        out += t->child.variable;
        spelt_vars_.push_back(intern_variable(t->child.variable));
    } else {
        spell(out, t->child.number_range);
    }
}

// Most terms are a name, a number or a variable, or an atom of such arguments: those are spelt as
// they stand, the rest by the walk.
void translation::spell(std::string& out, const arithmetic_expression* root) {
    if (const term* t = part_free_term(root)) {
        spell_part_free(out, t);
        return;
    }
    if (root->kind == expression_kind::single_term) {
        const atom* a = root->left.term->child.atom;
        bool flat = true;
        for (const term_list* l = a->term_list; l && flat; l = l->next) flat = part_free_term(l->arithmetic_expression);
        if (flat) {
            out += a->name;
            out += '(';
            for (const term_list* l = a->term_list; l; l = l->next) {
                if (l != a->term_list) out += ',';
                spell_part_free(out, l->arithmetic_expression->left.term);
            }
            out += ')';
            return;
        }
    }
    speller writer{*this, out};
    spell_walk_.expression(root, writer);
}

// The order of the tests matters: left.term is read only once the kind says single term, and
// child.atom only once the term is an atom. Under the smt option nothing becomes a value atom.
bool translation::is_value_atom(const arithmetic_expression* left) const {
    if (s_.opt.smt || left->kind != expression_kind::single_term || left->left.term->kind != term_kind::atom)
        return false;
    const atom* a = left->left.term->child.atom;
    int n = argument_count(a);
    // The arity limit is tested first, so lookup is never asked about a larger arity.
    return n <= symbol_table::max_arity && s_.symbols.lookup(a->name, n) == symbol_table::found::function;
}

void translation::value_atom_text(std::string& out, const atom* a, const arithmetic_expression* v) {
    if (s_.opt.eql_atoms) out += "h(eql(";
    out += a->name;
    if (a->term_list || !s_.opt.eql_atoms) out += '(';
    for (const term_list* l = a->term_list; l; l = l->next) {
        if (l != a->term_list) out += ',';
        spell(out, l->arithmetic_expression);
    }
    if (s_.opt.eql_atoms) {
        if (a->term_list) out += ')';
        out += ',';
        spell(out, v);
        out += "))";
    } else {
        if (a->term_list) out += ',';
        spell(out, v);
        out += ')';
    }
}

namespace {
// Calls word(w) for every word of a clingo text (a run of name characters), in order; stops when it
// returns true.
template <class Word>
void each_word(std::string_view text, Word&& word) {
    std::size_t i = 0, n = text.size();
    while (i < n) {
        if (!name_char(text[i])) {
            ++i;
            continue;
        }
        std::size_t start = i;
        while (i < n && name_char(text[i])) ++i;
        if (word(text.substr(start, i - start))) return;
    }
}
}  // namespace


// Whole words are compared, so `p(not)` matches but `nothing` and `not_p` don't. The assignment's
// result also stops the walk, so a later word can't reset found.
bool names_not(std::string_view text) {
    bool found = false;
    each_word(text, [&](std::string_view w) { return found = w == "not"; });
    return found;
}

}  // namespace clingo
