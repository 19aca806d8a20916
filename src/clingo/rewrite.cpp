// The rewriting works on the negation normal form of the rule, kept as a second node array in
// pre-order (a subtree is a range of indices). A rule under rewriting is a list of finished body
// literals, a queue of body formulas still to rewrite, and the same for the head; a formula in a
// queue is a node with 0, 1 or 2 negations on top, read through the normal-form laws when it is
// taken, so no rewrite copies a formula. Branching rewrites copy the rule; the plain mode stops
// after a few dozen copies, and the auxiliary-atom mode keeps every copied rule small.
//
// Auxiliary-atom mode: a chain of one connective (`a & b & c`, grouped either way) counts as one
// n-ary connective. The top of every chain is named, except the conjunction that is the body and
// the disjunction that is the head, and except what could not be named soundly (an undeclared
// variable shared with the outside, an aggregate in a subformula that would be defined both ways).
// A definition is the named formula with its own operands read as their names, so each holds one
// connective, and the output stays linear in the formula.
#include "rewrite.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>

namespace rewrite {

namespace {

enum class nkind : std::uint8_t { lit, conj, disj, implies };

// Where a subformula ends up: in heads, in bodies, or in a head through the condition of a body
// implication (B3 moves it there).
enum class place : std::uint8_t { head, body, cond };

struct nnf_node {
    nkind kind = nkind::lit;
    std::uint8_t nots = 0;   // lit: negations before the leaf
    bool choice = false;     // lit: an aggregate reached from the head through |, & and consequents
    bool positive = false;   // reached from the body through & and | only
    std::uint32_t a = none;  // lit: leaf id; otherwise the children
    std::uint32_t b = none;
    std::uint32_t parent = none;
};

struct item {
    std::uint32_t n = 0;
    std::uint8_t k = 0;  // negations on top of node n
    bool raw = false;    // the formula of the definition being expanded: never read as its name
};

struct lit {
    std::uint32_t id = 0;  // leaf id, or the normal-form node of a named subformula
    std::uint8_t nots = 0;
    bool aux = false;
    bool choice = false;
};

// Formulas still to rewrite, the next one last. Taking and putting back at the front is what the
// rewriting does all the time; adding at the end happens to a queue that is empty (the body, while
// the head is rewritten) or holds the few head formulas not yet reached.
struct todo_list {
    std::vector<item> items;

    bool empty() const { return items.empty(); }
    item take_front() {
        item it = items.back();
        items.pop_back();
        return it;
    }
    void push_front(item it) { items.push_back(it); }
    void push_back(item it) { items.insert(items.begin(), it); }
};

struct rule_state {
    std::vector<lit> body, head;
    todo_list body_todo, head_todo;
};

std::uint8_t reduce_nots(unsigned t, bool classical) {
    if (classical) return static_cast<std::uint8_t>(t % 2);
    if (t >= 3) t = (t % 2) ? 1 : 2;
    return static_cast<std::uint8_t>(t);
}

item negated(item it) { return {it.n, reduce_nots(it.k + 1u, false), false}; }

std::uint64_t key_of(const lit& l) { return (static_cast<std::uint64_t>(l.aux) << 32) | l.id; }

// A node still to put into the normal form: the input node, the negations on it, where it ends up,
// whether it is reached from the body through & and | only, and its parent's normal-form node.
struct build_entry {
    std::uint32_t in;
    std::uint8_t k;
    place where;
    bool positive;
    std::uint32_t parent;
    bool second;  // the parent's second child
};

}  // namespace

// What the engine keeps for the next rule: its buffers, emptied but not given back.
struct workspace::room {
    std::vector<nnf_node> nnf;
    std::vector<build_entry> stack;
    std::vector<rule_state> states;
    rule_state current, start;
    std::deque<std::uint32_t> definitions;
};

workspace::workspace() : room_(std::make_unique<room>()) {}
workspace::~workspace() = default;

namespace {

struct engine {
    const leaf_table& table;
    workspace::room& room;
    std::vector<nnf_node>& nnf;
    std::uint32_t body_root = none, head_root = none;
    error err = error::none;

