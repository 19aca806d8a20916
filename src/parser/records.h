// The records that the grammar actions build, one type per grammar symbol, and the symbol-table entry.
// Kinds are named; the enumerators hold the language's traditional codes. The records hold no output
// text (the classic builder keeps its texts beside them); the run's consumers read them as each
// statement is finished (session/session.h), before they are recycled.
#pragma once

#include <cstddef>
#include <cstdint>

#include <new>

#include "support/arena.h"
#include "support/diagnostics.h"  // span: where a record stands in the input
#include "support/text.h"

// A fresh, zeroed record in the arena.
template <class T>
inline T* new_record(arena& a) {
    return new (a.allocate(sizeof(T), alignof(T))) T();
}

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
};

// The statements so far. Statements are finished one at a time: the record of the last one is valid
// only until the next is finished.
struct statement_sequence {
    struct statement* statement;  // the last statement
    std::size_t length;           // how many statements
};

struct sort_declaration;
struct object_declaration;
struct constant_declaration;
struct variable_declaration;
struct rule;
struct optimization;

enum class statement_kind : int {
    sort_declaration = 1,
    object_declaration = 2,
    constant_declaration = 3,
    variable_declaration = 4,
    rule = 5,
    asp_text = 6,  // a directive line, a raw block or a comment, copied as it stands
    optimization = 7,  // "#minimize { ... }." or "#maximize { ... }." (the positioned modes alone)
};

// What the scanner found a text token to be: a line comment, a block comment ("%%*...*%"), a line
// of directives (#hide, #show, #const, #domain, with or without the #), or the inside of a raw
// block (between "#BEGIN_ASP" and "#END_ASP.").
enum class text_kind : unsigned char { comment, block_comment, directive, raw_block };

// The value of a text token: its bytes as they stand in the input, and what they are.
struct text_token {
    text_t bytes;
    text_kind kind;
};

// child: the declaration's or rule's record, or the text token of an asp_text statement. Valid while
// the run's consumers read the statement; the records are recycled after it, and child is cleared then.
struct statement {
    statement_kind kind;
    union {
        const struct sort_declaration* sort_declaration;
        const struct object_declaration* object_declaration;
        const struct constant_declaration* constant_declaration;
        const struct variable_declaration* variable_declaration;
        const struct rule* rule;
        const struct optimization* optimization;
        text_t asp_text;
    } child;
    text_kind asp_kind;  // of an asp_text statement
    int line;            // the line of the statement's first token
    span where;          // from the statement's first byte to the end of its last token
};

// Sorts.

struct sort_list {
    struct sort* sort;
    struct sort_list* next;
};

struct sort_declaration {
    struct sort_list* sort_list;
};

struct sort {
    const char* name;
    const char* subsort_name;  // b in "a >> b"; null for a plain sort
    span where;                // of the name
};

// Objects and number ranges.

struct object;

struct object_list {
    struct object* object;
    struct object_list* next;
};

struct object_declaration {
    struct object_list* object_list;
};

struct object_value_list {
    struct number_range* number_range;  // set when the rest of the list is one range
    struct object_value* object_value;
    struct object_value_list* next;
    std::size_t length;  // while the list is built from the left: the number of cells up to this one
};

// An object value list is built from the left, each cell linked to the one before: this links the
// cells from the first on instead, the last one followed by rest, and returns the first.
inline object_value_list* turn_round(object_value_list* last, object_value_list* rest) {
    for (object_value_list* l = last; l;) {
        object_value_list* before = l->next;
        l->next = rest;
        rest = l;
        l = before;
    }
    return rest;
}

struct object {
    struct object_value_list* object_value_list;
    struct sort* sort;
};

// A bound written as a name, and a missing second bound, hold no_bound in the integer field.
constexpr int no_bound = -777;

// A number is a range with high no_bound and no high_name; "low..high-less" has has_less set.
struct number_range {
    int low;
    int high;
    const char* low_name;
    const char* high_name;
    int less;
    bool has_less;
};

struct object_value {
    int number;        // the integer form
    const char* name;  // the identifier form
    span where;
};

// Constants.

struct constant;
struct constant_value_list;

struct constant_list {
    struct constant* constant;
    struct constant_list* next;
};

struct constant_declaration {
    struct constant_list* constant_list;
};

struct constant {
    struct constant_value_list* constant_value_list;
    struct sort* sort;  // the value sort
};

struct constant_value_list {
    struct constant_value* constant_value;
    struct constant_value_list* next;
};

struct constant_value {
    const char* name;
    struct sort_list* argument_sort_list;  // null for a constant without arguments
    span where;                            // of the name
};

// Variables.

struct variable;
struct variable_value_list;
struct variable_value;

struct variable_list {
    struct variable* variable;
    struct variable_list* next;
};

struct variable_declaration {
    struct variable_list* variable_list;
};

struct variable {
    struct variable_value_list* variable_value_list;
    struct sort* sort;
};

