// modasp as a library: translate a model written in the modelling language into an answer-set
// program, check it, and read what it declares, from C++.
//
// Every call is independent of the ones before it and may run in any thread: the library keeps no
// state between calls, and two calls at once share nothing. The command line is one caller of it;
// what a call returns is what the command line prints.
//
//     modasp::options opt;
//     opt.mode = modasp::mode::check;
//     modasp::result r = modasp::translate(source, "model.ma", opt);
//     for (const modasp::diagnostic& d : r.diagnostics) std::cerr << modasp::format(d, source);
//
// Link with the CMake target modasp::modasp (find_package(modasp)) or with pkg-config's modasp.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace modasp {

// What a call makes of the model.
enum class mode {
    classic,  // the default program (the command line without a mode option)
    clingo,   // a program that clingo 5 reads as it stands (--clingo)
    check,    // no program: the diagnostics only (--check)
    // The clingo program as --solve hands it to a solver: the clingo mode with every warning class
    // on by default but `disjunctive` (a solver run by the command line is told of such rules), and
    // what a solver needs besides the text (program_facts) at hand.
    solve,
};

struct options {
    modasp::mode mode = modasp::mode::classic;
    bool partial = false;      // -p: partial functions, a constant has at most one value
    bool weak_typing = false;  // -t: no typing constraint for declared constants
    bool show_types = false;   // -y: sort predicates are not hidden
    bool smt = false;          // -s: equalities stay equations (classic mode only)
    bool eql_atoms = false;    // -a: value atoms written h(eql(f(X),v))
    // The --warn arguments, in order: a class, no-CLASS, all or none. They apply after the mode's
    // default: every class on in the clingo and check modes, every class but `disjunctive` in the
    // solve mode, none in the classic mode.
    std::vector<std::string> warn;
    int debug = 0;  // 1 for -d (one line per token), 2 for -dd (also one per reduced rule)
    // Bytes the translation may take for its records and texts; 0 for no limit. Past it the call
    // ends as the command line does when memory runs out: status 2 and an error diagnostic.
    std::size_t memory_limit = 0;
    // The names a solver will be given as constants (its -c NAME=VALUE): a range bound or a term
    // that names one counts as defined by #const.
    std::vector<std::string> given_constants;
};

// Why a call refuses its options: the rules of the modes, which each caller words in its own terms
// (the calls here as "the clingo mode cannot be combined with smt", the command line as "--clingo
// cannot be combined with -s").
enum class refusal {
    none,
    unknown_warning,   // a warn value that names no class, nor no-CLASS, all or none
    smt_with_clingo,   // smt makes no clingo program
    smt_with_solve,
    debug_with_solve,  // a solver reads the program: no debug lines in it
};
// The first rule the options break (in the order above), or refusal::none.
refusal refused(const options& opt);

enum class severity : unsigned char { error, warning, note };

// A suggested edit: the text from (line, column) to (end_line, end_column) replaced.
struct fix {
    int line = 0;
    int column = 0;
    int end_line = 0;
    int end_column = 0;
    std::string replacement;
};

// A message about the model. Lines and columns are 1-based, columns count bytes, and the end is
// inclusive, as the messages print it; 0 where unknown (a failure of the run itself has line 0).
struct diagnostic {
    std::string file;
    int line = 0;
    int column = 0;
    int end_line = 0;
    int end_column = 0;
    modasp::severity severity = modasp::severity::error;
    std::string warning_class;  // the --warn name of a warning's class; empty for errors and notes
    std::string text;
    std::vector<fix> fixes;
    // The offending text as written, cut to its first line and to an excerpt's length (what format
    // shows below the message): in a result for each diagnostic the command line shows (not past
    // the first 20 warnings of a class), and from the streaming form where the handler wants it.
    std::string excerpt;
    // In the classic mode an error is written to the output as its classic line, "LINE: MESSAGE at
    // LEXEME", where the command line prints it; such a diagnostic is not printed again.
    bool in_output = false;
};

// Where something stands in the source.
struct location {
    int line = 0;
    int column = 0;
    int end_line = 0;
    int end_column = 0;
};

