/* The grammar of the modelling language with the action of every rule.
   Every action is one call on the builder it is given (B, a grammar_actions of parser/actions.h);
   this file is compiled once per builder (classic/classic_parser.cpp, tree/tree_parser.cpp,
   tree/checking_parser.cpp), so the calls are direct. The parser is pure: everything it keeps between tokens lives in the parse_host it is given. The
   rules keep their numbers (rule 1 is the start rule that bison adds) in the order given, since
   between two reductions bison prefers the earlier rule. */

%require "3.8"

/* Every symbol carries its span in the input (records.h); a syntax error is reported by
   report_syntax_error, which can list the tokens that were expected. */
%locations
%define api.location.type {span}
%define parse.error custom
%define api.pure full
%parse-param {MODASP_BUILDER& B} {parse_host& s}
%lex-param {parse_host& s}
%initial-action {
    s.parse.lookahead = &yychar;
    s.parse.lookahead_value = &yylval;
}

%code requires {
#include "parser/actions.h"
#include "parser/records.h"
/* The builder's type: each file that compiles the parser names it first. Elsewhere (the scanner,
   which wants the tokens alone) the parse function this header declares is one for no builder. */
#ifndef MODASP_BUILDER
#define MODASP_BUILDER struct no_builder
#endif
/* A span is plain data: the parser may move its stacks by copying bytes (and so grow them). */
#define YYLTYPE_IS_TRIVIAL 1
}

%code {
#include "parser/tokens.h"

#include <cstdlib>
#include <cstring>
#include <vector>

static_assert(grammar_actions<MODASP_BUILDER>, "the parser's builder offers every action of the grammar");

/* Lists inside a statement are right-recursive, so every element keeps a stack entry until the end
   of its list: the stack grows as far as memory allows. It grows by reallocating each of its three
   arrays, which moves the pages of a large one instead of copying them: a deep stack is not held
   twice while it grows. */
#define YYMAXDEPTH (PTRDIFF_MAX / 64)
template <class State, class Value, class Location>
static void grow_stacks(parse_host& s, const char* message, State** states, Value** values, Location** locations,
                        std::ptrdiff_t* size, const State* first_states);
#define yyoverflow(message, states, states_bytes, values, values_bytes, locations, locations_bytes, size) \
    grow_stacks(s, message, states, values, locations, size, yyssa)

/* Tokens reach the parser through the statement level, which notes where each statement begins.
   For positioned messages the stack is noted as it is when each lookahead is read, and the
   reductions after it save the states they write over (YYLLOC_DEFAULT; not the shift of the error
   token in a recovery, which reduces nothing): a syntax error then names
   the tokens acceptable there, before the reductions that an unacceptable token still causes (and
   that the default mode's messages depend on). */
static int read_token(MODASP_BUILDER& b, parse_host& s, YYSTYPE* value, span* where, const void* bottom,
                      const void* top);
static void yyerror(const span* where, MODASP_BUILDER& b, parse_host& s, const char* message);
#define yylex(value, where, s) read_token(B, s, value, where, yyss, yyssp)

/* A symbol spans from the first byte of its first child to the end of its last; an empty one
   stands just after the symbol before it. */
#define YYLLOC_DEFAULT(current, rhs, n) \
    do { \
        (current).begin = (n) ? YYRHSLOC(rhs, 1).begin : YYRHSLOC(rhs, 0).end; \
        (current).end = YYRHSLOC(rhs, n).end; \
        B.note_reduction(yyssp - yyss, (n)); \
        if (s.positioned && (n) > 0 && yyssp - yyss >= (n)) s.parse.note_overwrite(yyssp - yyss - (n) + 1, yyssp[1 - (n)]); \
    } while (0)
}

%union {
    int ival;
    text_t str;
    struct text_token* text_;
    struct program* program_;
    struct statement_sequence* statement_sequence_;
    struct statement* statement_;
    struct sort_declaration* sort_declaration_;
    struct sort_list* sort_list_;
    struct sort* sort_;
    struct object_declaration* object_declaration_;
    struct object_list* object_list_;
    struct object* object_;
    struct object_value_list* object_value_list_;
    struct number_range* number_range_;
    struct object_value* object_value_;
    struct constant_declaration* constant_declaration_;
    struct constant_list* constant_list_;
    struct constant* constant_;
    struct constant_value_list* constant_value_list_;
    struct constant_value* constant_value_;
    struct variable_declaration* variable_declaration_;
    struct variable_list* variable_list_;
    struct variable* variable_;
    struct variable_value_list* variable_value_list_;
    struct variable_value* variable_value_;
    struct rule* rule_;
    struct formula_rule* formula_rule_;
    struct formula* formula_;
    struct atomic_formula* atomic_formula_;
    struct aggregate* aggregate_;
    struct atomic_formula_colon_list* colon_list_;
    struct possibly_negated_atomic_formula_and_list* and_list_;
    struct atom* atom_;
    struct term_list* term_list_;
    struct term* term_;
    struct equality* equality_;
    struct inequality* inequality_;
    struct arithmetic_expression* arithmetic_expression_;
    struct optimization* optimization_;
    struct optimization_element_list* optimization_elements_;
    struct optimization_element* optimization_element_;
}

