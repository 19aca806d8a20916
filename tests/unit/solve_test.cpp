// Solving's tests: answers in the model's language, arguments, steps fed recorded documents, solver runs.
// The runs are of stand-in solvers (tests/solve) and of the real clingo.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "solve/run.h"
#include "solve/solve.h"
#include "solve/steps.h"

namespace {
using json = nlohmann::json;

// clingo's --outf=2 document for the given witnesses.
std::string clingo_document(const std::vector<std::vector<std::string>>& witnesses,
                            const std::string& result = "SATISFIABLE", int number = -1, bool more = false) {
    json doc = {{"Solver", "clingo version 5.4.1"}, {"Input", {"stdin"}}};
    json call = json::object();
    for (const auto& w : witnesses) call["Witnesses"].push_back({{"Value", w}});
    doc["Call"] = {call};
    doc["Result"] = result;
    doc["Models"] = {{"Number", number < 0 ? static_cast<int>(witnesses.size()) : number},
                     {"More", more ? "yes" : "no"}};
    doc["Calls"] = 1;
    return doc.dump(2);
}

struct report {
    int status;
    std::string out;
    std::string error;
};

report report_of(const std::string& document, const solve_request& r, bool interrupted = false) {
    report rep;
    rep.status = report_answers(
        document, r, interrupted, [&](std::string_view s) { rep.out += s; }, rep.error);
    return rep;
}

solve_request model_request() {
    solve_request r;
    r.constants = {{"col", 1, false}, {"total", 0, false}, {"on", 1, true},   {"lit", 0, true},
                   {"f", 2, false},   {"name", 1, false},  {"dist", 2, false}};
    return r;
}

TEST(SolveAnswers, AtomsInTheModelsLanguage) {
    struct row {
        bool eql_atoms;
        std::string atom, line;
    };
    const row rows[] = {
        {false, "col(1,red)", "col(1) = red"},
        {false, "total(3)", "total = 3"},
        {false, "total(-3)", "total = -3"},
        {false, "on(l1,true)", "on(l1)"},
        {false, "on(l2,false)", "-on(l2)"},
        {false, "lit(true)", "lit"},
        {false, "lit(false)", "-lit"},
        {false, "f(g(1,2),x,h(3,(4,5)))", "f(g(1,2),x) = h(3,(4,5))"},
        {false, "dist((1,2),3,7)", "dist((1,2),3) = 7"},
        // Commas, parentheses and escaped quotes inside strings do not split.
        {false, "name(\"a,(b\",\"v,w\")", "name(\"a,(b\") = \"v,w\""},
        {false, "name(\"q\\\"x,y\",v)", "name(\"q\\\"x,y\") = v"},
        // Not value atoms: other arities, undeclared names, classical negation, bare terms.
        {false, "col(1)", "col(1)"},
        {false, "col(1,2,3)", "col(1,2,3)"},
        {false, "edge(1,2)", "edge(1,2)"},
        {false, "-col(1,red)", "-col(1,red)"},
        {false, "total", "total"},
        {false, "42", "42"},
        {false, "\"total(3)\"", "\"total(3)\""},
        {false, "col(\"x,red)", "col(\"x,red)"},
        {false, "col(1))(2,red)", "col(1))(2,red)"},
        // A boolean constant with a value that is not true or false keeps it.
        {false, "on(l1,maybe)", "on(l1) = maybe"},
        {false, "h(eql(col(1),red))", "h(eql(col(1),red))"},
        {true, "h(eql(col(1),red))", "col(1) = red"},
        {true, "h(eql(total,3))", "total = 3"},
        {true, "h(eql(on(l1),true))", "on(l1)"},
        {true, "h(eql(lit,false))", "-lit"},
        {true, "h(eql(f(g(1,2),\"a,b\"),h(eql(x,y))))", "f(g(1,2),\"a,b\") = h(eql(x,y))"},
        {true, "h(eql(col,red))", "h(eql(col,red))"},
        {true, "h(eql(other(1),2))", "h(eql(other(1),2))"},
        {true, "h(col(1),red)", "h(col(1),red)"},
        {true, "col(1,red)", "col(1,red)"},
    };
    for (const row& c : rows) {
        solve_request r = model_request();
        r.eql_atoms = c.eql_atoms;
        report rep = report_of(clingo_document({{c.atom}}), r);
        EXPECT_EQ(rep.out, "Answer: 1\n" + c.line + "\nSATISFIABLE\nModels: 1\n") << c.atom;
        EXPECT_EQ(rep.status, 30) << c.atom;
    }
}

TEST(SolveAnswers, LinesInTheReadersOrderInEachAnswer) {
    // By constant name, then arguments (integers by value, a number before a name), a false
    // boolean where its true line would stand; the atoms of no constant after the constants.
    std::string document = clingo_document({{"zz", "on(b,false)", "col(2,red)", "on(a,true)", "col(10,blue)",
                                             "total(1)", "col(-3,red)", "col(x,red)", "edge(10,1)", "edge(2,1)"},
                                            {},
                                            {"f(g(10),1,x)", "f(g(2),1,x)", "f(g(2),-1,x)"}});
    report rep = report_of(document, model_request());
    EXPECT_EQ(rep.out,
              "Answer: 1\ncol(-3) = red\ncol(2) = red\ncol(10) = blue\ncol(x) = red\non(a)\n-on(b)\ntotal = 1\n"
              "edge(2,1)\nedge(10,1)\nzz\n"
              "Answer: 2\n"
              "Answer: 3\nf(g(2),-1) = x\nf(g(2),1) = x\nf(g(10),1) = x\n"
              "SATISFIABLE\nModels: 3\n");
}

TEST(SolveAnswers, HorizonStepsListedStepByStepAfterTheOtherConstants) {
    // move(block, step) and at(step) step by step; size, of no step, before them; an atom last.
    modasp::program_facts facts;
    facts.constants = {{"move", 2, false}, {"at", 1, false}, {"size", 0, false}, {"seen", 1, true}};
    facts.argument_sorts = {{"block", "step"}, {"step"}, {}, {"block"}};
    facts.named_ranges = {{"step", "horizon"}, {"block", "other"}};
    solve_request r;
    r.constants = facts.constants;
    r.step_arguments = step_arguments(facts, "horizon");
    EXPECT_EQ(r.step_arguments, (std::vector<int>{1, 0, -1, -1}));
    std::string document = clingo_document({{"note", "move(b,10,x)", "at(2,p)", "move(a,2,y)", "move(b,2,z)",
                                             "size(3)", "at(10,q)", "seen(c,true)", "move(a,0,w)"}});
    EXPECT_EQ(report_of(document, r).out,
              "Answer: 1\nseen(c)\nsize = 3\nmove(a,0) = w\nat(2) = p\nmove(a,2) = y\nmove(b,2) = z\n"
              "at(10) = q\nmove(b,10) = x\nnote\nSATISFIABLE\nModels: 1\n");
    // Another name for the horizon: no steps.
    EXPECT_EQ(step_arguments(facts, "last"), (std::vector<int>{-1, -1, -1, -1}));
}

TEST(SolveAnswers, ResultLineCountAndStatus) {
    struct row {
        std::string result;
        int witnesses, number;
        bool more, interrupted;
        std::string tail;
        int status;
    };
    const row rows[] = {
        {"SATISFIABLE", 2, 2, false, false, "SATISFIABLE\nModels: 2\n", 30},
        {"SATISFIABLE", 1, 1, true, false, "SATISFIABLE\nModels: 1+\n", 10},
        {"SATISFIABLE", 1, 1, true, true, "SATISFIABLE\nModels: 1+\n", 11},
        {"UNSATISFIABLE", 0, 0, false, false, "UNSATISFIABLE\nModels: 0\n", 20},
        {"UNKNOWN", 0, 0, true, true, "UNKNOWN\nModels: 0+\n", 0},
        {"UNKNOWN", 0, 0, true, false, "UNKNOWN\nModels: 0+\n", 0},
        {"OPTIMUM FOUND", 1, 1, false, false, "OPTIMUM FOUND\nModels: 1\n", 30},
    };
    for (const row& c : rows) {
        std::vector<std::vector<std::string>> witnesses(static_cast<std::size_t>(c.witnesses), {"a"});
        report rep = report_of(clingo_document(witnesses, c.result, c.number, c.more), model_request(), c.interrupted);
        std::string answers;
        for (int k = 1; k <= c.witnesses; ++k) answers += "Answer: " + std::to_string(k) + "\na\n";
        EXPECT_EQ(rep.out, answers + c.tail) << c.result;
        EXPECT_EQ(rep.status, c.status) << c.result;
    }
}

TEST(SolveAnswers, CostsOfAnOptimizingProgram) {
    json doc = json::parse(clingo_document({{"total(2)"}}, "OPTIMUM FOUND"));
    doc["Call"][0]["Witnesses"][0]["Costs"] = {4, -1};
    solve_request r = model_request();
    EXPECT_EQ(report_of(doc.dump(), r).out, "Answer: 1\ntotal = 2\nOptimization: 4 -1\nOPTIMUM FOUND\nModels: 1\n");
    r.json = true;
    EXPECT_EQ(json::parse(report_of(doc.dump(), r).out)["answers"][0]["costs"], json({4, -1}));
}

json assignment(const char* constant, json args, json value) {
    return {{"constant", constant}, {"args", std::move(args)}, {"value", std::move(value)}};
}

TEST(SolveAnswers, JsonDocument) {
    solve_request r = model_request();
    r.json = true;
    std::string document =
        clingo_document({{"zz", "on(b,false)", "col(2,red)", "on(a,true)", "edge(1,2)", "total(\"x y\")"},
                         // A key given two values: the first in byte order is the value, the other stays an atom.
                         {"col(1,red)", "col(1,blue)"},
                         {}},
                        "SATISFIABLE", 3, true);
    report rep = report_of(document, r);
    ASSERT_EQ(rep.status, 10);
    ASSERT_FALSE(rep.out.empty());
    EXPECT_EQ(rep.out.back(), '\n');
    json expected = {{"result", "SATISFIABLE"},
                     {"models", 3},
                     {"more", true},
                     {"answers",
                      {{{"values", {{"col(2)", "red"}, {"on(a)", true}, {"on(b)", false}, {"total", "\"x y\""}}},
                        {"atoms", {"edge(1,2)", "zz"}},
                        // Read back by a program: integers as numbers, other terms as their text.
                        {"assignments",
                         {assignment("col", {2}, "red"), assignment("on", {"a"}, true),
                          assignment("on", {"b"}, false), assignment("total", json::array(), "\"x y\"")}}},
                       {{"values", {{"col(1)", "blue"}}},
                        {"atoms", {"col(1) = red"}},
                        {"assignments", {assignment("col", {1}, "blue"), assignment("col", {1}, "red")}}},
                       {{"values", json::object()}, {"atoms", json::array()}, {"assignments", json::array()}}}}};
    EXPECT_EQ(json::parse(rep.out), expected);
    // The result comes first, as in the text output.
    EXPECT_EQ(rep.out.rfind("{\n  \"result\": \"SATISFIABLE\",", 0), 0u) << rep.out;

    rep = report_of(clingo_document({}, "UNSATISFIABLE"), r);
    EXPECT_EQ(rep.status, 20);
    EXPECT_EQ(json::parse(rep.out),
              json({{"result", "UNSATISFIABLE"}, {"models", 0}, {"more", false}, {"answers", json::array()}}));
}

TEST(SolveAnswers, UnexpectedDocumentsAreRejected) {
    json good = json::parse(clingo_document({{"a"}}));
    auto with = [&](const char* key, json value) {
        json d = good;
        d[key] = std::move(value);
        return d.dump();
    };
    const std::string rows[] = {
        "",
        "{",
        "[]",
        "\"SATISFIABLE\"",
        "{\"Result\": \"SATISFIABLE\"} trailing",
        with("Result", 10),
        with("Result", "SAT"),
        with("Models", 2),
        with("Models", {{"Number", -1}, {"More", "no"}}),
        with("Models", {{"Number", 1}, {"More", true}}),
        with("Models", {{"Number", 1}}),
        with("Call", "x"),
        with("Call", {1}),
        with("Call", {{{"Witnesses", {{{"Value", "a"}}}}}}),
        with("Call", {{{"Witnesses", {{{"Value", {1}}}}}}}),
        with("Call", {{{"Witnesses", {{{"Other", {"a"}}}}}}}),
        with("Call", {{{"Witnesses", {{{"Value", {"a"}}, {"Costs", {"x"}}}}}}}),
        with("Call", {{{"Witnesses", 3}}}),
        // Deep nesting: neither the parser nor the document's destruction may recurse on it.
        std::string(1000000, '[') + std::string(1000000, ']'),
    };
    for (const std::string& doc : rows) {
        report rep = report_of(doc, model_request());
        EXPECT_EQ(rep.status, 2) << doc.substr(0, 200);
        // The answers before the fault may be out; the result never is.
        EXPECT_TRUE(rep.out == "" || rep.out == "Answer: 1\na\n") << doc.substr(0, 200);
        EXPECT_FALSE(rep.error.empty()) << doc.substr(0, 200);
    }
    // No witnesses at all is an answer (clingo writes "Call": [{}] when there is none).
    json bare = json::parse(clingo_document({}, "UNSATISFIABLE"));
    bare.erase("Call");
    EXPECT_EQ(report_of(bare.dump(), model_request()).status, 20);
}

TEST(SolveAnswers, ContradictoryDocumentsAreRefusedAfterTheirAnswers) {
    struct row {
        std::vector<std::vector<std::string>> witnesses;
        std::string result;
        int number;
        bool more;
        int solver_status;  // -1: not known
        std::string error;
    };
    using w = std::vector<std::vector<std::string>>;
    const row rows[] = {
        {{{"a"}}, "UNSATISFIABLE", 1, false, -1, "the result is UNSATISFIABLE but 1 answer set is given"},
        {{}, "UNKNOWN", 2, true, -1, "the result is UNKNOWN but \"Models\" is 2"},
        {{}, "SATISFIABLE", 0, true, -1, "the result is SATISFIABLE but \"Models\" is 0"},
        {{{"a"}}, "SATISFIABLE", 5, false, -1, "\"Models\" is 5 but 1 answer set is given"},
        {w(3, {"a"}), "SATISFIABLE", 2, true, -1, "\"Models\" is 2 but 3 answer sets are given"},
        // The solver's exit status against the result: 10 more may exist, 30 all found, 20 none.
        {{{"a"}}, "SATISFIABLE", 1, false, 20, "the result SATISFIABLE disagrees with the solver's exit status 20"},
        {{{"a"}}, "SATISFIABLE", 1, false, 10, "the result SATISFIABLE disagrees with the solver's exit status 10"},
        {{{"a"}}, "SATISFIABLE", 1, true, 30,
         "the result SATISFIABLE with more answer sets possible disagrees with the solver's exit status 30"},
        {{}, "UNSATISFIABLE", 0, false, 10, "the result UNSATISFIABLE disagrees with the solver's exit status 10"},
        {{}, "UNKNOWN", 0, true, 11, "the result UNKNOWN with more answer sets possible disagrees with the solver's exit status 11"},
        {{{"a"}}, "OPTIMUM FOUND", 1, false, 10, "the result OPTIMUM FOUND disagrees with the solver's exit status 10"},
    };
    for (const row& c : rows) {
        std::string out;
        answer_reader reader(model_request(), [&](std::string_view s) { out += s; });
        std::string doc = clingo_document(c.witnesses, c.result, c.number, c.more);
        bool given = false;
        ASSERT_TRUE(reader.read([&]() -> std::string_view {
            if (given) return {};
            given = true;
            return doc;
        }));
        EXPECT_EQ(reader.finish(c.solver_status % 2 == 1, c.solver_status), 2) << c.error;
        EXPECT_EQ(reader.error(), c.error);
        std::string answers;
        for (std::size_t k = 1; k <= c.witnesses.size(); ++k) answers += "Answer: " + std::to_string(k) + "\na\n";
        EXPECT_EQ(out, answers) << c.error;
    }

    // Agreeing statuses, interrupted ones included, pass; with -q after "--" clingo counts answer sets
    // that it does not print.
    const row agreeing[] = {
        {{{"a"}}, "SATISFIABLE", 1, true, 11, ""},  {{{"a"}}, "SATISFIABLE", 1, false, 30, ""},
        {{}, "UNSATISFIABLE", 0, false, 20, ""},   {{}, "UNKNOWN", 0, true, 1, ""},
        {{{"a"}}, "OPTIMUM FOUND", 1, false, 30, ""},
    };
    for (const row& c : agreeing) {
        answer_reader reader(model_request(), [](std::string_view) {});
        std::string doc = clingo_document(c.witnesses, c.result, c.number, c.more);
        bool given = false;
        ASSERT_TRUE(reader.read([&]() -> std::string_view {
            if (given) return {};
            given = true;
            return doc;
        }));
        EXPECT_EQ(reader.finish(c.solver_status % 2 == 1, c.solver_status), c.solver_status == 1 ? 0 : c.solver_status)
            << c.result << " " << reader.error();
    }
    solve_request quiet = model_request();
    quiet.solver_args = {"-q"};
    EXPECT_EQ(report_of(clingo_document({}, "SATISFIABLE", 4), quiet).out, "SATISFIABLE\nModels: 4\n");
    EXPECT_EQ(report_of(clingo_document({}, "SATISFIABLE", 4), model_request()).status, 2);
}

TEST(SolveAnswers, SolverTextIsOneLineAndCostsAreExact) {
    json doc = json::parse(clingo_document({{"odd(\"a\nb\")", "col(1,\"\x1b[31mred\")", "t\tu\x7f"}}, "OPTIMUM FOUND"));
    doc["Call"][0]["Witnesses"][0]["Costs"] = json::parse("[18446744073709551615, -9223372036854775808, 0]");
    solve_request r = model_request();
    EXPECT_EQ(report_of(doc.dump(), r).out,
              "Answer: 1\ncol(1) = \"\\x1b[31mred\"\nodd(\"a\\nb\")\nt\\tu\\x7f\n"
              "Optimization: 18446744073709551615 -9223372036854775808 0\nOPTIMUM FOUND\nModels: 1\n");
    r.json = true;
    std::string out = report_of(doc.dump(), r).out;
    EXPECT_NE(out.find("\"col(1)\": \"\\\"\\u001b[31mred\\\"\""), std::string::npos) << out;
    EXPECT_NE(out.find("18446744073709551615"), std::string::npos) << out;
    json back = json::parse(out);
    EXPECT_EQ(back["answers"][0]["atoms"][0], "odd(\"a\nb\")");
    EXPECT_EQ(back["answers"][0]["costs"], json::parse("[18446744073709551615, -9223372036854775808, 0]"));
    // A cost that is no integer is refused.
    doc["Call"][0]["Witnesses"][0]["Costs"] = json::parse("[1.5]");
    EXPECT_EQ(report_of(doc.dump(), model_request()).status, 2);

    // A result that is no result is quoted on one line, escaped, and cut.
    json bad = json::parse(clingo_document({}, "UNSATISFIABLE"));
    bad["Result"] = "BAD\n\x1b" + std::string(100, 'x');
    report rep = report_of(bad.dump(), model_request());
    EXPECT_EQ(rep.error, "unexpected result \"BAD\\n\\x1b" + std::string(55, 'x') + "\"...");
    // A document that breaks off in a long text: the parser's message quotes it, cut.
    rep = report_of("{\"Result\": \"" + std::string(1000000, 'y'), model_request());
    EXPECT_EQ(rep.status, 2);
    EXPECT_LE(rep.error.size(), 303u) << rep.error.substr(0, 400);
    EXPECT_EQ(rep.error.find('\n'), std::string::npos);
}

TEST(SolveAnswers, WhatAStoppedSearchFound) {
    // A solver ended by a signal that modasp passed on leaves its document cut off: the answers
    // read are what was found.
    struct row {
        std::string document;
        bool json;
        std::string out;
        int status;
    };
    const std::string one = "{\"Call\": [{\"Witnesses\": [{\"Value\": [\"total(1)\"]}, {\"Value\": [\"to";
    const row rows[] = {
        {one, false, "Answer: 1\ntotal = 1\nSATISFIABLE\nModels: 1+\n", 11},
        {"{\"Call\": [{\"Witn", false, "UNKNOWN\nModels: 0+\n", 0},
        {"", false, "UNKNOWN\nModels: 0+\n", 0},
        {one, true,
         "{\n  \"result\": \"SATISFIABLE\",\n  \"models\": 1,\n  \"more\": true,\n  \"answers\": [\n    {\n"
         "      \"values\": {\n        \"total\": \"1\"\n      },\n      \"atoms\": [],\n      \"assignments\": [\n"
         "        {\n          \"constant\": \"total\",\n          \"args\": [],\n          \"value\": 1\n        }\n"
         "      ]\n    }\n  ]\n}\n",
         11},
        {"", true, "{\n  \"result\": \"UNKNOWN\",\n  \"models\": 0,\n  \"more\": true,\n  \"answers\": []\n}\n", 0},
    };
    for (const row& c : rows) {
        solve_request r = model_request();
        r.json = c.json;
        std::string out;
        answer_reader reader(r, [&](std::string_view s) { out += s; });
        bool given = false;
        EXPECT_FALSE(reader.read([&]() -> std::string_view {
            if (given) return {};
            given = true;
            return c.document;
        }));
        EXPECT_EQ(reader.finish_cut(), c.status) << c.document;
        EXPECT_EQ(out, c.out) << c.document;
    }
}

TEST(SolveArguments, OursGiveWayToTheUsers) {
    struct row {
        long models;
        bool disjunctive;
        std::vector<std::string> user;
        std::vector<std::string> args;
    };
    using v = std::vector<std::string>;
    const row rows[] = {
        {1, false, {}, {"--outf=2", "1", "--project", "-"}},
        {0, false, {}, {"--outf=2", "0", "--project", "-"}},
        {5, true, {}, {"--outf=2", "5", "--project", "--eq=0", "-"}},
        {1, false, {"-c", "n=3", "extra.lp"}, {"--outf=2", "1", "--project", "-", "-c", "n=3", "extra.lp"}},
        // The user's number of models.
        {1, false, {"3"}, {"--outf=2", "--project", "-", "3"}},
        {1, false, {"-n", "3"}, {"--outf=2", "--project", "-", "-n", "3"}},
        {1, false, {"-n3"}, {"--outf=2", "--project", "-", "-n3"}},
        {1, false, {"--models=0"}, {"--outf=2", "--project", "-", "--models=0"}},
        {1, false, {"--models", "0"}, {"--outf=2", "--project", "-", "--models", "0"}},
        {1, false, {"--project", "4"}, {"--outf=2", "-", "--project", "4"}},
        // A number that is an option's value is not a number of models.
        {1, false, {"-t", "4"}, {"--outf=2", "1", "--project", "-", "-t", "4"}},
        {1, false, {"--time-limit", "10"}, {"--outf=2", "1", "--project", "-", "--time-limit", "10"}},
        {1, false, {"--time-limit=10", "2"}, {"--outf=2", "--project", "-", "--time-limit=10", "2"}},
        // Projection and equivalence preprocessing.
        {1, false, {"--project=no"}, {"--outf=2", "1", "-", "--project=no"}},
        {1, true, {"--eq=3"}, {"--outf=2", "1", "--project", "-", "--eq=3"}},
        {1, true, {"--eq", "3"}, {"--outf=2", "1", "--project", "-", "--eq", "3"}},
        {1, true, {"--eq-dfs"}, {"--outf=2", "1", "--project", "--eq=0", "-", "--eq-dfs"}},
    };
    for (const row& c : rows) {
        solve_request r;
        r.models = c.models;
        r.disjunctive = c.disjunctive;
        r.solver_args = c.user;
        std::vector<std::string> args = solver_arguments(r);
        std::string shown;
        for (const std::string& a : c.user) shown += a + " ";
        EXPECT_EQ(args, v(c.args)) << shown;
    }
}

TEST(SolveArguments, AnOptimisationSearchesToItsOptimum) {
    struct row {
        long models;
        std::vector<std::string> user;
        std::vector<std::string> args;
    };
    using v = std::vector<std::string>;
    const row rows[] = {
        // The best answer: improvements without limit.
        {1, {}, {"--outf=2", "0", "--project", "-"}},
        // The optima, each once.
        {0, {}, {"--outf=2", "0", "--opt-mode=optN", "--project", "-"}},
        {3, {}, {"--outf=2", "3", "--opt-mode=optN", "--project", "-"}},
        // The user's own.
        {0, {"--opt-mode=opt"}, {"--outf=2", "0", "--project", "-", "--opt-mode=opt"}},
        {1, {"-n", "5"}, {"--outf=2", "--project", "-", "-n", "5"}},
    };
    for (const row& c : rows) {
        solve_request r;
        r.models = c.models;
        r.optimization = true;
        r.solver_args = c.user;
        EXPECT_EQ(solver_arguments(r), v(c.args)) << c.models;
    }
}

TEST(SolveArguments, ProgramsThatOptimise) {
    const std::pair<const char*, bool> rows[] = {
        {"#minimize { 1,X : p(X) }.\n", true},
        {"p. #maximize{ 1 : p }.", true},
        {"#maximise { 1 : p }.", true},
        {":~ p(X). [1,X]\n", true},
        {"p :- q.\n", false},
        {"% #minimize { 1 : p }.\np.\n", false},
        {"%* #minimize { 1 : p }.\n*% p.\n", false},
        {"%* a *%% #minimize\np.", false},
        {"p(\"#minimize\").\n", false},
        {"p(\":~ \\\" #maximize\").\n", false},
        {"#minimizer.\n", false},
        {"p :- q. %*:~*%", false},
    };
    for (const auto& [program, optimises] : rows) EXPECT_EQ(program_optimizes(program), optimises) << program;
}

// Solving's steps driven with no process: each run's answer is a clingo document as clingo 5.4
// writes it, read as the command line reads one.

// A document as clingo 5.4 writes it: its result, and one witness of the atoms given when it found one.
std::string recorded(const std::string& result, const std::vector<std::string>* witness = nullptr) {
    std::string call;
    if (witness) {
        std::string values;
        for (const std::string& a : *witness) {
            values += values.empty() ? "\n" : ",\n";
            values += std::string(12, ' ') + json(a).dump();
        }
        call = "      \"Witnesses\": [\n        {\n          \"Value\": [" + values + "\n          ]\n        }\n      ]";
    }
    return "{\n  \"Solver\": \"clingo version 5.4.1\",\n  \"Input\": [\n    \"-\"\n  ],\n  \"Call\": [\n    {\n" + call +
           "\n    }\n  ],\n  \"Result\": \"" + result + "\",\n  \"Models\": {\n    \"Number\": " + (witness ? "1" : "0") +
           ",\n    \"More\": \"" + (result == "UNKNOWN" ? "yes" : "no") +
           "\"\n  },\n  \"Calls\": 1,\n  \"Time\": {\n    \"Total\": 0.000,\n    \"Solve\": 0.000,\n"
           "    \"Model\": 0.000,\n    \"Unsat\": 0.000,\n    \"CPU\": 0.000\n  }\n}\n";
}
const std::string recorded_unsatisfiable = recorded("UNSATISFIABLE");
const std::string recorded_unknown = recorded("UNKNOWN");
std::string recorded_answer(const std::vector<std::string>& atoms) { return recorded("SATISFIABLE", &atoms); }

// What a solving printed, and its rounds of runs: each described by `describe`, a round's runs
// joined by blanks, "first of: " before a round of which only the first answer counts.
struct driven {
    std::string out, err;
    int status = -1;
    std::vector<std::string> rounds;
};

using of_run = std::function<std::string(const solver_run&)>;

driven drive(const std::string& program, const modasp::program_facts& facts, const solve_options& options,
             const of_run& answer, const of_run& describe, message_log log = message_log("model.ma")) {
    driven d;
    solve_steps steps(program, facts, options, "model.ma", std::move(log),
                      {[&](std::string_view s) { d.out += s; }, [&](std::string_view s) { d.err += s; }});
    for (std::vector<solver_run> runs = steps.start(); !runs.empty();) {
        std::string round = steps.first_only() ? "first of:" : "";
        std::vector<solver_result> results;
        for (const solver_run& run : runs) {
            if (!round.empty()) round += ' ';
            round += describe(run);
            results.push_back(read_result(run, answer(run), false));
        }
        d.rounds.push_back(round);
        runs = steps.next(std::move(results), false);
    }
    d.status = steps.status();
    return d;
}

// The K of `-c h=K`, which comes before the user's arguments.
long horizon_value(const solver_run& run) {
    const std::vector<std::string>& a = run.request.solver_args;
    return a.size() >= 2 && a[0] == "-c" && a[1].rfind("h=", 0) == 0 ? std::stol(a[1].substr(2)) : -1;
}

TEST(SolveSteps, HorizonTriesValuesInRoundsUntilOneHasAnAnswerSet) {
    modasp::program_facts facts;
    facts.consts = {{"n", "2", 1}, {"h", "5", 2}};
    struct row {
        std::size_t at_once;
        long first;  // the first value with an answer set
        long to;
        bool json;
        std::vector<std::string> rounds;
        std::string out;  // with json, the "horizon" member
        int status;
    };
    const row rows[] = {
        {1, 2, -1, false, {"first of: 0", "first of: 1", "first of: 2"}, "Horizon: h = 2\nAnswer: 1\nstep(2)\nSATISFIABLE\nModels: 1\n", 30},
        // The first value of a round with an answer set is the one; those after it do not count.
        {3, 4, -1, false, {"first of: 0 1 2", "first of: 3 4 5"}, "Horizon: h = 4\nAnswer: 1\nstep(4)\nSATISFIABLE\nModels: 1\n", 30},
        {3, 0, -1, false, {"first of: 0 1 2"}, "Horizon: h = 0\nAnswer: 1\nstep(0)\nSATISFIABLE\nModels: 1\n", 30},
        // Up to the model's value of h, or up to the last value asked for.
        {2, 9, -1, false, {"first of: 0 1", "first of: 2 3", "first of: 4 5"},
         "Horizon: h: no answer set up to 5\nUNSATISFIABLE\nModels: 0\n", 20},
        {4, 9, 2, false, {"first of: 0 1 2"}, "Horizon: h: no answer set up to 2\nUNSATISFIABLE\nModels: 0\n", 20},
        {2, 1, -1, true, {"first of: 0 1"}, R"({"name": "h", "value": 1})", 30},
        {2, 9, 1, true, {"first of: 0 1"}, R"({"name": "h", "value": null})", 20},
    };
    for (const row& c : rows) {
        solve_options o;
        o.horizon = "h";
        o.to = c.to;
        o.json = c.json;
        o.at_once = c.at_once;
        o.solver_args = {"--seed=1"};
        std::vector<std::string> first_arguments;
        driven d = drive(
            "step(0..h).\n", facts, o,
            [&](const solver_run& run) {
                if (first_arguments.empty()) first_arguments = run.arguments();
                long k = horizon_value(run);
                return k < c.first ? recorded_unsatisfiable : recorded_answer({"step(" + std::to_string(k) + ")"});
            },
            [](const solver_run& run) { return std::to_string(horizon_value(run)); });
        EXPECT_EQ(d.rounds, c.rounds) << c.first;
        EXPECT_EQ(d.status, c.status) << c.first;
        EXPECT_EQ(d.err, "") << c.first;
        EXPECT_EQ(first_arguments, (std::vector<std::string>{"--outf=2", "1", "--project", "-", "-c", "h=0", "--seed=1"}));
        if (!c.json) {
            EXPECT_EQ(d.out, c.out) << c.first;
            continue;
        }
        json doc = json::parse(d.out);
        EXPECT_EQ(doc["horizon"], json::parse(c.out)) << d.out;
        EXPECT_EQ(doc["models"], c.status == 20 ? 0 : 1) << d.out;
        // The member comes last, laid out as the rest of the document.
        EXPECT_NE(d.out.find(",\n  \"horizon\": {\n    \"name\": \"h\",\n    \"value\": "), std::string::npos) << d.out;
    }
}

// A model's program with four constraints, the second of two lines, and where they came from.
struct constrained {
    std::string program = "item(1..2).\n:- a.\n:- b,\n   c.\n:- d.\n:- e.\n";
    modasp::program_facts facts;
    constrained() {
        facts.constraints = {{{4, 1, 0}, "<- a."}, {{6, 3, 0}, "<- b & c."}, {{8, 0, 0}, "d is at most one"},
                             {{9, 1, 0}, "<- e."}};
        const int constraint_of_line[] = {-1, 0, 1, 1, 2, 3};
        for (int c : constraint_of_line) {
            modasp::program_line l;
            l.where.line = 1;
            l.constraint = c;
            facts.lines.push_back(l);
        }
    }
};

// Whether a trial's program holds a line of the constrained model.
bool holds(std::string_view program, const std::string& line) {
    return ("\n" + std::string(program)).find("\n" + line + "\n") != std::string::npos;
}

// The letters of the constrained model's constraint lines that a trial's program holds.
std::string constraint_letters(const solver_run& run) {
    std::string letters;
    for (const char* l : {":- a.", ":- b,", "   c.", ":- d.", ":- e."})
        if (holds(run.request.program, l)) letters += l[3] == ' ' ? l[3 + 1] : l[3];
    return letters;
}

TEST(SolveSteps, ExplanationTakesEachConstraintOutInTurn) {
    struct row {
        std::vector<std::string> conflict;  // no answer set while the program holds all these lines
        int unknown_from;                   // the first run whose result is unknown (-1: none)
        long limit;
        bool json;
        std::vector<std::string> rounds;  // the letters of the constraints each run's program holds
        std::string out, err;
        int status;
    };
    const std::string unsat = "UNSATISFIABLE\nModels: 0\n";
    const row rows[] = {
        // An irreducible set: each constraint taken out stays out while there is still no answer set;
        // both lines of a constraint go together.
        {{":- b,", ":- e."}, -1, 200, false, {"abcde", "", "bcde", "de", "bce", "bc"},
         unsat + "model.ma:6:3: note: <- b & c.\nmodel.ma:9:1: note: <- e.\n", "", 20},
        {{}, -1, 200, false, {"abcde", ""}, unsat + "model.ma: note: the rules alone have no answer set, without any constraint\n", "", 20},
        {{":- a."}, -1, 200, true, {"abcde", "", "bcde", "ade", "ae", "a"},
         R"([{"file": "model.ma", "line": 4, "column": 1, "text": "<- a."}])", "", 20},
        {{}, -1, 200, true, {"abcde", ""},
         R"([{"file": "model.ma", "line": null, "column": null,
              "text": "the rules alone have no answer set, without any constraint"}])", "", 20},
        // Five runs would be needed.
        {{}, -1, 4, false, {"abcde"}, unsat, "modasp: --explain would take 5 solver runs, more than its limit of 4; raise it with --explain=5\n", 20},
        {{":- a."}, 3, 200, false, {"abcde", "", "bcde", "ade"}, unsat,
         "modasp: no explanation: a solver run was stopped, or found neither an answer set nor that there is none\n", 20},
        // An answer set: nothing to explain.
        {{"absent"}, -1, 200, false, {"abcde"}, "Answer: 1\nSATISFIABLE\nModels: 1\n", "", 30},
    };
    constrained model;
    for (const row& c : rows) {
        solve_options o;
        o.explain = true;
        o.explain_limit = c.limit;
        o.json = c.json;
        int run_number = 0;
        driven d = drive(
            model.program, model.facts, o,
            [&](const solver_run& run) {
                // Each trial is asked for one answer set, in text.
                bool first = run_number++ == 0;
                if (!first) {
                    EXPECT_EQ(run.arguments(), (std::vector<std::string>{"--outf=2", "1", "--project", "-"}));
                }
                EXPECT_EQ(run.request.json, first && c.json);
                if (c.unknown_from >= 0 && run_number > c.unknown_from) return recorded_unknown;
                for (const std::string& line : c.conflict)
                    if (!holds(run.request.program, line)) return recorded_answer({});
                return recorded_unsatisfiable;
            },
            constraint_letters);
        EXPECT_EQ(d.rounds, c.rounds) << c.out;
        EXPECT_EQ(d.err, c.err) << c.out;
        EXPECT_EQ(d.status, c.status) << c.out;
        if (!c.json) {
            EXPECT_EQ(d.out, c.out);
            continue;
        }
        json doc = json::parse(d.out);
        EXPECT_EQ(doc["explanation"], json::parse(c.out)) << d.out;
        EXPECT_EQ(doc["result"], "UNSATISFIABLE") << d.out;
    }
}

