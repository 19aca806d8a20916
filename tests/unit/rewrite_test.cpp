// The formula-to-rules rewriting: exact output of the rewrite laws on written rules, equivalence in
// the logic of here-and-there on random formulas (brute force over every interpretation), the same
// answer sets in the auxiliary-atom mode, and formulas a million deep.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "rewrite.h"

using namespace rewrite;

namespace {

// A rule written as text, its tree, and names for its leaves and variables.
struct written {
    // Nodes refer to each other by index. The parser appends a node after its operands, so
    // children stand before their parents.
    std::vector<node> nodes;
    // A leaf's number indexes both the leaves of this table and leaf_names, so the two must grow
    // together.
    leaf_table table;
    std::vector<std::string> leaf_names;
    std::vector<std::string> var_names;
    input_rule rule;
};

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_word(char c) { return (c >= 'a' && c <= 'z') || is_upper(c) || (c >= '0' && c <= '9') || c == '_'; }

// Returns the index of a string, appending it when it is new. A new string therefore gets the size
// the list had before, which add_leaf uses to tell a new leaf from a repeated one.
std::uint32_t intern(std::vector<std::string>& names, const std::string& s) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == s) return static_cast<std::uint32_t>(i);
    names.push_back(s);
    return static_cast<std::uint32_t>(names.size() - 1);
}

// The top-level comparison operator of a leaf text, or npos.
std::size_t comparison_at(const std::string& s, std::size_t& len) {
    // Operators inside brackets belong to an argument or an aggregate element and are passed over.
    // In `X >= 2` the result is 2 with len 2; len is left unset when nothing is found.
    int depth = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '(' || c == '{') ++depth;
        if (c == ')' || c == '}') --depth;
        if (depth != 0) continue;
        if (c == '!' || c == '<' || c == '>' || c == '=') {
            len = (i + 1 < s.size() && s[i + 1] == '=') ? 2 : 1;
            return i;
        }
    }
    return std::string::npos;
}

// Equal texts share one number, so two occurrences of `a` are the same atom to the rewriter. The
// details below are worked out the first time a text is seen.
std::uint32_t add_leaf(written& w, const std::string& text) {
    std::uint32_t id = intern(w.leaf_names, text);
    if (id == w.table.leaves.size()) {
        leaf_info info;
        // The leaf's variables are a slice of the shared list, starting at its present end; the
        // size is filled in once the text has been scanned.
        info.vars_at = static_cast<std::uint32_t>(w.table.vars.size());
        std::size_t len;
        if (text.find('{') != std::string::npos)
            info.kind = leaf_kind::aggregate;
        else if (comparison_at(text, len) != std::string::npos)
            info.kind = leaf_kind::comparison;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // A capital inside a word does not start a variable: one counts only at the start of
            // the text or after a character that cannot be part of a word.
            if (!is_upper(text[i]) || (i > 0 && is_word(text[i - 1]))) continue;
            std::size_t j = i;
            while (j < text.size() && is_word(text[j])) ++j;
            std::uint32_t v = intern(w.var_names, text.substr(i, j - i));
            // The search covers this leaf's slice alone, so a variable used twice in one leaf is
            // listed once, while another leaf may list it again. The iterator is taken afresh in
            // each pass because push_back can invalidate it.
            auto own = w.table.vars.begin() + info.vars_at;
            if (std::find(own, w.table.vars.end(), v) == w.table.vars.end()) w.table.vars.push_back(v);
            // The loop's own increment then skips the character after the word, which cannot begin
            // a variable since it is not a word character.
            i = j;
        }
        info.vars_size = static_cast<std::uint32_t>(w.table.vars.size() - info.vars_at);
        w.table.leaves.push_back(info);
    }
    return id;
}