enum class symbol_kind { sort, object, constant, variable };

// Integers a sort holds by one object declaration: a number range or one integer, its bounds as
// written and their values where they are known (a number, or a #const name whose value the model's
// directive lines give as a number).
struct number_range {
    std::string low;                 // as written: "1", "n"
    std::string high;                // as written; empty for one integer
    std::optional<long long> first;  // the value of low
    std::optional<long long> last;   // the value of high (of low for one integer)
};

// A name the model declares: the model's index.
struct symbol {
    symbol_kind kind = symbol_kind::sort;
    std::string name;
    int arity = 0;                            // a constant's number of arguments
    std::vector<std::string> argument_sorts;  // a constant's argument sorts
    std::string value_sort;                   // a constant's value sort, an object's or a variable's sort
    std::vector<std::string> sorts;           // an object's sorts, in the order of its declarations
    std::vector<std::string> subsorts;        // a sort's subsorts (a >> b), in input order
    location declaration;                     // the name in its first declaration
    std::vector<location> uses;               // the name at every use (declarations, rules), in input order
    std::vector<location> directive_uses;     // the name in #show, #hide and #const lines, in input order
    std::vector<number_range> numbers;        // a sort's integers, by its object declarations in input order
};

// What a solver needs of a clingo program besides its text (mode::clingo, asked for with the
// streaming form's facts): the constants to read its answers back with, the model's #const values,
// whether it is disjunctive, and where each of its lines came from.
struct declared_constant {
    std::string name;
    int arity = 0;            // its value atoms have arity + 1 arguments
    bool is_boolean = false;  // its value sort is boolean
};
// A sort whose objects include a number range with a name for its upper bound (`0..horizon`,
// `0..horizon-1`): the sort and that name.
struct named_range {
    std::string sort;
    std::string bound;
};
// A #const of the model (in a directive line or a raw block): its name, its value as written, and
// its line.
struct const_definition {
    std::string name;
    std::string value;
    int line = 0;
};
// One line of the program: the model's statement it came from (a line of the translator's own: the
// statement that caused it; line 0 only in a model with no statement); in a raw block the solver's
// columns are the model's, from `where.column` (exact).
struct program_line {
    location where;
    bool exact = false;
    int constraint = -1;  // into program_facts::constraints, or -1
    int statement = -1;   // into program_facts::statements, or -1 (a raw block's line is its own text)
};
// What can be taken out of the program to explain why it has no answer set: a `<- F.` statement of
// the model (all the lines it became) or one condition that a constant declaration adds.
struct program_constraint {
    location where;
    // A written constraint whole on one line (line ends as blanks, cut after 200 bytes with "..."),
    // or what a condition demands.
    std::string text;
    // Its lines are constraints and rules for atoms of its own: taking it out can only add answer
    // sets. False when its rewriting made a rule for an atom of the model.
    bool restricts_only = true;
};
// A part of an object declaration: one object by name, or integers (a number range or one
// integer; `first` and `last` are set where its bounds are written as numbers, names stay unresolved).
struct declared_object {
    std::string sort;
    std::string name;  // empty for integers
    number_range numbers;
};
// A sort declaration `sort >> subsort`: the subsort's objects are the sort's too.
struct declared_subsort {
    std::string sort;
    std::string subsort;
};
struct program_facts {
    std::vector<declared_constant> constants;  // in the order of their declarations
    std::vector<const_definition> consts;      // in input order
    bool disjunctive = false;                  // the program holds disjunctive rules
    std::vector<program_line> lines;           // by line of the program, from its first
    std::vector<program_constraint> constraints;  // in input order
    // By constant, as in `constants`: the sort of each of its arguments, as declared.
    std::vector<std::vector<std::string>> argument_sorts;
    std::vector<named_range> named_ranges;  // in input order
    std::vector<std::string> value_sorts;   // by constant, as in `constants`
    std::vector<declared_object> objects;   // in input order
    std::vector<declared_subsort> subsorts;  // in input order
    // The text of each statement that gave lines, as a constraint's text is shown, in input order.
    std::vector<std::string> statements;
};

