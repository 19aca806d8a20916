/* The grammar of the modelling language with the action of every rule. Translation happens while
   parsing: each reduction builds one record whose text is the output text of its construct, and the
   top rule prints the program once the whole input has been read. The rules keep their numbers
   (rule 1 is the start rule that bison adds) in the order given, since between two reductions bison
   prefers the earlier rule. */

%code requires {
#include "modasp.h"
}

%code {
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "output.h"
#include "parser_types.h"
#include "parser_utils.h"


/* The statement sequence is right-recursive, so every statement keeps a stack entry until the end
   of the input: the stack grows as far as memory allows. */
#define YYMAXDEPTH (PTRDIFF_MAX / 64)

namespace {
const char* const prelude = "boolean(true;false).\n#hide boolean/1.\n";

void trace_sort() {
    if (debug != 2) return;
    out_str("sort found:");
    out_str(yytext);
    out_str(" \n");
}

statement* finish_statement(int kind, text_t text);
sort* make_sort(text_t name, text_t subsort);
number_range* make_range(int low, int high, text_t low_name, text_t high_name, text_t text);
arithmetic_expression* binary(arithmetic_expression* left, char op, arithmetic_expression* right, text_t sep);
formula* connective(formula* left, const char* op, formula* right, text_t sep);
formula* negation(formula* f);
inequality* comparison(arithmetic_expression* left, const char* op, arithmetic_expression* right, text_t text);
aggregate* make_aggregate(object_value* lower, possibly_negated_atomic_formula_and_list* and_list,
                          atomic_formula_colon_list* colon_list, object_value* upper);
possibly_negated_atomic_formula_and_list* and_element(bool negated, atomic_formula* f,
                                                     possibly_negated_atomic_formula_and_list* next);
}  // namespace
}

%union {
    int ival;
    text_t str;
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
}

/* -- Tokens, with the codes the scanner returns -- */
%token <ival> INTEGER 258
%token <str> IDENTIFIER 259 VARIABLE 260 ASP_TEXT 261
%token <ival> CONSTANTS 262 "constants" VARIABLES 263 "variables" OBJECTS 264 "objects" SORTS 265 "sorts"
%token <ival> NOT 266 "not" SUPERSORT 267 ">>" LARROW 268 "<-" RARROW 269 "->" COLON_DASH 270 ":-"
%token <ival> DBL_COLON 271 "::" AMP 272 "&" DASH 273 "-" COMMA 274 "," PERIOD 275 "." DBL_PERIOD 276 ".."
%token <ival> LBRACK 277 "[" RBRACK 278 "]" LPAREN 279 "(" RPAREN 280 ")" LBRACE 281 "{" RBRACE 282 "}"
%token <ival> BANG 283 "!" QUESTION 284 "?" SEMICOLON 285 ";" PIPE 286 "|" EQUAL 287 "=" DBL_EQUAL 288 "=="
%token <ival> COLON 289 ":" PLUS 290 "+" DIV 291 "/" LTHAN 292 "<" LTHAN_EQ 293 "<=" GTHAN_EQ 294 ">="
%token <ival> GTHAN 295 ">" NEQUAL 296 "!=" ABS 297 "abs" MOD 298 "mod" POW 299 "**" STAR 300 "*" TILDE 301 "~"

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
%type <object_value_list_> object_value_list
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

program
    : statement_sequence[seq] {
        TRACE(LIT("program found"));
        $$ = new_program();
        $$->statement_sequence = $seq;
        $$->text = text_join({text_leaf(prelude, std::strlen(prelude)), $seq->text, LIT("\n")}, permanent_arena);
        out_text($$->text);
    }
    ;

statement_sequence
    : statement[first] {
        TRACE(LIT("statement sequence found"));
        $$ = new_statement_sequence();
        $$->statement = $first;
        $$->next = nullptr;
        $$->text = $first->text;
    }
    | statement[first] statement_sequence[rest] {
        TRACE(LIT("statement sequence found"));
        $$ = new_statement_sequence();
        $$->statement = $first;
        $$->next = $rest;
        /* The kept texts of the statements stand one after another, with a line feed after each. */
        $$->text = kept_span($first->text, $rest->text);
    }
    ;

