// Derivations' pure parts: the rules of a program that are followed, how they are taken apart, and the
// tree read back from labels, which never rests an atom on itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solve/derivation.h"

namespace {
using derivation::head_kind;
using derivation::literal_kind;

// The lines of a program that are followed, by their number.
std::vector<std::size_t> followed(const std::string& program) {
    std::vector<std::size_t> lines;
    for (const derivation::rule& r : derivation::read_rules(program)) lines.push_back(r.line);
    return lines;
}

TEST(Derivation, FollowsRulesOfOneLineWithAHead) {
    std::string program =
        "boolean(true;false).\n"            // 0: a fact with a pool
        ":- a(true).\n"                      // 1: a constraint
        "% a comment.\n"                     // 2
        "#show a/1.\n"                       // 3: a directive
        "s :-\n"                             // 4: a rule over two lines
        "  r(\"a, b :- c\").\n"              // 5
        "r(\"a, b :- c\") :- q.\n"           // 6: a string holding the separators
        "#script (python)\n"                 // 7: a script, whose lines may end with a period
        "x = 1.\n"                           // 8
        "#end.\n"                            // 9
        "a :- p(X) : q(X).\n"                // 10: a conditional literal
        "{a(X,Y) : b(Y)} :- c(X).\n";        // 11
    EXPECT_EQ(followed(program), (std::vector<std::size_t>{0, 6, 11}));
}

TEST(Derivation, TakesRulesApart) {
    std::vector<derivation::rule> rules = derivation::read_rules(
        "p(X) :- q(X,Y), not r(Y), not not s, X < 3, t(1;2).\n"
        "{a(X,Y) : b(Y)} :- c(X).\n"
        "a(X) ; b :- n(X).\n"
        "n(X) :- X = #count{ Y : p(Y) }, X > 1.\n");
    ASSERT_EQ(rules.size(), 4u);

    const derivation::rule& normal = rules[0];
    EXPECT_EQ(normal.kind, head_kind::atom);
    EXPECT_EQ(normal.variables, (std::vector<std::string>{"X", "Y"}));
    std::vector<literal_kind> kinds;
    std::vector<std::string> atoms;
    for (const derivation::literal& l : normal.body) {
        kinds.push_back(l.kind);
        atoms.push_back(l.atom);
    }
    EXPECT_EQ(kinds, (std::vector<literal_kind>{literal_kind::atom, literal_kind::negative,
                                                literal_kind::double_negative, literal_kind::other,
                                                literal_kind::atom}));
    EXPECT_EQ(atoms, (std::vector<std::string>{"q(X,Y)", "r(Y)", "s", "", "t(1;2)"}));
    EXPECT_TRUE(normal.body[4].pooled);

    const derivation::rule& choice = rules[1];
    EXPECT_EQ(choice.kind, head_kind::choice);
    EXPECT_EQ(choice.variables, (std::vector<std::string>{"X"}));
    ASSERT_EQ(choice.heads.size(), 1u);
    EXPECT_EQ(choice.heads[0].atom, "a(X,Y)");
    EXPECT_EQ(choice.heads[0].locals, (std::vector<std::string>{"Y"}));
    ASSERT_EQ(choice.heads[0].condition.size(), 1u);
    EXPECT_EQ(choice.heads[0].condition[0].atom, "b(Y)");

    EXPECT_EQ(rules[2].kind, head_kind::disjunction);
    EXPECT_EQ(rules[2].heads.size(), 2u);
    // An aggregate's own variables are not the rule's.
    EXPECT_EQ(rules[3].variables, (std::vector<std::string>{"X"}));
}

TEST(Derivation, NoAtomRestsOnItself) {
    // a and b give each other; a is also given by c, a fact. The labels come in an order that puts
    // the circular instances first, as an answer may.
    std::vector<derivation::rule> rules = derivation::read_rules("a :- b.\nb :- a.\na :- c.\nc.\n");
    ASSERT_EQ(rules.size(), 4u);
    std::vector<std::string> labels = {"__modasp_why(0,0,a,(),(b,),())", "__modasp_why(1,0,b,(),(a,),())",
                                       "__modasp_why(2,0,a,(),(c,),())", "__modasp_why(3,0,c,(),(),())",
                                       "__modasp_holds"};
    derivation::answer_why why = derivation::explain_atom(rules, labels, "b");
    ASSERT_TRUE(why.holds);
    const auto& nodes = why.derivation.nodes;
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].atom, "b");
    ASSERT_EQ(nodes[0].children, (std::vector<std::size_t>{1}));
    EXPECT_EQ(nodes[1].atom, "a");
    EXPECT_EQ(nodes[1].rule, 2u);  // by c, not by b
    ASSERT_EQ(nodes[1].children, (std::vector<std::size_t>{2}));
    EXPECT_EQ(nodes[2].atom, "c");
    EXPECT_TRUE(nodes[2].children.empty());
}

TEST(Derivation, AtomsOfACycleAloneHaveNoTree) {
    // What only a cycle gives (an answer of a program not followed whole) has no derivation.
    std::vector<derivation::rule> rules = derivation::read_rules("a :- b.\nb :- a.\n");
    derivation::answer_why why = derivation::explain_atom(
        rules, {"__modasp_why(0,0,a,(),(b,),())", "__modasp_why(1,0,b,(),(a,),())", "__modasp_holds"}, "a");
    EXPECT_TRUE(why.holds);
    EXPECT_TRUE(why.derivation.nodes.empty());
}

}  // namespace