// Reads `F.`, `<- F.` or `H <- B.` with the operators of the language: `not` binds tightest,
// `&` and `|` are of equal strength and group to the left, `->` and `<-` are the weakest. Variables
// X and Y are declared. An operator-precedence reading, without recursion.
written parse(const std::string& text) {
    written w;
    // X and Y must have the indices 0 and 1: the declared flags below and the domain atoms in
    // print count on it.
    w.var_names = {"X", "Y"};
    std::string s = text;
    while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
    // A leading arrow has no left operand, so it is cut off before the operators are read and
    // remembered for the end.
    bool constraint = s.rfind("<-", 0) == 0;
    if (constraint) s = s.substr(2);
    // `open` is a marker for a parenthesis on the operator stack, not an operator to apply.
    enum op { open, neg, conj, disj, imp, rimp };
    auto strength = [](op o) { return o == neg ? 3 : (o == conj || o == disj) ? 2 : 1; };
    std::vector<std::uint32_t> values;
    std::vector<op> ops;
    // Takes the operands off the value stack, the right one first as it lies on top, and puts the
    // new node there. `H <- B` is stored as an implication with its sides exchanged, so later code
    // meets one kind of implication.
    auto apply = [&](op o) {
        node n;
        if (o == neg) {
            n = {node_kind::neg, values.back(), none};
            values.pop_back();
        } else {
            std::uint32_t b = values.back();
            values.pop_back();
            std::uint32_t a = values.back();
            values.pop_back();
            if (o == conj)
                n = {node_kind::conj, a, b};
            else if (o == disj)
                n = {node_kind::disj, a, b};
            else if (o == imp)
                n = {node_kind::implies, a, b};
            else
                n = {node_kind::implies, b, a};
        }
        w.nodes.push_back(n);
        values.push_back(static_cast<std::uint32_t>(w.nodes.size() - 1));
    };
    auto binary = [&](op o) {
        // Applying waiting operators of equal strength first is what groups to the left: `a | b &
        // c` is read as (a | b) & c. A strict comparison would group to the right.
        while (!ops.empty() && ops.back() != open && strength(ops.back()) >= strength(o)) {
            apply(ops.back());
            ops.pop_back();
        }
        ops.push_back(o);
    };
    std::size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == ' ') {
            ++i;
            continue;
        }
        if (c == '(') {
            ops.push_back(open);
            ++i;
            continue;
        }
        if (c == ')') {
            while (ops.back() != open) {
                apply(ops.back());
                ops.pop_back();
            }
            ops.pop_back();
            ++i;
            continue;
        }
        if (c == '&') {
            binary(conj);
            ++i;
            continue;
        }
        if (c == '|') {
            binary(disj);
            ++i;
            continue;
        }
        if (s.compare(i, 2, "->") == 0) {
            binary(imp);
            i += 2;
            continue;
        }
        if (s.compare(i, 2, "<-") == 0) {
            binary(rimp);
            i += 2;
            continue;
        }
        if (s.compare(i, 4, "not ") == 0) {
            // A prefix operator is pushed without applying anything, as its operand is still to
            // come. In `not not a` two of them wait and are applied from the inside out.
            ops.push_back(neg);
            i += 4;
            continue;
        }
        // A leaf runs to the next connective or closing parenthesis outside its own brackets.
        std::size_t j = i;
        int depth = 0;
        // The arrow tests need both characters, so a lone `<` stays in the leaf and `X < 2 | q`
        // gives the leaf `X < 2`. Depth keeps the closing parenthesis of `p(X)` from ending the
        // leaf.
        while (j < s.size()) {
            char d = s[j];
            if (depth == 0 &&
                (d == '&' || d == '|' || d == ')' || s.compare(j, 2, "->") == 0 || s.compare(j, 2, "<-") == 0))
                break;
            if (d == '(' || d == '{') ++depth;
            if (d == ')' || d == '}') --depth;
            ++j;
        }
        // The scan runs up to the connective, including the blank before it. Trailing blanks are
        // dropped so that `a ` and `a` are one leaf.
        std::string leaf = s.substr(i, j - i);
        while (leaf.back() == ' ') leaf.pop_back();
        w.nodes.push_back({node_kind::leaf, add_leaf(w, leaf), none});
        values.push_back(static_cast<std::uint32_t>(w.nodes.size() - 1));
        i = j;
    }
    while (!ops.empty()) {
        apply(ops.back());
        ops.pop_back();
    }
    // This waits until the whole text is read, when all variable names are known. Names beyond X
    // and Y count as undeclared.
    w.table.declared.assign(w.var_names.size(), false);
    w.table.declared[0] = w.table.declared[1] = true;
    // An input rule is a body and then a head. A constraint has no head; any other text is one
    // formula, which rule_of_formula divides.
    w.rule = constraint ? input_rule{values.back(), none} : rule_of_formula(w.nodes, values.back());
    return w;
}

// Negates a comparison by exchanging its operator and keeping the text around it: `X < 2` becomes
// `X >= 2`. The text must contain a comparison, and an operator missing from the table makes at()
// throw.
std::string complement(const std::string& s) {
    static const std::map<std::string, std::string> flip = {{"=", "!="}, {"==", "!="}, {"!=", "="}, {"<", ">="},
                                                            {"<=", ">"}, {">", "<="},  {">=", "<"}};
    std::size_t len;
    std::size_t at = comparison_at(s, len);
    return s.substr(0, at) + flip.at(s.substr(at, len)) + s.substr(at + len);
}

// Prints the rules as the translator will, with the domain atom n(V) of the declared X and Y.
std::string print(const written& w, const result& r) {
    if (r.err != error::none) return std::string("error: ") + error_message(r.err);
    // Looks up the variables of an auxiliary atom by its number. Without variables the name stands
    // bare, as in _aux2; with them it gets a list such as (X,Y). A question mark in the output
    // means that the number is not among the result's atoms.
    auto aux_text = [&](std::uint32_t number) {
        for (const aux_atom& a : r.auxes) {
            if (a.number != number) continue;
            std::string t = "_aux" + std::to_string(number);
            for (std::size_t i = 0; i < a.vars.size(); ++i)
                t += (i ? "," : "(") + w.var_names[a.vars[i]] + (i + 1 == a.vars.size() ? ")" : "");
            return t;
        }
        return std::string("?");
    };
    // Auxiliary atoms and plain leaves are numbered separately, so the aux flag must be looked at
    // before the number is used. For a comparison the collected `not` is thrown away and the
    // operator exchanged instead.
    auto lit_text = [&](const literal& l) {
        std::string t;
        for (int i = 0; i < l.nots; ++i) t += "not ";
        if (l.aux) return t + aux_text(l.id);
        const std::string& name = w.leaf_names[l.id];
        if (w.table.leaves[l.id].kind == leaf_kind::comparison) return l.nots ? complement(name) : name;
        return t + name;
    };
    // Gathers the variables of the whole written rule, not of one output rule, so a rule can carry
    // n(X) although its own literals no longer mention X.
    std::set<std::uint32_t> rule_vars;
    rule_vars.insert(w.table.vars.begin(), w.table.vars.end());
    std::string out;
    for (const output_rule& rule : r.rules) {
        std::string head, body;
        for (const literal& l : rule.head) {
            if (!head.empty()) head += "; ";
            head += lit_text(l);
        }
        if (rule.choice) head = "{" + head + "}";
        for (const literal& l : rule.body) {
            if (!body.empty()) body += ", ";
            body += lit_text(l);
        }
        // A rule that defines an auxiliary atom gets domain atoms for the variables listed with
        // it, an ordinary rule for those of the written rule. Looking at 0 and 1 alone leaves
        // undeclared variables without a domain atom.
        for (std::uint32_t v : {0u, 1u}) {
            bool in = rule.defines ? std::find(rule.vars.begin(), rule.vars.end(), v) != rule.vars.end()
                                   : rule_vars.count(v) > 0;
            if (in) body += (body.empty() ? "n(" : ", n(") + w.var_names[v] + ")";
        }
        // A rule without a body is a bare head, and one without a head starts with the arrow.
        out += (out.empty() ? "" : " ") + head + (body.empty() ? "" : head.empty() ? ":- " : " :- ") + body + ".";
    }
    return out;
}