statement
    : sort_declaration     { TRACE(LIT("statement found")); $$ = finish_statement(1, $1->text); }
    | object_declaration   { TRACE(LIT("statement found")); $$ = finish_statement(2, $1->text); }
    | constant_declaration { TRACE(LIT("statement found")); $$ = finish_statement(3, $1->text); }
    | variable_declaration { TRACE(LIT("statement found")); $$ = finish_statement(4, $1->text); }
    | rule                 { TRACE(LIT("statement found")); $$ = finish_statement(5, $1->text); }
    | ASP_TEXT             { TRACE(LIT("statement found")); $$ = finish_statement(6, $1); }
    ;

/* -- Sort declarations -- */

sort_declaration
    : COLON_DASH SORTS sort_list[list] PERIOD {
        TRACE(LIT("sort_declaration found"));
        $$ = new_sort_declaration();
        $$->sort_list = $list;
        $$->text = $list->text;
    }
    ;

sort_list
    : sort {
        TRACE(LIT("sort_list found"));
        $$ = new_sort_list();
        $$->sort = $sort;
        $$->next = nullptr;
        $$->text = $sort->text;
    }
    | sort SEMICOLON sort_list[rest] {
        TRACE(LIT("sort_list found"));
        $$ = new_sort_list();
        $$->sort = $sort;
        $$->next = $rest;
        $$->text = text_join({$sort->text, LIT("\n"), $rest->text});
    }
    ;

sort
    : IDENTIFIER[name]                                { trace_sort(); $$ = make_sort($name, nullptr); }
    | IDENTIFIER[name] SUPERSORT IDENTIFIER[subsort]  { trace_sort(); $$ = make_sort($name, $subsort); }
    ;

/* -- Object declarations and number ranges -- */

object_declaration
    : COLON_DASH OBJECTS object_list[list] PERIOD {
        TRACE(LIT("object declaration found"));
        $$ = new_object_declaration();
        $$->object_list = $list;
        $$->text = $list->text;
    }
    ;

object_list
    : object {
        TRACE(LIT("object list found"));
        $$ = new_object_list();
        $$->object = $object;
        $$->next = nullptr;
        $$->text = $object->text;
    }
    | object SEMICOLON object_list[rest] {
        TRACE(LIT("object list found"));
        $$ = new_object_list();
        $$->object = $object;
        $$->next = $rest;
        $$->text = text_join({$object->text, LIT("\n"), $rest->text});
    }
    ;

object
    : object_value_list[values] DBL_COLON sort {
        TRACE(LIT("object found"));
        $$ = new_object();
        $$->object_value_list = $values;
        $$->sort = $sort;
        $$->text = text_join({name_text($sort->name), LIT("("), $values->text, LIT(").")});
        enter_symbol($sort->name, false, 1);
    }
    ;

object_value_list
    : number_range[range] {
        TRACE(LIT("object value list found"));
        $$ = new_object_value_list();
        $$->number_range = $range;
        $$->object_value = nullptr;
        $$->next = nullptr;
        $$->text = $range->text;
    }
    | object_value[value] COMMA object_value_list[rest] {
        TRACE(LIT("object value list found"));
        $$ = new_object_value_list();
        $$->number_range = nullptr;
        $$->object_value = $value;
        $$->next = $rest;
        $$->text = text_join({$value->text, LIT(";"), $rest->text});
    }
    | object_value[value] {
        TRACE(LIT("object value list found"));
        $$ = new_object_value_list();
        $$->number_range = nullptr;
        $$->object_value = $value;
        $$->next = nullptr;
        $$->text = $value->text;
    }
    ;