// When a constraint's rules can give answer sets, taking one constraint out can make another one's
// absence no longer matter: here the program has no answer set while it holds e and either a or not
// d. Deletion in one round keeps a and e; without a, e alone still has no answer set, so the kept
// ones are tried again until each is found needed since the last went out.
TEST(SolveSteps, ExplanationTriesTheKeptAgainWhenAConstraintCanGiveAnswerSets) {
    struct row {
        bool d_restricts_only;
        long limit;
        std::vector<std::string> rounds;
        std::string out, err;
    };
    const std::string unsat = "UNSATISFIABLE\nModels: 0\n";
    const row rows[] = {
        // Every constraint only restricts: one round is enough.
        {true, 200, {"abcde", "", "bcde", "ade", "ae", "a"}, unsat + "model.ma:4:1: note: <- a.\nmodel.ma:9:1: note: <- e.\n", ""},
        {false, 200, {"abcde", "", "bcde", "ade", "ae", "a", "e", ""}, unsat + "model.ma:9:1: note: <- e.\n", ""},
        // The second round would go past the limit.
        {false, 6, {"abcde", "", "bcde", "ade", "ae", "a", "e"}, unsat,
         "modasp: --explain reached its limit of 6 solver runs before its set was irreducible; raise it with "
         "--explain=12\n"},
    };
    for (const row& c : rows) {
        constrained model;
        model.facts.constraints[2].restricts_only = c.d_restricts_only;
        solve_options o;
        o.explain = true;
        o.explain_limit = c.limit;
        driven d = drive(
            model.program, model.facts, o,
            [&](const solver_run& run) {
                std::string_view p = run.request.program;
                bool none = holds(p, ":- e.") && (holds(p, ":- a.") || !holds(p, ":- d."));
                return none ? recorded_unsatisfiable : recorded_answer({});
            },
            constraint_letters);
        EXPECT_EQ(d.rounds, c.rounds) << c.out;
        EXPECT_EQ(d.out, c.out);
        EXPECT_EQ(d.err, c.err);
        EXPECT_EQ(d.status, 20);
    }
}