// The context is new in each call, so auxiliary atoms start from 1 however many tests ran before.
std::string rewritten(const std::string& text, options opt = {}) {
    written w = parse(text);
    context ctx;
    return print(w, rewrite_rule(w.nodes, w.rule, w.table, ctx, opt));
}

struct golden {
    const char* input;
    const char* output;
};

// The input is printed on failure, since the comparison shows only the two outputs.
void check_table(const std::vector<golden>& cases) {
    for (const golden& g : cases) EXPECT_EQ(rewritten(g.input), g.output) << g.input;
}

}  // namespace

TEST(Rewrite, WorkedExamples) {
    // The second case shows why an implication in a body costs three rules. `p -> q` is weaker
    // than `not p | q` in here-and-there, so rules for `not p` and for `q` do not suffice; the
    // third, with p in the head and `not not q` in the body, covers the rest.
    check_table({
        {"p(X,true) | q(X,true) <- not r(X,true).", "p(X,true); q(X,true) :- not r(X,true), n(X)."},
        {"r(X,true) <- (p(X,true) -> q(X,true)) & X > 1.",
         "r(X,true) :- not p(X,true), X > 1, n(X). r(X,true) :- q(X,true), X > 1, n(X). "
         "r(X,true); p(X,true) :- X > 1, not not q(X,true), n(X)."},
        {"s(true) -> (q(2,true) | not p(1,true)).", "q(2,true) :- s(true), not not p(1,true)."},
        {"(p(X,true) -> r(X,true)) <- s(true).", "r(X,true) :- s(true), p(X,true), n(X)."},
        {"X < 2 | q(X,true) <- p(X,true).", "q(X,true) :- p(X,true), X >= 2, n(X)."},
        {"<- p(X,true) & p(Y,true) & not (X = Y).", ":- p(X,true), p(Y,true), X != Y, n(X), n(Y)."},
        {"not on(l2,true).", ":- on(l2,true)."},
        {"p(true) | not p(true).", "{p(true)}."},
        {"<- not (p(true) -> q(true)).", ":- p(true), not q(true)."},
    });
}

TEST(Rewrite, OneCasePerLaw) {
    // An empty expected output means that all rules were dropped because nothing can violate them:
    // a body that contradicts itself, or a head atom that is also in the body. The duplicate cases
    // show a difference: `not not a` beside `a` is merged in a constraint but kept when the rule
    // has a head.
    check_table({
        // N1-N4: negations pushed down to the leaves.
        {"h <- not not not a.", "h :- not a."},
        {"h <- not (a & b).", "h :- not a. h :- not b."},
        {"h <- not (a | b).", "h :- not a, not b."},
        {"h <- not (a -> b).", "h :- not not a, not b."},
        {"h <- not not (a -> b).", "h :- not a. h :- not not b."},
        // B1-B3: replacements stay in place, moved parts go last.
        {"h <- (a & b) & c.", "h :- a, b, c."},
        {"h <- a | b & c.", "h :- a, c. h :- b, c."},
        {"h <- (a -> b) & c.", "h :- not a, c. h :- b, c. h; a :- c, not not b."},
        // H1-H5.
        {"a | b <- c.", "a; b :- c."},
        {"a & b <- c.", "a :- c. b :- c."},
        {"(a -> b) | c <- d.", "b; c :- d, a. c :- d, not b, not not a."},
        {"(a -> b) <- d.", "b :- d, a."},
        {"not a | b <- c.", "b :- c, not not a."},
        {"not not a | b <- c.", "b :- c, not a."},
        {"X > 1 | not X < 0 <- p(X).", ":- p(X), X <= 1, X < 0, n(X)."},
        {"h <- not not X > 1 & not X = 2.", "h :- X > 1, X != 2, n(X)."},
        // S1-S4 and duplicates.
        {"<- not not a & not not not b.", ":- a, not b."},
        {"<- not not a & a.", ":- a."},
        {"h <- not not a & a.", "h :- not not a, a."},
        {"a | not a <- b.", "{a} :- b."},
        {"a | b | not a <- c.", "a; b :- c, not not a."},
        {"h <- a & not a.", ""},
        {"h <- not a & not not a & b.", ""},
        {"h <- X = 1 & not X = 1.", ""},
        {"a <- a & b.", ""},
        {"a | b <- c & b.", ""},
        {"h <- a & b & a.", "h :- a, b."},
        {"a | b | a <- c.", "a; b :- c."},
    });
}