number_range
    : INTEGER[low] DBL_PERIOD INTEGER[high] {
        TRACE(LIT("number range found"));
        $$ = make_range($low, $high, nullptr, nullptr, text_join({itoa($low), LIT(".."), itoa($high)}));
    }
    | IDENTIFIER[low] DBL_PERIOD INTEGER[high] {
        TRACE(LIT("number range found"));
        $$ = make_range(no_bound, $high, $low, nullptr, text_join({$low, LIT(".."), itoa($high)}));
    }
    | INTEGER[low] DBL_PERIOD IDENTIFIER[high] {
        TRACE(LIT("number range found"));
        $$ = make_range($low, no_bound, nullptr, $high, text_join({itoa($low), LIT(".."), $high}));
    }
    | IDENTIFIER[low] DBL_PERIOD IDENTIFIER[high] {
        TRACE(LIT("number range found"));
        $$ = make_range(no_bound, no_bound, $low, $high, text_join({$low, LIT(".."), $high}));
    }
    | INTEGER[low] DBL_PERIOD IDENTIFIER[high] DASH INTEGER[less] {
        TRACE(LIT("number range found"));
        $$ = make_range($low, no_bound, nullptr, $high, text_join({itoa($low), LIT(".."), $high, LIT("-"), itoa($less)}));
    }
    | INTEGER[low] {
        TRACE(LIT("number range found"));
        $$ = make_range($low, no_bound, nullptr, nullptr, itoa($low));
    }
    ;

object_value
    : IDENTIFIER[name] {
        TRACE(LIT("object value found"));
        $$ = new_object_value();
        $$->name = $name->bytes();
        $$->text = $name;
    }
    | INTEGER[number] {
        TRACE(LIT("object value found"));
        $$ = new_object_value();
        $$->number = $number;
        $$->text = itoa($number);
    }
    ;

/* -- Constant declarations -- */

constant_declaration
    : COLON_DASH CONSTANTS constant_list[list] PERIOD {
        TRACE(LIT("constant declaration found"));
        $$ = new_constant_declaration();
        $$->constant_list = $list;
        $$->text = text_join({$list->text, LIT("\n")});
    }
    ;

constant_list
    : constant {
        TRACE(LIT("constant list found"));
        $$ = new_constant_list();
        $$->constant = $constant;
        $$->next = nullptr;
        $$->text = $constant->text;
    }
    | constant SEMICOLON constant_list[rest] {
        TRACE(LIT("constant list found"));
        $$ = new_constant_list();
        $$->constant = $constant;
        $$->next = $rest;
        $$->text = text_join({$constant->text, LIT("\n"), $rest->text});
    }
    ;

constant
    : constant_value_list[values] DBL_COLON sort {
        TRACE(LIT("constant found"));
        $$ = new_constant();
        $$->constant_value_list = $values;
        $$->sort = $sort;
        static std::vector<text_t> lines;  /* scratch, reused */
        lines.clear();
        for (const constant_value_list* l = $values; l; l = l->next) {
            lines.push_back(translate_constant_declaration(l->constant_value, $sort));
            if (l->next) lines.push_back(LIT("\n"));
        }
        $$->text = text_join(lines);
    }
    ;

constant_value_list
    : constant_value[value] COMMA constant_value_list[rest] {
        TRACE(LIT("constant value list found"));
        $$ = new_constant_value_list();
        $$->constant_value = $value;
        $$->next = $rest;
        $$->text = text_join({$value->text, LIT(","), $rest->text});
    }
    | constant_value[value] {
        TRACE(LIT("constant value list found"));
        $$ = new_constant_value_list();
        $$->constant_value = $value;
        $$->next = nullptr;
        $$->text = $value->text;
    }
    ;

constant_value
    : IDENTIFIER[name] {
        TRACE(LIT("constant value found"));
        $$ = new_constant_value();
        $$->name = $name->bytes();
        $$->argument_sort_list = nullptr;
        $$->text = $name;
        enter_symbol($$->name, true, 0);
    }
    | IDENTIFIER[name] LPAREN argument_sort_list[sorts] RPAREN {
        TRACE(LIT("constant value found"));
        $$ = new_constant_value();
        $$->name = $name->bytes();
        $$->argument_sort_list = $sorts;
        $$->text = text_join({$name, LIT("("), $sorts->text, LIT(")")});
        int arity = 0;
        for (const sort_list* l = $sorts; l; l = l->next) ++arity;
        enter_symbol($$->name, true, arity);
    }
    ;

