// The one walk over formulas, atomic formulas, arithmetic expressions and terms: every node once,
// with an explicit stack, so nesting depth is bounded by memory only.
//
// A visitor has the hooks it needs, each optional:
//   bool enter(const N* node, Context& c)   before the node's parts; false skips them (and leave)
//   void between(const N* node, const Context& c)   between two parts of an operation or an atom
//   void leave(const N* node, const Context& c)     after the parts
//   void element(const aggregate* g, walk::part p, Context& c)   before an aggregate's element
// for N one of formula, atomic_formula, arithmetic_expression and term. A node's parts get the
// context as its enter hook left it; element adjusts it for one element of an aggregate.
//
// The parts: a formula's operands (an atomic formula's record for the atomic form); an equation's
// or comparison's two sides (a lone atom's right side, the shared atom true, stands nowhere in the
// input and is left out); an aggregate's elements, then the atomic formulas of its condition; an
// expression's operands (a unary minus has one, its right); an atom's arguments. Missing parts are
// skipped. Operands of formulas come in written order; the other parts too, unless the visitor says
// `static constexpr walk::order parts = walk::order::last_first;`.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "parser/records.h"

namespace walk {

struct no_context {};

enum class order : unsigned char { written, last_first };

// Where an atomic formula stands in an aggregate.
enum class part : unsigned char { element, negated_element, condition };

template <class Context = no_context>
class walker {
  public:
    template <class Visitor>
    void formula(const ::formula* f, Visitor& v, Context c = {}) {
        walk(v, {f, step::formula}, c);
    }
    template <class Visitor>
    void atomic(const atomic_formula* a, Visitor& v, Context c = {}) {
        walk(v, {a, step::atomic}, c);
    }
    template <class Visitor>
    void expression(const arithmetic_expression* e, Visitor& v, Context c = {}) {
        walk(v, {e, step::expression}, c);
    }

  private:
    enum class step : unsigned char {
        formula,
        atomic,
        expression,
        leave_formula,
        leave_atomic,
        leave_expression,
        leave_term,
        between_expression,
        between_term,
    };
    struct target {
        const void* node;
        step what;
    };
    struct item {
        target t;
        Context c;
    };

    template <class Visitor>
    static constexpr order parts_order() {
        if constexpr (requires { Visitor::parts; })
            return Visitor::parts;
        else
            return order::written;
    }

    template <class Visitor, class N>
    static bool enter(Visitor& v, const N* n, Context& c) {
        if constexpr (requires { v.enter(n, c); })
            return v.enter(n, c);
        else
            return true;
    }
    template <class Visitor, class N>
    static constexpr bool has_leave() {
        return requires(Visitor& v, const N* n, const Context& c) { v.leave(n, c); };
    }
    template <class Visitor, class N>
    static constexpr bool has_between() {
        return requires(Visitor& v, const N* n, const Context& c) { v.between(n, c); };
    }
    template <class N, class Visitor>
    static void leave(Visitor& v, const item& it) {
        if constexpr (has_leave<Visitor, N>()) v.leave(static_cast<const N*>(it.t.node), it.c);
    }
    template <class N, class Visitor>
    static void between(Visitor& v, const item& it) {
        if constexpr (has_between<Visitor, N>()) v.between(static_cast<const N*>(it.t.node), it.c);
    }

    // Parts are pushed in the order they are visited, then the range is turned round so that the
    // first to visit is on top; a walk that starts inside another one's hook keeps to the stack
    // above the outer walk's items.
    void push(const void* node, step what, const Context& c) {
        if (node) stack_.push_back({{node, what}, c});
    }
    template <class Visitor>
    void finish_parts(std::size_t first) {
        if constexpr (parts_order<Visitor>() == order::written)
            std::reverse(stack_.begin() + static_cast<std::ptrdiff_t>(first), stack_.end());
    }

    template <class Visitor>
    void walk(Visitor& v, target root, const Context& c) {
        std::size_t base = stack_.size();
        push(root.node, root.what, c);
        while (stack_.size() > base) {
            item it = stack_.back();
            stack_.pop_back();
            switch (it.t.what) {
            case step::formula: formula_parts(v, static_cast<const ::formula*>(it.t.node), it.c); break;
            case step::atomic: atomic_parts(v, static_cast<const atomic_formula*>(it.t.node), it.c); break;
            case step::expression:
                expression_parts(v, static_cast<const arithmetic_expression*>(it.t.node), it.c);
                break;
            case step::leave_formula: leave<::formula>(v, it); break;
            case step::leave_atomic: leave<atomic_formula>(v, it); break;
            case step::leave_expression: leave<arithmetic_expression>(v, it); break;
            case step::leave_term: leave<term>(v, it); break;
            case step::between_expression: between<arithmetic_expression>(v, it); break;
            case step::between_term: between<term>(v, it); break;
            }
        }
    }

