// The parser with the tree builder for its actions.
// The generated grammar (parser.y) compiled with tree_builder, and yyparse named parse_tree.
#include "tree/builder.h"
#define MODASP_BUILDER tree_builder
#define yyparse parse_tree
#include "parser.cpp"
