// The checker as a consumer of a session: everything it learns of a model is its own, so one run
// leaves nothing behind for the next, and two runs at once do not see each other's declarations.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "check/check.h"
#include "library/run.h"
#include "modasp/modasp.hpp"
#include "session/session.h"

namespace {
// A model in which every table of the checker holds something that would change the judgement of
// the other model: a sort, objects, constants.
const char declaring[] =
    ":- sorts node.\n"
    ":- objects 1..3 :: node.\n"
    ":- constants f :: boolean; g(node) :: boolean.\n"
    "g(4) <- f.\n";
// The same constants again, over a sort that only the first model declares.
const char redeclaring[] =
    ":- constants f :: boolean; g(node) :: boolean.\n"
    "g(4) <- h.\n";

const std::vector<std::string> declaring_says = {
    "4:3-3 4 is not in node (argument 1 of g/1)",
};
// Were the first model's tables still there: f/0 and g/1 declared again, 4 outside node, and no
// word about the sort.
const std::vector<std::string> redeclaring_says = {
    "1:30-33 sort node is not declared",
    "2:9-9 h/0 is not declared and occurs in no head",
};

// The warnings of one checked run, as "LINE:COL-END TEXT", each fix after it as
// "fix LINE:COL-END_LINE:END_COL REPLACEMENT".
std::vector<std::string> check(const char* input, std::size_t size) {
    translation_options opt;
    opt.positioned = true;
    opt.print_program = false;
    // Partial functions: the models here have booleans with rules for true alone, which the
    // total-function check would add to every run.
    opt.partial = true;
    std::string program;
    output out(&program);
    session s(opt, out);
    s.diag.warnings.enable_all(true);
    s.diag.keep_source = true;
    s.diag.collect(true);
    checker c(s);
    s.consumers.push_back(&c);
    s.run(input_source{-1, input, size}, parse_for_mode);
    std::vector<std::string> said;
    for (const message& m : s.diag.all()) {
        said.push_back(std::to_string(m.where.line) + ':' + std::to_string(m.where.column) + '-' +
                       std::to_string(m.where.end_column) + ' ' + m.text);
        for (const fix& f : m.fixes)
            said.push_back("fix " + std::to_string(f.line) + ':' + std::to_string(f.column) + '-' +
                           std::to_string(f.end_line) + ':' + std::to_string(f.end_column) + ' ' + f.replacement);
    }
    return said;
}

template <std::size_t N>
std::vector<std::string> check(const char (&input)[N]) {
    return check(input, N - 1);
}
}  // namespace

TEST(Checker, NextRunStartsEmpty) {
    EXPECT_EQ(check(declaring), declaring_says);
    EXPECT_EQ(check(redeclaring), redeclaring_says);
    EXPECT_EQ(check(declaring), declaring_says);
}

TEST(Checker, RunsAtOnceKeepTheirOwnTables) {
    std::vector<std::string> first, second;
    bool first_same = true, second_same = true;
    std::thread a([&] {
        for (int i = 0; i < 200 && first_same; ++i) first_same = check(declaring) == declaring_says;
    });
    std::thread b([&] {
        for (int i = 0; i < 200 && second_same; ++i) second_same = check(redeclaring) == redeclaring_says;
    });
    a.join();
    b.join();
    EXPECT_TRUE(first_same);
    EXPECT_TRUE(second_same);
}

// A name that no declaration makes an object gets the one candidate one edit away as its fix: the
// span of the name as written and the replacement, exactly what an editor puts in its place.
TEST(Checker, SuggestsTheOneCandidateOneEditAway) {
    const char model[] =
        ":- sorts talk; place.\n"
        ":- objects t1, t2 :: talk; side, main, mail :: place.\n"
        ":- constants where(talk) :: place; popular(talk) :: boolean.\n"
        ":- variables T :: talk.\n"
        "where(T) = sdie.\n"                 // a swap: side
        "where(t1) = maim.\n"                // main and mail are both one edit away: no fix
        "popular(t) <- where(T) = sidee.\n"  // t1, t2 and T are one edit away; T only by case
        "popular(t2) = yes.\n";              // nothing near
    EXPECT_EQ(check(model),
              (std::vector<std::string>{
                  "5:12-15 sdie is no declared object (the value sort of where/1 is place): did you mean side?",
                  "fix 5:12-5:15 side",
                  "6:13-16 maim is no declared object (the value sort of where/1 is place)",
                  "7:9-9 t is no declared object (argument 1 of popular/1 is in talk): did you mean T?",
                  "fix 7:9-7:9 T",
                  "7:26-30 sidee is no declared object (the value sort of where/1 is place): did you mean side?",
                  "fix 7:26-7:30 side",
                  "8:15-17 yes is no declared object (the value sort of popular/1 is boolean)",
              }));
}