argument_sort_list
    : sort {
        TRACE(LIT("sort_list found"));
        $$ = new_sort_list();
        $$->sort = $sort;
        $$->next = nullptr;
        $$->text = $sort->text;
    }
    | sort COMMA argument_sort_list[rest] {
        TRACE(LIT("sort_list found"));
        $$ = new_sort_list();
        $$->sort = $sort;
        $$->next = $rest;
        $$->text = text_join({$sort->text, LIT(",\n"), $rest->text});
    }
    ;

/* -- Variable declarations -- */

variable_declaration
    : COLON_DASH VARIABLES variable_list[list] PERIOD {
        TRACE(LIT("variable declaration found"));
        $$ = new_variable_declaration();
        $$->variable_list = $list;
        $$->text = text_join({$list->text, LIT("\n")});
    }
    ;

variable_list
    : variable {
        TRACE(LIT("variable list found"));
        $$ = new_variable_list();
        $$->variable = $variable;
        $$->next = nullptr;
        $$->text = $variable->text;
    }
    | variable SEMICOLON variable_list[rest] {
        TRACE(LIT("variable list found"));
        $$ = new_variable_list();
        $$->variable = $variable;
        $$->next = $rest;
        $$->text = text_join({$variable->text, LIT("\n"), $rest->text});
    }
    ;

variable
    : variable_value_list[values] DBL_COLON sort {
        TRACE(LIT("variable found"));
        $$ = new_variable();
        $$->variable_value_list = $values;
        $$->sort = $sort;
        text_t sort_name = name_text($sort->name);
        static std::vector<text_t> lines;  /* scratch, reused */
        lines.clear();
        for (const variable_value_list* l = $values; l; l = l->next) {
            lines.insert(lines.end(), {LIT("#domain "), sort_name, LIT("("), l->variable_value->text, LIT(").")});
            if (l->next) lines.push_back(LIT("\n"));
        }
        $$->text = text_join(lines);
    }
    ;

variable_value_list
    : variable_value[value] COMMA variable_value_list[rest] {
        TRACE(LIT("variable value list found"));
        $$ = new_variable_value_list();
        $$->variable_value = $value;
        $$->next = $rest;
        $$->text = text_join({$value->text, LIT(","), $rest->text});
    }
    | variable_value[value] {
        TRACE(LIT("variable value list found"));
        $$ = new_variable_value_list();
        $$->variable_value = $value;
        $$->next = nullptr;
        $$->text = $value->text;
    }
    ;

variable_value
    : VARIABLE[name] {
        TRACE(LIT("variable value found"));
        $$ = new_variable_value();
        $$->name = $name->bytes();
        $$->text = $name;
    }
    ;

/* -- Rules -- */

rule
    : formula_rule[f] {
        TRACE(LIT("rule found"));
        $$ = new_rule();
        $$->kind = 2;
        $$->formula_rule = $f;
        $$->text = $f->text;
    }
    ;

/* -- Atomic formulas and aggregates -- */

atomic_formula
    : atom {
        TRACE(LIT("Atomic formula found (boolean abbrev): "), $atom->text);
        $$ = boolean_abbreviation($atom);
    }
    | equality[e] {
        TRACE(LIT("Atomic formula found (equality): "), $e->text);
        $$ = new_atomic_formula();
        $$->kind = 3;
        $$->child.equality = $e;
        $$->text = $e->text;
    }
    | inequality[e] {
        TRACE(LIT("Atomic formula found (inequality): "), $e->text);
        $$ = new_atomic_formula();
        $$->kind = 5;
        $$->child.inequality = $e;
        $$->text = $e->text;
    }
    | aggregate[a] {
        TRACE(LIT("atomic formula found"));
        $$ = new_atomic_formula();
        $$->kind = 4;
        $$->child.aggregate = $a;
        $$->text = $a->text;
    }
    ;