/* -- Tokens, with the codes the scanner returns -- */
%token <ival> INTEGER 258
%token <str> IDENTIFIER 259 VARIABLE 260
%token <text_> ASP_TEXT 261
%token <ival> CONSTANTS 262 "constants" VARIABLES 263 "variables" OBJECTS 264 "objects" SORTS 265 "sorts"
%token <ival> NOT 266 "not" SUPERSORT 267 ">>" LARROW 268 "<-" RARROW 269 "->" COLON_DASH 270 ":-"
%token <ival> DBL_COLON 271 "::" AMP 272 "&" DASH 273 "-" COMMA 274 "," PERIOD 275 "." DBL_PERIOD 276 ".."
%token <ival> LBRACK 277 "[" RBRACK 278 "]" LPAREN 279 "(" RPAREN 280 ")" LBRACE 281 "{" RBRACE 282 "}"
%token <ival> BANG 283 "!" QUESTION 284 "?" SEMICOLON 285 ";" PIPE 286 "|" EQUAL 287 "=" DBL_EQUAL 288 "=="
%token <ival> COLON 289 ":" PLUS 290 "+" DIV 291 "/" LTHAN 292 "<" LTHAN_EQ 293 "<=" GTHAN_EQ 294 ">="
%token <ival> GTHAN 295 ">" NEQUAL 296 "!=" ABS 297 "abs" MOD 298 "mod" POW 299 "**" STAR 300 "*" TILDE 301 "~"
/* The scanner gives these three in the positioned modes alone (scanner.l). */
%token <ival> MINIMIZE 302 "#minimize" MAXIMIZE 303 "#maximize" AT 304 "@"

/* -- Nonterminals -- */
%type <program_> program
%type <statement_sequence_> statement_sequence
%type <statement_> statement
%type <sort_declaration_> sort_declaration
%type <sort_list_> sort_list argument_sort_list
%type <sort_> sort
%type <object_declaration_> object_declaration
%type <object_list_> object_list
%type <object_> object
%type <object_value_list_> object_value_list object_values
%type <number_range_> number_range
%type <object_value_> object_value
%type <constant_declaration_> constant_declaration
%type <constant_list_> constant_list
%type <constant_> constant
%type <constant_value_list_> constant_value_list
%type <constant_value_> constant_value
%type <variable_declaration_> variable_declaration
%type <variable_list_> variable_list
%type <variable_> variable
%type <variable_value_list_> variable_value_list
%type <variable_value_> variable_value
%type <rule_> rule
%type <formula_rule_> formula_rule
%type <formula_> formula formula_term formula_factor
%type <atomic_formula_> atomic_formula
%type <aggregate_> aggregate
%type <colon_list_> atomic_formula_colon_list
%type <and_list_> possibly_negated_atomic_formula_and_list
%type <atom_> atom
%type <term_list_> term_list
%type <term_> term
%type <equality_> equality
%type <inequality_> inequality
%type <arithmetic_expression_> arithmetic_expression arithmetic_term arithmetic_factor
%type <optimization_> optimization
%type <optimization_elements_> optimization_elements
%type <optimization_element_> optimization_element optimization_weight

/* The grammar is ambiguous at six places, each resolved by bison's defaults (a shift wins over a
   reduction; the earlier of two rules wins):
   - an integer or identifier that may be an object value or a one-number range / an atom;
   - a lone atom before ")" where a formula factor may begin: an atomic formula, not a term;
   - a prefix "-" where a formula factor may begin: a negation unless "**" or ")" follows the factor;
   - "1..n - 1": the dash belongs to the range;
   - "-X ** 2" and "a ** b ** c": the power is read first.
   Those are 4 shift/reduce and 14 reduce/reduce conflicts. Bison's %expect-rr is for GLR parsers
   only, so the build checks both counts itself (cmake/check_conflicts.cmake): any further conflict
   is a mistake and fails the build. */

%%

/* Every action is one call on the builder, which also writes the rule's trace line (-dd) before it
   builds the rule's record. A rule's spans are passed where its record keeps one. */

program
    : statement_sequence[seq] { $$ = B.on_program($seq); }
    ;

