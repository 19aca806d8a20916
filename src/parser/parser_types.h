// Record constructors: each returns a fresh, zeroed record that the grammar action fills. The statement
// level lives to the end of the run; every other record lives until its statement's text is kept.
#pragma once

#include <new>

#include "modasp.h"

template <class T>
inline T* new_record(arena& a) {
    return new (a.allocate(sizeof(T), alignof(T))) T();
}

#define MODASP_RECORD(type, where) \
    inline type* new_##type() { return new_record<type>(where); }

MODASP_RECORD(program, permanent_arena)
MODASP_RECORD(statement_sequence, permanent_arena)
MODASP_RECORD(statement, permanent_arena)
MODASP_RECORD(sort_declaration, statement_arena)
MODASP_RECORD(sort_list, statement_arena)
MODASP_RECORD(sort, statement_arena)
MODASP_RECORD(object_declaration, statement_arena)
MODASP_RECORD(object_list, statement_arena)
MODASP_RECORD(object, statement_arena)
MODASP_RECORD(object_value_list, statement_arena)
MODASP_RECORD(number_range, statement_arena)
MODASP_RECORD(object_value, statement_arena)
MODASP_RECORD(constant_declaration, statement_arena)
MODASP_RECORD(constant_list, statement_arena)
MODASP_RECORD(constant, statement_arena)
MODASP_RECORD(constant_value_list, statement_arena)
MODASP_RECORD(constant_value, statement_arena)
MODASP_RECORD(variable_declaration, statement_arena)
MODASP_RECORD(variable_list, statement_arena)
MODASP_RECORD(variable, statement_arena)
MODASP_RECORD(variable_value_list, statement_arena)
MODASP_RECORD(variable_value, statement_arena)
MODASP_RECORD(rule, statement_arena)
MODASP_RECORD(formula_rule, statement_arena)
MODASP_RECORD(formula, statement_arena)
MODASP_RECORD(atomic_formula, statement_arena)
MODASP_RECORD(aggregate, statement_arena)  // zeroed, so lower and upper start out null
MODASP_RECORD(atomic_formula_colon_list, statement_arena)
MODASP_RECORD(possibly_negated_atomic_formula_and_list, statement_arena)
MODASP_RECORD(atom, statement_arena)
MODASP_RECORD(term_list, statement_arena)
MODASP_RECORD(term, statement_arena)
MODASP_RECORD(equality, statement_arena)
MODASP_RECORD(inequality, statement_arena)
MODASP_RECORD(arithmetic_expression, statement_arena)

#undef MODASP_RECORD

inline symbol new_symbol() { return symbol{nullptr, false, 0}; }