TEST(SolveSteps, SolverMessagesAtTheModelsLines) {
    // The program's lines: one of the translator's own, one of a statement at 7:3-12, one of a raw
    // block whose columns are the model's from 3:1.
    std::vector<modasp::program_line> map(3);
    map[1].where = {7, 3, 0, 12};
    map[2].where = {3, 1, 0};
    map[2].exact = true;
    const std::string program = "#show.\n:- r(I) = true, item(I).\np(X) :- q.\n";
    const std::string below = "  (the program's line 2: :- r(I) = true, item(I).)\n";
    struct row {
        std::vector<std::string> lines;
        std::string shown;
    };
    const row rows[] = {
        // The program's line goes below the message, once it has ended.
        {{"-:2:1-11: error: unsafe\n", "  p(X)\n", "\n"}, "model.ma:7:3-12: error: unsafe\n  p(X)\n" + below + "\n"},
        // A note about the same line does not repeat it.
        {{"-:2:1-11: error: x\n", "-:2:3-4: note: y\n"}, "model.ma:7:3-12: error: x\n" + below + "model.ma:7:3-12: note: y\n"},
        {{"-:2:1-11: error: x\n", "\n", "-:2:3-4: note: y\n"},
         "model.ma:7:3-12: error: x\n" + below + "\nmodel.ma:7:3-12: note: y\n" + below},
        // In a raw block: the solver's columns in the model's line; a span of two lines is cut to its first.
        {{"-:3:3-4: note: 'X' is unsafe\n", "-:3:1-11: error: e\n", "-:3:6-4:2: error: two lines\n"},
         "model.ma:3:3: note: 'X' is unsafe\nmodel.ma:3:1-10: error: e\nmodel.ma:3:6: error: two lines\n"},
        // A line that stands nowhere in the model and a line past the program: at the model's file
        // alone; a line that is no message of a line, clingo's and modasp's own: as they came.
        {{"-:1:1-21: info: own\n", "-:99:1-2: error: past\n", "-:2:x: error: odd\n", "*** ERROR: (clingo): stopped\n",
          "modasp: clingo failed (exit status 65)\n", "stray\n"},
         "model.ma: info: own\nmodel.ma: error: past\n-:2:x: error: odd\n*** ERROR: (clingo): stopped\n"
         "modasp: clingo failed (exit status 65)\nstray\n"},
    };
    for (const row& c : rows) {
        std::string shown;
        solver_messages messages(map, program, "model.ma", nullptr, [&](std::string_view s) { shown += s; });
        for (const std::string& l : c.lines) messages.line(l);
        messages.end_message();
        EXPECT_EQ(shown, c.shown) << c.lines[0];
    }
    // --json's document reads the model's file back from a message at the file alone.
    message_log log("model.ma");
    solver_messages logged(map, program, "model.ma", &log, [](std::string_view) {});
    logged.line("-:99:1-2: error: past\n");
    EXPECT_EQ(log.document(),
              "{\n  \"result\": \"ERROR\",\n  \"messages\": [\n    {\n      \"file\": \"model.ma\",\n      \"line\": null,\n"
              "      \"column\": null,\n      \"severity\": \"error\",\n      \"text\": \"past\"\n    }\n  ]\n}\n");
}

