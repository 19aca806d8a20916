// The grammar's contract: the actions every builder offers the parser, and what the parser uses of a run.
// The actions are one concept; parser.y is compiled once per builder, so every call is a direct one,
// and a builder that misses an action fails at compile time, at the parser's file. parse_host holds
// the parts of a run that the parser itself uses.
#pragma once

#include <concepts>
#include <cstddef>
#include <utility>
#include <vector>

#include "parser/records.h"

// The parser's semantic value (the generated header defines it).
union YYSTYPE;

// Where a syntax error found a half-typed statement to end (parser.y): after its last token, where a
// line that starts at its first column begins the next statement. next is that line's first token
// when the parse went past it (the unexpected token came later), and empty when the unexpected
// token is that first token or the end of input.
struct half_typed_end {
    bool found = false;
    span last{0, 0};
    span next{0, 0};
};

// The parser's own state between tokens (parser.y).
struct parser_state {
    // The stacks once on the heap (they start in the parser's own arrays); whoever runs the parser
    // gives them back.
    void* heap_states = nullptr;
    void* heap_values = nullptr;
    void* heap_locations = nullptr;
    // The parser's lookahead, for compaction, which puts back the text of a token read ahead.
    int* lookahead = nullptr;
    YYSTYPE* lookahead_value = nullptr;
    // For positioned messages, which name the tokens acceptable where the last lookahead was read:
    // the stack's bottom and top then, the states that the reductions since have written over (at
    // positions that only decrease, each with its state as it was), the states a simulated
    // reduction pushes, and the span of the token before the one read last.
    const void* read_bottom = nullptr;
    std::ptrdiff_t read_top = -1;
    std::vector<std::pair<std::ptrdiff_t, int>> overwritten;
    std::vector<int> pushed;
    span previous_token{0, 0};

    // For a syntax error in the positioned modes, which looks for where a half-typed statement
    // ends: each token of the statement being read (the lookahead after a statement that needed it
    // is the next one's), with its kind, its span and the value the scanner gave it. The recovering
    // parser reads the tokens of replay again, first to last, once it has dropped such a statement.
    struct read_token_record {
        int kind;
        span where;
        alignas(8) unsigned char value[16];
    };
    std::vector<read_token_record> statement_tokens;
    // How far back from the unexpected token the search for a statement's end looks: only the
    // last tokens of a long statement are kept (never fewer than kept_statement_tokens), so that
    // one huge statement holds no record of each of its tokens.
    static constexpr std::size_t statement_token_window = 1024;
    static constexpr std::size_t kept_statement_tokens = statement_token_window + 2;
    std::vector<read_token_record> replay;
    std::size_t replayed = 0;

    void note_overwrite(std::ptrdiff_t position, int state) {
        if (position < 0 || position > read_top) return;
        if (!overwritten.empty() && overwritten.back().first <= position) return;  // saved already
        overwritten.emplace_back(position, state);
    }
};

// What the parser needs of the run it parses for: the scanner of its tokens, its messages, and a
// place for its own state. Its calls are made on an error alone.
class parse_host {
  public:
    parser_state parse;
    // The reentrant scanner that the tokens come from (next_token, parser/tokens.h).
    void* scanner = nullptr;
    // Messages in the positioned form: syntax errors name the tokens that were acceptable.
    bool positioned = false;
    // A message at the token just read ("syntax error", "memory exhausted", ...).
    virtual void report_error(const char* message) = 0;
    // A syntax error at where: the unexpected token and the n expected ones, by their grammar names
    // (period: "." is among them), and where the statement ends if it was half-typed.
    virtual void report_syntax_error(span where, const char* unexpected, const char* const* expected, int n,
                                     bool period, const half_typed_end& end) = 0;
    // A statement with a syntax error was skipped to its period (the recovering parser only).
    virtual statement* skip_statement(span where) = 0;
    // Whether offset is the first byte of a line of the input (false where the input is not kept).
    virtual bool begins_line(std::size_t offset) const = 0;
    // A token read again after a dropped statement: it may be the first of the next.
    virtual void token_replayed(span where) = 0;