    bool naming = false;
    std::vector<bool> named;   // naming mode: the subformula is read as its auxiliary atom
    std::vector<bool> queued;  // its definition is made (or waiting)
    std::deque<std::uint32_t>& definitions;
    std::uint64_t count = 0;  // rules made from the input rule, the dropped ones included
    std::uint64_t limit = UINT64_MAX;

    std::vector<output_rule> out;

    engine(const leaf_table& t, workspace::room& r)
        : table(t), room(r), nnf(r.nnf), definitions(r.definitions), states(r.states), current(r.current) {
        nnf.clear();
        definitions.clear();
    }

    bool classical(std::uint32_t leaf) const { return table.leaves[leaf].kind == leaf_kind::comparison; }
    bool is_atom(const lit& l) const { return l.aux || table.leaves[l.id].kind == leaf_kind::atom; }

    void set_error(error e) {
        if (err == error::none) err = e;
    }

    // Builds the normal form of the input rule, applying N1-N4 while walking down, and checks where
    // the aggregates stand.
    void build(const std::vector<node>& nodes, input_rule rule) {
        std::vector<build_entry>& stack = room.stack;
        stack.clear();
        // At most one normal-form node per input node: room taken once.
        nnf.reserve(nodes.size());
        if (rule.head != none) stack.push_back({rule.head, 0, place::head, false, none, false});
        if (rule.body != none) stack.push_back({rule.body, 0, place::body, true, none, false});
        while (!stack.empty()) {
            build_entry e = stack.back();
            stack.pop_back();
            std::uint32_t in = e.in;
            unsigned k = e.k;
            while (nodes[in].kind == node_kind::neg) {
                in = nodes[in].a;
                k = reduce_nots(k + 1, false);
            }
            auto self = static_cast<std::uint32_t>(nnf.size());
            nnf.emplace_back();
            nnf[self].parent = e.parent;
            nnf[self].positive = e.positive;
            if (e.parent == none) {
                (e.where == place::head ? head_root : body_root) = self;
            } else if (e.second) {
                nnf[e.parent].b = self;
            } else {
                nnf[e.parent].a = self;
            }
            const node& n = nodes[in];
            if (n.kind == node_kind::leaf) {
                nnf_node& l = nnf[self];
                l.kind = nkind::lit;
                l.a = n.a;
                l.nots = reduce_nots(k, classical(n.a));
                if (table.leaves[n.a].kind == leaf_kind::aggregate) {
                    if (e.where == place::head) {
                        if (l.nots > 0)
                            set_error(error::aggregate_in_head);
                        else
                            l.choice = true;
                    } else if (e.where == place::cond && l.nots == 0) {
                        set_error(error::aggregate_in_condition);
                    }
                }
                continue;
            }
            // The kind after pushing k negations in, and the negations each child gets.
            nkind kind;
            std::uint8_t ka = static_cast<std::uint8_t>(k), kb = static_cast<std::uint8_t>(k);
            if (n.kind == node_kind::implies) {
                if (k == 0)
                    kind = nkind::implies;
                else if (k == 1)
                    kind = nkind::conj, ka = 2, kb = 1;  // N4
                else
                    kind = nkind::disj, ka = 1, kb = 2;
            } else {
                bool c = n.kind == node_kind::conj;
                kind = (k == 1) != c ? nkind::conj : nkind::disj;  // N2, N3
            }
            nnf[self].kind = kind;
            place wa = e.where, wb = e.where;
            bool pos = e.positive && kind != nkind::implies;
            if (kind == nkind::implies) wa = e.where == place::body ? place::cond : place::body;
            stack.push_back({n.b, kb, wb, pos, self, true});
            stack.push_back({n.a, ka, wa, pos, self, false});
        }
        // A big rule's stack is not kept through its rewriting.
        if (stack.capacity() > workspace::kept_nodes) std::vector<build_entry>().swap(stack);
    }