TEST(SolveSteps, ErrorDocumentOfJson) {
    constrained model;
    model.facts.lines[1].where = {4, 1, 0, 5};
    model.facts.consts = {{"n", "3", 2}};
    solve_options o;
    o.json = true;
    message_log translation("model.ma");
    translation.add("model.ma", 1, 4, "warning", "a warning of the translation's");
    const json warning = {{"file", "model.ma"}, {"line", 1}, {"column", 4}, {"severity", "warning"},
                          {"text", "a warning of the translation's"}};
    auto only = [](const char* line) { return [line](const solver_run&) { return std::string(line); }; };
    auto none = [](const solver_run&) { return std::string(); };

    // A solver that failed: its messages at the model's lines, and modasp's.
    std::string out;
    solve_steps failed(model.program, model.facts, o, "model.ma", translation,
                       {[&](std::string_view s) { out += s; }, [](std::string_view) {}});
    std::vector<solver_run> runs = failed.start();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(failed.streamed());
    solver_result result;
    result.err = {"-:2:1-6: error: unsafe\n", "*** ERROR: (clingo): grounding stopped because of errors\n",
                  "modasp: clingo failed (exit status 65)\n"};
    EXPECT_TRUE(failed.next({result}, false).empty());
    EXPECT_EQ(failed.status(), 2);
    json expected = {{"result", "ERROR"},
                     {"messages",
                      {warning,
                       {{"file", "model.ma"}, {"line", 4}, {"column", 1}, {"severity", "error"},
                        {"text", "unsafe\n  (the program's line 2: :- a.)"}},
                       {{"file", nullptr}, {"line", nullptr}, {"column", nullptr}, {"severity", "error"},
                        {"text", "grounding stopped because of errors"}},
                       {{"file", nullptr}, {"line", nullptr}, {"column", nullptr}, {"severity", "error"},
                        {"text", "clingo failed (exit status 65)"}}}}};
    EXPECT_EQ(json::parse(out), expected) << out;

    // An answer that cannot be read, as a page would hand it over.
    driven d = drive(model.program, model.facts, o, only("{\"Result\": 3}"), none, translation);
    EXPECT_EQ(d.status, 2);
    EXPECT_EQ(d.err, "modasp: cannot read the solver's answer: no \"Result\" text\n");
    EXPECT_EQ(json::parse(d.out)["messages"][1]["text"], "cannot read the solver's answer: no \"Result\" text");

    // A horizon that is no #const: said at the first #const, before any run.
    o.horizon = "h";
    d = drive(model.program, model.facts, o, only(recorded_unsatisfiable.c_str()), none, translation);
    EXPECT_TRUE(d.rounds.empty());
    EXPECT_EQ(d.status, 1);
    EXPECT_EQ(d.err, "model.ma:2: error: --horizon=h: h is no #const of the model (its first is n)\n");
    EXPECT_EQ(json::parse(d.out)["messages"],
              json({warning,
                    {{"file", "model.ma"}, {"line", 2}, {"column", nullptr}, {"severity", "error"},
                     {"text", "--horizon=h: h is no #const of the model (its first is n)"}}}));
}

