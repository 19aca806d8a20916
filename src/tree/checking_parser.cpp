// The parser for checking: the grammar with its recovery rule (parser.y) compiled with tree_builder,
// and yyparse named parse_checking.
#include "tree/builder.h"
#define MODASP_BUILDER tree_builder
#define yyparse parse_checking
#include "checking_grammar.cpp"
