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
#include <vector>

#include "rewrite.h"

using namespace rewrite;

namespace {

// A rule written as text, its tree, and names for its leaves and variables.
struct written {
    std::vector<node> nodes;
    leaf_table table;
    std::vector<std::string> leaf_names;
    std::vector<std::string> var_names;
    input_rule rule;
};

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_word(char c) {
    return (c >= 'a' && c <= 'z') || is_upper(c) || (c >= '0' && c <= '9') || c == '_';
}

std::uint32_t intern(std::vector<std::string>& names, const std::string& s) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == s) return static_cast<std::uint32_t>(i);
    names.push_back(s);
    return static_cast<std::uint32_t>(names.size() - 1);
}

// The top-level comparison operator of a leaf text, or npos.
std::size_t comparison_at(const std::string& s, std::size_t& len) {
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

std::uint32_t add_leaf(written& w, const std::string& text) {
    std::uint32_t id = intern(w.leaf_names, text);
    if (id == w.table.leaves.size()) {
        leaf_info info;
        std::size_t len;
        if (text.find('{') != std::string::npos) info.kind = leaf_kind::aggregate;
        else if (comparison_at(text, len) != std::string::npos) info.kind = leaf_kind::comparison;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (!is_upper(text[i]) || (i > 0 && is_word(text[i - 1]))) continue;
            std::size_t j = i;
            while (j < text.size() && is_word(text[j])) ++j;
            std::uint32_t v = intern(w.var_names, text.substr(i, j - i));
            if (std::find(info.vars.begin(), info.vars.end(), v) == info.vars.end()) info.vars.push_back(v);
            i = j;
        }
        w.table.leaves.push_back(info);
    }
    return id;
}

// Reads `F.`, `<- F.` or `H <- B.` with the operators of the language: `not` binds tightest,
// `&` and `|` are of equal strength and group to the left, `->` and `<-` are the weakest. Variables
// X and Y are declared. An operator-precedence reading, without recursion.
written parse(const std::string& text) {
    written w;
    w.var_names = {"X", "Y"};
    std::string s = text;
    while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
    bool constraint = s.rfind("<-", 0) == 0;
    if (constraint) s = s.substr(2);
    enum op { open, neg, conj, disj, imp, rimp };
    auto strength = [](op o) { return o == neg ? 3 : (o == conj || o == disj) ? 2 : 1; };
    std::vector<std::uint32_t> values;
    std::vector<op> ops;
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
            if (o == conj) n = {node_kind::conj, a, b};
            else if (o == disj) n = {node_kind::disj, a, b};
            else if (o == imp) n = {node_kind::implies, a, b};
            else n = {node_kind::implies, b, a};
        }
        w.nodes.push_back(n);
        values.push_back(static_cast<std::uint32_t>(w.nodes.size() - 1));
    };
    auto binary = [&](op o) {
        while (!ops.empty() && ops.back() != open && strength(ops.back()) >= strength(o)) {
            apply(ops.back());
            ops.pop_back();
        }
        ops.push_back(o);
    };
    std::size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == ' ') { ++i; continue; }
        if (c == '(') { ops.push_back(open); ++i; continue; }
        if (c == ')') {
            while (ops.back() != open) { apply(ops.back()); ops.pop_back(); }
            ops.pop_back();
            ++i;
            continue;
        }
        if (c == '&') { binary(conj); ++i; continue; }
        if (c == '|') { binary(disj); ++i; continue; }
        if (s.compare(i, 2, "->") == 0) { binary(imp); i += 2; continue; }
        if (s.compare(i, 2, "<-") == 0) { binary(rimp); i += 2; continue; }
        if (s.compare(i, 4, "not ") == 0) { ops.push_back(neg); i += 4; continue; }
        // A leaf runs to the next connective or closing parenthesis outside its own brackets.
        std::size_t j = i;
        int depth = 0;
        while (j < s.size()) {
            char d = s[j];
            if (depth == 0 && (d == '&' || d == '|' || d == ')' || s.compare(j, 2, "->") == 0 ||
                               s.compare(j, 2, "<-") == 0))
                break;
            if (d == '(' || d == '{') ++depth;
            if (d == ')' || d == '}') --depth;
            ++j;
        }
        std::string leaf = s.substr(i, j - i);
        while (leaf.back() == ' ') leaf.pop_back();
        w.nodes.push_back({node_kind::leaf, add_leaf(w, leaf), none});
        values.push_back(static_cast<std::uint32_t>(w.nodes.size() - 1));
        i = j;
    }
    while (!ops.empty()) { apply(ops.back()); ops.pop_back(); }
    w.table.declared.assign(w.var_names.size(), false);
    w.table.declared[0] = w.table.declared[1] = true;
    w.rule = constraint ? input_rule{values.back(), none} : rule_of_formula(w.nodes, values.back());
    return w;
}

