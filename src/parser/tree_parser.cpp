// The parser a second time, with the tree builder for its actions: the same grammar and tables, the
// actions calling tree_builder instead of classic_builder, and yyparse named parse_tree.
#define MODASP_TREE_PARSER 1
#define yyparse parse_tree
#include "parser.cpp"
