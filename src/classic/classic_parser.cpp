// The parser with the classic builder for its actions.
// The generated grammar (parser.y) compiled with classic_builder, and yyparse named parse_classic.
#include "classic/builder.h"
#define MODASP_BUILDER classic_builder
#define yyparse parse_classic
#include "parser.cpp"