statement_sequence
    : statement[first]                          { $$ = B.make_statement_sequence(nullptr, $first); }
    | statement_sequence[seq] statement[next]   { $$ = B.make_statement_sequence($seq, $next); }
    ;

/* ahead: the parser already holds the token after the statement (its text lives with the records). */
statement
    : sort_declaration[d]     { $$ = B.on_statement($d, @$, yychar != YYEMPTY); }
    | object_declaration[d]   { $$ = B.on_statement($d, @$, yychar != YYEMPTY); }
    | constant_declaration[d] { $$ = B.on_statement($d, @$, yychar != YYEMPTY); }
    | variable_declaration[d] { $$ = B.on_statement($d, @$, yychar != YYEMPTY); }
    | rule[r]                 { $$ = B.on_statement($r, @$, yychar != YYEMPTY); }
    | ASP_TEXT[t]             { $$ = B.on_statement($t, @$, yychar != YYEMPTY); }
    ;

/* -- Sort declarations -- */

sort_declaration
    : COLON_DASH SORTS sort_list[list] PERIOD { $$ = B.on_sort_declaration($list); }
    ;

sort_list
    : sort                              { $$ = B.on_sort_list($sort, nullptr, nullptr); }
    | sort SEMICOLON sort_list[rest]    { $$ = B.on_sort_list($sort, $rest, LIT("\n")); }
    ;

sort
    : IDENTIFIER[name]                                { $$ = B.on_sort($name, nullptr, @name); }
    | IDENTIFIER[name] SUPERSORT IDENTIFIER[subsort]  { $$ = B.on_sort($name, $subsort, @name); }
    ;

/* -- Object declarations and number ranges -- */

object_declaration
    : COLON_DASH OBJECTS object_list[list] PERIOD { $$ = B.on_object_declaration($list); }
    ;

object_list
    : object                              { $$ = B.on_object_list($object, nullptr); }
    | object SEMICOLON object_list[rest]  { $$ = B.on_object_list($object, $rest); }
    ;

object
    : object_value_list[values] DBL_COLON sort { $$ = B.on_object($values, $sort); }
    ;

/* A list of a million objects is usual: it is built from the left, so that it takes no stack, and
   its trace lines are written once it is complete, as a list built from the right reduces. A range
   can only end the list. */
object_value_list
    : number_range[range]                             { $$ = B.on_object_value_list($range); }
    | object_values[values]                           { $$ = B.finish_object_values($values, nullptr); }
    | object_values[values] COMMA number_range[range] { $$ = B.finish_object_values($values, $range); }
    ;
object_values
    : object_value[value]                             { $$ = B.add_object_value(nullptr, $value); }
    | object_values[values] COMMA object_value[value] { $$ = B.add_object_value($values, $value); }
    ;

number_range
    : INTEGER[low] DBL_PERIOD INTEGER[high]                         { $$ = B.on_number_range($low, $high, nullptr, nullptr, 0, false); }
    | IDENTIFIER[low] DBL_PERIOD INTEGER[high]                      { $$ = B.on_number_range(no_bound, $high, $low, nullptr, 0, false); }
    | INTEGER[low] DBL_PERIOD IDENTIFIER[high]                      { $$ = B.on_number_range($low, no_bound, nullptr, $high, 0, false); }
    | IDENTIFIER[low] DBL_PERIOD IDENTIFIER[high]                   { $$ = B.on_number_range(no_bound, no_bound, $low, $high, 0, false); }
    | INTEGER[low] DBL_PERIOD IDENTIFIER[high] DASH INTEGER[less]   { $$ = B.on_number_range($low, no_bound, nullptr, $high, $less, true); }
    | INTEGER[low]                                                  { $$ = B.on_number_range($low); }
    ;

object_value
    : IDENTIFIER[name]  { $$ = B.on_object_value($name, @$); }
    | INTEGER[number]   { $$ = B.on_object_value($number, @$); }
    ;

/* -- Constant declarations -- */

constant_declaration
    : COLON_DASH CONSTANTS constant_list[list] PERIOD { $$ = B.on_constant_declaration($list); }
    ;

constant_list
    : constant                                { $$ = B.on_constant_list($constant, nullptr); }
    | constant SEMICOLON constant_list[rest]  { $$ = B.on_constant_list($constant, $rest); }
    ;

constant
    : constant_value_list[values] DBL_COLON sort { $$ = B.on_constant($values, $sort); }
    ;

constant_value_list
    : constant_value[value] COMMA constant_value_list[rest] { $$ = B.on_constant_value_list($value, $rest); }
    | constant_value[value]                                 { $$ = B.on_constant_value_list($value, nullptr); }
    ;

constant_value
    : IDENTIFIER[name]                                        { $$ = B.on_constant_value($name, nullptr, @name); }
    | IDENTIFIER[name] LPAREN argument_sort_list[sorts] RPAREN { $$ = B.on_constant_value($name, $sorts, @name); }
    ;