// Suggestions are looked for in the first 64 findings of a class as the checker reads them, and it
// reads the operands of a sum last first: of 70 misspelt arguments in one sum, the last 64 written
// get their fix and the first 6 none, while the messages stay in input order.
TEST(Checker, SuggestionsGoToTheFirstFindingsRead) {
    std::string model =
        ":- sorts talk.\n"
        ":- objects alpha :: talk.\n"
        ":- constants n(talk) :: talk; p :: boolean.\n"
        "p <- ";
    for (int i = 0; i < 70; ++i) model += i ? " + n(alpah)" : "n(alpah)";
    model += " > 3.\n";
    std::vector<std::string> said = check(model.data(), model.size());
    std::vector<bool> suggested;
    for (const std::string& line : said) {
        // Each n(alpah) is also a constant used as a number.
        if (line.find("alpah is no declared object (argument 1 of n/1 is in talk)") == std::string::npos) continue;
        suggested.push_back(line.find("did you mean alpha?") != std::string::npos);
    }
    ASSERT_EQ(suggested.size(), 70u);
    EXPECT_EQ(std::count(suggested.begin(), suggested.begin() + 6, true), 0);
    EXPECT_EQ(std::count(suggested.begin() + 6, suggested.end(), true), 64);
}

// Every other fix, as an editor applies it: the span it replaces and the text put there. After the
// edit the mistake is gone, so the fixed text must be exactly the one a user would write.
TEST(Checker, FixesReplaceExactlyTheOffendingText) {
    struct row {
        const char* model;
        std::string fix;  // "fix LINE:COL-END_LINE:END_COL REPLACEMENT", the run's only one
    };
    const char* header =
        ":- sorts talk; place.\n"
        ":- objects t1 :: talk; side, main :: place.\n"
        ":- constants where(talk) :: place; seen(talk) :: boolean.\n"
        ":- variables T :: talk.\n";
    const row rows[] = {
        {"seen(T) <- where(T) == side.\n", "fix 5:21-5:22 ="},           // compare: "==" becomes "="
        {"#show where/1.\n", "fix 5:7-5:13 where/2"},                    // show: the atoms' arity
        {"seen(T) :- where(T) = side.\n", "fix 5:9-5:10 <-"},            // ':-' for '<-'
        {"seen(T) <- where(T) = side, seen(t1).\n", "fix 5:27-5:27 &"},  // ',' for '&'
        {":- objects x :: Talk.\n", "fix 5:17-5:20 talk"},               // a capitalised sort
        {":- where(T) = side.\n", "fix 5:1-5:2 <-"},                     // a constraint after ':-'
        {"seen(T) <- where(T) = side <- seen(t1) :- seen(T).\n", ""},    // ':-' after '<-': a hint, no fix
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.model);
        std::string model = std::string(header) + r.model;
        std::vector<std::string> fixes;
        for (const std::string& said : check(model.data(), model.size()))
            if (said.rfind("fix ", 0) == 0) fixes.push_back(said);
        EXPECT_EQ(fixes, r.fix.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.fix});
    }
}

// An editor reads the fix through the library: the misspelt object's span and its replacement.
TEST(Checker, FixOfAMisspeltObjectThroughTheLibrary) {
    const std::string source =
        ":- sorts talk; place.\n"
        ":- objects t1 :: talk; side, main :: place.\n"
        ":- constants where(talk) :: place.\n"
        "where(t1) = sdie.\n";
    modasp::options opt;
    opt.mode = modasp::mode::check;
    modasp::result got = modasp::translate(source, "m.ma", opt);
    ASSERT_EQ(got.diagnostics.size(), 1u);
    const modasp::diagnostic& d = got.diagnostics[0];
    EXPECT_EQ(d.warning_class, "value");
    ASSERT_EQ(d.fixes.size(), 1u);
    const modasp::fix& f = d.fixes[0];
    EXPECT_EQ(std::vector<int>({f.line, f.column, f.end_line, f.end_column}), std::vector<int>({4, 13, 4, 16}));
    EXPECT_EQ(f.replacement, "side");
}

// A name is said in a message as an excerpt shows it: a very long one is cut, while a fix still
// writes it whole.
TEST(Checker, LongNamesAreCutInTheTextNotInTheFix) {
    const std::string sort(5000, 's');
    const std::string object = "o" + std::string(5000, 'b');
    const std::string source = ":- sorts " + sort + ".\n:- objects " + object + " :: " + sort +
                               ".\n:- constants f :: " + sort + ".\nf = " + object + "x.\n#show f/2.\n";
    modasp::options opt;
    opt.mode = modasp::mode::check;
    modasp::result got = modasp::translate(source, "m.ma", opt);
    ASSERT_FALSE(got.diagnostics.empty());
    for (const modasp::diagnostic& d : got.diagnostics) {
        EXPECT_LT(d.text.size(), 1000u) << d.text.substr(0, 100);
        for (const modasp::fix& f : d.fixes) EXPECT_TRUE(f.replacement == object || f.replacement == "f/1");
    }
    auto misspelt = std::find_if(got.diagnostics.begin(), got.diagnostics.end(),
                                 [](const modasp::diagnostic& d) { return d.warning_class == "value"; });
    ASSERT_NE(misspelt, got.diagnostics.end());
    EXPECT_NE(misspelt->text.find(object.substr(0, 200) + "..."), std::string::npos);
    ASSERT_EQ(misspelt->fixes.size(), 1u);
}