TEST(Rewrite, Aggregates) {
    // An aggregate may be a rule's head when it stands there alone. An implication in a body moves
    // its condition into a head, as the third rule for `a -> b` does, so an aggregate condition is
    // refused there; under `not` it can stay in the body and passes.
    check_table({
        {"{p} & q <- r.", "{p} :- r. q :- r."},
        {"(r -> {p}) <- s.", "{p} :- s, r."},
        {"{p} | not q.", "{p} :- not not q."},
        {"h <- not 2{p} & not not 3{q}.", "h :- not 2{p}, not not 3{q}."},
        {"(2{p} -> r).", "r :- 2{p}."},
        {"q <- (not 2{p} -> r).", "q :- not not 2{p}. q :- r. q :- not not 2{p}, not not r."},
        {"{p} | q.", "error: aggregate in a disjunctive or negated head"},
        {"not {p}.", "error: aggregate in a disjunctive or negated head"},
        {"not ({p} & q).", "error: aggregate in a disjunctive or negated head"},
        {"{p} <- (a -> b).", "error: aggregate in a disjunctive or negated head"},
        {"(r -> {p}) | q.", "error: aggregate in a disjunctive or negated head"},
        {"q <- (2{p} -> r).", "error: aggregate in the condition of an implication inside a body"},
        {"q <- (2{p} & a -> r) & b.", "error: aggregate in the condition of an implication inside a body"},
    });
}

TEST(Rewrite, NamingPastTheLimit) {
    options tight;
    // With a limit of 1, naming sets in on rules small enough to write out in full.
    tight.plain_limit = 1;
    // Positive body parts are named one way, with the variables they share with the rest; an
    // undeclared variable of their own stays inside.
    EXPECT_EQ(rewritten("h(X) <- (p(X,Z) | q(X)) & s(X) & (a | b).", tight),
              "h(X) :- _aux1(X), s(X), _aux2, n(X). _aux1(X) :- p(X,Z), n(X). _aux1(X) :- q(X), n(X). "
              "_aux2 :- a. _aux2 :- b.");
    // Elsewhere both ways, with all their variables.
    EXPECT_EQ(rewritten("(a -> p(X)) | c <- d.", tight),
              "_aux1(X); c :- d, n(X). _aux1(X) :- not a, n(X). _aux1(X) :- p(X), n(X). "
              "_aux1(X); a :- not not p(X), n(X). p(X) :- _aux1(X), a, n(X).");
    // An undeclared variable shared with the outside, or an aggregate in a head part, keeps the
    // subformula plain.
    EXPECT_EQ(rewritten("h(Z) <- (p(Z) | q(Z)) & (a | b).", tight),
              "h(Z) :- p(Z), _aux1. h(Z) :- q(Z), _aux1. _aux1 :- a. _aux1 :- b.");
    // The head part with the aggregate is split plainly, while the disjunction in the body still
    // gets one name that both resulting rules share.
    EXPECT_EQ(rewritten("{p} & q <- r | s.", tight), "{p} :- _aux1. q :- _aux1. _aux1 :- r. _aux1 :- s.");

    // Numbering goes on across rules, in output order.
    written w = parse("h <- (a | b) & (c -> d).");
    context ctx;
    // The context carries the next free number from rule to rule. Starting at 7, the two names
    // take 7 and 8 and leave 9.
    ctx.next_aux = 7;
    result r = rewrite_rule(w.nodes, w.rule, w.table, ctx, tight);
    EXPECT_TRUE(r.named);
    EXPECT_EQ(print(w, r),
              "h :- _aux7, _aux8. _aux7 :- a. _aux7 :- b. _aux8 :- not c. _aux8 :- d. "
              "_aux8; c :- not not d.");
    EXPECT_EQ(ctx.next_aux, 9u);
    ASSERT_EQ(r.auxes.size(), 2u);
    EXPECT_EQ(r.auxes[0].number, 7u);
    // The field holds the number of the auxiliary atom that a rule defines, and 0 marks an
    // ordinary rule.
    EXPECT_EQ(r.rules[1].defines, 7u);
    EXPECT_EQ(r.rules[0].defines, 0u);
}

// A run gives every rule the same room: each rule comes out as it does alone, whatever came before
// it (a longer one, a refused one, one in the auxiliary-atom mode).
TEST(Rewrite, OneRoomForARunsRules) {
    options tight;
    tight.plain_limit = 1;
    const std::pair<const char*, options> rules[] = {
        {"r(X,true) <- (p(X,true) -> q(X,true)) & X > 1.", {}},
        {"{p} | q.", {}},
        {"h.", {}},
        {"h(X) <- (p(X,Z) | q(X)) & s(X) & (a | b).", tight},
        {"(a -> b) | c <- d.", {}},
        {"q <- (not 2{p} -> r).", {}},
        {"<- not (p(true) -> q(true)).", tight},
    };
    // The room is shared by all the calls, while the expected text comes from a call that is not
    // given it. Two rounds make the first rule follow the last one as well, so leftovers from any
    // of them would show.
    workspace room;
    for (int round = 0; round < 2; ++round) {
        for (const auto& [text, opt] : rules) {
            written w = parse(text);
            context ctx;
            EXPECT_EQ(print(w, rewrite_rule(w.nodes, w.rule, w.table, ctx, room, opt)), rewritten(text, opt)) << text;
        }
    }
}