argument_sort_list
    : sort                                  { $$ = B.on_sort_list($sort, nullptr, nullptr); }
    | sort COMMA argument_sort_list[rest]   { $$ = B.on_sort_list($sort, $rest, LIT(",\n")); }
    ;

/* -- Variable declarations -- */

variable_declaration
    : COLON_DASH VARIABLES variable_list[list] PERIOD { $$ = B.on_variable_declaration($list); }
    ;

variable_list
    : variable                                { $$ = B.on_variable_list($variable, nullptr); }
    | variable SEMICOLON variable_list[rest]  { $$ = B.on_variable_list($variable, $rest); }
    ;

variable
    : variable_value_list[values] DBL_COLON sort { $$ = B.on_variable($values, $sort); }
    ;

variable_value_list
    : variable_value[value] COMMA variable_value_list[rest] { $$ = B.on_variable_value_list($value, $rest); }
    | variable_value[value]                                 { $$ = B.on_variable_value_list($value, nullptr); }
    ;

variable_value
    : VARIABLE[name] { $$ = B.on_variable_value($name, @$); }
    ;

/* -- Rules -- */

rule
    : formula_rule[f] { $$ = B.on_rule($f); }
    ;

/* -- Atomic formulas and aggregates -- */

atomic_formula
    : atom          { $$ = B.on_atomic_formula($atom); }
    | equality[e]   { $$ = B.on_atomic_formula($e); }
    | inequality[e] { $$ = B.on_atomic_formula($e); }
    | aggregate[a]  { $$ = B.on_atomic_formula($a); }
    ;

aggregate
    : LBRACE possibly_negated_atomic_formula_and_list[a] COLON atomic_formula_colon_list[k] RBRACE
        { $$ = B.on_aggregate(nullptr, $a, $k, nullptr, @$); }
    | object_value[l] LBRACE possibly_negated_atomic_formula_and_list[a] COLON atomic_formula_colon_list[k] RBRACE
        { $$ = B.on_aggregate($l, $a, $k, nullptr, @$); }
    | LBRACE possibly_negated_atomic_formula_and_list[a] COLON atomic_formula_colon_list[k] RBRACE object_value[u]
        { $$ = B.on_aggregate(nullptr, $a, $k, $u, @$); }
    | object_value[l] LBRACE possibly_negated_atomic_formula_and_list[a] COLON atomic_formula_colon_list[k] RBRACE object_value[u]
        { $$ = B.on_aggregate($l, $a, $k, $u, @$); }
    | LBRACE possibly_negated_atomic_formula_and_list[a] RBRACE
        { $$ = B.on_aggregate(nullptr, $a, nullptr, nullptr, @$); }
    | object_value[l] LBRACE possibly_negated_atomic_formula_and_list[a] RBRACE
        { $$ = B.on_aggregate($l, $a, nullptr, nullptr, @$); }
    | LBRACE possibly_negated_atomic_formula_and_list[a] RBRACE object_value[u]
        { $$ = B.on_aggregate(nullptr, $a, nullptr, $u, @$); }
    | object_value[l] LBRACE possibly_negated_atomic_formula_and_list[a] RBRACE object_value[u]
        { $$ = B.on_aggregate($l, $a, nullptr, $u, @$); }
    ;

atomic_formula_colon_list
    : atomic_formula[f] COLON atomic_formula_colon_list[rest] { $$ = B.on_colon_list($f, $rest); }
    | atomic_formula[f]                                       { $$ = B.on_colon_list($f, nullptr); }
    ;

possibly_negated_atomic_formula_and_list
    : atomic_formula[f] COMMA possibly_negated_atomic_formula_and_list[rest]     { $$ = B.on_and_list(false, $f, $rest); }
    | NOT atomic_formula[f] COMMA possibly_negated_atomic_formula_and_list[rest] { $$ = B.on_and_list(true, $f, $rest); }
    | atomic_formula[f]                                                         { $$ = B.on_and_list(false, $f, nullptr); }
    | NOT atomic_formula[f]                                                     { $$ = B.on_and_list(true, $f, nullptr); }
    ;

/* -- Atoms and terms -- */

atom
    : IDENTIFIER[name] LPAREN term_list[args] RPAREN { $$ = B.on_atom($name, $args, @$); }
    | IDENTIFIER[name]                               { $$ = B.on_atom($name, nullptr, @$); }
    ;

term_list
    : arithmetic_expression[e] COMMA term_list[rest] { $$ = B.on_term_list($e, $rest); }
    | arithmetic_expression[e]                       { $$ = B.on_term_list($e, nullptr); }
    ;