aggregate
    : LBRACE possibly_negated_atomic_formula_and_list[a] COLON atomic_formula_colon_list[k] RBRACE {
        TRACE(LIT("aggregate found"));
        $$ = make_aggregate(nullptr, $a, $k, nullptr);
    }
    | object_value[l] LBRACE possibly_negated_atomic_formula_and_list[a] COLON atomic_formula_colon_list[k] RBRACE {
        TRACE(LIT("aggregate found"));
        $$ = make_aggregate($l, $a, $k, nullptr);
    }
    | LBRACE possibly_negated_atomic_formula_and_list[a] COLON atomic_formula_colon_list[k] RBRACE object_value[u] {
        TRACE(LIT("aggregate found"));
        $$ = make_aggregate(nullptr, $a, $k, $u);
    }
    | object_value[l] LBRACE possibly_negated_atomic_formula_and_list[a] COLON atomic_formula_colon_list[k] RBRACE object_value[u] {
        TRACE(LIT("aggregate found"));
        $$ = make_aggregate($l, $a, $k, $u);
    }
    | LBRACE possibly_negated_atomic_formula_and_list[a] RBRACE {
        TRACE(LIT("aggregate found"));
        $$ = make_aggregate(nullptr, $a, nullptr, nullptr);
    }
    | object_value[l] LBRACE possibly_negated_atomic_formula_and_list[a] RBRACE {
        TRACE(LIT("aggregate found"));
        $$ = make_aggregate($l, $a, nullptr, nullptr);
    }
    | LBRACE possibly_negated_atomic_formula_and_list[a] RBRACE object_value[u] {
        TRACE(LIT("aggregate found"));
        $$ = make_aggregate(nullptr, $a, nullptr, $u);
    }
    | object_value[l] LBRACE possibly_negated_atomic_formula_and_list[a] RBRACE object_value[u] {
        TRACE(LIT("aggregate found"));
        $$ = make_aggregate($l, $a, nullptr, $u);
    }
    ;

atomic_formula_colon_list
    : atomic_formula[f] COLON atomic_formula_colon_list[rest] {
        TRACE(LIT("atomic formula colon list found"));
        $$ = new_atomic_formula_colon_list();
        $$->atomic_formula = $f;
        $$->next = $rest;
        $$->text = text_join({$f->text, LIT(" : "), $rest->text});
    }
    | atomic_formula[f] {
        TRACE(LIT("atomic formula colon list found"));
        $$ = new_atomic_formula_colon_list();
        $$->atomic_formula = $f;
        $$->next = nullptr;
        $$->text = $f->text;
    }
    ;

possibly_negated_atomic_formula_and_list
    : atomic_formula[f] COMMA possibly_negated_atomic_formula_and_list[rest] {
        TRACE(LIT("atomic formula and list found "));
        $$ = and_element(false, $f, $rest);
    }
    | NOT atomic_formula[f] COMMA possibly_negated_atomic_formula_and_list[rest] {
        TRACE(LIT("atomic formula and list found "));
        $$ = and_element(true, $f, $rest);
    }
    | atomic_formula[f] {
        TRACE(LIT("atomic formula and list found"));
        $$ = and_element(false, $f, nullptr);
    }
    | NOT atomic_formula[f] {
        TRACE(LIT("atomic formula and list found"));
        $$ = and_element(true, $f, nullptr);
    }
    ;

/* -- Atoms and terms -- */

atom
    : IDENTIFIER[name] LPAREN term_list[args] RPAREN {
        TRACE(LIT("atom found"));
        $$ = new_atom();
        $$->name = $name->bytes();
        $$->term_list = $args;
        $$->text = text_join({$name, LIT("("), $args->text, LIT(")")});
    }
    | IDENTIFIER[name] {
        TRACE(LIT("atom found"));
        $$ = new_atom();
        $$->name = $name->bytes();
        $$->term_list = nullptr;
        $$->text = $name;
    }
    ;

term_list
    : arithmetic_expression[e] COMMA term_list[rest] {
        TRACE(LIT("term list found"));
        $$ = new_term_list();
        $$->arithmetic_expression = $e;
        $$->next = $rest;
        $$->text = text_join({$e->text, LIT(","), $rest->text});
    }
    | arithmetic_expression[e] {
        TRACE(LIT("term list found"));
        $$ = new_term_list();
        $$->arithmetic_expression = $e;
        $$->next = nullptr;
        $$->text = $e->text;
    }
    ;