// Runs of solve() with a solver, standard error captured (the solver's own messages included).

std::filesystem::path stub(const char* name) {
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "solve" / name;
}

struct run {
    int status;
    std::string out, err;
};

run run_solver(const solve_request& r) {
    run result;
    testing::internal::CaptureStderr();
    // modasp's own lines go to standard error, where the solver's own messages go too.
    result.status = solve(
        r, [&](std::string_view s) { result.out += s; },
        [](std::string_view s) {
            std::fwrite(s.data(), 1, s.size(), stderr);
            std::fflush(stderr);
        });
    result.err = testing::internal::GetCapturedStderr();
    return result;
}

run run_stub(const char* name, const solve_request& r) {
    setenv("MODASP_CLINGO", stub(name).c_str(), 1);
    run result = run_solver(r);
    unsetenv("MODASP_CLINGO");
    return result;
}

// A program of some megabytes: facts p(0). p(1). ...
std::string large_program(int facts) {
    std::string program;
    for (int i = 0; i < facts; ++i) program += "p(" + std::to_string(i) + ").\n";
    return program;
}

TEST(SolveRun, SolverThatCannotBeRun) {
    setenv("MODASP_CLINGO", stub("no-such-solver").c_str(), 1);
    run r = run_solver(model_request());
    unsetenv("MODASP_CLINGO");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    const std::string hint =
        "modasp: install Debian's gringo package, which provides clingo, or set MODASP_CLINGO to the solver\n";
    EXPECT_EQ(r.err, "modasp: cannot run clingo (MODASP_CLINGO=" + stub("no-such-solver").string() +
                         "): No such file or directory\n" + hint);

    // An empty MODASP_CLINGO means clingo on PATH, which is not there either.
    const char* path = std::getenv("PATH");
    std::string saved = path ? path : "";
    setenv("PATH", stub("").c_str(), 1);
    setenv("MODASP_CLINGO", "", 1);
    r = run_solver(model_request());
    unsetenv("MODASP_CLINGO");
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "modasp: cannot run clingo: No such file or directory\n" + hint);
}