term
    : atom                { $$ = B.on_term($atom, @$); }
    | number_range[range] { $$ = B.on_term($range, @$); }
    | VARIABLE[name]      { $$ = B.on_variable_term($name, @$); }
    ;

/* -- Equalities and comparisons -- */

equality
    : arithmetic_expression[l] EQUAL arithmetic_expression[r]     { $$ = B.on_equality($l, $r, false, @$); }
    | arithmetic_expression[l] DBL_EQUAL arithmetic_expression[r] { $$ = B.on_equality($l, $r, true, @$); }
    ;

inequality
    : arithmetic_expression[l] LTHAN arithmetic_expression[r]    { $$ = B.on_inequality($l, comparison_op::less, $r, @$); }
    | arithmetic_expression[l] LTHAN_EQ arithmetic_expression[r] { $$ = B.on_inequality($l, comparison_op::less_equal, $r, @$); }
    | arithmetic_expression[l] GTHAN arithmetic_expression[r]    { $$ = B.on_inequality($l, comparison_op::greater, $r, @$); }
    | arithmetic_expression[l] GTHAN_EQ arithmetic_expression[r] { $$ = B.on_inequality($l, comparison_op::greater_equal, $r, @$); }
    | arithmetic_expression[l] NEQUAL arithmetic_expression[r]   { $$ = B.on_inequality($l, comparison_op::not_equal, $r, @$); }
    ;

/* -- Formulas and rules -- */

formula_rule
    : formula[f] PERIOD        { $$ = B.on_formula_rule($f, false); }
    | LARROW formula[f] PERIOD { $$ = B.on_formula_rule($f, true); }
    ;

formula
    : formula[f] LARROW formula_term[g] { $$ = B.on_connective($f, formula_form::left_implication, $g, @2.begin); }
    | formula[f] RARROW formula_term[g] { $$ = B.on_connective($f, formula_form::right_implication, $g, @2.begin); }
    | formula_term[f]                   { $$ = B.on_formula($f); }
    ;

formula_term
    : formula_term[f] AMP formula_factor[g]  { $$ = B.on_connective($f, formula_form::conjunction, $g, @2.begin); }
    | formula_term[f] PIPE formula_factor[g] { $$ = B.on_connective($f, formula_form::disjunction, $g, @2.begin); }
    | formula_factor[f]                      { $$ = B.on_formula_term($f); }
    ;

formula_factor
    : atomic_formula[a]        { $$ = B.on_formula_factor($a); }
    | LPAREN formula[f] RPAREN { $$ = B.on_parenthesised_formula($f); }
    | NOT formula_factor[f]    { $$ = B.on_negated_formula($f); }
    | TILDE formula_factor[f]  { $$ = B.on_negated_formula($f); }
    | DASH formula_factor[f]   { $$ = B.on_negated_formula($f); }
    ;

/* -- Arithmetic -- */

arithmetic_expression
    : arithmetic_expression[e] PLUS arithmetic_term[t] { $$ = B.on_arithmetic($e, '+', $t); }
    | arithmetic_expression[e] DASH arithmetic_term[t] { $$ = B.on_arithmetic($e, '-', $t); }
    | arithmetic_term[t]                               { $$ = B.on_arithmetic_expression($t); }
    ;

arithmetic_term
    : arithmetic_term[t] STAR arithmetic_factor[f] { $$ = B.on_arithmetic($t, '*', $f); }
    | arithmetic_term[t] DIV arithmetic_factor[f]  { $$ = B.on_arithmetic($t, '/', $f); }
    | arithmetic_term[t] MOD arithmetic_factor[f]  { $$ = B.on_arithmetic($t, '%', $f); }
    | arithmetic_factor[f]                         { $$ = B.on_arithmetic_term($f); }
    ;

arithmetic_factor
    : term                                       { $$ = B.on_arithmetic_factor($term); }
    | LPAREN arithmetic_expression[e] RPAREN     { $$ = B.on_parenthesised_arithmetic($e); }
    | ABS LPAREN arithmetic_expression[e] RPAREN { $$ = B.on_absolute_arithmetic($e); }
    | DASH arithmetic_factor[f]                  { $$ = B.on_negative_arithmetic($f); }
    | arithmetic_factor[f] POW arithmetic_factor[g] { $$ = B.on_arithmetic($f, '^', $g); }
    ;

/* -- Optimisation statements -- */

/* They come after the other rules, so that those keep their numbers. An element is clingo's: a weight
   with an optional priority, the rest of its tuple, and a condition written as a rule's body. */
statement
    : optimization[o] { $$ = B.on_statement($o, @$, yychar != YYEMPTY); }
    ;

