// Tests of assumptions read against a model's declarations, and of the steps that list consequences
// and solve under assumptions, fed recorded documents of the solver.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "modasp/modasp.hpp"
#include "solve/assumptions.h"
#include "solve/steps.h"

namespace {
using json = nlohmann::json;

// Translates in solve mode, because the assumptions and the solving steps read the facts of that
// result. A model that does not translate fails the test with its first diagnostic but does not
// stop it, so the facts come back either way.
modasp::program_facts facts_of(const char* model) {
    modasp::options o;
    o.mode = modasp::mode::solve;
    modasp::result r = modasp::translate(model, "m.ma", o);
    EXPECT_EQ(r.status, 0) << (r.diagnostics.empty() ? "" : r.diagnostics[0].text);
    return r.facts;
}

// With these values node holds 1 to 3 and step holds 0 to 3, since h - 1 is 3. As plain is a
// subsort of colour, red and green are values of paint as well as gold. The refusals in the table
// below depend on these bounds.
const char* const declarations =
    "#const n = 3.\n#const h = 4.\n"
    ":- sorts node; colour >> plain; step.\n"
    ":- objects 1..n :: node; red, green :: plain; gold :: colour; 0..h-1 :: step.\n"
    ":- constants paint(node) :: colour; wet :: boolean; at(step) :: node.\n";

// An assumption becomes a constraint that rules out every answer set without it, so the rule
// carries the opposite sign: a plain atom gives ":- not ...", a negated one ":- ...".
TEST(Assumptions, EachFormIsOneConstraintOrARefusal) {
    modasp::program_facts facts = facts_of(declarations);
    struct row {
        const char* atom;
        bool eql_atoms;
        std::vector<std::string> solver_args;
        std::string rules;  // empty: refused with `error`
        std::string error;
    };
    // "-wet" and "not wet" are kept apart: the first demands the value false, the second only
    // forbids the value true.
    const row rows[] = {
        {"paint(1) = red", false, {}, ":- not paint(1,red).\n", ""},
        // Blanks anywhere between the parts; a value of a subsort.
        {"  paint( 2 )=gold ", false, {}, ":- not paint(2,gold).\n", ""},
        {"not paint(1) = red", false, {}, ":- paint(1,red).\n", ""},
        {"wet", false, {}, ":- not wet(true).\n", ""},
        {"wet = true", false, {}, ":- not wet(true).\n", ""},
        {"-wet", false, {}, ":- not wet(false).\n", ""},
        {"wet = false", false, {}, ":- not wet(false).\n", ""},
        {"not wet", false, {}, ":- wet(true).\n", ""},
        {"not -wet", false, {}, ":- wet(false).\n", ""},
        {"paint(1) = red", true, {}, ":- not h(eql(paint(1),red)).\n", ""},
        {"not wet", true, {}, ":- h(eql(wet,true)).\n", ""},
        // A range's bound by its #const, by the solver's -c, less what the range takes off.
        {"at(3) = 1", false, {}, ":- not at(3,1).\n", ""},
        {"at(4) = 1", false, {}, "", "4 is not an object of step"},
        {"paint(5) = red", false, {"-c", "n=5"}, ":- not paint(5,red).\n", ""},
        {"paint(5) = red", false, {}, "", "5 is not an object of node"},
        {"paint(0) = red", false, {}, "", "0 is not an object of node"},
        {"paint(1) = blue", false, {}, "", "blue is not an object of colour"},
        {"wet = maybe", false, {}, "", "maybe is not an object of boolean"},
        {"paint(1)", false, {}, "", "paint is not boolean: write paint(1) = V"},
        {"-paint(1) = red", false, {}, "", "paint is not boolean: write paint(1) = V"},
        {"-wet = true", false, {}, "", "a value after -wet: write -wet or wet = false"},
        {"cold", false, {}, "", "cold is no constant of the model"},
        {"notwet", false, {}, "", "notwet is no constant of the model"},
        {"paint = red", false, {}, "", "no constant paint of 0 arguments is declared"},
        {"paint(1,2) = red", false, {}, "", "no constant paint of 2 arguments is declared"},
    };
    for (const row& r : rows) {
        // The table is built anew for each row because the solver's arguments can change the
        // sorts: "-c n=5" replaces the n of the model, so 1..n reaches 5 and paint(5) is accepted,
        // while without it the same atom is refused.
        sort_table sorts(facts, r.solver_args);
        std::string error;
        // Rules and error are both compared in every row: an accepted atom must leave the error
        // empty, and a refused one must give no rules.
        EXPECT_EQ(assumption_rules(r.atom, sorts, r.eql_atoms, error), r.rules) << r.atom;
        EXPECT_EQ(error, r.error) << r.atom;
    }
    const std::string malformed =
        "not an atom of the model's constants: write f(a) = v, f(a), -f(a) or not before any of them";
    // These fail on their form, before any name is looked up: a missing part, a capital where a
    // name or value belongs, a number with a needless zero or sign, or text after the atom. A
    // well-formed but unknown name such as "cold" gets a message of its own above.
    for (const char* atom : {"", "paint(1) =", "paint() = red", "paint(1 = red", "paint(1) = Red",
                             "paint(01) = red", "paint(-0) = red", "paint(1) = red.", "wet wet", "Wet"}) {
        sort_table sorts(facts, {});
        std::string error;
        EXPECT_EQ(assumption_rules(atom, sorts, false, error), "") << atom;
        EXPECT_EQ(error, malformed) << atom;
    }
}

// clingo's --outf=2 document of one answer (none for UNSATISFIABLE).
std::string recorded(const std::string& result, const std::vector<std::string>& atoms = {}) {
    // An unsatisfiable call keeps its witness list but leaves it empty. The model count follows
    // the atoms and not the result, so a satisfiable document needs at least one atom to count a
    // model.
    json call = {{"Witnesses", json::array()}};
    if (result != "UNSATISFIABLE") call["Witnesses"].push_back({{"Value", atoms}});
    return json{{"Call", {call}}, {"Result", result}, {"Models", {{"Number", atoms.empty() ? 0 : 1}, {"More", "no"}}}}
        .dump();
}

// The newline put in front lets the first line match too. Only whole lines count, and the last one
// needs its newline to be found.
bool has_line(std::string_view program, const std::string& line) {
    return ("\n" + std::string(program)).find("\n" + line + "\n") != std::string::npos;
}

// The status stays -1 until the steps have finished.
struct driven {
    std::string out, err;
    int status = -1;
    std::vector<std::vector<std::string>> arguments;  // of each run, in order
};

// Runs the steps, each run answered by `answer` with the exit status the document implies.
driven drive(const std::string& program, const modasp::program_facts& facts, const solve_options& options,
             const std::function<std::string(const solver_run&)>& answer) {
    driven d;
    solve_steps steps(program, facts, options, "m.ma", message_log("m.ma"),
                      {[&](std::string_view s) { d.out += s; }, [&](std::string_view s) { d.err += s; }});
    // The steps hand out runs in batches. Each batch is answered in full, its results in the order
    // of its runs, before the next is asked for; an empty batch ends the loop.
    for (std::vector<solver_run> runs = steps.start(); !runs.empty();) {
        std::vector<solver_result> results;
        for (const solver_run& run : runs) {
            // The runs of all batches go into one flat list, so a test can index them by their
            // place in the whole sequence.
            d.arguments.push_back(run.arguments());
            results.push_back(read_result(run, answer(run), false));
        }
        runs = steps.next(std::move(results), false);
    }
    d.status = steps.status();
    return d;
}

// Tells the brave run from the cautious one, which otherwise gets the same canned atoms in the
// test below.
bool brave(const solver_run& run) {
    const std::vector<std::string>& a = run.request.solver_args;
    return std::find(a.begin(), a.end(), "--enum-mode=brave") != a.end();
}

TEST(SolveSteps, ConsequencesAtTheHorizonsValueUnderAnAssumption) {
    modasp::program_facts facts = facts_of(
        "#const h = 3.\n:- sorts step; item.\n:- objects 0..h :: step; a, b :: item.\n"
        ":- constants pick(step) :: item; wet :: boolean.\n");
    solve_options o;
    o.horizon = "h";
    o.consequences = true;
    o.assumptions = {"wet"};
    o.solver_args = {"--seed=1"};
    std::vector<std::string> programs;
    driven d = drive("step(0..h).\n", facts, o, [&](const solver_run& run) {
        // A copy of the program, so that it can be checked after the steps are done.
        programs.emplace_back(run.request.program);
        const std::vector<std::string>& a = run.request.solver_args;
        bool at_one = std::find(a.begin(), a.end(), "h=1") != a.end();
        if (!at_one) return recorded("UNSATISFIABLE");
        // A request for one model is the search for a horizon; the consequence runs ask for 0
        // models and fall through to the atoms below.
        if (run.request.models == 1) return recorded("SATISFIABLE", {"pick(0,a)", "pick(1,a)", "wet(true)"});
        std::vector<std::string> atoms = {"__modasp_instance(pick(0))", "__modasp_instance(pick(1))",
                                          "__modasp_instance(wet)", "__modasp_valued(pick(0))",
                                          "__modasp_valued(wet)", "pick(0,a)", "wet(true)"};
        // Only the brave run sees a value for pick(1), and it sees two. No value is therefore
        // common to all answers, and having one at all is not certain either, which gives "a | b |
        // no value". pick(0) is valued in both runs with the same atom, so it is simply a.
        if (brave(run)) atoms.insert(atoms.end(), {"__modasp_valued(pick(1))", "pick(1,b)", "pick(1,a)"});
        return recorded("SATISFIABLE", atoms);
    });
    // h = 0, then h = 1, which has an answer set; then its brave and cautious runs.
    ASSERT_EQ(d.arguments.size(), 4u);
    EXPECT_EQ(d.arguments[2], (std::vector<std::string>{"--outf=2", "0", "--project", "-", "--enum-mode=brave",
                                                        "--quiet=1", "-c", "h=1", "--seed=1"}));
    EXPECT_EQ(d.arguments[3][4], "--enum-mode=cautious");
    // Every run holds the assumption; the last two the consequences' atoms as well.
    for (const std::string& p : programs) EXPECT_TRUE(has_line(p, ":- not wet(true).")) << p;
    EXPECT_TRUE(has_line(programs[3], "#show __modasp_valued/1."));
    // The steps' constants after the others, as an answer lists them.
    EXPECT_EQ(d.out, "Horizon: h = 1\nConsequences:\nwet = true\npick(0) = a\npick(1) = a | b | no value\nSATISFIABLE\n");
    EXPECT_EQ(d.err, "");
    EXPECT_EQ(d.status, 30);
}

TEST(SolveSteps, AnExplanationUnderAssumptionsNamesThemAndKeepsThem) {
    modasp::program_facts facts = facts_of(":- constants wet, dry :: boolean.\n");
    // Two written constraints at lines 4 and 5 of the model, one line each at the program's end.
    std::string program = "p.\n:- a.\n:- b.\n";
    // One entry for each line of the program. The first, for "p.", keeps its default and points to
    // no written constraint; the other two hold indexes into the constraints, so ":- b." leads to
    // "<- b." at 5:1.
    facts.lines.assign(3, modasp::program_line{});
    facts.constraints = {{{4, 1, 0, 0}, "<- a."}, {{5, 1, 0, 0}, "<- b."}};
    facts.lines[1].constraint = 0;
    facts.lines[2].constraint = 1;
    solve_options o;
    o.explain = true;
    o.consequences = true;
    o.assumptions = {"wet", "not dry"};
    std::size_t without_assumption = 0;
    driven d = drive(program, facts, o, [&](const solver_run& run) {
        bool assumed = has_line(run.request.program, ":- not wet(true).") && has_line(run.request.program, ":- dry(true).");
        // Counts the runs that lack either assumption; the explanation may drop constraints, but
        // never these.
        without_assumption += !assumed;
        // No answer set while the assumptions and `:- b.` hold.
        return assumed && has_line(run.request.program, ":- b.") ? recorded("UNSATISFIABLE")
                                                                 : recorded("SATISFIABLE", {"p"});
    });
    EXPECT_EQ(without_assumption, 0u);
    // Without ":- a." the answer is still UNSATISFIABLE, while without ":- b." it is not, so only
    // the second is named. The assumptions come first and carry no position, as they are not
    // written in the model.
    EXPECT_EQ(d.out, "UNSATISFIABLE\nm.ma: note: assumed wet\nm.ma: note: assumed not dry\nm.ma:5:1: note: <- b.\n");
    EXPECT_EQ(d.status, 20);
}
}  // namespace