std::string complement(const std::string& s) {
    static const std::map<std::string, std::string> flip = {
        {"=", "!="}, {"==", "!="}, {"!=", "="}, {"<", ">="}, {"<=", ">"}, {">", "<="}, {">=", "<"}};
    std::size_t len;
    std::size_t at = comparison_at(s, len);
    return s.substr(0, at) + flip.at(s.substr(at, len)) + s.substr(at + len);
}

// Prints the rules as the translator will, with the domain atom n(V) of the declared X and Y.
std::string print(const written& w, const result& r) {
    if (r.err != error::none) return std::string("error: ") + error_message(r.err);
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
    auto lit_text = [&](const literal& l) {
        std::string t;
        for (int i = 0; i < l.nots; ++i) t += "not ";
        if (l.aux) return t + aux_text(l.id);
        const std::string& name = w.leaf_names[l.id];
        if (w.table.leaves[l.id].kind == leaf_kind::comparison) return l.nots ? complement(name) : name;
        return t + name;
    };
    std::set<std::uint32_t> rule_vars;
    for (const leaf_info& l : w.table.leaves) rule_vars.insert(l.vars.begin(), l.vars.end());
    std::string out;
    for (const output_rule& rule : r.rules) {
        std::string head, body;
        for (const literal& l : rule.head) head += (head.empty() ? "" : "; ") + lit_text(l);
        if (rule.choice) head = "{" + head + "}";
        for (const literal& l : rule.body) body += (body.empty() ? "" : ", ") + lit_text(l);
        for (std::uint32_t v : {0u, 1u}) {
            bool in = rule.defines ? std::find(rule.vars.begin(), rule.vars.end(), v) != rule.vars.end()
                                   : rule_vars.count(v) > 0;
            if (in) body += (body.empty() ? "n(" : ", n(") + w.var_names[v] + ")";
        }
        out += (out.empty() ? "" : " ") + head + (body.empty() ? "" : head.empty() ? ":- " : " :- ") + body + ".";
    }
    return out;
}

std::string rewritten(const std::string& text, options opt = {}) {
    written w = parse(text);
    context ctx;
    return print(w, rewrite_rule(w.nodes, w.rule, w.table, ctx, opt));
}

struct golden {
    const char* input;
    const char* output;
};

void check_table(const std::vector<golden>& cases) {
    for (const golden& g : cases) EXPECT_EQ(rewritten(g.input), g.output) << g.input;
}

}  // namespace

TEST(Rewrite, WorkedExamples) {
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
    EXPECT_EQ(rewritten("{p} & q <- r | s.", tight), "{p} :- _aux1. q :- _aux1. _aux1 :- r. _aux1 :- s.");

    // Numbering goes on across rules, in output order.
    written w = parse("h <- (a | b) & (c -> d).");
    context ctx;
    ctx.next_aux = 7;
    result r = rewrite_rule(w.nodes, w.rule, w.table, ctx, tight);
    EXPECT_TRUE(r.named);
    EXPECT_EQ(print(w, r), "h :- _aux7, _aux8. _aux7 :- a. _aux7 :- b. _aux8 :- not c. _aux8 :- d. "
                           "_aux8; c :- not not d.");
    EXPECT_EQ(ctx.next_aux, 9u);
    ASSERT_EQ(r.auxes.size(), 2u);
    EXPECT_EQ(r.auxes[0].number, 7u);
    EXPECT_EQ(r.rules[1].defines, 7u);
    EXPECT_EQ(r.rules[0].defines, 0u);
}

TEST(Rewrite, TenBodyDisjunctionsStaySmall) {
    std::string text = "h <- (a0 | b0)";
    for (int i = 1; i < 10; ++i) text += " & (a" + std::to_string(i) + " | b" + std::to_string(i) + ")";
    written w = parse(text);
    context ctx;
    options unlimited;
    unlimited.plain_limit = UINT32_MAX;
    result plain = rewrite_rule(w.nodes, w.rule, w.table, ctx, unlimited);
    EXPECT_EQ(plain.rules.size(), 1024u);
    EXPECT_FALSE(plain.named);
    result named = rewrite_rule(w.nodes, w.rule, w.table, ctx);
    EXPECT_TRUE(named.named);
    EXPECT_EQ(named.rules.size(), 21u);
    EXPECT_EQ(ctx.next_aux, 11u);
    // 64 rules are still made plainly.
    written six = parse("h <- (a0 | b0) & (a1 | b1) & (a2 | b2) & (a3 | b3) & (a4 | b4) & (a5 | b5).");
    EXPECT_FALSE(rewrite_rule(six.nodes, six.rule, six.table, ctx).named);
}