struct variable_value_list {
    struct variable_value* variable_value;
    struct variable_value_list* next;
};

struct variable_value {
    const char* name;
    span where;
};

// Rules and formulas.

struct formula_rule;

enum class rule_kind : int { formula_rule = 2 };

struct rule {
    rule_kind kind;
    struct formula_rule* formula_rule;
};

struct formula_rule {
    struct formula* formula;
    bool constraint;  // written "<- F."
};

// The three spellings of negation ("not", "~", "-") are one form.
enum class formula_form : unsigned char {
    atomic,             // atomic_formula
    parentheses,        // left
    negation,           // left
    conjunction,        // left "&" right
    disjunction,        // left "|" right
    left_implication,   // left "<-" right
    right_implication,  // left "->" right
};

struct formula {
    formula_form form;
    struct formula* left;
    struct formula* right;
    struct atomic_formula* atomic_formula;
    std::size_t op_at;  // the offset of the connective's token, for the binary forms
};

struct equality;
struct inequality;
struct aggregate;

enum class atomic_formula_kind : int { equality = 3, aggregate = 4, comparison = 5 };

struct atomic_formula {
    atomic_formula_kind kind;  // a lone atom is an equality (see equality_form)
    union {
        struct equality* equality;
        struct aggregate* aggregate;
        struct inequality* inequality;
    } child;
};

enum class equality_form : unsigned char {
    equation,      // "=" kept as an equation
    value_atom,    // "f(A) = v" of a declared constant f, written as its value atom
    double_equal,  // "==", copied
};

struct equality {
    equality_form form;
    bool lone_atom;  // a lone atom read as atom = true (right is the shared atom true)
    bool sort_atom;  // a lone atom that names a sort and no constant: it stays a plain atom
    struct arithmetic_expression* left;
    struct arithmetic_expression* right;
    span where;
};

enum class comparison_op : unsigned char { less, less_equal, greater, greater_equal, not_equal };

struct inequality {
    struct arithmetic_expression* left;
    comparison_op op;
    struct arithmetic_expression* right;
    span where;
};

struct possibly_negated_atomic_formula_and_list;
struct atomic_formula_colon_list;

struct aggregate {
    struct object_value* lower;
    struct object_value* upper;
    struct possibly_negated_atomic_formula_and_list* and_list;
    struct atomic_formula_colon_list* colon_list;  // null when there is no colon part
    span where;
};

struct atomic_formula_colon_list {
    struct atomic_formula* atomic_formula;
    struct atomic_formula_colon_list* next;
};

struct possibly_negated_atomic_formula_and_list {
    bool negated;
    struct atomic_formula* atomic_formula;
    struct possibly_negated_atomic_formula_and_list* next;
};

// Optimisation statements: "#minimize { W@P, T1, ..., Tn : F; ... }." and "#maximize"; the scanner
// gives their tokens in the positioned modes alone, so the default mode never sees one.

// One element: a weight, an optional priority, the rest of its tuple and an optional condition,
// which is read as a rule's body.
struct optimization_element {
    struct arithmetic_expression* weight;
    struct arithmetic_expression* priority;  // null when no "@" is written
    struct term_list* terms;                 // the tuple after the weight; null when there is none
    struct formula* condition;               // null when no ":" is written
    span where;                              // from the weight to the end of the element
};

struct optimization_element_list {
    struct optimization_element* element;
    struct optimization_element_list* next;
};

struct optimization {
    bool maximize;
    struct optimization_element_list* elements;
};

// Atoms, terms and arithmetic.

struct atom {
    const char* name;
    struct term_list* term_list;  // null for an atom written without parentheses
    span where;
};

struct term_list {
    struct arithmetic_expression* arithmetic_expression;
    struct term_list* next;
};

enum class term_kind : int { atom = 1, number_or_variable = 2 };

// kind atom: child.atom; kind number_or_variable: child.number_range, or child.variable when
// is_variable is set.
struct term {
    term_kind kind;
    bool is_variable;
    union {
        struct atom* atom;
        struct number_range* number_range;
        const char* variable;
    } child;
    span where;
};

enum class expression_kind : unsigned char {
    parentheses = 1,  // left.expression
    absolute = 2,     // left.expression
    single_term = 3,  // left.term
    operation = 4,    // left.expression op right, op one of '+', '-', '*', '/', '%' (mod), '^' (power)
    unary_minus = 5,  // right; written as the product with -1, which left.term holds, and op '*'
};

// The kind and the operator side by side, ahead of the pointers: a record of 24 bytes, two or more
// in every atom with arguments.
struct arithmetic_expression {
    expression_kind kind;
    char op;
    union {
        struct term* term;
        struct arithmetic_expression* expression;
    } left;
    struct arithmetic_expression* right;
};

// The symbol table's entry: a name that a declaration introduced, with its number of arguments.
// is_function is false for a sort entered by an object group.
struct symbol {
    const char* name;
    bool is_function;
    int arity;
};
