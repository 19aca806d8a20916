// The warning classes, one line each: the enumerator, its name for --warn and what it reports.
// Everything that lists the classes is made from this list: the enumeration and the table of names
// of diagnostics.h, the checker's table of judgements (one function per class, named after it), and
// the docs test, which reads it to hold the guide, the manual and the completion to it. The order is
// the enumeration's, and the order of the renderer's "more of class" lines.
#pragma once

#define MODASP_WARNING_CLASSES(X)                                                                             \
    X(sort, "sort", "a sort used in a declaration that no sort declaration introduces")                     \
    X(arity, "arity", "a declared constant used with another number of arguments")                          \
    X(value, "value", "an equation's value outside the constant's value sort")                              \
    X(argument, "argument", "an argument outside the declared argument sort")                               \
    X(undefined, "undefined", "an atom that is not declared and stands in no head")                         \
    X(value_unused, "value-unused", "a declared constant used as a number in arithmetic or an ordering")    \
    X(grouping, "grouping", "& and | mixed at one level, or implications chained, without parentheses")     \
    X(equation, "equation", "an equation between two constants, or an undeclared name read as = true")      \
    X(redeclared, "redeclared", "a constant declared twice")                                                \
    X(variable, "variable", "an undeclared variable that occurs once in its rule")                          \
    X(aggregate_global, "aggregate-global", "a declared variable that occurs only inside aggregates")       \
    X(raw_variable, "raw-variable", "a raw block that mentions a declared variable")                        \
    X(disjunctive, "disjunctive", "the clingo program holds disjunctive rules")                             \
    X(compare, "compare", "\"==\" beside a declared constant: the term is compared, not its value")         \
    X(order, "order", "a constant used before its declaration, where the translation does not know it")     \
    X(total, "total", "without -p, a value of a constant that nothing can derive")                          \
    X(range, "range", "a bound that is no #const; a range empty or too large; a #const past 32 bits")       \
    X(show, "show", "#show f/N that no atom of the model has: another arity, or no such name")              \
    X(unsafe, "unsafe", "a variable that no declaration covers and no positive literal binds")              \
    X(weight, "weight", "an optimisation's weight or priority that is a name, not a number")              \
    X(period, "period", "a \"<-\" that starts a line after a complete statement: a period left out?")
