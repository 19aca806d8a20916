// The public API in-process: what a call returns is what the command line prints, calls share
// nothing (twice the same, eight threads at once the same as one after another), positions of
// mistakes, and a call after a failed one.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "modasp/modasp.hpp"

// Translates models in-process through modasp::translate and holds each result against the command
// line binary, against a repeated call, or against values written out here. A row of modes() pairs
// command line arguments with the options that mean the same; expect_as_command_line spawns the
// binary with the arguments and compares output, status and messages with a result translated from
// the options. described flattens a result into one string, so that repeated, threaded and limited
// calls compare with a single equality. The remaining tests check the positions of mistakes and
// the symbol index directly. MODASP_EXAMPLES and MODASP_BINARY must be defined by the build.
extern char** environ;

namespace {
const char* const examples[] = {
    "blocks_plan.ma",     "blocks_world.ma", "colouring_choice.ma",
    "graph_colouring.ma", "scheduling.ma",   "scheduling_plan.ma",
};

std::string example_path(const char* name) { return std::string(MODASP_EXAMPLES) + "/" + name; }

// Opened as binary so that the bytes are those the command line reads. A file that cannot be
// opened gives an empty string and no error, which is why the first test asserts that the source
// is not empty.
std::string file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A mode of the command line: its arguments and the options that say the same.
struct mode_case {
    std::vector<std::string> args;
    modasp::options opt;
};

// Starts from the default options and sets the mode, then lets more change the rest. As more is a
// plain function pointer, the lambdas in modes() may capture nothing; null leaves only the mode
// set.
modasp::options make(modasp::mode m, void (*more)(modasp::options&) = nullptr) {
    modasp::options o;
    o.mode = m;
    if (more) more(o);
    return o;
}

const std::vector<mode_case>& modes() {
    using modasp::mode;
    // Built on the first call and then shared. Other tests pick rows by index: 0 is plain classic,
    // 4 plain clingo and 7 plain check, so a row inserted before one of these shifts what they
    // test.
    static const std::vector<mode_case> all = {
        {{}, make(mode::classic)},
        {{"-p", "-a"}, make(mode::classic, [](modasp::options& o) { o.partial = o.eql_atoms = true; })},
        {{"-s", "-y", "-t"},
         make(mode::classic, [](modasp::options& o) { o.smt = o.show_types = o.weak_typing = true; })},
        {{"-d"}, make(mode::classic, [](modasp::options& o) { o.debug = 1; })},
        {{"--clingo"}, make(mode::clingo)},
        {{"--clingo", "-p", "-a", "-y", "-t"},
         make(mode::clingo, [](modasp::options& o) { o.partial = o.eql_atoms = o.show_types = o.weak_typing = true; })},
        {{"--clingo", "--warn=none", "--warn=aggregate-global"},
         make(mode::clingo,
              [](modasp::options& o) {
                  // One entry for each --warn argument of the row, without the prefix and in the
                  // same order.
                  o.warn = {"none", "aggregate-global"};
              })},
        {{"--check"}, make(mode::check)},
        {{"--check", "--warn=no-undefined"}, make(mode::check, [](modasp::options& o) { o.warn = {"no-undefined"}; })},
    };
    return all;
}

std::string shown(const std::vector<std::string>& args) {
    std::string s = "modasp";
    for (const std::string& a : args) s += " " + a;
    return s;
}

struct command_result {
    std::string out, err;
    // Stays -1 when the command could not be started or was ended by a signal. An exit status is 0
    // to 255, so -1 cannot be mistaken for one.
    int status = -1;
};

std::string read_all(std::FILE* f) {
    // The child wrote through a duplicate of this file's descriptor, and duplicates share one
    // offset, which now stands at the end of what was written. Without the rewind nothing would be
    // read.
    std::rewind(f);
    std::string s;
    char block[65536];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) s.append(block, n);
    // Closes the caller's file, which also removes it, as it came from tmpfile; the caller must
    // not use f afterwards.
    std::fclose(f);
    return s;
}

// The command line run on the arguments, its standard output and error caught in temporary files.
command_result command_line(std::vector<std::string> args) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    EXPECT_TRUE(out && err);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These duplications take place in the child before the program starts, so the test's own
    // standard output and error stay as they are.
    posix_spawn_file_actions_adddup2(&actions, fileno(out), 1);
    posix_spawn_file_actions_adddup2(&actions, fileno(err), 2);
    // The program's path becomes argv[0]. It has to go in before the pointers are gathered below,
    // since an insertion moves the strings they point into.
    args.insert(args.begin(), MODASP_BINARY);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    // The argument array must end with a null pointer.
    argv.push_back(nullptr);
    pid_t pid;
    command_result r;
    // posix_spawn returns the error number instead of setting errno, so 0 means that the child was
    // started. The child gets this process's environment.
    int spawned = posix_spawn(&pid, MODASP_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << MODASP_BINARY;
    int status = 0;
    // Waiting comes before the files are read, since only a finished child has written everything.
    // The conditions run in order: pid is used only if the spawn succeeded, and the status is
    // decoded only after a normal exit.
    if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    r.out = read_all(out);
    r.err = read_all(err);
    return r;
}

// Everything a call returns, written out, so that two results compare as strings.
std::string described(const modasp::result& r) {
    // Diagnostics and symbols keep the order of the result, so a changed order counts as a
    // difference. A symbol's uses go in as a number; their places are compared in
    // IndexOfNamesWithTheirDeclarationsAndUses.
    std::ostringstream s;
    s << "status " << r.status << "\n" << r.output << "\n";
    for (const modasp::diagnostic& d : r.diagnostics) {
        s << d.file << ":" << d.line << ":" << d.column << "-" << d.end_line << ":" << d.end_column << " "
          << static_cast<int>(d.severity) << " [" << d.warning_class << "] " << d.text << "\n";
        for (const modasp::fix& f : d.fixes)
            s << "  fix " << f.line << ":" << f.column << "-" << f.end_line << ":" << f.end_column << " "
              << f.replacement << "\n";
    }
    for (const modasp::symbol& sym : r.symbols) {
        s << static_cast<int>(sym.kind) << " " << sym.name << "/" << sym.arity << " " << sym.value_sort << " at "
          << sym.declaration.line << ":" << sym.declaration.column << ", " << sym.uses.size() << " uses\n";
    }
    return s.str();
}