TEST(Rewrite, TenBodyDisjunctionsStaySmall) {
    // Ten disjunctions of two atoms multiply out to 2^10 = 1024 rules when written plainly. With
    // names there are two rules for each disjunction and one that joins them, 21 in all.
    std::string text = "h <- (a0 | b0)";
    for (int i = 1; i < 10; ++i) text += " & (a" + std::to_string(i) + " | b" + std::to_string(i) + ")";
    written w = parse(text);
    context ctx;
    options unlimited;
    unlimited.plain_limit = UINT32_MAX;
    result plain = rewrite_rule(w.nodes, w.rule, w.table, ctx, unlimited);
    EXPECT_EQ(plain.rules.size(), 1024u);
    EXPECT_FALSE(plain.named);
    // The same context can serve again because the plain run named nothing. The ten names then use
    // 1 to 10, which leaves 11 as the next number.
    result named = rewrite_rule(w.nodes, w.rule, w.table, ctx);
    EXPECT_TRUE(named.named);
    EXPECT_EQ(named.rules.size(), 21u);
    EXPECT_EQ(ctx.next_aux, 11u);
    // 64 rules are still made plainly.
    written six = parse("h <- (a0 | b0) & (a1 | b1) & (a2 | b2) & (a3 | b3) & (a4 | b4) & (a5 | b5).");
    EXPECT_FALSE(rewrite_rule(six.nodes, six.rule, six.table, ctx).named);
}