optimization
    : MINIMIZE LBRACE optimization_elements[elements] RBRACE PERIOD { $$ = B.on_optimization(false, $elements); }
    | MAXIMIZE LBRACE optimization_elements[elements] RBRACE PERIOD { $$ = B.on_optimization(true, $elements); }
    ;

optimization_elements
    : optimization_element[e]                                         { $$ = B.on_optimization_elements($e, nullptr); }
    | optimization_element[e] SEMICOLON optimization_elements[rest]   { $$ = B.on_optimization_elements($e, $rest); }
    ;

optimization_element
    : optimization_weight[w]                                    { $$ = B.on_optimization_element($w, nullptr, nullptr, @$); }
    | optimization_weight[w] COLON formula[c]                   { $$ = B.on_optimization_element($w, nullptr, $c, @$); }
    | optimization_weight[w] COMMA term_list[t]                 { $$ = B.on_optimization_element($w, $t, nullptr, @$); }
    | optimization_weight[w] COMMA term_list[t] COLON formula[c] { $$ = B.on_optimization_element($w, $t, $c, @$); }
    ;

optimization_weight
    : arithmetic_expression[w]                                 { $$ = B.on_optimization_weight($w, nullptr, @$); }
    | arithmetic_expression[w] AT arithmetic_expression[p]     { $$ = B.on_optimization_weight($w, $p, @$); }
    ;

/* -- Recovery -- */

/* Checking skips a statement with a syntax error to the next period, so that one half-typed
   statement does not hide the others; an error in the last one ends the parse at the end of input,
   which the session then takes for the end of the model (session.cpp). Where a line at its first
   column plainly starts the next statement (next_statement_start), the error gives the rule a
   period of its own instead, and the tokens from that line on are read again (resume_at). The rule is in a third
   parser alone (CMakeLists.txt makes its grammar from this file without the comment's first and
   last lines; checking_parser.cpp compiles it with the tree builder): a state that can shift the
   error token has no default reduction, so the rule here would change where the other parsers see
   an error, and with it their output and traces. It comes last, so that the other rules keep their
   numbers. It adds no conflict.
BEGIN RECOVERY
statement
    : error PERIOD { yyerrok; $$ = s.skip_statement(@$); }
    ;
END RECOVERY */

%%

static void yyerror(const span*, MODASP_BUILDER&, parse_host& s, const char* message) { s.report_error(message); }

namespace {
template <class T>
bool reallocate(T** array, std::ptrdiff_t used, std::ptrdiff_t size, bool on_heap) {
    auto bytes = static_cast<std::size_t>(size) * sizeof(T);
    T* grown = static_cast<T*>(on_heap ? std::realloc(*array, bytes) : std::malloc(bytes));
    if (!grown) return false;
    if (!on_heap) std::memcpy(grown, *array, static_cast<std::size_t>(used) * sizeof(T));
    *array = grown;
    return true;
}
}  // namespace

/* The stacks start in yyparse's own arrays; once on the heap they stay there, and the parse_host's
   owner gives them back. With too little memory the size stays: the parser then stops. */
template <class State, class Value, class Location>
static void grow_stacks(parse_host& s, const char* message, State** states, Value** values, Location** locations,
                        std::ptrdiff_t* size, const State* first_states) {
    bool on_heap = *states != first_states;
    std::ptrdiff_t used = *size;
    std::ptrdiff_t grown = used < YYMAXDEPTH / 2 ? 2 * used : YYMAXDEPTH;
    bool ok = used < YYMAXDEPTH && reallocate(states, used, grown, on_heap);
    if (ok) s.parse.heap_states = *states;
    ok = ok && reallocate(values, used, grown, on_heap);
    if (ok) s.parse.heap_values = *values;
    ok = ok && reallocate(locations, used, grown, on_heap);
    if (ok) s.parse.heap_locations = *locations;
    if (!ok) {
        s.report_error(message);
        return;
    }
    *size = grown;
}

namespace {
/* Whether the parser, with the states bottom..top on its stack, would shift token after the
   reductions it calls for. The reductions are simulated on the real stack's top and a list of the
   states they push, as the parser's tables say; nothing of the real stack changes. */
bool would_shift(std::vector<int>& pushed, const yy_state_t* bottom, const yy_state_t* top, yysymbol_kind_t token) {
    pushed.clear();
    const yy_state_t* real = top;
    for (;;) {
        yy_state_fast_t state = pushed.empty() ? *real : pushed.back();
        int rule = yypact[state];
        if (yypact_value_is_default(rule) || (rule += token) < 0 || YYLAST < rule || yycheck[rule] != token) {
            rule = yydefact[state];
            if (rule == 0) return false;
        } else {
            rule = yytable[rule];
            if (yytable_value_is_error(rule)) return false;
            if (rule > 0) return true;
            rule = -rule;
        }
        for (int n = yyr2[rule]; n > 0; --n) {
            if (!pushed.empty())
                pushed.pop_back();
            else if (real > bottom)
                --real;
        }
        yy_state_fast_t below = pushed.empty() ? *real : pushed.back();
        int lhs = yyr1[rule] - YYNTOKENS;
        int i = yypgoto[lhs] + below;
        pushed.push_back(0 <= i && i <= YYLAST && yycheck[i] == below ? yytable[i] : yydefgoto[lhs]);
    }
}
}  // namespace