    // Reads an item: a literal (true) or a connective with its two operands.
    bool read(item it, lit& l, nkind& kind, item& a, item& b) const {
        if (naming && !it.raw && named[it.n]) {
            l = {it.n, reduce_nots(it.k, false), true, false};
            return true;
        }
        const nnf_node& n = nnf[it.n];
        if (n.kind == nkind::lit) {
            l = {n.a, reduce_nots(n.nots + it.k, classical(n.a)), false, n.choice};
            return true;
        }
        a = {n.a, it.k, false};
        b = {n.b, it.k, false};
        kind = n.kind;
        if (it.k == 0) return false;
        if (n.kind == nkind::implies) {
            if (it.k == 1)
                kind = nkind::conj, a.k = 2, b.k = 1;
            else
                kind = nkind::disj, a.k = 1, b.k = 2;
        } else if (it.k == 1) {
            kind = n.kind == nkind::conj ? nkind::disj : nkind::conj;
        }
        return false;
    }

    bool grow(std::uint64_t more) {
        count += more;
        return count <= limit;
    }

    // Rules waiting to be rewritten, states[0, depth); the states past depth and `current` keep
    // their buffers for the next rules, so a copy seldom allocates.
    std::vector<rule_state>& states;
    std::size_t depth = 0;
    rule_state& current;

    rule_state& push_copy(const rule_state& s) {
        if (depth == states.size()) states.emplace_back();
        rule_state& t = states[depth++];
        t = s;
        return t;
    }

    // Rewrites one rule depth-first; false when the plain mode made too many rules.
    bool expand(const rule_state& start, std::uint32_t defines) {
        depth = 0;
        current = start;
        rule_state& s = current;
        for (bool more = true; more && err == error::none;) {
            for (;;) {
                lit l;
                nkind kind;
                item a, b;
                if (!s.body_todo.empty()) {
                    item it = s.body_todo.take_front();
                    if (read(it, l, kind, a, b)) {
                        s.body.push_back(l);
                    } else if (kind == nkind::conj) {  // B1
                        s.body_todo.push_front(b);
                        s.body_todo.push_front(a);
                    } else if (kind == nkind::disj) {  // B2
                        if (!grow(1)) return false;
                        push_copy(s).body_todo.push_front(b);
                        s.body_todo.push_front(a);
                    } else {  // B3
                        if (!grow(2)) return false;
                        rule_state& s3 = push_copy(s);
                        s3.head_todo.push_back(a);
                        s3.head_todo.push_back(negated(b));
                        push_copy(s).body_todo.push_front(b);
                        s.body_todo.push_front(negated(a));
                    }
                    continue;
                }
                if (!s.head_todo.empty()) {
                    item it = s.head_todo.take_front();
                    if (read(it, l, kind, a, b)) {
                        if (!l.aux && classical(l.id)) {  // H5, and H4 for `not c`
                            l.nots = static_cast<std::uint8_t>(1 - l.nots);
                            s.body.push_back(l);
                        } else if (l.nots > 0) {  // H4
                            l.nots = static_cast<std::uint8_t>(3 - l.nots);
                            s.body.push_back(l);
                        } else {
                            s.head.push_back(l);
                        }
                    } else if (kind == nkind::disj) {  // H1
                        s.head_todo.push_front(b);
                        s.head_todo.push_front(a);
                    } else if (kind == nkind::conj) {  // H2
                        if (!grow(1)) return false;
                        push_copy(s).head_todo.push_front(b);
                        s.head_todo.push_front(a);
                    } else {  // H3
                        if (!s.head.empty() || !s.head_todo.empty()) {
                            if (!grow(1)) return false;
                            rule_state& s2 = push_copy(s);
                            s2.body_todo.push_back(negated(b));
                            s2.head_todo.push_front(negated(a));
                        }
                        s.body_todo.push_back(a);
                        s.head_todo.push_front(b);
                    }
                    continue;
                }
                finish(s, defines);
                break;
            }
            more = depth > 0;
            if (more) std::swap(s, states[--depth]);
        }
        return true;
    }

    // Rules are mostly short: below this size a scan beats a hash table.
    static constexpr std::size_t short_rule = 16;

    // For each atom of a list, the numbers of negations it occurs with (bit n: with n nots);
    // bits 3-5 mark what a pass keeping the first of equal literals has kept.
    struct sign_table {
        const std::vector<lit>& list;
        std::unordered_map<std::uint64_t, unsigned> map;