// Here-and-there over the atoms a, b, c, d (leaves 0-3) and one comparison (leaf 4) whose value
// is the same here and there; auxiliary atoms come after the four atoms.
namespace {

constexpr unsigned atom_count = 4;
constexpr std::uint32_t comparison_leaf = 4;

// Bit i stands for atom i. In here-and-there an atom true here must be true there, so the loops
// below go through the subsets of there.
struct interpretation {
    unsigned here, there;  // here is a subset of there
    bool comparison;
};

// Variables are left out, since every leaf in these trees is ground.
leaf_table small_table() {
    leaf_table t;
    t.leaves.resize(5);
    t.leaves[comparison_leaf].kind = leaf_kind::comparison;
    return t;
}

// Children come before their parents in the trees built here.
bool formula_holds(const std::vector<node>& nodes, input_rule rule, interpretation in) {
    // One pass in index order is enough, and both worlds are worked out together because negation
    // and implication here depend on values there.
    std::vector<std::uint8_t> here(nodes.size()), there(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const node& n = nodes[i];
        bool h = false, t = false;
        switch (n.kind) {
        case node_kind::leaf:
            if (n.a == comparison_leaf)
                h = t = in.comparison;
            else
                h = (in.here >> n.a) & 1, t = (in.there >> n.a) & 1;
            break;
        // A negation looks at there alone and so has the same value in both worlds. This is what
        // keeps `not not a` apart from `a`: with a true there but not here, the first holds here
        // and the second does not.
        case node_kind::neg: h = t = !there[n.a]; break;
        case node_kind::conj: h = here[n.a] && here[n.b], t = there[n.a] && there[n.b]; break;
        case node_kind::disj: h = here[n.a] || here[n.b], t = there[n.a] || there[n.b]; break;
        // To hold here, an implication must hold there as well as here.
        case node_kind::implies:
            t = !there[n.a] || there[n.b];
            h = t && (!here[n.a] || here[n.b]);
            break;
        }
        here[i] = h, there[i] = t;
    }
    // A missing body counts as true and a missing head as false, which makes facts and constraints
    // special cases of the same test. The rule has to hold in both worlds.
    bool bh = rule.body == none || here[rule.body], bt = rule.body == none || there[rule.body];
    bool hh = rule.head != none && here[rule.head], ht = rule.head != none && there[rule.head];
    return (!bt || ht) && (!bh || hh);
}

// With one `not` the atom must be false there, with two it must be true there; the world asked
// about matters just for a plain atom. Auxiliary bits follow the four atoms: with first_aux 1,
// number 3 is bit 6.
bool literal_holds(const literal& l, bool at_here, interpretation in, std::uint32_t first_aux) {
    if (!l.aux && l.id == comparison_leaf) return l.nots ? !in.comparison : in.comparison;
    unsigned bit = l.aux ? atom_count + (l.id - first_aux) : l.id;
    bool h = (in.here >> bit) & 1, t = (in.there >> bit) & 1;
    if (l.nots == 0) return at_here ? h : t;
    return l.nots == 1 ? !t : t;
}

bool program_holds(const result& r, interpretation in, std::uint32_t first_aux) {
    for (const output_rule& rule : r.rules) {
        // Each rule is checked in both worlds, since one violated in either world is violated by
        // the interpretation.
        for (bool at_here : {false, true}) {
            bool body = true, head = false;
            for (const literal& l : rule.body) body = body && literal_holds(l, at_here, in, first_aux);
            // A choice `{a}` reads as `a or not a`. It holds there in any case, and it fails here
            // only when a is true there but not here.
            if (rule.choice)
                head = !at_here || literal_holds(rule.head[0], true, in, first_aux) ||
                       !literal_holds(rule.head[0], false, in, first_aux);
            else
                for (const literal& l : rule.head) head = head || literal_holds(l, at_here, in, first_aux);
            if (body && !head) return false;
        }
    }
    return true;
}

// Random trees: leaves, negations and the three connectives, built bottom-up.
std::uint32_t random_formula(std::vector<node>& nodes, std::mt19937& rng, unsigned binaries, unsigned negations) {
    // The pool holds the roots still to be joined. There is one leaf more than there are binary
    // connectives, and each connective takes two roots and gives back one, so exactly `binaries`
    // of them lead to a single tree.
    std::vector<std::uint32_t> pool;
    for (unsigned i = 0; i <= binaries; ++i) {
        // About one leaf in eight is the comparison.
        std::uint32_t leaf = rng() % 8 == 0 ? comparison_leaf : rng() % atom_count;
        nodes.push_back({node_kind::leaf, leaf, none});
        pool.push_back(static_cast<std::uint32_t>(nodes.size() - 1));
    }
    auto take = [&]() {
        std::size_t i = rng() % pool.size();
        std::uint32_t n = pool[i];
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
        return n;
    };
    while (pool.size() > 1 || negations > 0) {
        // With one root left, a negation is the only step that still fits; otherwise about every
        // third step is one until they run out.
        if (negations > 0 && (pool.size() == 1 || rng() % 3 == 0)) {
            std::uint32_t a = take();
            nodes.push_back({node_kind::neg, a, none});
            --negations;
        } else {
            // The two declarators are evaluated in order, so a is drawn before b and a fixed seed
            // gives the same tree.
            std::uint32_t a = take(), b = take();
            static const node_kind kinds[] = {node_kind::conj, node_kind::disj, node_kind::implies};
            nodes.push_back({kinds[rng() % 3], a, b});
        }
        pool.push_back(static_cast<std::uint32_t>(nodes.size() - 1));
    }
    return pool[0];
}

// Draws one of four shapes: a head alone, a body alone, a formula divided by rule_of_formula, or a
// separate body and head.
input_rule random_rule(std::vector<node>& nodes, std::mt19937& rng, unsigned size) {
    unsigned form = rng() % 4;
    if (form == 3) {
        // The size is the number of connectives and negations together, shared between both sides.
        // With size 7 and left 3, the body gets one connective and two negations, the head two of
        // each.
        unsigned left = rng() % (size + 1);
        std::uint32_t body = random_formula(nodes, rng, left / 2, left - left / 2);
        unsigned right = size - left;
        std::uint32_t head = random_formula(nodes, rng, right / 2 + right % 2, right / 2);
        return {body, head};
    }
    unsigned binaries = rng() % (size + 1);
    std::uint32_t f = random_formula(nodes, rng, binaries, size - binaries);
    if (form == 0) return {none, f};
    if (form == 1) return {f, none};
    return rule_of_formula(nodes, f);
}

// The answer sets (equilibrium models) over n atoms, cut down to the four atoms.
template <typename Holds>
std::set<unsigned> answer_sets(unsigned n, Holds holds) {
    std::set<unsigned> found;
    // A set t is an answer set if the pair (t, t) is a model and no proper subset h makes (h, t)
    // one.
    for (unsigned t = 0; t < (1u << n); ++t) {
        if (!holds(t, t)) continue;
        bool minimal = true;
        // Steps down through the proper subsets of t: for 5 these are 4, 1 and 0. The break at 0
        // is needed because h - 1 would wrap round and bring back t itself, which is a model and
        // would make t look not minimal. An empty t has no proper subset and skips the loop.
        for (unsigned h = (t - 1) & t; t != 0; h = (h - 1) & t) {
            if (holds(h, t)) {
                minimal = false;
                break;
            }
            if (h == 0) break;
        }
        // Auxiliary bits are masked off, so that the result can be compared with that of the input
        // rule, which knows nothing of them.
        if (minimal) found.insert(t & ((1u << atom_count) - 1));
    }
    return found;
}

// Writes a rule out for failure messages, with C for the comparison. Texts are filled in index
// order, which again needs children before parents.
std::string describe(const std::vector<node>& nodes, input_rule rule) {
    std::vector<std::string> text(nodes.size());
    const char* names[] = {"a", "b", "c", "d", "C"};
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const node& n = nodes[i];
        if (n.kind == node_kind::leaf)
            text[i] = names[n.a];
        else if (n.kind == node_kind::neg)
            text[i] = "not " + text[n.a];
        else {
            const char* op = n.kind == node_kind::conj ? " & " : n.kind == node_kind::disj ? " | " : " -> ";
            text[i] = "(" + text[n.a] + op + text[n.b] + ")";
        }
    }
    return (rule.head == none ? "" : text[rule.head]) + " <- " + (rule.body == none ? "" : text[rule.body]);
}

}  // namespace