static_assert(sizeof(YYSTYPE) <= sizeof(parser_state::read_token_record::value), "a token's value fits its record");

/* Keeps the token read among the statement's, of which a long statement keeps the last ones only:
   when four windows are held, all but the last kept_statement_tokens go. What is left is more
   than a window, so the search for a statement's end (next_statement_start) still starts past the
   statement's first token and reads the same tokens as if none had gone. */
static void keep_statement_token(parser_state& p, const parser_state::read_token_record& r) {
    std::vector<parser_state::read_token_record>& tokens = p.statement_tokens;
    if (tokens.size() >= 4 * parser_state::statement_token_window)
        tokens.erase(tokens.begin(), tokens.end() - static_cast<std::ptrdiff_t>(parser_state::kept_statement_tokens - 1));
    tokens.push_back(r);
}

static int read_token(MODASP_BUILDER& builder, parse_host& s, YYSTYPE* value, span* where, const void* bottom,
                      const void* top) {
    const yy_state_t* b = static_cast<const yy_state_t*>(bottom);
    const yy_state_t* t = static_cast<const yy_state_t*>(top);
    if (!s.positioned) {
        builder.note_scan(t - b);
        return next_token(value, where, s.scanner);
    }
    parser_state& p = s.parse;
    p.previous_token = *where;
    p.read_bottom = b;
    p.read_top = t - b;
    p.overwritten.clear();
    parser_state::read_token_record r;
    if (p.replayed < p.replay.size()) {
        r = p.replay[p.replayed++];
        if (p.replayed == p.replay.size()) {
            p.replay.clear();
            p.replayed = 0;
        }
        std::memcpy(static_cast<void*>(value), r.value, sizeof(YYSTYPE));
        *where = r.where;
        s.token_replayed(r.where);
    } else {
        r.kind = next_token(value, where, s.scanner);
        r.where = *where;
        std::memcpy(r.value, static_cast<const void*>(value), sizeof(YYSTYPE));
    }
    keep_statement_token(p, r);
    return r.kind;
}

namespace {
/* The tokens that the parser would have shifted, after the reductions they call for, with the stack
   as it was when the lookahead was read; false when the lookahead itself would have been: the error
   is then not the lookahead's. */
bool acceptable_at_read(parse_host& s, yysymbol_kind_t lookahead, yysymbol_kind_t* expected, int& n) {
    parser_state& p = s.parse;
    if (p.read_top < 0) return false;
    const yy_state_t* bottom = static_cast<const yy_state_t*>(p.read_bottom);
    std::vector<yy_state_t> stack(bottom, bottom + p.read_top + 1);
    for (const auto& [position, state] : p.overwritten) stack[static_cast<std::size_t>(position)] = static_cast<yy_state_t>(state);
    const yy_state_t* top = stack.data() + p.read_top;
    if (would_shift(p.pushed, stack.data(), top, lookahead)) return false;
    n = 0;
    for (int k = YYSYMBOL_YYEOF; k < YYNTOKENS; ++k) {
        if (k == YYSYMBOL_YYerror || k == YYSYMBOL_YYUNDEF) continue;
        yysymbol_kind_t other = static_cast<yysymbol_kind_t>(k);
        if (would_shift(p.pushed, stack.data(), top, other)) expected[n++] = other;
    }
    return true;
}
}  // namespace