term
    : atom {
        TRACE(LIT("term found "));
        $$ = new_term();
        $$->kind = 1;
        $$->child.atom = $atom;
        $$->text = $atom->text;
    }
    | number_range[range] {
        TRACE(LIT("term found "));
        $$ = new_term();
        $$->kind = 2;
        $$->child.number_range = $range;
        $$->text = $range->text;
    }
    | VARIABLE[name] {
        TRACE(LIT("term found"));
        $$ = new_term();
        $$->kind = 2;
        $$->child.variable = $name->bytes();
        $$->text = $name;
    }
    ;

/* -- Equalities and comparisons -- */

equality
    : arithmetic_expression[l] EQUAL arithmetic_expression[r] {
        TRACE(LIT("equality found"));
        $$ = new_equality();
        $$->left = $l;
        $$->right = $r;
        $$->text = translate_equality($l, $r);
    }
    | arithmetic_expression[l] DBL_EQUAL arithmetic_expression[r] {
        TRACE(LIT("equality found"));
        $$ = new_equality();
        $$->left = $l;
        $$->right = $r;
        $$->text = text_join({$l->text, LIT(" == "), $r->text});
    }
    ;

inequality
    : arithmetic_expression[l] LTHAN arithmetic_expression[r]    { TRACE(LIT("equality found")); $$ = comparison($l, "<", $r, text_join({$l->text, LIT(" < "), $r->text})); }
    | arithmetic_expression[l] LTHAN_EQ arithmetic_expression[r] { TRACE(LIT("equality found")); $$ = comparison($l, "<=", $r, text_join({$l->text, LIT(" <= "), $r->text})); }
    | arithmetic_expression[l] GTHAN arithmetic_expression[r]    { TRACE(LIT("equality found")); $$ = comparison($l, ">", $r, text_join({$l->text, LIT(" > "), $r->text})); }
    | arithmetic_expression[l] GTHAN_EQ arithmetic_expression[r] { TRACE(LIT("equality found")); $$ = comparison($l, ">=", $r, text_join({$l->text, LIT(" >= "), $r->text})); }
    | arithmetic_expression[l] NEQUAL arithmetic_expression[r] {
        TRACE(LIT("equality found"));
        $$ = comparison($l, "!=", $r, text_join({LIT("not ("), translate_equality($l, $r), LIT(")")}));
    }
    ;

/* -- Formulas and rules -- */

formula_rule
    : formula[f] PERIOD {
        TRACE(LIT("formula rule found"));
        $$ = new_formula_rule();
        $$->formula = $f;
        $$->text = text_join({$f->text, LIT(".")});
    }
    | LARROW formula[f] PERIOD {
        TRACE(LIT("formula rule found"));
        $$ = new_formula_rule();
        $$->formula = $f;
        $$->text = text_join({LIT("<- "), $f->text, LIT(".")});
    }
    ;

formula
    : formula[f] LARROW formula_term[g] {
        TRACE(LIT("formula found (left implication): "), $f->text, LIT("<-"), $g->text);
        $$ = connective($f, "<-", $g, LIT(" <- "));
    }
    | formula[f] RARROW formula_term[g] {
        TRACE(LIT("formula found (right implication): "), $f->text, LIT("->"), $g->text);
        $$ = connective($f, "->", $g, LIT(" -> "));
    }
    | formula_term[f] {
        TRACE(LIT("formula found (formula term): "), $f->text);
        $$ = $f;
    }
    ;

formula_term
    : formula_term[f] AMP formula_factor[g] {
        TRACE(LIT("formula term found (conjunction): "), $f->text, LIT("&"), $g->text);
        $$ = connective($f, "&", $g, LIT(" & "));
    }
    | formula_term[f] PIPE formula_factor[g] {
        TRACE(LIT("formula term found (disjunction): "), $f->text, LIT("|"), $g->text);
        $$ = connective($f, "|", $g, LIT(" | "));
    }
    | formula_factor[f] {
        TRACE(LIT("formula term found (formula factor): "), $f->text);
        $$ = $f;
    }
    ;