  protected:
    ~parse_host() = default;
};

// The actions of the grammar's rules, one call per reduced rule (or a few rules alike), each
// returning the rule's record; and the two notes a builder that compacts huge statements takes.
template <class B>
concept grammar_actions = requires(
    B& b, span where, text_t name, bool flag, int n, std::size_t offset, std::ptrdiff_t depth, char op,
    comparison_op comparison, formula_form form, statement_sequence* seq, statement* st, const text_token* token,
    const sort_declaration* sd, const object_declaration* od, const constant_declaration* cd,
    const variable_declaration* vd, const rule* rl, const optimization* opt, optimization_element* oe,
    optimization_element_list* oes, sort_list* sorts, sort* s, object_list* objects, object* o,
    object_value_list* values, number_range* range, object_value* value, constant_list* constants, constant* c,
    constant_value_list* constant_values, constant_value* cv, variable_list* variables, variable* v,
    variable_value_list* variable_values, variable_value* vv, formula_rule* fr, formula* f, atomic_formula* af, atom* a,
    equality* eq, inequality* ineq, aggregate* agg, atomic_formula_colon_list* colons,
    possibly_negated_atomic_formula_and_list* ands, term_list* terms, term* t, arithmetic_expression* e) {
    // Statements.
    { b.on_program(seq) } -> std::same_as<program*>;
    { b.make_statement_sequence(seq, st) } -> std::same_as<statement_sequence*>;
    // where: the statement's span; flag: the parser already holds the token after it.
    { b.on_statement(sd, where, flag) } -> std::same_as<statement*>;
    { b.on_statement(od, where, flag) } -> std::same_as<statement*>;
    { b.on_statement(cd, where, flag) } -> std::same_as<statement*>;
    { b.on_statement(vd, where, flag) } -> std::same_as<statement*>;
    { b.on_statement(rl, where, flag) } -> std::same_as<statement*>;
    { b.on_statement(opt, where, flag) } -> std::same_as<statement*>;
    { b.on_statement(token, where, flag) } -> std::same_as<statement*>;

    // Declarations. A sort list's separator is the text between its elements ("\n" or ",\n").
    { b.on_sort_declaration(sorts) } -> std::same_as<sort_declaration*>;
    { b.on_sort_list(s, sorts, name) } -> std::same_as<sort_list*>;
    { b.on_sort(name, name, where) } -> std::same_as<sort*>;
    { b.on_object_declaration(objects) } -> std::same_as<object_declaration*>;
    { b.on_object_list(o, objects) } -> std::same_as<object_list*>;
    { b.on_object(values, s) } -> std::same_as<object*>;
    { b.on_object_value_list(range) } -> std::same_as<object_value_list*>;
    // A list of objects is built from the left (add_object_value), then linked from its first cell
    // on, with the range that may end it (finish_object_values).
    { b.add_object_value(values, value) } -> std::same_as<object_value_list*>;
    { b.finish_object_values(values, range) } -> std::same_as<object_value_list*>;
    // A bound written as a name passes no_bound as the integer; "low..high-less" passes flag.
    { b.on_number_range(n, n, name, name, n, flag) } -> std::same_as<number_range*>;
    { b.on_number_range(n) } -> std::same_as<number_range*>;
    { b.on_object_value(name, where) } -> std::same_as<object_value*>;
    { b.on_object_value(n, where) } -> std::same_as<object_value*>;
    { b.on_constant_declaration(constants) } -> std::same_as<constant_declaration*>;
    { b.on_constant_list(c, constants) } -> std::same_as<constant_list*>;
    { b.on_constant(constant_values, s) } -> std::same_as<constant*>;
    { b.on_constant_value_list(cv, constant_values) } -> std::same_as<constant_value_list*>;
    { b.on_constant_value(name, sorts, where) } -> std::same_as<constant_value*>;
    { b.on_variable_declaration(variables) } -> std::same_as<variable_declaration*>;
    { b.on_variable_list(v, variables) } -> std::same_as<variable_list*>;
    { b.on_variable(variable_values, s) } -> std::same_as<variable*>;
    { b.on_variable_value_list(vv, variable_values) } -> std::same_as<variable_value_list*>;
    { b.on_variable_value(name, where) } -> std::same_as<variable_value*>;

    // Rules, atomic formulas and aggregates. A lone atom is read as atom = true.
    { b.on_rule(fr) } -> std::same_as<rule*>;
    { b.on_atomic_formula(a) } -> std::same_as<atomic_formula*>;
    { b.on_atomic_formula(eq) } -> std::same_as<atomic_formula*>;
    { b.on_atomic_formula(ineq) } -> std::same_as<atomic_formula*>;
    { b.on_atomic_formula(agg) } -> std::same_as<atomic_formula*>;
    { b.on_aggregate(value, ands, colons, value, where) } -> std::same_as<aggregate*>;
    { b.on_colon_list(af, colons) } -> std::same_as<atomic_formula_colon_list*>;
    { b.on_and_list(flag, af, ands) } -> std::same_as<possibly_negated_atomic_formula_and_list*>;

    // Optimisation statements (flag: #maximize); an element's weight comes with its priority (or
    // null), then its tuple's other terms and its condition are added (either may be null).
    { b.on_optimization(flag, oes) } -> std::same_as<optimization*>;
    { b.on_optimization_elements(oe, oes) } -> std::same_as<optimization_element_list*>;
    { b.on_optimization_weight(e, e, where) } -> std::same_as<optimization_element*>;
    { b.on_optimization_element(oe, terms, f, where) } -> std::same_as<optimization_element*>;

    // Atoms and terms.
    { b.on_atom(name, terms, where) } -> std::same_as<atom*>;
    { b.on_term_list(e, terms) } -> std::same_as<term_list*>;
    { b.on_term(a, where) } -> std::same_as<term*>;
    { b.on_term(range, where) } -> std::same_as<term*>;
    { b.on_variable_term(name, where) } -> std::same_as<term*>;
    { b.on_equality(e, e, flag, where) } -> std::same_as<equality*>;
    { b.on_inequality(e, comparison, e, where) } -> std::same_as<inequality*>;

    // Formulas; a connective's offset is that of its token.
    { b.on_formula_rule(f, flag) } -> std::same_as<formula_rule*>;
    { b.on_connective(f, form, f, offset) } -> std::same_as<formula*>;
    { b.on_formula(f) } -> std::same_as<formula*>;       // formula: formula_term
    { b.on_formula_term(f) } -> std::same_as<formula*>;  // formula_term: formula_factor
    { b.on_formula_factor(af) } -> std::same_as<formula*>;
    { b.on_parenthesised_formula(f) } -> std::same_as<formula*>;
    { b.on_negated_formula(f) } -> std::same_as<formula*>;  // "not", "~" or "-"

    // Arithmetic; op is one of '+', '-', '*', '/', '%' (mod), '^' (power).
    { b.on_arithmetic(e, op, e) } -> std::same_as<arithmetic_expression*>;
    { b.on_arithmetic_expression(e) } -> std::same_as<arithmetic_expression*>;  // expression: term
    { b.on_arithmetic_term(e) } -> std::same_as<arithmetic_expression*>;        // term: factor
    { b.on_arithmetic_factor(t) } -> std::same_as<arithmetic_expression*>;
    { b.on_parenthesised_arithmetic(e) } -> std::same_as<arithmetic_expression*>;
    { b.on_absolute_arithmetic(e) } -> std::same_as<arithmetic_expression*>;
    { b.on_negative_arithmetic(e) } -> std::same_as<arithmetic_expression*>;

    // The parser's stack depth (the index of its top entry) before each token is read, and at the
    // start of each reduction with the rule's length.
    b.note_scan(depth);
    b.note_reduction(depth, n);
};