        explicit sign_table(const std::vector<lit>& l) : list(l) {
            if (list.size() > short_rule)
                for (const lit& x : list) map[key_of(x)] |= 1u << x.nots;
        }
        unsigned signs(const lit& of) const {
            if (list.size() > short_rule) {
                auto f = map.find(key_of(of));
                return f == map.end() ? 0u : f->second & 7u;
            }
            unsigned m = 0;
            for (const lit& x : list)
                if (key_of(x) == key_of(of)) m |= 1u << x.nots;
            return m;
        }
    };

    // Keeps the first of equal literals, reading `not not L` as `L` when `fold` is set.
    static void keep_first(std::vector<lit>& ls, sign_table& t, bool fold) {
        std::size_t w = 0;
        for (std::size_t i = 0; i < ls.size(); ++i) {
            lit l = ls[i];
            if (fold && l.nots == 2) l.nots = 0;
            bool seen = false;
            if (ls.size() > short_rule) {
                unsigned& m = t.map[key_of(l)];
                seen = m & (8u << l.nots);
                m |= 8u << l.nots;
            } else {
                for (std::size_t j = 0; j < w && !seen; ++j) seen = key_of(ls[j]) == key_of(l) && ls[j].nots == l.nots;
            }
            if (!seen) ls[w++] = l;
        }
        ls.resize(w);
    }

    // S1-S4 on a rewritten rule, then out with it.
    void finish(rule_state& s, std::uint32_t defines) {
        sign_table heads(s.head);
        keep_first(s.head, heads, false);
        for (const lit& l : s.body)
            if (l.choice) set_error(error::aggregate_in_head);
        for (const lit& l : s.head)
            if (l.choice && s.head.size() > 1) set_error(error::aggregate_in_head);
        if (err != error::none) return;
        sign_table body(s.body);
        for (const lit& l : s.body) {
            unsigned m = body.signs(l);
            if ((m & 3) == 3 || (m & 6) == 6) return;  // S3
        }
        for (const lit& l : s.head)
            if (is_atom(l) && (body.signs(l) & 1)) return;  // S4
        output_rule r;
        r.defines = defines;
        // S2: `a :- not not a, B.` is `{a} :- B.`
        if (s.head.size() == 1 && is_atom(s.head[0]) && (body.signs(s.head[0]) & 4)) {
            std::uint64_t key = key_of(s.head[0]);
            std::erase_if(s.body, [&](const lit& l) { return l.nots == 2 && key_of(l) == key; });
            r.choice = true;
        }
        keep_first(s.body, body, s.head.empty());  // S1 for constraints
        r.head.reserve(s.head.size());
        r.body.reserve(s.body.size());
        for (const lit& l : s.head) r.head.push_back({l.id, l.nots, l.aux});
        for (const lit& l : s.body) r.body.push_back({l.id, l.nots, l.aux});
        if (naming) {
            for (const auto* part : {&r.head, &r.body})
                for (const literal& l : *part)
                    if (l.aux && !queued[l.id]) {
                        queued[l.id] = true;
                        definitions.push_back(l.id);
                    }
        }
        out.push_back(std::move(r));
    }

    bool expand_rule() {
        rule_state& s = room.start;
        s.body.clear();
        s.head.clear();
        s.body_todo.items.clear();
        s.head_todo.items.clear();
        if (body_root != none) s.body_todo.push_back({body_root, 0, false});
        if (head_root != none) s.head_todo.push_back({head_root, 0, false});
        return expand(s, 0);
    }
};

struct var_index {
    std::unordered_map<std::uint32_t, std::uint32_t> local;
    std::vector<std::uint32_t> first, last, id;