struct result {
    std::string output;                   // what the command line prints on standard output
    std::vector<diagnostic> diagnostics;  // in the order they were given
    std::vector<symbol> symbols;          // in the order of their first declaration
    int status = 0;                       // the command line's exit status
    program_facts facts;                  // in mode::solve: what a solver needs besides the output
};

// Translates one model. source is its text, file_name the name messages give it.
result translate(std::string_view source, std::string_view file_name, const options& opt);

// The model's index of names alone, as a translation in the check mode gives it in result::symbols:
// the model parsed past its syntax errors, neither checked nor translated. An editor asks for it
// when it is first asked about a name after a change, and checks every change with the streaming
// form over the text (below), which makes no index. Empty where memory runs out.
std::vector<symbol> index_of(std::string_view source);

// The positioned text of a diagnostic, "FILE:LINE:COL-END: severity: TEXT" and the offending text
// from the source on the next line, indented by two blanks, exactly as the command line prints it;
// every line ends with a line feed.
std::string format(const diagnostic& d, std::string_view source);

// The streaming form, which the command line calls: the model read from a file descriptor, the
// program written to a sink as it is made, each diagnostic handed over as it is given. Memory stays
// proportional to what the mode must hold, not to the input.
class output_sink {
  public:
    virtual ~output_sink() = default;
    virtual void write(std::string_view bytes) = 0;
    // Whether the program is handed over at the end of every write the translation makes (as a
    // terminal shows the debug lines as they are made) rather than in large pieces.
    virtual bool each_write() const { return false; }
};
// A sink that appends to a string.
class string_sink : public output_sink {
  public:
    explicit string_sink(std::string& into) : into_(into) {}
    void write(std::string_view bytes) override { into_.append(bytes); }

  private:
    std::string& into_;
};
class diagnostic_handler {
  public:
    virtual ~diagnostic_handler() = default;
    virtual void take(const diagnostic& d) = 0;
    // Whether d is to carry its excerpt when it is handed over (the streaming form keeps no source
    // for format to read). Asked just before, with all but d's text, fixes and excerpt filled.
    virtual bool wants_excerpt(const diagnostic& d) const {
        (void)d;
        return false;
    }
    // Whether a warning d is to carry its text and fixes: false where the handler only counts it
    // (past a limit of warnings per class), so that its text need not be made. Asked as
    // wants_excerpt is; every warning carries them unless the handler says otherwise.
    virtual bool wants_text(const diagnostic& d) const {
        (void)d;
        return true;
    }
};
// Returns the exit status. fd is read to its end and not closed. Whatever the program had written
// before a diagnostic is handed over has reached out by then, so that the two keep their order.
// In the clingo and solve modes, facts (when given) is filled with what a solver needs besides the
// program. In the classic mode, unless a warning class is on, the input is not kept and an error's
// diagnostic has its line alone.
int translate(int fd, std::string_view file_name, const options& opt, output_sink& out,
              diagnostic_handler& diagnostics, program_facts* facts = nullptr);
// The same over a text in memory: the columns and excerpts are at hand as in the first form's
// result, and no diagnostic is kept but by the handler.
int translate(std::string_view source, std::string_view file_name, const options& opt, output_sink& out,
              diagnostic_handler& diagnostics);

// Prints diagnostics as the command line prints them on standard error: each in the form of
// format with its excerpt, a failure of the run itself as "modasp: TEXT", at most 20 warnings of
// each class, and, from finish(), a line for each class that says how many more were not shown.
// The errors the classic mode wrote to the output (in_output) are not printed again.
class diagnostic_printer : public diagnostic_handler {
  public:
    diagnostic_printer(output_sink& to, std::string_view file_name) : to_(to), file_name_(file_name) {}
    void take(const diagnostic& d) override;
    // Those it will print.
    bool wants_excerpt(const diagnostic& d) const override;
    bool wants_text(const diagnostic& d) const override;
    // Call once the translation has returned.
    void finish();

  private:
    output_sink& to_;
    std::string file_name_;
    std::vector<std::size_t> counts_;  // how many warnings each class gave, by class
};

}  // namespace modasp