TEST(SolveRun, FailingSolver) {
    struct row {
        const char* status;
        const char* line;
    };
    const row rows[] = {
        {"65", "modasp: clingo failed (exit status 65)\n"},
        {"33", "modasp: clingo failed (exit status 33)\n"},
        // What clingo does with an option it rejects: status 1 and no answer.
        {"1", "modasp: clingo failed (exit status 1)\n"},
    };
    for (const row& c : rows) {
        setenv("STUB_STATUS", c.status, 1);
        run r = run_stub("failing.sh", model_request());
        unsetenv("STUB_STATUS");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // The solver's message first, then ours.
        EXPECT_EQ(r.err, std::string("stub solver: syntax error in the program\n") + c.line);
    }
}

TEST(SolveRun, MalformedAnswer) {
    run r = run_stub("malformed.sh", model_request());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("modasp: cannot read the solver's answer: ", 0), 0u) << r.err;
}

TEST(SolveRun, SolverKilledBySignal) {
    run r = run_stub("killed.sh", model_request());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "modasp: clingo failed (killed by signal 9)\n");
}

TEST(SolveRun, SolverThatIgnoresItsInput) {
    // The program is far larger than a pipe holds: writing it meets a closed pipe, which must neither
    // end the process (SIGPIPE) nor count as a failure.
    std::string program = large_program(300000);
    solve_request req = model_request();
    req.program = program;
    run r = run_stub("deaf.sh", req);
    EXPECT_EQ(r.status, 30);
    EXPECT_EQ(r.out, "Answer: 1\ntotal = 3\nSATISFIABLE\nModels: 1\n");
    EXPECT_EQ(r.err, "");
    struct sigaction now {};
    sigaction(SIGPIPE, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

std::string file_text(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SolveRun, ArgumentsProgramAndSignalsAsTheSolverGetsThem) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("modasp-solve-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    setenv("STUB_DIR", dir.c_str(), 1);
    solve_request req;
    std::string program = "p(1).\n% a comment; $HOME `x` \"q\"\n";
    req.program = program;
    req.models = 0;
    req.disjunctive = true;
    // No shell in between: spaces, quotes and $ stay as they are.
    req.solver_args = {"-c", "n=$HOME", "two words", "'q'"};
    run r = run_stub("recorder.sh", req);
    EXPECT_EQ(r.status, 20);
    EXPECT_EQ(r.out, "UNSATISFIABLE\nModels: 0\n");
    EXPECT_EQ(file_text(dir / "args"), "--outf=2\n0\n--project\n--eq=0\n-\n-c\nn=$HOME\ntwo words\n'q'\n");
    EXPECT_EQ(file_text(dir / "input"), program);
    // The solver ignores no signal although SIGPIPE is ignored here while it runs.
    const unsigned long long sigint = 1ull << (SIGINT - 1), sigpipe = 1ull << (SIGPIPE - 1);
    EXPECT_EQ(std::stoull(file_text(dir / "ignored"), nullptr, 16) & (sigint | sigpipe), 0u);

    // What modasp ignores, the solver ignores too (an interrupt meant for a script's background job
    // must not stop it).
    struct sigaction ignore {
    }, old_int{}, old_pipe{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGPIPE, &ignore, &old_pipe);
    r = run_stub("recorder.sh", req);
    struct sigaction int_after {
    }, pipe_after{};
    sigaction(SIGINT, &old_int, &int_after);
    sigaction(SIGPIPE, &old_pipe, &pipe_after);
    EXPECT_EQ(r.status, 20);
    EXPECT_EQ(std::stoull(file_text(dir / "ignored"), nullptr, 16) & (sigint | sigpipe), sigint | sigpipe);
    EXPECT_EQ(int_after.sa_handler, SIG_IGN);
    EXPECT_EQ(pipe_after.sa_handler, SIG_IGN);

    unsetenv("STUB_DIR");
    std::filesystem::remove_all(dir);
}

// Runs f in a thread; a run that has not finished in time is a deadlock, and ends the test binary.
template <class F>
void within(std::chrono::seconds limit, F f) {
    std::packaged_task<void()> task(f);
    std::future<void> done = task.get_future();
    std::thread(std::move(task)).detach();
    if (done.wait_for(limit) != std::future_status::ready) {
        // On standard output: standard error may be captured by the run that hangs.
        std::printf("the run did not finish in %lld s: deadlock\n", static_cast<long long>(limit.count()));
        std::fflush(stdout);
        std::_Exit(1);
    }
    done.get();
}

TEST(SolveRun, LargeProgramAndAnswerTogetherThroughThePipes) {
    // The solver writes its answer while it reads the program; both exceed what a pipe holds many
    // times over (about 3 MB each way).
    const int facts = 300000;
    std::string program = large_program(facts);
    solve_request req;
    req.program = program;
    req.constants = {{"p", 0, false}};
    run r{};
    within(std::chrono::seconds(120), [&] { r = run_stub("echo_atoms.sh", req); });
    EXPECT_EQ(r.status, 10);
    EXPECT_EQ(r.err, "");
    std::size_t lines = 0;
    for (char c : r.out) lines += c == '\n';
    EXPECT_EQ(lines, static_cast<std::size_t>(facts) + 4);  // Answer:, end, result, Models:
    EXPECT_NE(r.out.find("\np = 299999\n"), std::string::npos);
    // The values by number, the atom of no constant after them.
    EXPECT_EQ(r.out.rfind("Answer: 1\np = 0\np = 1\np = 2\np = 3\n", 0), 0u);
    EXPECT_EQ(r.out.substr(r.out.size() - 38), "p = 299999\nend\nSATISFIABLE\nModels: 1+\n");
}

TEST(SolveRun, SeveralSolversAtOnce) {
    // Each job's answers and status are its own; a solver that cannot start fails its job alone.
    std::vector<std::string> programs = {"a(1).\n", large_program(50000), "c(3).\n"};
    std::vector<solve_request> requests(programs.size());
    std::vector<solve_job> jobs(programs.size());
    std::vector<std::string> outs(programs.size()), errs(programs.size());
    for (std::size_t k = 0; k < programs.size(); ++k) {
        requests[k].program = programs[k];
        jobs[k].request = &requests[k];
        jobs[k].out = [&outs, k](std::string_view s) { outs[k] += s; };
        jobs[k].err = [&errs, k](std::string_view s) { errs[k] += s; };
    }
    setenv("MODASP_CLINGO", stub("echo_atoms.sh").c_str(), 1);
    int end_signal = -1;
    within(std::chrono::seconds(120), [&] { end_signal = solve_all(jobs); });
    unsetenv("MODASP_CLINGO");
    EXPECT_EQ(end_signal, 0);
    EXPECT_EQ(outs[0], "Answer: 1\na(1)\nend\nSATISFIABLE\nModels: 1+\n");
    EXPECT_EQ(outs[2], "Answer: 1\nc(3)\nend\nSATISFIABLE\nModels: 1+\n");
    EXPECT_NE(outs[1].find("\np(49999)\n"), std::string::npos);
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        EXPECT_EQ(jobs[k].status, 10) << k;
        EXPECT_EQ(errs[k], "") << k;
    }
}

// SIGINT sent to this process while the solver runs; `ready` says when the solver is waiting for it.
template <class Ready>
run interrupted_run(const solve_request& req, Ready ready) {
    run r{};
    std::thread sender([&] {
        ready();
        kill(getpid(), SIGINT);
    });
    within(std::chrono::seconds(120), [&] { r = run_solver(req); });
    sender.join();
    return r;
}

// Stands in for the handler a caller had before solve; it also keeps an inherited SIG_IGN out of the way.
extern "C" void ignore_interrupt_here(int) {}

TEST(SolveRun, InterruptReachesTheSolverAndTheHandlerComesBack) {
    struct sigaction mine {
    }, before{}, after{};
    mine.sa_handler = ignore_interrupt_here;
    sigemptyset(&mine.sa_mask);
    sigaction(SIGINT, &mine, &before);

    std::filesystem::path ready = std::filesystem::temp_directory_path() / ("modasp-ready-" + std::to_string(getpid()));
    std::filesystem::remove(ready);
    setenv("STUB_READY", ready.c_str(), 1);
    setenv("MODASP_CLINGO", stub("interrupted.sh").c_str(), 1);
    run r = interrupted_run(model_request(), [&] {
        while (!std::filesystem::exists(ready)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    unsetenv("MODASP_CLINGO");
    unsetenv("STUB_READY");
    std::filesystem::remove(ready);
    EXPECT_EQ(r.status, 11);
    EXPECT_EQ(r.out, "Answer: 1\ntotal = 1\nSATISFIABLE\nModels: 1+\n");

    sigaction(SIGINT, &before, &after);
    EXPECT_EQ(after.sa_handler, ignore_interrupt_here);
}

TEST(SolveRun, InterruptReachesEverySolverOfARun) {
    struct sigaction mine {
    }, before{};
    mine.sa_handler = ignore_interrupt_here;
    sigemptyset(&mine.sa_mask);
    sigaction(SIGINT, &mine, &before);
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("modasp-ready-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    setenv("MODASP_CLINGO", stub("interrupted.sh").c_str(), 1);
    std::vector<solve_request> requests(3, model_request());
    std::vector<solve_job> jobs(requests.size());
    std::vector<std::string> outs(requests.size());
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        jobs[k].request = &requests[k];
        jobs[k].out = [&outs, k](std::string_view s) { outs[k] += s; };
        jobs[k].err = [](std::string_view) {};
    }
    // Each stand-in says it is ready in a file of its own, named by its pid.
    setenv("STUB_READY_DIR", dir.c_str(), 1);
    int end_signal = -1;
    std::thread sender([&] {
        auto ready = [&] {
            auto files = std::filesystem::directory_iterator(dir);
            return std::distance(std::filesystem::begin(files), std::filesystem::end(files));
        };
        while (ready() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        kill(getpid(), SIGINT);
    });
    within(std::chrono::seconds(120), [&] { end_signal = solve_all(jobs); });
    sender.join();
    unsetenv("MODASP_CLINGO");
    unsetenv("STUB_READY_DIR");
    std::filesystem::remove_all(dir);
    sigaction(SIGINT, &before, nullptr);
    EXPECT_EQ(end_signal, 0);
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        EXPECT_EQ(jobs[k].status, 11) << k;
        EXPECT_EQ(outs[k], "Answer: 1\ntotal = 1\nSATISFIABLE\nModels: 1+\n") << k;
    }
}

// The real clingo, where there is one.

bool clingo_on_path() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((std::filesystem::path(dir) / "clingo").c_str(), X_OK) == 0) return true;
    return false;
}

#define NEED_CLINGO()                                                                             \
    do {                                                                                          \
        unsetenv("MODASP_CLINGO");                                                                \
        if (!clingo_on_path()) GTEST_SKIP() << "clingo is not installed (Debian package gringo)"; \
    } while (0)

// The last two lines of a text output: the result and the count.
std::string tail_of(const std::string& out) {
    std::size_t end = out.size() < 2 ? std::string::npos : out.rfind('\n', out.size() - 2);
    if (end != std::string::npos && end > 0) end = out.rfind('\n', end - 1);
    return out.substr(end == std::string::npos ? 0 : end + 1);
}

// The answer blocks of a text output, without their numbers, sorted: clingo's order is its own.
std::vector<std::string> answer_sets(const std::string& out) {
    std::vector<std::string> sets;
    std::stringstream lines(out.substr(0, out.size() - tail_of(out).size()));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("Answer: ", 0) == 0)
            sets.emplace_back();
        else if (!sets.empty())
            sets.back() += line + "\n";
    }
    std::sort(sets.begin(), sets.end());
    return sets;
}