// A #show of a signature that nothing has gets the one near signature as its fix, over the span of
// "name/arity": a constant's value atom (one argument more), a sort's atom, a head of an undeclared
// atom with the same name and another arity. Two near ones are no fix.
TEST(Checker, ShowOfAnUnknownSignatureSuggestsTheOneNearAtom) {
    const char model[] =
        ":- sorts disk.\n"
        ":- objects 1..2 :: disk.\n"
        ":- constants move(disk) :: boolean; mode(disk) :: boolean.\n"
        "done(1).\n"
        "#show mvoe/2.\n"  // move/2 by a swap
        "#show dsik/1.\n"  // the sort's atom
        "#show done/2.\n"  // done/1, the head
        "#show moe/2.\n"   // move/2 and mode/2 are both one edit away
        "#show done/1.\n";
    EXPECT_EQ(check(model), (std::vector<std::string>{
                                "4:1-7 done/1 is not declared: done(1) reads as done(1) = true",
                                "5:7-12 no constant, sort or atom of the model is mvoe/2: did you mean move/2?",
                                "fix 5:7-5:12 move/2",
                                "6:7-12 no constant, sort or atom of the model is dsik/1: did you mean disk/1?",
                                "fix 6:7-6:12 disk/1",
                                "7:7-12 no constant, sort or atom of the model is done/2: did you mean done/1?",
                                "fix 7:7-7:12 done/1",
                                "8:7-11 no constant, sort or atom of the model is moe/2: clingo shows nothing of it",
                            }));
}

// Uses of a name before and after its declaration: an atom of a constant declared earlier says
// nothing, one read before the declaration, or with another arity, is still judged once the model
// is complete.
TEST(Checker, UsesBeforeADeclarationAreJudgedOnTheWholeModel) {
    const char model[] =
        "p(1) <- r.\n"
        "r <- s.\n"
        ":- constants p, r :: boolean.\n"
        "p(2) <- r.\n"
        "r <- p.\n";
    const std::vector<std::string> says = {
        "1:1-4 p/1 is not declared: p takes 0 arguments",
        "1:9-9 constant r/0 is declared only on line 3: the translation does not know it here and reads r as an "
        "undeclared atom",
        "2:1-1 constant r/0 is declared only on line 3: the translation does not know it here and reads r as an "
        "undeclared atom",
        "2:6-6 s/0 is not declared and occurs in no head",
        "4:1-4 p/1 is not declared: p takes 0 arguments",
    };
    EXPECT_EQ(check(model), says);
}

// Values and arguments are judged as their rule is read where no later declaration can change the
// answer; the others wait for the whole model. Here each of the later declarations changes what a
// use read before it comes to: 5 and green become objects, part becomes a subsort of node (after a
// rule asked whether it was one), dot makes part disjoint from colour, and k and q are declared.
TEST(Checker, LaterDeclarationsDecideTheValuesReadBeforeThem) {
    const char model[] =
        ":- sorts node; part; colour.\n"
        ":- objects 1..3 :: node; red :: colour.\n"
        ":- constants g(node) :: boolean; f :: node; h :: part; c :: colour.\n"
        ":- variables N :: node; P :: part; C :: colour.\n"
        "g(2). g(5). g(7). g(P). g(N).\n"
        "f = red. h = C. c = green. c = blue. c = red.\n"
        "k = red. f. q.\n"
        ":- objects 4..6 :: node; green :: colour; dot :: part.\n"
        ":- sorts node >> part.\n"
        ":- constants k, q :: node.\n";
    const std::vector<std::string> says = {
        "5:15-15 7 is not in node (argument 1 of g/1)",
        "6:5-7 red is not in node, the value sort of f/0",
        "6:14-14 variable C ranges over colour, not part (the value sort of h/0)",
        "6:32-35 blue is no declared object (the value sort of c/0 is colour)",
        "7:1-1 constant k/0 is declared only on line 10: the translation does not know it here and reads k as an "
        "undeclared atom",
        "7:5-7 red is not in node, the value sort of k/0",
        "7:10-10 f/0 has values in node: alone it reads as f = true",
        "7:13-13 q/0 has values in node: alone it reads as q = true",
        "7:13-13 constant q/0 is declared only on line 10: the translation does not know it here and reads q as an "
        "undeclared atom",
    };
    EXPECT_EQ(check(model), says);
}
