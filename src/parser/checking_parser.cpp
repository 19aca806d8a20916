// The parser a third time, for checking: the grammar with its recovery rule (parser.y), the actions
// calling tree_builder, and yyparse named parse_checking.
#define MODASP_TREE_PARSER 1
#define yyparse parse_checking
#include "checking_grammar.cpp"