const char* colouring =
    "node(1;2). colour(red;green).\n"
    "1 { col(N,C) : colour(C) } 1 :- node(N).\n"
    ":- col(1,C), col(2,C).\n"
    "% Hidden helpers that differ between answers would repeat them without projection.\n"
    "{ helper(N) } :- node(N).\n"
    "#show col/2.\n";

TEST(SolveClingo, EveryAnswerSet) {
    NEED_CLINGO();
    solve_request req = model_request();
    req.program = colouring;
    req.models = 0;
    run r = run_solver(req);
    EXPECT_EQ(r.status, 30) << r.err;
    EXPECT_EQ(answer_sets(r.out),
              (std::vector<std::string>{"col(1) = green\ncol(2) = red\n", "col(1) = red\ncol(2) = green\n"}))
        << r.out;
    EXPECT_EQ(tail_of(r.out), "SATISFIABLE\nModels: 2\n");

    req.json = true;
    r = run_solver(req);
    EXPECT_EQ(r.status, 30);
    json doc = json::parse(r.out);
    EXPECT_EQ(doc["models"], 2);
    EXPECT_EQ(doc["more"], false);
    ASSERT_EQ(doc["answers"].size(), 2u);
    EXPECT_EQ(doc["answers"][0]["values"].size(), 2u);
}