// A diagnostic's fixes as "LINE:COL-END_LINE:END_COL REPLACEMENT", one after the other.
std::string fixes_text(const modasp::diagnostic& d) {
    std::string text;
    for (const modasp::fix& f : d.fixes)
        text += std::to_string(f.line) + ":" + std::to_string(f.column) + "-" + std::to_string(f.end_line) + ":" +
                std::to_string(f.end_column) + " " + f.replacement;
    return text;
}

// The texts are joined with nothing between them, as format ends each message with its own line
// feed.
std::string formatted(const modasp::result& r, const std::string& source) {
    std::string s;
    for (const modasp::diagnostic& d : r.diagnostics) s += modasp::format(d, source);
    return s;
}

// What the command line prints for a file that needs no more options than these modes give.
void expect_as_command_line(const std::string& path, const modasp::result& r, const mode_case& m,
                            const std::string& source) {
    std::vector<std::string> args = m.args;
    // The path comes after the options, as in "modasp --check m.ma". Callers pass this same path
    // to translate, because the file name is part of each printed position.
    args.push_back(path);
    command_result c = command_line(args);
    EXPECT_EQ(r.output, c.out);
    EXPECT_EQ(r.status, c.status);
    // In classic mode the messages belong to the output, already compared above, so standard error
    // must be empty. In the other modes it must hold exactly the formatted diagnostics, in order.
    if (m.opt.mode == modasp::mode::classic) {
        EXPECT_EQ(c.err, "");
    } else {
        EXPECT_EQ(formatted(r, source), c.err);
    }
}
}  // namespace

TEST(Library, ExamplesInEveryModeAsTheCommandLinePrintsThem) {
    for (const char* name : examples) {
        std::string path = example_path(name);
        std::string source = file(path);
        ASSERT_FALSE(source.empty()) << path;
        for (const mode_case& m : modes()) {
            SCOPED_TRACE(shown(m.args) + " " + name);
            modasp::result r = modasp::translate(source, path, m.opt);
            expect_as_command_line(path, r, m, source);
            // Holds in both directions: check mode prints no program, and each other mode must
            // print something for every example.
            EXPECT_EQ(r.output.empty(), m.opt.mode == modasp::mode::check);
            EXPECT_FALSE(r.symbols.empty());
            // The same model translated again: the same result.
            EXPECT_EQ(described(modasp::translate(source, path, m.opt)), described(r));
        }
    }
}

TEST(Library, ThreadsAtOnceGetWhatOneAfterAnotherGets) {
    // Each thread appends only to the got of its own job, so no lock is needed. The expected text
    // in sequential is made before the first thread starts.
    struct job {
        std::string source;
        modasp::options opt;
        std::string sequential;
        std::vector<std::string> got;
    };
    const std::size_t mode_rows[] = {0, 4, 7};  // classic, clingo, check
    std::vector<job> jobs;
    for (std::size_t i = 0; i < 8; ++i) {
        job j;
        // With six examples and three modes, jobs 6 and 7 repeat jobs 0 and 1: job 7 takes example
        // 7 % 6 = 1 and mode 7 % 3 = 1, just as job 1 does. So the same model in the same mode is
        // also translated by two threads at once.
        j.source = file(example_path(examples[i % 6]));
        j.opt = modes()[mode_rows[i % 3]].opt;
        j.sequential = described(modasp::translate(j.source, examples[i % 6], j.opt));
        jobs.push_back(std::move(j));
    }
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        // The job is captured by reference, so jobs must not grow once threads run. The name is
        // captured by value and i not at all, as i goes on changing while the threads work.
        threads.emplace_back([&j = jobs[i], name = examples[i % 6]] {
            for (int round = 0; round < 5; ++round)
                j.got.push_back(described(modasp::translate(j.source, name, j.opt)));
        });
    }
    // All threads must have ended before got is read. The comparisons then run on the main thread
    // alone.
    for (std::thread& t : threads) t.join();
    for (const job& j : jobs)
        for (const std::string& g : j.got) EXPECT_EQ(g, j.sequential);
}

