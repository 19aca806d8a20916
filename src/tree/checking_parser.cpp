// The parser for checking: the grammar with its recovery rule, with the tree builder for its actions.
// The grammar of parser.y with the recovery rule compiled with tree_builder, yyparse named
// parse_checking; it reads again the tokens after a half-typed statement (MODASP_RECOVERS).
#include "tree/builder.h"
#define MODASP_BUILDER tree_builder
#define yyparse parse_checking
#define MODASP_RECOVERS 1
#include "checking_grammar.cpp"