TEST(RewriteProperty, PlainOutputIsStronglyEquivalent) {
    // The fixed seed repeats the same 3000 rules in each run, so a failure can be reproduced.
    std::mt19937 rng(20261222);
    leaf_table table = small_table();
    options unlimited;
    // The largest limit keeps names out. Both sides then speak of the same atoms and can be
    // compared interpretation by interpretation.
    unlimited.plain_limit = UINT32_MAX;
    for (int round = 0; round < 3000; ++round) {
        std::vector<node> nodes;
        input_rule rule = random_rule(nodes, rng, 1 + rng() % 9);
        context ctx;
        result r = rewrite_rule(nodes, rule, table, ctx, unlimited);
        ASSERT_EQ(r.err, error::none);
        ASSERT_FALSE(r.named);
        // Four atoms give 3^4 = 81 pairs of here within there, and 162 interpretations with the
        // two values of the comparison. As in answer_sets, the inner loop must stop at 0 before
        // the subtraction wraps.
        for (unsigned there = 0; there < 16; ++there)
            for (unsigned here = there;; here = (here - 1) & there) {
                for (bool c : {false, true}) {
                    interpretation in{here, there, c};
                    ASSERT_EQ(formula_holds(nodes, rule, in), program_holds(r, in, 1))
                        << describe(nodes, rule) << " at here " << here << " there " << there << " C " << c;
                }
                if (here == 0) break;
            }
    }
}

TEST(RewriteProperty, NamedOutputHasTheSameAnswerSets) {
    std::mt19937 rng(7);
    leaf_table table = small_table();
    options naming;
    // A limit of 0 asks for names as early as possible. Rules that still come out without any are
    // skipped, and the count at the end makes sure that enough were left to test.
    naming.plain_limit = 0;
    int named = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<node> nodes;
        input_rule rule = random_rule(nodes, rng, 1 + rng() % 7);
        context ctx;
        result r = rewrite_rule(nodes, rule, table, ctx, naming);
        ASSERT_EQ(r.err, error::none);
        if (!r.named) continue;
        ++named;
        auto n = static_cast<unsigned>(atom_count + r.auxes.size());
        // Bounds the brute force: 14 atoms already mean 3^14, nearly five million, pairs of here
        // and there in the worst case.
        ASSERT_LE(n, 14u);
        bool c = rng() % 2;
        // A rule taken by itself can have the same answer sets and still act differently inside a
        // program. So both forms are also given the same random facts and choices.
        for (int trial = 0; trial < 4; ++trial) {
            // Each atom a fact, a free choice `{a}.`, or nothing.
            unsigned facts = 0, choices = 0;
            for (unsigned a = 0; a < atom_count; ++a) {
                unsigned pick = rng() % 3;
                if (pick == 1) facts |= 1u << a;
                if (pick == 2) choices |= 1u << a;
            }
            // A fact must be true here, and then it is true there as well. A choice atom rules out
            // just those pairs where it is true there but not here, the same reading as in
            // program_holds.
            auto context_holds = [&](unsigned h, unsigned t) { return (facts & ~h) == 0 && (choices & t & ~h) == 0; };
            auto expected = answer_sets(atom_count, [&](unsigned h, unsigned t) {
                return context_holds(h, t) && formula_holds(nodes, rule, {h, t, c});
            });
            // The 1 is the first auxiliary number, which fits because the context was new for this
            // rule.
            auto got = answer_sets(n, [&](unsigned h, unsigned t) {
                return context_holds(h, t) && program_holds(r, {h, t, c}, 1);
            });
            ASSERT_EQ(expected, got) << describe(nodes, rule) << " facts " << facts << " choices " << choices << " C "
                                     << c;
        }
    }
    EXPECT_GT(named, 200);
}

namespace {

// Deep enough that a walk recursing once per level could exhaust the call stack.
constexpr std::uint32_t deep = 1000000;

// n distinct atoms, leaf i being atom i.
leaf_table atoms(std::uint32_t n) {
    leaf_table t;
    t.leaves.resize(n);
    return t;
}

// a0 op (a1 op (... op a(n-1))) or the same grouped to the left; leaf i is the node i.
std::uint32_t chain(std::vector<node>& nodes, node_kind kind, std::uint32_t n, bool to_the_left) {
    // The leaves take the numbers 0 to n-1 and the connectives follow. For n = 3 grouped to the
    // right, node 3 joins leaves 1 and 2, and node 4 joins leaf 0 and node 3; children still come
    // first.
    for (std::uint32_t i = 0; i < n; ++i) nodes.push_back({node_kind::leaf, i, none});
    std::uint32_t top = to_the_left ? 0 : n - 1;
    for (std::uint32_t i = 1; i < n; ++i) {
        nodes.push_back(to_the_left ? node{kind, top, i} : node{kind, n - 1 - i, top});
        top = static_cast<std::uint32_t>(nodes.size() - 1);
    }
    return top;
}

}  // namespace