    std::uint32_t at(std::uint32_t v) {
        auto [it, fresh] = local.try_emplace(v, static_cast<std::uint32_t>(id.size()));
        if (fresh) {
            id.push_back(v);
            first.push_back(UINT32_MAX);
            last.push_back(0);
        }
        return it->second;
    }
};

// Naming mode: picks the subformulas to name, rewrites the rule and the definitions, and numbers
// the auxiliary atoms in output order.
void rewrite_named(engine& en, context& ctx, result& res, const options& opt) {
    const auto n = static_cast<std::uint32_t>(en.nnf.size());
    const leaf_table& table = en.table;

    // Variables: where each occurs first and last among the leaves (pre-order positions).
    var_index vars;
    std::vector<std::uint32_t> var_leaves;  // normal-form leaves that hold variables, in order
    for (std::uint32_t i = 0; i < n; ++i) {
        if (en.nnf[i].kind != nkind::lit) continue;
        std::span<const std::uint32_t> vs = table.vars_of(en.nnf[i].a);
        if (!vs.empty()) var_leaves.push_back(i);
        for (std::uint32_t v : vs) {
            std::uint32_t x = vars.at(v);
            vars.first[x] = std::min(vars.first[x], i);
            vars.last[x] = std::max(vars.last[x], i);
        }
    }
    auto declared = [&](std::uint32_t v) { return v < table.declared.size() && table.declared[v]; };

    // Bottom-up: subtree size, aggregates inside, and the span of the occurrences of the undeclared
    // variables inside (one outside the subtree means the name could be unsafe).
    std::vector<std::uint32_t> size(n, 1), umin(n, UINT32_MAX), umax(n, 0);
    std::vector<bool> holds_aggregate(n, false);
    for (std::uint32_t i = n; i-- > 0;) {
        const nnf_node& x = en.nnf[i];
        if (x.kind == nkind::lit) {
            holds_aggregate[i] = table.leaves[x.a].kind == leaf_kind::aggregate;
            for (std::uint32_t v : table.vars_of(x.a)) {
                if (declared(v)) continue;
                std::uint32_t j = vars.at(v);
                umin[i] = std::min(umin[i], vars.first[j]);
                umax[i] = std::max(umax[i], vars.last[j]);
            }
        }
        if (x.parent != none) {
            size[x.parent] += size[i];
            umin[x.parent] = std::min(umin[x.parent], umin[i]);
            umax[x.parent] = std::max(umax[x.parent], umax[i]);
            if (holds_aggregate[i]) holds_aggregate[x.parent] = true;
        }
    }

    // A subformula is named when it is the top of a chain of one connective (a chain is rewritten
    // as one n-ary connective), except the conjunction of the body and the disjunction of the head,
    // which are the rule itself.
    en.named.assign(n, false);
    en.queued.assign(n, false);
    for (std::uint32_t i = 0; i < n; ++i) {
        const nnf_node& x = en.nnf[i];
        if (x.kind == nkind::lit) continue;
        if (x.parent != none && x.kind != nkind::implies && en.nnf[x.parent].kind == x.kind) continue;
        if (i == en.body_root && x.kind == nkind::conj) continue;
        if (i == en.head_root && x.kind == nkind::disj) continue;
        if (umin[i] < i || umax[i] >= i + size[i]) continue;
        // A name defined both ways puts the subformula in a head, where an aggregate means another
        // thing.
        if (!x.positive && holds_aggregate[i]) continue;
        en.named[i] = true;
    }

    en.naming = true;
    en.limit = opt.named_base + opt.named_per_node * en.nnf.size();
    bool within = en.expand_rule();
    while (within && !en.definitions.empty() && en.err == error::none) {
        std::uint32_t g = en.definitions.front();
        en.definitions.pop_front();
        lit self{g, 0, true, false};
        rule_state to;  // G -> aux
        to.body_todo.push_back({g, 0, true});
        to.head.push_back(self);
        within = en.expand(to, g);
        if (within && !en.nnf[g].positive) {  // aux -> G
            rule_state from;
            from.body.push_back(self);
            from.head_todo.push_back({g, 0, true});
            within = en.expand(from, g);
        }
    }
    if (!within) en.set_error(error::too_large);
    if (en.err != error::none) return;

    // Numbers in output order, and the arguments of each name: all the variables of the
    // subformula, or for a name used only in bodies those that also occur outside it.
    std::vector<std::uint32_t> number(n, 0);
    std::vector<std::uint32_t> stamp(vars.id.size(), UINT32_MAX);
    auto name = [&](std::uint32_t g) {
        if (number[g]) return;
        number[g] = ctx.next_aux++;
        aux_atom a;
        a.number = number[g];
        std::uint32_t end = g + size[g];
        auto from = std::lower_bound(var_leaves.begin(), var_leaves.end(), g);
        for (auto it = from; it != var_leaves.end() && *it < end; ++it) {
            for (std::uint32_t v : table.vars_of(en.nnf[*it].a)) {
                std::uint32_t j = vars.at(v);
                if (stamp[j] == g) continue;
                stamp[j] = g;
                if (en.nnf[g].positive && vars.first[j] >= g && vars.last[j] < end) continue;
                a.vars.push_back(v);
            }
        }
        res.auxes.push_back(std::move(a));
    };
    for (output_rule& r : en.out) {
        for (auto* part : {&r.head, &r.body})
            for (literal& l : *part)
                if (l.aux) {
                    name(l.id);
                    l.id = number[l.id];
                }
        if (r.defines) r.defines = number[r.defines];
    }
}

// The distinct variables of a rule, in printing order.
void collect_vars(output_rule& r, const leaf_table& table, const std::vector<aux_atom>& auxes,
                  std::uint32_t first_aux) {
    std::vector<std::uint32_t> seen;
    // A rule has few variables: they are looked up among those seen, and by a hash set only past
    // a few (the set is filled then).
    constexpr std::size_t few = 16;
    std::unordered_set<std::uint32_t> in;
    auto add = [&](std::span<const std::uint32_t> vs) {
        for (std::uint32_t v : vs) {
            bool fresh;
            if (seen.size() < few) {
                fresh = std::find(seen.begin(), seen.end(), v) == seen.end();
            } else {
                if (in.empty()) in.insert(seen.begin(), seen.end());
                fresh = in.insert(v).second;
            }
            if (fresh) seen.push_back(v);
        }
    };
    for (const auto* part : {&r.head, &r.body})
        for (const literal& l : *part)
            add(l.aux ? std::span<const std::uint32_t>(auxes[l.id - first_aux].vars) : table.vars_of(l.id));
    r.vars = std::move(seen);
}

}  // namespace

input_rule rule_of_formula(const std::vector<node>& nodes, std::uint32_t root) {
    if (nodes[root].kind == node_kind::implies) return {nodes[root].a, nodes[root].b};
    return {none, root};
}

namespace {
result rewrite_in(const std::vector<node>& nodes, input_rule rule, const leaf_table& table, context& ctx,
                  workspace::room& room, const options& opt);
}  // namespace

result rewrite_rule(const std::vector<node>& nodes, input_rule rule, const leaf_table& table, context& ctx,
                    const options& opt) {
    workspace room;
    return rewrite_rule(nodes, rule, table, ctx, room, opt);
}

result rewrite_rule(const std::vector<node>& nodes, input_rule rule, const leaf_table& table, context& ctx,
                    workspace& room, const options& opt) {
    result res = rewrite_in(nodes, rule, table, ctx, *room.room_, opt);
    // After a big rule its room is given back: the rules after it are small, as a rule.
    if (room.room_->nnf.capacity() > workspace::kept_nodes) room.room_ = std::make_unique<workspace::room>();
    return res;
}

namespace {
result rewrite_in(const std::vector<node>& nodes, input_rule rule, const leaf_table& table, context& ctx,
                  workspace::room& room, const options& opt) {
    result res;
    engine en(table, room);
    en.build(nodes, rule);
    if (en.err != error::none) {
        res.err = en.err;
        return res;
    }
    en.count = 1;
    en.limit = opt.plain_limit;
    bool plain = en.expand_rule();
    if (en.err == error::none && !plain) {
        en.out.clear();
        en.count = 0;
        res.named = true;
        std::uint32_t first_aux = ctx.next_aux;
        rewrite_named(en, ctx, res, opt);
        if (en.err == error::none)
            for (output_rule& r : en.out) collect_vars(r, table, res.auxes, first_aux);
    } else if (en.err == error::none) {
        for (output_rule& r : en.out) collect_vars(r, table, res.auxes, 0);
    }
    res.err = en.err;
    if (res.err != error::none) {
        res.rules.clear();
        res.auxes.clear();
        return res;
    }
    res.rules = std::move(en.out);
    return res;
}

}  // namespace

const char* error_message(error e) {
    switch (e) {
    case error::aggregate_in_head: return "aggregate in a disjunctive or negated head";
    case error::aggregate_in_condition: return "aggregate in the condition of an implication inside a body";
    case error::too_large:
        return "formula makes too many rules: parts that share an undeclared variable cannot be named "
               "(declare the variable)";
    case error::none: break;
    }
    return "";
}

}  // namespace rewrite