formula_factor
    : atomic_formula[a] {
        TRACE(LIT("formula factor found (atomic_formula): "), $a->text);
        $$ = new_formula();
        $$->atomic_formula = $a;
        $$->text = $a->text;
    }
    | LPAREN formula[f] RPAREN {
        TRACE(LIT("formula factor found (parens): ("), $f->text, LIT(")"));
        $$ = new_formula();
        $$->left = $f;
        $$->text = text_join({LIT("("), $f->text, LIT(")")});
    }
    | NOT formula_factor[f]   { TRACE(LIT("formula factor found (negation): not "), $f->text); $$ = negation($f); }
    | TILDE formula_factor[f] { TRACE(LIT("formula factor found (negation): not "), $f->text); $$ = negation($f); }
    | DASH formula_factor[f]  { TRACE(LIT("formula factor found (negation): not "), $f->text); $$ = negation($f); }
    ;

/* -- Arithmetic -- */

arithmetic_expression
    : arithmetic_expression[e] PLUS arithmetic_term[t] {
        TRACE(LIT("arithmetic expression (addition) found "), $e->text, LIT(" + "), $t->text);
        $$ = binary($e, '+', $t, LIT(" + "));
    }
    | arithmetic_expression[e] DASH arithmetic_term[t] {
        TRACE(LIT("arithmetic expression (subtraction) found "), $e->text, LIT(" - "), $t->text);
        $$ = binary($e, '-', $t, LIT(" - "));
    }
    | arithmetic_term[t] {
        TRACE(LIT("arithmetic expression (arithmetic term) found "), $t->text);
        $$ = $t;
    }
    ;

arithmetic_term
    : arithmetic_term[t] STAR arithmetic_factor[f] {
        TRACE(LIT("arithmetic term (multiplication) found "), $t->text, LIT(" * "), $f->text);
        $$ = binary($t, '*', $f, LIT(" * "));
    }
    | arithmetic_term[t] DIV arithmetic_factor[f] {
        TRACE(LIT("arithmetic term (division) found "), $t->text, LIT(" / "), $f->text);
        $$ = binary($t, '/', $f, LIT(" / "));
    }
    | arithmetic_term[t] MOD arithmetic_factor[f] {
        TRACE(LIT("arithmetic term (modulus) found "), $t->text, LIT(" #mod "), $f->text);
        $$ = binary($t, '%', $f, LIT(" #mod "));
    }
    | arithmetic_factor[f] {
        TRACE(LIT("arithmetic term (arithmetic factor) found "), $f->text);
        $$ = $f;
    }
    ;

arithmetic_factor
    : term {
        TRACE(LIT("arithmetic factor (term) found "), $term->text);
        $$ = term_expression($term);
    }
    | LPAREN arithmetic_expression[e] RPAREN {
        TRACE(LIT("arithmetic factor (parens) found ("), $e->text, LIT(")"));
        $$ = new_arithmetic_expression();
        $$->kind = 1;
        $$->left.expression = $e;
        $$->op = ' ';
        $$->text = text_join({LIT("("), $e->text, LIT(")")});
    }
    | ABS LPAREN arithmetic_expression[e] RPAREN {
        TRACE(LIT("arithmetic factor (absolute) found #abs("), $e->text, LIT(")"));
        $$ = new_arithmetic_expression();
        $$->kind = 2;
        $$->left.expression = $e;
        $$->op = 'a';
        $$->text = text_join({LIT("#abs("), $e->text, LIT(")")});
    }
    | DASH arithmetic_factor[f] {
        TRACE(LIT("arithmetic factor (negative) found -"), $f->text);
        /* A unary minus is the product with the constant -1 (one record serves every minus: records
           never change once built). */
        static number_range minus_one_range{-1, no_bound, nullptr, nullptr, LIT("-1")};
        static term minus_one{2, {.number_range = &minus_one_range}, minus_one_range.text};
        $$ = new_arithmetic_expression();
        $$->kind = 4;
        $$->left.term = &minus_one;
        $$->right = $f;
        $$->op = '*';
        $$->text = text_join({LIT("(-1 * "), $f->text, LIT(")")});
    }
    | arithmetic_factor[f] POW arithmetic_factor[g] {
        TRACE(LIT("arithmetic factor (exponentiation) found "), $f->text, LIT("^"), $g->text);
        $$ = binary($f, '^', $g, LIT(" ** "));
    }
    ;