TEST(RewriteDeep, NegationChain) {
    for (std::uint32_t nots : {deep, deep + 1}) {
        // Each new node negates the one before it, so a node's index is also the number of
        // negations above the atom, and the root is the node `nots`.
        std::vector<node> nodes{{node_kind::leaf, 0, none}};
        for (std::uint32_t i = 0; i < nots; ++i) nodes.push_back({node_kind::neg, i, none});
        context ctx;
        leaf_table table = atoms(2);
        result fact = rewrite_rule(nodes, {none, nots}, table, ctx);
        ASSERT_EQ(fact.rules.size(), 1u);
        // not^(2k) a is not not a: `:- not a.`; not^(2k+1) a is not a: `:- a.`
        EXPECT_TRUE(fact.rules[0].head.empty());
        ASSERT_EQ(fact.rules[0].body.size(), 1u);
        EXPECT_EQ(fact.rules[0].body[0].nots, nots % 2 ? 0 : 1);
        // A second atom becomes node nots + 1 and serves as the head. In a body an even chain
        // shrinks to two negations and not to none, as `not not a` is weaker than `a`.
        nodes.push_back({node_kind::leaf, 1, none});
        result body = rewrite_rule(nodes, {nots, nots + 1}, table, ctx);
        ASSERT_EQ(body.rules.size(), 1u);
        EXPECT_EQ(body.rules[0].body[0].nots, nots % 2 ? 1 : 2);
    }
}

TEST(RewriteDeep, ConjunctionBody) {
    // One atom more than the chain needs, for the head.
    leaf_table table = atoms(deep + 1);
    for (bool left : {true, false}) {
        std::vector<node> nodes;
        std::uint32_t body = chain(nodes, node_kind::conj, deep, left);
        nodes.push_back({node_kind::leaf, deep, none});
        context ctx;
        result r = rewrite_rule(nodes, {body, static_cast<std::uint32_t>(nodes.size() - 1)}, table, ctx);
        ASSERT_EQ(r.rules.size(), 1u);
        ASSERT_EQ(r.rules[0].body.size(), deep);
        // Both groupings must give the leaves in written order. ASSERT stops at the first
        // mismatch, where EXPECT could report a million.
        for (std::uint32_t i = 0; i < deep; ++i) ASSERT_EQ(r.rules[0].body[i].id, i);
    }
}

TEST(RewriteDeep, NestedImplications) {
    leaf_table table = atoms(deep);
    std::vector<node> right, left;
    std::uint32_t to_the_right = chain(right, node_kind::implies, deep, false);
    std::uint32_t to_the_left = chain(left, node_kind::implies, deep, true);
    context ctx;
    // a0 -> (a1 -> ...) is one rule, a(n-1) :- a0, ..., a(n-2).
    result fact = rewrite_rule(right, rule_of_formula(right, to_the_right), table, ctx);
    ASSERT_EQ(fact.rules.size(), 1u);
    EXPECT_EQ(fact.rules[0].body.size(), deep - 1);
    EXPECT_EQ(fact.rules[0].head[0].id, deep - 1);
    // ((a0 -> a1) -> ...) -> a(n-1) needs auxiliary atoms, a few rules for each implication; so
    // does (a0 -> (a1 -> ...)) -> a0, here a tenth as deep to spare the sanitizer build.
    std::vector<node> shorter;
    std::uint32_t in_body = chain(shorter, node_kind::implies, deep / 10, false);
    // The second entry has leaf 0 both as the chain's first condition and as the head. The vectors
    // are passed by pointer to spare copying a million nodes.
    for (auto [nodes, rule, n] : {std::tuple{&left, rule_of_formula(left, to_the_left), deep},
                                  std::tuple{&shorter, input_rule{in_body, 0}, deep / 10}}) {
        result r = rewrite_rule(*nodes, rule, table, ctx);
        ASSERT_EQ(r.err, error::none);
        EXPECT_TRUE(r.named);
        // The bound grows with n, so an output that multiplies out the nested implications would
        // fail it.
        EXPECT_LE(r.rules.size(), 5u * n);
    }
}

TEST(RewriteDeep, LongChainsPastTheLimit) {
    constexpr std::uint32_t n = deep / 10;
    leaf_table table = atoms(n + 1);
    std::vector<node> nodes;
    std::uint32_t disjunction = chain(nodes, node_kind::disj, n, true);
    nodes.push_back({node_kind::leaf, n, none});
    auto h = static_cast<std::uint32_t>(nodes.size() - 1);
    context ctx;
    // h <- a0 | ...: one name, a rule per disjunct.
    result body = rewrite_rule(nodes, {disjunction, h}, table, ctx);
    // The n disjuncts define one auxiliary atom, and one more rule uses it for h.
    EXPECT_TRUE(body.named);
    EXPECT_EQ(body.rules.size(), n + 1);
    // a0 & ... <- (a0 & ...) | a(n): a rule per conjunct, not one with a copy of the body each.
    std::vector<node> both;
    std::uint32_t conjunction = chain(both, node_kind::conj, n, false);
    both.push_back({node_kind::leaf, n, none});
    // The size is read before the new node is appended, so it points at the leaf just added. The
    // conjunction's root is used twice, inside the body and as the head, so the nodes form a
    // shared graph and not a strict tree.
    both.push_back({node_kind::disj, conjunction, static_cast<std::uint32_t>(both.size() - 1)});
    result head = rewrite_rule(both, {static_cast<std::uint32_t>(both.size() - 1), conjunction}, table, ctx);
    EXPECT_TRUE(head.named);
    // Literals are counted because the number of rules would not show copied bodies. A body copied
    // into each of the 100000 rules would come to about 10^10 literals, against the million
    // allowed here.
    std::size_t literals = 0;
    for (const output_rule& r : head.rules) literals += r.head.size() + r.body.size();
    EXPECT_LE(literals, 10u * n);
}
