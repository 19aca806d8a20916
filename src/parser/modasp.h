// The records that the grammar actions build, one type per grammar symbol, the symbol-table entry,
// and (through the generated parser header) the token codes. Every record's last field is its text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text.h"

struct sort;
struct object_value;
struct number_range;
struct constant_value;
struct formula;
struct atomic_formula;
struct arithmetic_expression;
struct atom;
struct term_list;
struct term;

// Statement level.

struct statement_sequence;
struct statement;

struct program {
    struct statement_sequence* statement_sequence;
    text_t text;
};

struct statement_sequence {
    struct statement* statement;
    struct statement_sequence* next;
    text_t text;
};

// kind: 1 sort, 2 object, 3 constant, 4 variable declaration, 5 rule, 6 target-dialect text.
// child: the declaration's or rule's record, or for kind 6 the text token. The records of a statement
// are recycled once its text is kept, so child is cleared then; the text stays.
struct statement {
    int kind;
    const void* child;
    text_t text;
};

// Sorts.

struct sort_list {
    struct sort* sort;
    struct sort_list* next;
    text_t text;
};

struct sort_declaration {
    struct sort_list* sort_list;
    text_t text;
};

struct sort {
    const char* name;
    const char* subsort_name;  // b in "a >> b"; null for a plain sort
    text_t text;
};

// Objects and number ranges.

struct object;

struct object_list {
    struct object* object;
    struct object_list* next;
    text_t text;
};

struct object_declaration {
    struct object_list* object_list;
    text_t text;
};

struct object_value_list {
    struct number_range* number_range;  // set when the rest of the list is one range
    struct object_value* object_value;
    struct object_value_list* next;
    text_t text;
};

struct object {
    struct object_value_list* object_value_list;
    struct sort* sort;
    text_t text;
};

// A bound written as a name, and a missing second bound, hold no_bound in the integer field.
constexpr int no_bound = -777;

struct number_range {
    int low;
    int high;
    const char* low_name;
    const char* high_name;
    text_t text;
};

struct object_value {
    int number;        // the integer form
    const char* name;  // the identifier form
    text_t text;
};

// Constants.

struct constant;
struct constant_value_list;

struct constant_list {
    struct constant* constant;
    struct constant_list* next;
    text_t text;
};

struct constant_declaration {
    struct constant_list* constant_list;
    text_t text;
};

struct constant {
    struct constant_value_list* constant_value_list;
    struct sort* sort;  // the value sort
    text_t text;
};

struct constant_value_list {
    struct constant_value* constant_value;
    struct constant_value_list* next;
    text_t text;
};

struct constant_value {
    const char* name;
    struct sort_list* argument_sort_list;  // null for a constant without arguments
    text_t text;
};

// Variables.

struct variable;
struct variable_value_list;
struct variable_value;

struct variable_list {
    struct variable* variable;
    struct variable_list* next;
    text_t text;
};

struct variable_declaration {
    struct variable_list* variable_list;
    text_t text;
};

struct variable {
    struct variable_value_list* variable_value_list;
    struct sort* sort;
    text_t text;
};

struct variable_value_list {
    struct variable_value* variable_value;
    struct variable_value_list* next;
    text_t text;
};

struct variable_value {
    const char* name;
    text_t text;
};

// Rules and formulas.

struct formula_rule;

struct rule {
    int kind;  // always 2: a formula rule
    struct formula_rule* formula_rule;
    text_t text;
};

struct formula_rule {
    struct formula* formula;
    text_t text;
};

// The form shows in op and in which fields are set: "<-", "->", "&", "|" with left and right;
// "not" with left only; parentheses: left only and no op; atomic: atomic_formula only.
struct formula {
    struct formula* left;
    struct formula* right;
    const char* op;
    struct atomic_formula* atomic_formula;
    text_t text;
};

struct equality;
struct inequality;
struct aggregate;

// kind: 3 equality (also a lone atom), 4 aggregate, 5 comparison.
struct atomic_formula {
    int kind;
    union {
        struct equality* equality;
        struct aggregate* aggregate;
        struct inequality* inequality;
    } child;
    text_t text;
};

struct equality {
    struct arithmetic_expression* left;
    struct arithmetic_expression* right;
    text_t text;
};

struct inequality {
    struct arithmetic_expression* left;
    const char* op;
    struct arithmetic_expression* right;
    text_t text;
};

struct possibly_negated_atomic_formula_and_list;
struct atomic_formula_colon_list;

struct aggregate {
    struct object_value* lower;
    struct object_value* upper;
    struct possibly_negated_atomic_formula_and_list* and_list;
    struct atomic_formula_colon_list* colon_list;  // null when there is no colon part
    text_t text;
};

struct atomic_formula_colon_list {
    struct atomic_formula* atomic_formula;
    struct atomic_formula_colon_list* next;
    text_t text;
};

struct possibly_negated_atomic_formula_and_list {
    bool negated;
    struct atomic_formula* atomic_formula;
    struct possibly_negated_atomic_formula_and_list* next;
    text_t text;
};

// Atoms, terms and arithmetic.

struct atom {
    const char* name;
    struct term_list* term_list;  // null for an atom written without parentheses
    text_t text;
};

struct term_list {
    struct arithmetic_expression* arithmetic_expression;
    struct term_list* next;
    text_t text;
};

// kind 1: child.atom; kind 2: child.number_range, or child.variable for a variable.
struct term {
    int kind;
    union {
        struct atom* atom;
        struct number_range* number_range;
        const char* variable;
    } child;
    text_t text;
};

// kind 1 parentheses, 2 absolute value, 3 a single term (left.term), 4 a binary operation or a unary
// minus (op '+', '-', '*', '/', '%', '^'; a unary minus keeps the term -1 in left.term and op '*').
struct arithmetic_expression {
    int kind;
    union {
        struct term* term;
        struct arithmetic_expression* expression;
    } left;
    struct arithmetic_expression* right;
    char op;
    text_t text;
};

// The symbol table's entry: a name that a declaration introduced, with its number of arguments.
// is_function is false for a sort entered by an object group.
struct symbol {
    const char* name;
    bool is_function;
    int arity;
};

#include "parser.hpp"

// The scanner and parser interface.
int yylex();
void yyerror(const char* message);
extern int yylineno;
extern char* yytext;

// Scans bytes held in memory instead of the input stream.
void scan_memory(const char* bytes, std::size_t size);
// Back to the state before the first token: for running more than one translation in a process.
void scanner_reset();
void translator_reset();