namespace {
/* Whether the tokens first..last (last excluded), read from the start of a statement, are each
   shifted in turn, after the reductions they call for, as the parser's tables say. */
bool shifted_from_statement_start(const parser_state::read_token_record* first,
                                  const parser_state::read_token_record* last, std::vector<int>& stack) {
    stack.assign(1, 0);
    for (const parser_state::read_token_record* t = first; t != last; ++t) {
        yysymbol_kind_t token = YYTRANSLATE(t->kind);
        for (;;) {
            int state = stack.back();
            int rule = yypact[state];
            if (yypact_value_is_default(rule) || (rule += token) < 0 || YYLAST < rule || yycheck[rule] != token) {
                rule = yydefact[state];
                if (rule == 0) return false;
            } else {
                rule = yytable[rule];
                if (yytable_value_is_error(rule)) return false;
                if (rule > 0) {
                    stack.push_back(rule);
                    break;
                }
                rule = -rule;
            }
            // A reduction below the statement's start would end the statement: not a start.
            if (static_cast<std::size_t>(yyr2[rule]) >= stack.size()) return false;
            stack.resize(stack.size() - static_cast<std::size_t>(yyr2[rule]));
            int below = stack.back();
            int lhs = yyr1[rule] - YYNTOKENS;
            int i = yypgoto[lhs] + below;
            stack.push_back(0 <= i && i <= YYLAST && yycheck[i] == below ? yytable[i] : yydefgoto[lhs]);
        }
    }
    return true;
}

/* Whether a token starts statements and seldom continues one across a line: an arrow or ":-", a
   directive line or comment, an optimisation, a name, "not" or a choice. A capital or a number at
   the start of a line is likelier a part of the statement before, a name in capitals or an object. */
bool plainly_starts_statement(int kind) {
    switch (kind) {
    case LARROW: case COLON_DASH: case ASP_TEXT: case MINIMIZE: case MAXIMIZE: case IDENTIFIER: case NOT: case LBRACE:
        return true;
    default: return false;
    }
}

/* The token of the statement being read (the unexpected one last) where a new statement plainly
   starts: the first, after the statement's own first token, that begins a line at its first
   column, plainly starts statements, and from which the tokens up to the unexpected one (that one
   included, unless it is the end of input) read as the start of a statement; or the end of input
   itself. Candidates are looked for among the last tokens only, and a few of them, so that a long
   statement costs no more than a short one. Returns the token's index, or 0 for none. */
std::size_t next_statement_start(parse_host& s) {
    constexpr std::size_t window = parser_state::statement_token_window;
    constexpr int most_tried = 32;
    const std::vector<parser_state::read_token_record>& tokens = s.parse.statement_tokens;
    if (tokens.size() < 2) return 0;
    std::size_t k = tokens.size() - 1;
    bool at_end = tokens[k].kind == YYEOF;
    const parser_state::read_token_record* through = tokens.data() + k + (at_end ? 0 : 1);
    int tried = 0;
    for (std::size_t i = k > window ? k - window : 1; i <= k && tried < most_tried; ++i) {
        if (i == k && at_end) return k;
        if (!plainly_starts_statement(tokens[i].kind) || !s.begins_line(tokens[i].where.begin)) continue;
        ++tried;
        if (shifted_from_statement_start(tokens.data() + i, through, s.parse.pushed)) return i;
    }
    return at_end ? k : 0;
}
}  // namespace

/* The parser with the recovery rule drops a half-typed statement at its end and reads the tokens
   from where the next one starts again: the recovery shifts the error token and a period of its
   own, which the recovery rule takes for the end of the statement dropped. */
#ifndef MODASP_RECOVERS
#define MODASP_RECOVERS 0
#endif
static void resume_at(parse_host& s, std::size_t start) {
    parser_state& p = s.parse;
    if (!MODASP_RECOVERS || p.statement_tokens[start].kind == YYEOF || !p.lookahead) return;
    p.replay.assign(p.statement_tokens.begin() + static_cast<std::ptrdiff_t>(start), p.statement_tokens.end());
    p.replayed = 0;
    *p.lookahead = PERIOD;
}

/* The unexpected token and the tokens that would have been shifted instead, by their grammar names. */
static int yyreport_syntax_error(const yypcontext_t* context, MODASP_BUILDER&, parse_host& s) {
    yysymbol_kind_t expected[YYNTOKENS];
    int n = 0;
    if (!s.positioned || !acceptable_at_read(s, yypcontext_token(context), expected, n)) {
        n = yypcontext_expected_tokens(context, expected, YYNTOKENS);
        if (n < 0) n = 0;
    }
    const char* names[YYNTOKENS];
    bool period = false;
    for (int i = 0; i < n; ++i) {
        names[i] = yysymbol_name(expected[i]);
        period = period || expected[i] == YYSYMBOL_PERIOD;
    }
    yysymbol_kind_t token = yypcontext_token(context);
    half_typed_end end;
    std::size_t start = 0;
    const std::vector<parser_state::read_token_record>& tokens = s.parse.statement_tokens;
    if (s.positioned && !tokens.empty() && tokens.back().where.begin == yypcontext_location(context)->begin &&
        tokens.back().where.end == yypcontext_location(context)->end)
        start = next_statement_start(s);
    if (start > 0) {
        end.found = true;
        end.last = tokens[start - 1].where;
        if (start + 1 < tokens.size()) end.next = tokens[start].where;
    }
    s.report_syntax_error(*yypcontext_location(context), yysymbol_name(token), names, n, period, end);
    if (start > 0) resume_at(s, start);
    return 0;
}
