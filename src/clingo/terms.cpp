// Terms in clingo syntax, spelt from their records: the default program's spelling but for two
// forms, `|E|` for `#abs(E)` and `E \ F` for `E #mod F`.
#include <algorithm>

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

void translation::spell(std::string& out, const arithmetic_expression* root) {
    // Walked with an explicit stack: what is still to write, last first.
    using item = spell_item;
    using step = spell_step;
    // The stack is a member shared between calls, so the loop stops at this call's own base and
    // leaves anything below it untouched.
    std::vector<item>& stack = spell_stack_;
    std::size_t base = stack.size();
    stack.push_back({step::expression, root});
    // Only the pointer is stored, so the text must outlive the loop; string literals do.
    auto literal = [&](const char* s) { stack.push_back({step::literal, s}); };
    while (stack.size() > base) {
        // Copied before the pop, since the pushes below may overwrite the slot or reallocate the
        // stack.
        item it = stack.back();
        stack.pop_back();
        if (it.what == step::literal) {
            out += static_cast<const char*>(it.p);
            continue;
        }
        if (it.what == step::term) {
            const auto* t = static_cast<const term*>(it.p);
            if (t->kind == term_kind::atom) {
                const atom* a = t->child.atom;
                out += a->name;
                if (!a->term_list) continue;
                // For p(X,Y) the closing parenthesis goes in first, then X, comma, Y in list
                // order. Reversing just that stretch puts X on top, and the opening parenthesis
                // pushed last is written first.
                literal(")");
                std::size_t first = stack.size();
                for (const term_list* l = a->term_list; l; l = l->next) {
                    if (l != a->term_list) literal(",");
                    stack.push_back({step::expression, l->arithmetic_expression});
                }
                std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(first), stack.end());
                literal("(");
            } else if (t->is_variable) {
                out += t->child.variable;
                // Terms are popped in written order, so the ids are recorded in that order too; X
                // + X records X twice.
                spelt_vars_.push_back(intern_variable(t->child.variable));
            } else {
                spell(out, t->child.number_range);
            }
            continue;
        }
        const auto* e = static_cast<const arithmetic_expression*>(it.p);
        switch (e->kind) {
        case expression_kind::single_term: stack.push_back({step::term, e->left.term}); break;
        case expression_kind::parentheses:
            literal(")");
            stack.push_back({step::expression, e->left.expression});
            literal("(");
            break;
        case expression_kind::absolute:
            literal("|");
            stack.push_back({step::expression, e->left.expression});
            literal("|");
            break;
        // The operand is in right, not left. -X becomes `(-1 * X)`, and the added parentheses keep
        // the product whole beside a tighter operator, as in `2 ** (-1 * X)`.
        case expression_kind::unary_minus:
            literal(")");
            stack.push_back({step::expression, e->right});
            literal("(-1 * ");
            break;
        case expression_kind::operation: {
            // Any operator code without a case below is written as a power.
            const char* op = " ** ";
            switch (e->op) {
            case '+': op = " + "; break;
            case '-': op = " - "; break;
            case '*': op = " * "; break;
            case '/': op = " / "; break;
            case '%': op = " \\ "; break;
            default: break;
            }
            // The right operand is pushed first so that it comes out last. No parentheses are
            // added here: grouping shows only where the record has a parentheses node.
            stack.push_back({step::expression, e->right});
            literal(op);
            stack.push_back({step::expression, e->left.expression});
            break;
        }
        }
    }
}

std::string translation::spelled(const arithmetic_expression* e) {
    std::string s;
    spell(s, e);
    return s;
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

// With as2trans, f(a) = 3 gives `h(eql(f(a),3))` and c = 3 gives `h(eql(c,3))`. Otherwise the
// value becomes the last argument: `f(a,3)` and `c(3)`, so even a constant without arguments needs
// the parenthesis.
std::string translation::value_atom_text(const atom* a, const arithmetic_expression* v) {
    std::string out;
    if (s_.opt.as2trans) out += "h(eql(";
    out += a->name;
    if (a->term_list || !s_.opt.as2trans) out += '(';
    for (const term_list* l = a->term_list; l; l = l->next) {
        if (l != a->term_list) out += ',';
        spell(out, l->arithmetic_expression);
    }
    if (s_.opt.as2trans) {
        if (a->term_list) out += ')';
        out += ',';
        spell(out, v);
        out += "))";
    } else {
        if (a->term_list) out += ',';
        spell(out, v);
        out += ')';
    }
    return out;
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