TEST(SolveClingo, FirstAnswerSetOfSeveral) {
    NEED_CLINGO();
    solve_request req = model_request();
    req.program = colouring;
    run r = run_solver(req);
    EXPECT_EQ(r.status, 10) << r.err;
    EXPECT_EQ(answer_sets(r.out).size(), 1u);
    EXPECT_EQ(tail_of(r.out), "SATISFIABLE\nModels: 1+\n");
}

TEST(SolveClingo, Unsatisfiable) {
    NEED_CLINGO();
    solve_request req = model_request();
    req.program = "p. :- p.\n";
    req.models = 0;
    run r = run_solver(req);
    EXPECT_EQ(r.status, 20) << r.err;
    EXPECT_EQ(r.out, "UNSATISFIABLE\nModels: 0\n");
}

TEST(SolveClingo, DisjunctiveProgram) {
    NEED_CLINGO();
    solve_request req = model_request();
    req.program = "on(a,true) ; on(b,true).\non(X,false) :- not on(X,true), X = (a;b).\n";
    req.models = 0;
    req.disjunctive = true;
    run r = run_solver(req);
    EXPECT_EQ(r.status, 30) << r.err;
    EXPECT_EQ(answer_sets(r.out), (std::vector<std::string>{"-on(a)\non(b)\n", "on(a)\n-on(b)\n"})) << r.out;
}

TEST(SolveClingo, UserArgumentsPassedOn) {
    NEED_CLINGO();
    solve_request req = model_request();
    req.program = "total(n).\n";
    req.solver_args = {"-c", "n=7"};
    run r = run_solver(req);
    EXPECT_EQ(r.status, 30) << r.err;
    EXPECT_EQ(r.out, "Answer: 1\ntotal = 7\nSATISFIABLE\nModels: 1\n");

    // The user's number of models replaces ours; clingo would refuse two.
    req.program = colouring;
    req.solver_args = {"--models=0"};
    r = run_solver(req);
    EXPECT_EQ(r.status, 30) << r.err;
    EXPECT_EQ(answer_sets(r.out).size(), 2u);

    // An argument clingo rejects: its message, then ours.
    req.solver_args = {"--no-such-option"};
    r = run_solver(req);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("no-such-option"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("modasp: clingo failed (exit status "), std::string::npos) << r.err;
}

TEST(SolveClingo, LargeProgram) {
    NEED_CLINGO();
    const int facts = 200000;
    std::string program = large_program(facts);
    solve_request req;
    req.program = program;
    req.constants = {{"p", 0, false}};
    run r{};
    within(std::chrono::seconds(240), [&] { r = run_solver(req); });
    EXPECT_EQ(r.status, 30) << r.err;
    std::size_t lines = 0;
    for (char c : r.out) lines += c == '\n';
    EXPECT_EQ(lines, static_cast<std::size_t>(facts) + 3);
    EXPECT_NE(r.out.find("\np = 199999\n"), std::string::npos);
}

TEST(SolveClingo, InterruptedSearch) {
    NEED_CLINGO();
    // The empty answer set is found at once; with p every pigeon needs a hole of its own, which is
    // out of reach (20 pigeons, 19 holes), so the search goes on until interrupted.
    solve_request req = model_request();
    req.program =
        "pigeon(1..20). hole(1..19).\n"
        "{ p }.\n"
        "1 { in(P,H) : hole(H) } 1 :- pigeon(P), p.\n"
        ":- in(P,H), in(Q,H), P < Q.\n"
        "#show p/0.\n";
    req.models = 0;
    // A handler of our own: an interrupt ignored since the start (a background job) stays ignored.
    struct sigaction mine {
    }, before{};
    mine.sa_handler = ignore_interrupt_here;
    sigemptyset(&mine.sa_mask);
    sigaction(SIGINT, &mine, &before);
    run r = interrupted_run(req, [] { std::this_thread::sleep_for(std::chrono::seconds(2)); });
    EXPECT_EQ(r.status, 11) << r.err;
    EXPECT_EQ(r.out, "Answer: 1\nSATISFIABLE\nModels: 1+\n");

    // Nothing found before the interrupt.
    req.program =
        "pigeon(1..20). hole(1..19).\n"
        "1 { in(P,H) : hole(H) } 1 :- pigeon(P).\n"
        ":- in(P,H), in(Q,H), P < Q.\n";
    r = interrupted_run(req, [] { std::this_thread::sleep_for(std::chrono::seconds(2)); });
    EXPECT_EQ(r.status, 0) << r.err;  // 1 would read as an error in the model
    EXPECT_EQ(r.out, "UNKNOWN\nModels: 0+\n");
    sigaction(SIGINT, &before, nullptr);
}
}  // namespace