%%

void yyerror(const char* message) {
    out_int(yylineno);
    out_str(": ");
    out_str(message);
    out_str(" at ");
    out_str(yytext);
    out_write("\n", 1);
    raise_status(std::strcmp(message, "memory exhausted") == 0 ? 2 : 1);
}

namespace {
statement* finish_statement(int kind, text_t text) {
    statement* s = new_statement();
    s->kind = kind;
    s->text = keep_text(text);
    /* The statement's records (its child among them) are read by no one any more: recycle them,
       unless the parser already holds the next token, whose text lives in the same arena. */
    s->child = nullptr;
    if (yychar == YYEMPTY) statement_arena.reset();
    return s;
}

sort* make_sort(text_t name, text_t subsort) {
    sort* s = new_sort();
    s->name = name->bytes();
    s->subsort_name = subsort ? subsort->bytes() : nullptr;
    if (!subsort) {
        s->text = hideTypes == 1 ? text_join({LIT("#hide "), name, LIT("/1.")}) : LIT("");
    } else {
        text_t rule = text_join({LIT("\n"), name, LIT("(SUPERSORT_VAR) <- "), subsort, LIT("(SUPERSORT_VAR).")});
        s->text = hideTypes == 1
            ? text_join({LIT("#hide "), name, LIT("/1."), LIT("\n#hide "), subsort, LIT("/1."), rule})
            : rule;
    }
    return s;
}

number_range* make_range(int low, int high, text_t low_name, text_t high_name, text_t text) {
    number_range* r = new_number_range();
    r->low = low;
    r->high = high;
    r->low_name = low_name ? low_name->bytes() : nullptr;
    r->high_name = high_name ? high_name->bytes() : nullptr;
    r->text = text;
    return r;
}

arithmetic_expression* binary(arithmetic_expression* left, char op, arithmetic_expression* right, text_t sep) {
    arithmetic_expression* e = new_arithmetic_expression();
    e->kind = 4;
    e->left.expression = left;
    e->right = right;
    e->op = op;
    e->text = text_join({left->text, sep, right->text});
    return e;
}

formula* connective(formula* left, const char* op, formula* right, text_t sep) {
    formula* f = new_formula();
    f->left = left;
    f->right = right;
    f->op = op;
    f->text = text_join({left->text, sep, right->text});
    return f;
}

formula* negation(formula* negated) {
    formula* f = new_formula();
    f->left = negated;
    f->op = "not";
    f->text = text_join({LIT("not "), negated->text});
    return f;
}

inequality* comparison(arithmetic_expression* left, const char* op, arithmetic_expression* right, text_t text) {
    inequality* c = new_inequality();
    c->left = left;
    c->op = op;
    c->right = right;
    c->text = text;
    return c;
}

aggregate* make_aggregate(object_value* lower, possibly_negated_atomic_formula_and_list* and_list,
                          atomic_formula_colon_list* colon_list, object_value* upper) {
    aggregate* a = new_aggregate();
    a->lower = lower;
    a->upper = upper;
    a->and_list = and_list;
    a->colon_list = colon_list;
    static std::vector<text_t> parts;  /* scratch, reused */
    parts.clear();
    if (lower) parts.push_back(lower->text);
    parts.insert(parts.end(), {LIT("{"), and_list->text});
    if (colon_list) parts.insert(parts.end(), {LIT(" : "), colon_list->text});
    parts.push_back(LIT("}"));
    if (upper) parts.push_back(upper->text);
    a->text = text_join(parts);
    return a;
}

possibly_negated_atomic_formula_and_list* and_element(bool negated, atomic_formula* f,
                                                     possibly_negated_atomic_formula_and_list* next) {
    possibly_negated_atomic_formula_and_list* l = new_possibly_negated_atomic_formula_and_list();
    l->negated = negated;
    l->atomic_formula = f;
    l->next = next;
    if (!next)
        l->text = negated ? text_join({LIT("not "), f->text}) : f->text;
    else if (negated)
        l->text = text_join({LIT("not "), f->text, LIT(","), next->text});
    else
        l->text = text_join({f->text, LIT(", "), next->text});
    return l;
}
}  // namespace