    template <class Visitor>
    void formula_parts(Visitor& v, const ::formula* f, Context c) {
        if (!enter(v, f, c)) return;
        if constexpr (has_leave<Visitor, ::formula>()) push(f, step::leave_formula, c);
        switch (f->form) {
        case formula_form::atomic:
            // The one part is visited at once: as if it were pushed and taken at the top.
            if (f->atomic_formula) atomic_parts(v, f->atomic_formula, c);
            break;
        case formula_form::parentheses:
        case formula_form::negation: push(f->left, step::formula, c); break;
        default:
            // Operands always in written order: the readers' uses and rules follow the text.
            push(f->right, step::formula, c);
            push(f->left, step::formula, c);
            break;
        }
    }

    template <class Visitor>
    void atomic_parts(Visitor& v, const atomic_formula* a, Context c) {
        if (!enter(v, a, c)) return;
        if constexpr (has_leave<Visitor, atomic_formula>()) push(a, step::leave_atomic, c);
        std::size_t first = stack_.size();
        switch (a->kind) {
        case atomic_formula_kind::equality:
            if (const equality* e = a->child.equality) {
                push(e->left, step::expression, c);
                if (!e->lone_atom) push(e->right, step::expression, c);
            }
            break;
        case atomic_formula_kind::comparison:
            if (const inequality* q = a->child.inequality) {
                push(q->left, step::expression, c);
                push(q->right, step::expression, c);
            }
            break;
        case atomic_formula_kind::aggregate:
            if (const aggregate* g = a->child.aggregate) {
                for (const possibly_negated_atomic_formula_and_list* l = g->and_list; l; l = l->next)
                    element(v, g, l->negated ? part::negated_element : part::element, l->atomic_formula, c);
                for (const atomic_formula_colon_list* l = g->colon_list; l; l = l->next)
                    element(v, g, part::condition, l->atomic_formula, c);
            }
            break;
        }
        finish_parts<Visitor>(first);
    }

    template <class Visitor>
    void element(Visitor& v, const aggregate* g, part p, const atomic_formula* a, const Context& c) {
        Context inner = c;
        if constexpr (requires { v.element(g, p, inner); }) v.element(g, p, inner);
        push(a, step::atomic, inner);
    }

    template <class Visitor>
    void expression_parts(Visitor& v, const arithmetic_expression* e, Context c) {
        if (!enter(v, e, c)) return;
        if constexpr (has_leave<Visitor, arithmetic_expression>()) push(e, step::leave_expression, c);
        // A single term's one part is visited at once: as if it were pushed and taken at the top.
        switch (e->kind) {
        case expression_kind::single_term:
            if (e->left.term) term_parts(v, e->left.term, c);
            return;
        case expression_kind::parentheses:
        case expression_kind::absolute: push(e->left.expression, step::expression, c); return;
        case expression_kind::unary_minus: push(e->right, step::expression, c); return;
        case expression_kind::operation: break;
        }
        std::size_t first = stack_.size();
        push(e->left.expression, step::expression, c);
        if constexpr (has_between<Visitor, arithmetic_expression>()) push(e, step::between_expression, c);
        push(e->right, step::expression, c);
        finish_parts<Visitor>(first);
    }

    template <class Visitor>
    void term_parts(Visitor& v, const term* t, Context c) {
        if (!enter(v, t, c)) return;
        if (t->kind != term_kind::atom || !t->child.atom || !t->child.atom->term_list) {
            // No parts: left at once.
            if constexpr (has_leave<Visitor, term>()) v.leave(t, c);
            return;
        }
        if constexpr (has_leave<Visitor, term>()) push(t, step::leave_term, c);
        std::size_t first = stack_.size();
        for (const term_list* l = t->child.atom->term_list; l; l = l->next) {
            if constexpr (has_between<Visitor, term>())
                if (l != t->child.atom->term_list) push(t, step::between_term, c);
            push(l->arithmetic_expression, step::expression, c);
        }
        finish_parts<Visitor>(first);
    }

    std::vector<item> stack_;
};

}  // namespace walk