TEST(Library, MistakesArePlacedAtTheirLineAndColumn) {
    const std::string head =
        ":- sorts node; colour.\n"
        ":- objects 1..3 :: node; red, green :: colour.\n"
        ":- constants paint(node) :: colour; edge(node, node) :: boolean.\n";
    struct row {
        const char* what;
        std::string source;
        modasp::mode mode;
        int line, column, end_column;
        modasp::severity severity;
        const char* warning_class;
        const char* text;
    } rows[] = {
        {"invalid character", head + "paint(1) = red <- edge(1, 2) $ edge(2, 1).\n", modasp::mode::check, 4, 30, 30,
         modasp::severity::error, "", "invalid character '$'"},
        {"invalid byte", head + "paint(1) = red.\n\x01\n", modasp::mode::clingo, 5, 1, 1, modasp::severity::error, "",
         "invalid byte 0x01"},
        // In the default mode the message is the classic one, placed all the same.
        {"invalid character, default mode", head + "paint(1) = red <- edge(1, 2) $ edge(2, 1).\n",
         modasp::mode::classic, 4, 30, 30, modasp::severity::error, "", "Invalid token"},
        {"misspelt constant", head + "paint(1) = red <- egde(1, 2).\n", modasp::mode::check, 4, 19, 28,
         modasp::severity::warning, "undefined", "egde/2 is not declared and occurs in no head"},
        {"misspelt sort", head + ":- objects blue :: colur.\n", modasp::mode::check, 4, 20, 24,
         modasp::severity::warning, "sort", "sort colur is not declared"},
        {"object of another sort", head + "paint(1) = 3.\n", modasp::mode::check, 4, 12, 12, modasp::severity::warning,
         "value", "3 is not in colour, the value sort of paint/1"},
        {"missing period", ":- sorts s\n:- objects a :: s.\n", modasp::mode::check, 1, 11, 11, modasp::severity::error,
         "", "syntax error, unexpected \":-\", expecting \".\" or \">>\" or \";\""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        modasp::options opt;
        opt.mode = r.mode;
        modasp::result got = modasp::translate(r.source, "m.ma", opt);
        EXPECT_EQ(got.status, 1);
        ASSERT_FALSE(got.diagnostics.empty());
        const modasp::diagnostic& d = got.diagnostics[0];
        EXPECT_EQ(d.file, "m.ma");
        EXPECT_EQ(d.line, r.line);
        EXPECT_EQ(d.column, r.column);
        EXPECT_EQ(d.end_line, r.line);
        EXPECT_EQ(d.end_column, r.end_column);
        EXPECT_EQ(d.severity, r.severity);
        EXPECT_EQ(d.warning_class, r.warning_class);
        EXPECT_EQ(d.text, r.text);
    }
    // A period at the end of the line before would have done: a note says so, after the error; the
    // next statement is read (its sort was the half-typed one's).
    modasp::options check;
    check.mode = modasp::mode::check;
    const std::string source = ":- sorts s\n:- objects a :: s.\n";
    modasp::result got = modasp::translate(source, "m.ma", check);
    ASSERT_EQ(got.diagnostics.size(), 3u);
    EXPECT_EQ(modasp::format(got.diagnostics[1], source), "m.ma:1:11: note: missing period at the end of line 1?\n");
    EXPECT_EQ(got.diagnostics[2].warning_class, "sort");
}

// The habits of other rule languages: the syntax error (or the clingo mode's refusal), then a note that says what to write here,
// and the fix where one edit is it (in every positioned mode alike).
TEST(Library, HabitsOfOtherLanguagesGetANoteAndItsFix) {
    const std::string head =
        ":- sorts node; colour.\n"
        ":- objects 1..3 :: node; red, green :: colour.\n"
        ":- constants paint(node) :: colour; edge(node, node) :: boolean.\n"
        ":- variables X, Y :: node.\n";
    struct row {
        const char* what;
        std::string body;
        const char* note;  // the start of the note's text
        const char* fix;   // the fix as "LINE:COL-END_LINE:END_COL REPLACEMENT", or "" for none
    } rows[] = {
        {"capitalised constant", "Paint(1) = red.\n", "names of sorts, objects and constants start with a lower-case",
         "5:1-5:5 paint"},
        {"'<>'", "<- edge(X, Y) & X <> Y.\n", "'<>' is no operator here", "5:19-5:20 !="},
        // Each line of the block after its first starts with '%'; what follows its end moves to a line of its own.
        {"'%*' block comment", "%* a block\n   of text *%\npaint(1) = red.\n", "'%*' opens no block comment",
         "6:1-6:13 %   of text *%"},
        {"'%*' block comment and a statement after it", "%* a block\n\n of text *% paint(1) = red.\n",
         "'%*' opens no block comment", "6:1-7:11 %\n% of text *%\n"},
        // A variable of its own: one that the statement does not hold.
        {"'_'", "<- edge(1, _).\n", "there is no anonymous variable '_'", "5:12-5:12 V"},
        {"'_' beside V and V1", "<- edge(V, V1) & edge(_, 2).\n", "there is no anonymous variable '_'",
         "5:23-5:23 V2"},
        {"'_' that starts a name", "<- edge(1, _Y).\n", "there is no anonymous variable '_'", ""},
        // One literal loses its parentheses; a formula keeps them, apart from 'not'.
        {"'not('", "<- not(paint(1) = red).\n", "'not' is written before the literal it negates",
         "5:4-5:22 not paint(1) = red"},
        {"'not(' of a formula", "<- not(paint(1) = red & edge(1, 2)).\n",
         "'not' is written before the literal it negates", "5:4-5:7 not ("},
        // No syntax error: an atom named not, which the clingo mode refuses with the same note.
        {"'not(' read as an atom", "paint(1) = red <- not(edge(1, 2)).\n",
         "'not' is written before the literal it negates, with no parentheses: not edge(1, 2)",
         "5:19-5:33 not edge(1, 2)"},
    };
    for (modasp::mode mode : {modasp::mode::check, modasp::mode::clingo}) {
        for (const row& r : rows) {
            SCOPED_TRACE(r.what);
            modasp::options opt;
            opt.mode = mode;
            modasp::result got = modasp::translate(head + r.body, "m.ma", opt);
            EXPECT_EQ(got.status, 1);
            ASSERT_GE(got.diagnostics.size(), 2u);
            EXPECT_EQ(got.diagnostics[0].severity, modasp::severity::error);
            const modasp::diagnostic& note = got.diagnostics[1];
            EXPECT_EQ(note.severity, modasp::severity::note);
            EXPECT_EQ(note.text.rfind(r.note, 0), 0u) << note.text;
            EXPECT_EQ(fixes_text(got.diagnostics[0]), r.fix);
        }
    }
    // Two '_' of one statement get two names, so that taking both fixes keeps them apart.
    {
        modasp::options opt;
        opt.mode = modasp::mode::check;
        modasp::result got = modasp::translate(head + "<- edge(_, 2) & edge(1, _).\n", "m.ma", opt);
        std::string names;
        for (const modasp::diagnostic& d : got.diagnostics)
            for (const modasp::fix& f : d.fixes) names += f.replacement + " ";
        EXPECT_EQ(names, "V V1 ");
    }
    // A refusal that a later declaration explains says so in itself, in both modes that refuse.
    for (modasp::mode mode : {modasp::mode::check, modasp::mode::clingo}) {
        modasp::options opt;
        opt.mode = mode;
        modasp::result got = modasp::translate("{ warm }.\n:- constants warm :: boolean.\n", "m.ma", opt);
        ASSERT_FALSE(got.diagnostics.empty());
        EXPECT_EQ(got.diagnostics[0].text,
                  "clingo mode: choice element that is not an atom: warm/0 is declared only after this statement, and "
                  "a name is a constant only from its declaration on: move the declaration up");
    }
    // A line of stars closes itself, and a "%*" that no "*%" ever closes is a heading: no note of
    // block comments.
    modasp::options check;
    check.mode = modasp::mode::check;
    for (const char* body : {"%*******%\npaint(1) = red <- .\n", "%* a heading\npaint(1) = red <- .\n"}) {
        modasp::result got = modasp::translate(head + body, "m.ma", check);
        for (const modasp::diagnostic& d : got.diagnostics)
            EXPECT_EQ(d.text.find("block comment"), std::string::npos) << body;
    }
}

// A "<-" at the first column after a complete statement: the period class's warning, or a note on
// the clingo mode's refusal of the chained implications it makes, each with the fix that inserts
// the period where the statement before ends (trailing blanks left alone).
TEST(Library, APeriodLeftOutIsSaidWithTheFixThatPutsItBack) {
    const std::string head =
        ":- sorts node; colour.\n"
        ":- objects 1..3 :: node; red, green :: colour.\n"
        ":- constants paint(node) :: colour.\n"
        ":- variables X :: node.\n";
    for (modasp::mode mode : {modasp::mode::check, modasp::mode::clingo}) {
        std::string source = head + "paint(1) = red  \n<- paint(X) = green.\n";
        modasp::result got = modasp::translate(source, "m.ma", make(mode));
        ASSERT_EQ(got.diagnostics.size(), 1u);
        EXPECT_EQ(got.diagnostics[0].warning_class, "period");
        EXPECT_EQ(modasp::format(got.diagnostics[0], source),
                  "m.ma:5:15: warning: missing period at the end of line 5?\n");
        EXPECT_EQ(fixes_text(got.diagnostics[0]), "5:15-5:14 .");

        source = head + "paint(1) = red <- paint(2) = red\n<- paint(X) = green.\n";
        got = modasp::translate(source, "m.ma", make(mode));
        ASSERT_GE(got.diagnostics.size(), 2u);
        EXPECT_EQ(got.diagnostics[0].text, "clingo mode: implications chained without parentheses");
        EXPECT_EQ(modasp::format(got.diagnostics[1], source),
                  "m.ma:5:33: note: missing period at the end of line 5?\n");
        EXPECT_EQ(fixes_text(got.diagnostics[1]), "5:33-5:32 .");
    }
}

// A half-typed statement's error stands at the end of its last token in every positioned mode: where
// a line at its first column starts the next statement (one that the parse went past, one that it
// stopped at) or where the input ends. Checking reads the statements after it as written: the
// rule for lit true that follows is not lost, so no total warning comes.
TEST(Library, AHalfTypedStatementEndsWhereTheNextStarts) {
    const std::string head =
        ":- sorts node.\n"
        ":- objects 1..3 :: node.\n"
        ":- constants lit(node) :: boolean.\n"
        ":- variables X :: node.\n"
        "lit(X) = false <- not lit(X).\n";
    struct row {
        const char* what;
        std::string body;
        int line, column;
        const char* text;
    } rows[] = {
        {"the parse went past the next start", "<- lit(X) & lit(\nlit(X) <- not lit(X) = false.\n", 6, 17,
         "syntax error, unfinished statement (the next starts on line 7)"},
        {"the next start unexpected", "<- lit(X) & lit(\n<- lit(1).\nlit(X) <- not lit(X) = false.\n", 6, 17,
         "syntax error, unexpected \"<-\", expecting INTEGER or IDENTIFIER or VARIABLE or \"-\" or \"(\" or \"abs\""},
        {"the end of input", "lit(X) <- not lit(X) = false.\n<- lit(X) & lit(\n\n", 7, 17,
         "syntax error, unexpected end of input, expecting INTEGER or IDENTIFIER or VARIABLE or \"-\" or \"(\" or "
         "\"abs\""},
    };
    for (modasp::mode mode : {modasp::mode::check, modasp::mode::clingo, modasp::mode::solve}) {
        for (const row& r : rows) {
            SCOPED_TRACE(r.what);
            modasp::result got = modasp::translate(head + r.body, "m.ma", make(mode));
            EXPECT_EQ(got.status, 1);
            ASSERT_EQ(got.diagnostics.size(), 1u);
            const modasp::diagnostic& d = got.diagnostics[0];
            EXPECT_EQ(d.severity, modasp::severity::error);
            EXPECT_EQ(d.line, r.line);
            EXPECT_EQ(d.column, r.column);
            EXPECT_EQ(d.text, r.text);
        }
    }
}

// Of a long statement only the last tokens are kept for that search, fewer than the statement has:
// the next start, six hundred tokens before the unexpected one, is found all the same, and checking
// reads on from it. The lengths step by 500 tokens over 4,000, so that in one of them at least
// tokens are let go between the next start and the unexpected token.
TEST(Library, AHalfTypedLongStatementEndsWhereTheNextStarts) {
    const std::string head =
        ":- sorts node.\n"
        ":- objects 1..3 :: node.\n"
        ":- constants lit(node) :: boolean.\n"
        ":- variables X :: node.\n"
        "lit(X) = false <- not lit(X).\n<- ";
    std::string arguments = "X";
    for (int i = 1; i < 300; ++i) arguments += ", X";
    for (int atoms = 2000; atoms < 2800; atoms += 100) {
        SCOPED_TRACE(atoms);
        std::string conjunction;
        for (int i = 0; i < atoms; ++i) conjunction += "lit(1) & ";
        std::string source = head + conjunction + "lit(\nlit(" + arguments + ") <- not lit(X) = false.\n";
        modasp::result got = modasp::translate(source, "m.ma", make(modasp::mode::check));
        ASSERT_GE(got.diagnostics.size(), 2u);
        const modasp::diagnostic& d = got.diagnostics[0];
        EXPECT_EQ(d.line, 6);
        EXPECT_EQ(d.column, static_cast<int>(conjunction.size()) + 8);  // after "<- " and "lit("
        EXPECT_EQ(d.text, "syntax error, unfinished statement (the next starts on line 7)");
        bool read_on = false;
        for (const modasp::diagnostic& w : got.diagnostics)
            read_on = read_on || (w.line == 7 && w.text == "lit/300 is not declared: lit takes 1 argument");
        EXPECT_TRUE(read_on);
    }
}

TEST(Library, CallAfterASyntaxErrorTranslatesAfresh) {
    // Input that stops in the middle of a deeply nested statement, and one with a stray token.
    const std::string broken[] = {
        ":- constants p :: boolean.\np <- p & (p | (p & (not (p | ",
        ":- sorts s.\n:- objects a, b :: s.\n:- constants f :: s.\nf = a <- f = b f = a.\n",
    };
    const std::string path = example_path("scheduling_plan.ma");
    const std::string source = file(path);
    for (std::size_t row : {0, 4, 7}) {
        const mode_case& m = modes()[row];
        SCOPED_TRACE(shown(m.args));
        for (const std::string& bad : broken) {
            // The failing call runs directly before the good one, in the same process and mode, so
            // state left over from it would show as a difference from the command line, which
            // starts a new process.
            modasp::result failed = modasp::translate(bad, "broken.ma", m.opt);
            EXPECT_EQ(failed.status, 1);
            ASSERT_FALSE(failed.diagnostics.empty());
            EXPECT_EQ(failed.diagnostics[0].severity, modasp::severity::error);
            expect_as_command_line(path, modasp::translate(source, path, m.opt), m, source);
        }
    }
}

TEST(Library, MemoryLimitTooSmallFailsTheCallAlone) {
    const std::string path = example_path("blocks_world.ma");
    const std::string source = file(path);
    // Too small for the first block of memory, and too small for the model once it is under way.
    for (std::size_t limit : {std::size_t{1}, std::size_t{1000}, std::size_t{150000}}) {
        for (std::size_t row : {0, 4, 7}) {
            const mode_case& m = modes()[row];
            SCOPED_TRACE(shown(m.args) + ", limit " + std::to_string(limit));
            // The limit is set on a copy, so that m.opt stays without it for the comparison at the
            // end of the loop.
            modasp::options opt = m.opt;
            opt.memory_limit = limit;
            modasp::result failed = modasp::translate(source, path, opt);
            // Running out of memory gives status 2, apart from the 1 that mistakes in the model
            // give.
            EXPECT_EQ(failed.status, 2);
            ASSERT_FALSE(failed.diagnostics.empty());
            const modasp::diagnostic& last = failed.diagnostics.back();
            EXPECT_EQ(last.severity, modasp::severity::error);
            EXPECT_EQ(last.line, 0);
            EXPECT_EQ(modasp::format(last, source), "modasp: out of memory\n");
            expect_as_command_line(path, modasp::translate(source, path, m.opt), m, source);
        }
    }
    // A limit the model fits in changes nothing.
    modasp::options roomy = modes()[0].opt;
    // 64 << 20 is 67108864, far above the 150000 that is too small for this model.
    roomy.memory_limit = std::size_t{64} << 20;
    EXPECT_EQ(described(modasp::translate(source, path, roomy)),
              described(modasp::translate(source, path, modes()[0].opt)));
}

// The model's index: every kind of name with its declaration and the name at each of its uses, in
// declarations and rules, in input order; a sort first named by an object declaration is declared there.
TEST(Library, IndexOfNamesWithTheirDeclarationsAndUses) {
    const std::string source =
        ":- sorts node; colour.\n"
        ":- objects 1..3 :: node; red, blue :: colour; x :: extra.\n"
        ":- constants paint(node) :: colour; edge(node, node) :: boolean.\n"
        ":- variables X, Y :: node.\n"
        "paint(X) = red <- edge(X, Y) & paint(Y) = blue & node(X).\n"
        "<- paint(1) = red & x = x.\n";
    modasp::options opt;
    opt.mode = modasp::mode::check;
    modasp::result r = modasp::translate(source, "m.ma", opt);
    std::string index;
    for (const modasp::symbol& s : r.symbols) {
        // Each symbol becomes one line: kind, name and arity, argument sorts in parentheses, value
        // sort, declaration after the @, then the uses. A failure thus shows the whole index at
        // once.
        index += std::to_string(static_cast<int>(s.kind)) + " " + s.name + "/" + std::to_string(s.arity) + " (";
        for (const std::string& a : s.argument_sorts) index += a + " ";
        index += ") " + s.value_sort + " @" + std::to_string(s.declaration.line) + ":" +
                 std::to_string(s.declaration.column) + "-" + std::to_string(s.declaration.end_column) + ":";
        for (const modasp::location& u : s.uses)
            index += " " + std::to_string(u.line) + ":" + std::to_string(u.column) + "-" + std::to_string(u.end_column);
        index += "\n";
    }
    // The leading number is the enumerator's value: 0 for sorts, 1 for objects, 2 for constants, 3
    // for variables, so reordering the enumeration changes this text. The range 1..3 and the sort
    // boolean get no entry. The place that declares extra is not repeated among its uses, which
    // are therefore empty.
    EXPECT_EQ(index,
              "0 node/0 ()  @1:10-13: 2:20-23 3:20-23 3:42-45 3:48-51 4:22-25 5:50-53\n"
              "0 colour/0 ()  @1:16-21: 2:39-44 3:29-34\n"
              "1 red/0 () colour @2:26-28: 5:12-14 6:15-17\n"
              "1 blue/0 () colour @2:31-34: 5:43-46\n"
              "0 extra/0 ()  @2:52-56:\n"
              "1 x/0 () extra @2:47-47: 6:21-21 6:25-25\n"
              "2 paint/1 (node ) colour @3:14-18: 5:1-5 5:32-36 6:4-8\n"
              "2 edge/2 (node node ) boolean @3:37-40: 5:19-22\n"
              "3 X/0 () node @4:14-14: 5:7-7 5:24-24 5:55-55\n"
              "3 Y/0 () node @4:17-17: 5:27-27 5:38-38\n");
}

namespace {
std::string located(const modasp::location& l) {
    return std::to_string(l.line) + ":" + std::to_string(l.column) + "-" + std::to_string(l.end_line) + ":" +
           std::to_string(l.end_column);
}

// All that the index says of each name.
std::string index_text(const std::vector<modasp::symbol>& symbols) {
    std::string text;
    auto names = [&](const char* what, const std::vector<std::string>& list) {
        text += what;
        for (const std::string& n : list) text += " " + n;
    };
    for (const modasp::symbol& s : symbols) {
        text += std::to_string(static_cast<int>(s.kind)) + " " + s.name + "/" + std::to_string(s.arity) + " " +
                s.value_sort + " @" + located(s.declaration);
        names(" args", s.argument_sorts);
        names(" sorts", s.sorts);
        names(" subsorts", s.subsorts);
        text += " uses";
        for (const modasp::location& u : s.uses) text += " " + located(u);
        text += " directives";
        for (const modasp::location& u : s.directive_uses) text += " " + located(u);
        for (const modasp::number_range& r : s.numbers)
            text += " [" + r.low + ".." + r.high + " " + (r.first ? std::to_string(*r.first) : "?") + " " +
                    (r.last ? std::to_string(*r.last) : "?") + "]";
        text += "\n";
    }
    return text;
}
}  // namespace

// The index alone, which an editor asks for apart from its checks, is the check mode's: for the
// examples, and for a model with syntax errors (the statements around them read), #const bounds,
// subsorts and directive lines.
TEST(Library, IndexAloneIsTheCheckModesIndex) {
    std::vector<std::string> sources;
    for (const char* name : examples) sources.push_back(file(example_path(name)));
    sources.push_back("#const n = 3.\n"
                      ":- sorts disk; peg >> big; slot.\n"
                      ":- objects 1..n :: disk; a, b :: peg; c :: big; 0..m-1 :: slot.\n"
                      ":- constants on(disk) :: peg.\n"
                      ":- variables D :: disk.\n"
                      "on(D) = a <- on(D) = .\n"
                      "<- on(1) = c & on(n) = b.\n"
                      "#show on/2.\n"
                      "hide on/2.\n");
    modasp::options opt;
    opt.mode = modasp::mode::check;
    for (const std::string& source : sources) {
        modasp::result checked = modasp::translate(source, "m.ma", opt);
        ASSERT_FALSE(checked.symbols.empty());
        EXPECT_EQ(index_text(modasp::index_of(source)), index_text(checked.symbols));
    }
    EXPECT_TRUE(modasp::index_of("").empty());
}

namespace {
// The model as a file descriptor, for the streaming form.
struct model_file {
    explicit model_file(const std::string& source) : f(std::tmpfile()) {
        std::fwrite(source.data(), 1, source.size(), f);
        std::fflush(f);
        std::rewind(f);
    }
    ~model_file() { std::fclose(f); }
    int fd() const { return fileno(f); }
    std::FILE* f;
};

// The streaming form with the library's printer, as the command line makes its runs.
command_result streamed(const std::string& source, const std::string& name, const modasp::options& opt,
                        modasp::program_facts* facts = nullptr) {
    command_result r;
    model_file model(source);
    modasp::string_sink out(r.out), err(r.err);
    modasp::diagnostic_printer printer(err, name);
    r.status = modasp::translate(model.fd(), name, opt, out, printer, facts);
    printer.finish();
    return r;
}

// The streaming form over the text in memory, with the same printer.
command_result streamed_text(const std::string& source, const std::string& name, const modasp::options& opt) {
    command_result r;
    modasp::string_sink out(r.out), err(r.err);
    modasp::diagnostic_printer printer(err, name);
    r.status = modasp::translate(source, name, opt, out, printer);
    printer.finish();
    return r;
}

// More than 20 warnings of one class, and an error in the default mode, where its classic line is
// part of the output.
std::string many_undefined() {
    std::string s = ":- constants a :: boolean.\n";
    for (int i = 0; i < 24; ++i) s += "a <- u" + std::to_string(i) + ".\n";
    return s;
}
}  // namespace

TEST(Library, StreamingFormsPrintWhatTheCommandLinePrints) {
    std::vector<std::pair<std::string, std::string>> models;  // a path, its source
    for (const char* name : examples) models.emplace_back(example_path(name), file(example_path(name)));
    models.emplace_back("", many_undefined());
    models.emplace_back("", ":- sorts s.\n:- objects a :: s.\nfoo bar.\n");
    for (const auto& [known, source] : models) {
        // A model of the test's own is written beside it, in the folder the test runs in.
        std::string name = known.empty() ? "streamed-model.ma" : known;
        if (known.empty()) std::ofstream(name, std::ios::binary) << source;
        std::vector<mode_case> all = modes();
        all.push_back({{"-dd"}, make(modasp::mode::classic, [](modasp::options& o) { o.debug = 2; })});
        all.push_back({{"--warn=all"}, make(modasp::mode::classic, [](modasp::options& o) { o.warn = {"all"}; })});
        all.push_back({{"--check", "-d"}, make(modasp::mode::check, [](modasp::options& o) { o.debug = 1; })});
        for (const mode_case& m : all) {
            SCOPED_TRACE(shown(m.args) + " " + name);
            std::vector<std::string> args = m.args;
            args.push_back(name);
            command_result c = command_line(args);
            for (const command_result& s : {streamed(source, name, m.opt), streamed_text(source, name, m.opt)}) {
                EXPECT_EQ(s.out, c.out);
                EXPECT_EQ(s.err, c.err);
                EXPECT_EQ(s.status, c.status);
            }
        }
        if (known.empty()) std::remove(name.c_str());
    }
}

namespace {
// Keeps every diagnostic, and wants the text of the first `texts` warnings of each class only.
class counting_past : public modasp::diagnostic_handler {
  public:
    explicit counting_past(std::size_t texts) : texts_(texts) {}
    void take(const modasp::diagnostic& d) override {
        ++counts_[d.warning_class];
        kept.push_back(d);
    }
    bool wants_text(const modasp::diagnostic& d) const override {
        auto c = counts_.find(d.warning_class);
        return d.warning_class.empty() || c == counts_.end() || c->second < texts_;
    }
    std::vector<modasp::diagnostic> kept;

  private:
    std::size_t texts_;
    std::map<std::string, std::size_t> counts_;
};
}  // namespace

// A handler that only counts the warnings past its first few of a class gets every warning, in the
// same order, the few with the texts and fixes that a handler wanting all of them gets, and the
// rest without.
TEST(Library, WarningsPastWhatAHandlerShowsComeWithoutTheirTexts) {
    std::string model = ":- sorts colour.\n:- objects red, green :: colour.\n:- constants c(colour) :: colour.\n";
    for (int i = 0; i < 5; ++i) model += "c(red) = gren <- c(green) = blu" + std::to_string(i) + ".\n";
    for (modasp::mode m : {modasp::mode::clingo, modasp::mode::check}) {
        SCOPED_TRACE(static_cast<int>(m));
        counting_past all(1000), first(2);
        std::string ignored;
        modasp::string_sink out(ignored);
        modasp::translate(model, "m.ma", make(m), out, all);
        ignored.clear();
        modasp::translate(model, "m.ma", make(m), out, first);
        ASSERT_EQ(first.kept.size(), all.kept.size());
        ASSERT_GE(all.kept.size(), 10u);
        std::map<std::string, std::size_t> seen;
        for (std::size_t i = 0; i < all.kept.size(); ++i) {
            const modasp::diagnostic &a = all.kept[i], &f = first.kept[i];
            EXPECT_EQ(f.warning_class, a.warning_class);
            EXPECT_EQ(f.line, a.line);
            EXPECT_EQ(f.column, a.column);
            if (++seen[a.warning_class] <= 2) {
                EXPECT_EQ(f.text, a.text);
                EXPECT_EQ(f.fixes.size(), a.fixes.size());
            } else if (m == modasp::mode::clingo) {
                EXPECT_EQ(f.text, "") << a.text;
                EXPECT_TRUE(f.fixes.empty());
            }
        }
    }
}

TEST(Library, RefusedOptionsInEveryCall) {
    using modasp::mode;
    using modasp::refusal;
    struct row {
        modasp::options opt;
        refusal why;
        const char* text;
    } rows[] = {
        {make(mode::check, [](modasp::options& o) { o.warn = {"all", "no-colour"}; }), refusal::unknown_warning,
         "unknown warning class 'no-colour'"},
        {make(mode::clingo, [](modasp::options& o) { o.smt = true; }), refusal::smt_with_clingo,
         "the clingo mode cannot be combined with smt"},
        {make(mode::solve, [](modasp::options& o) { o.smt = true; o.debug = 1; }), refusal::smt_with_solve,
         "the solve mode cannot be combined with smt"},
        {make(mode::solve, [](modasp::options& o) { o.debug = 2; }), refusal::debug_with_solve,
         "the solve mode cannot be combined with debug"},
        // Checking ignores debug, and smt is the default mode's and the check's.
        {make(mode::check, [](modasp::options& o) { o.debug = 2; o.smt = true; }), refusal::none, nullptr},
        {make(mode::classic, [](modasp::options& o) { o.smt = true; o.warn = {"none", "no-value"}; }), refusal::none,
         nullptr},
    };
    const std::string source = ":- constants a :: boolean.\na.\n";
    for (const row& r : rows) {
        SCOPED_TRACE(r.text ? r.text : "accepted");
        EXPECT_EQ(modasp::refused(r.opt), r.why);
        modasp::result got = modasp::translate(source, "m.ma", r.opt);
        if (!r.text) {
            EXPECT_EQ(got.status, 0);
            continue;
        }
        EXPECT_EQ(got.status, 2);
        ASSERT_EQ(got.diagnostics.size(), 1u);
        EXPECT_EQ(got.diagnostics[0].line, 0);
        EXPECT_EQ(got.diagnostics[0].text, r.text);
        EXPECT_EQ(streamed(source, "m.ma", r.opt).err, std::string("modasp: ") + r.text + "\n");
    }
}

// What a solver needs of a clingo program: the declared constants, the model's #const values
// (directive lines with or without '#', raw blocks over several lines; none in a comment), the
// disjunctive flag, each program line's statement and the constraints to take out.
TEST(Library, SolveModeGivesTheFactsOfTheProgram) {
    const std::string source =
        ":- sorts step.\n"
        ":- objects 0..n :: step.\n"
        ":- constants at(step) :: boolean; count :: step; a, b :: boolean.\n"
        "#const n = 3. #show at/1.\n"
        "const k' = 1 + 2 .\n"
        "#BEGIN_ASP\n"
        "% #const hidden = 1.\n"
        "#const s = \"a.b\". p(1).\n"
        "#const  q =\n"
        "  5.\n"
        "#END_ASP.\n"
        "a | b.\n"
        "<- at(0) & at(1).\n";
    modasp::options opt = make(modasp::mode::solve);
    modasp::result r = modasp::translate(source, "m.ma", opt);
    ASSERT_EQ(r.status, 0) << modasp::format(r.diagnostics.at(0), source);
    const modasp::program_facts& f = r.facts;
    std::string constants;
    for (const modasp::declared_constant& c : f.constants)
        constants += c.name + "/" + std::to_string(c.arity) + (c.is_boolean ? " boolean" : "") + "\n";
    EXPECT_EQ(constants, "at/1 boolean\ncount/0\na/0 boolean\nb/0 boolean\n");
    std::string consts;
    for (const modasp::const_definition& c : f.consts)
        consts += c.name + " = [" + c.value + "] line " + std::to_string(c.line) + "\n";
    EXPECT_EQ(consts, "n = [3] line 4\nk' = [1 + 2] line 5\ns = [\"a.b\"] line 8\nq = [5] line 9\n");
    EXPECT_TRUE(f.disjunctive);
    // Solving is told of disjunctive rules: no advice to pass --eq=0, which --clingo gives.
    for (const modasp::diagnostic& d : r.diagnostics) EXPECT_NE(d.warning_class, "disjunctive");
    opt.mode = modasp::mode::clingo;
    modasp::result clingo = modasp::translate(source, "m.ma", opt);
    EXPECT_EQ(clingo.output, r.output);
    EXPECT_EQ(clingo.facts.lines.size(), 0u);  // asked for by the solve mode only
    bool advised = false;
    for (const modasp::diagnostic& d : clingo.diagnostics) advised |= d.warning_class == "disjunctive";
    EXPECT_TRUE(advised);

    // Every line of the program has its place; a constraint's lines point at it. The written one
    // comes after those that the declarations add.
    std::size_t program_lines = 0;
    for (char c : r.output) program_lines += c == '\n';
    EXPECT_LE(f.lines.size(), program_lines);
    ASSERT_FALSE(f.constraints.empty());
    const modasp::program_constraint& written = f.constraints.back();
    EXPECT_EQ(written.where.line, 13);
    EXPECT_EQ(written.text, "<- at(0) & at(1).");
    int written_lines = 0;
    for (const modasp::program_line& l : f.lines) {
        EXPECT_LE(l.where.line, 13);
        if (l.constraint < 0) continue;
        ASSERT_LT(static_cast<std::size_t>(l.constraint), f.constraints.size());
        EXPECT_EQ(l.where.line, f.constraints[static_cast<std::size_t>(l.constraint)].where.line);
        written_lines += static_cast<std::size_t>(l.constraint) + 1 == f.constraints.size();
    }
    EXPECT_GE(written_lines, 1);

    // The streaming form fills the same facts in the clingo mode when asked.
    modasp::program_facts streamed_facts;
    command_result s = streamed(source, "m.ma", opt, &streamed_facts);
    EXPECT_EQ(s.out, r.output);
    EXPECT_EQ(streamed_facts.consts.size(), f.consts.size());
    EXPECT_EQ(streamed_facts.constants.size(), f.constants.size());
    EXPECT_EQ(streamed_facts.lines.size(), f.lines.size());
    EXPECT_EQ(streamed_facts.constraints.size(), f.constraints.size());
    EXPECT_TRUE(streamed_facts.disjunctive);
}

// The candidates of --explain: the declarations' conditions and the written `<- F.` statements, each
// of these with every line it became; a rule's constraint lines stay with the rule. A written one
// is shown on one line, and is marked when its rewriting made a rule for an atom of the model.
TEST(Library, SolveModeTiesEveryLineOfAWrittenConstraintToIt) {
    const std::string source = ":- constants a, b :: boolean.\nnot a.\n<- a -> b.\n<- a &\n   b.\n";
    modasp::result r = modasp::translate(source, "m.ma", make(modasp::mode::solve));
    const modasp::program_facts& f = r.facts;
    ASSERT_EQ(f.constraints.size(), 6u);  // two conditions for each constant, two written
    EXPECT_EQ(f.constraints[4].text, "<- a -> b.");
    EXPECT_FALSE(f.constraints[4].restricts_only);
    EXPECT_EQ(f.constraints[5].text, "<- a &    b.");
    EXPECT_EQ(f.constraints[5].where.line, 4);
    EXPECT_TRUE(f.constraints[5].restricts_only);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_TRUE(f.constraints[k].restricts_only) << k;
    std::string tied;
    std::size_t at = 0;
    for (const modasp::program_line& l : f.lines) {
        std::size_t nl = r.output.find('\n', at);
        ASSERT_NE(nl, std::string::npos);
        if (l.where.line >= 2) tied += r.output.substr(at, nl - at) + " -> " + std::to_string(l.constraint) + "\n";
        at = nl + 1;
    }
    EXPECT_EQ(tied,
              ":- a(true). -> -1\n"
              ":- not a(true). -> 4\n:- b(true). -> 4\na(true) :- not not b(true). -> 4\n"
              ":- a(true), b(true). -> 5\n");
}

// A range bound that the solver is given (-c NAME=V) counts as defined.
TEST(Library, GivenConstantsAreDefined) {
    const std::string source =
        ":- sorts step.\n:- objects 0..m :: step.\n:- constants done(step) :: boolean.\n"
        ":- variables S :: step.\ndone(S).\n";
    modasp::options opt = make(modasp::mode::solve);
    modasp::result bare = modasp::translate(source, "m.ma", opt);
    ASSERT_FALSE(bare.diagnostics.empty());
    EXPECT_EQ(bare.diagnostics[0].warning_class, "range");
    opt.given_constants = {"m"};
    for (const modasp::diagnostic& d : modasp::translate(source, "m.ma", opt).diagnostics)
        EXPECT_NE(d.warning_class, "range");
}
