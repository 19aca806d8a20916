// The chief header of the parser: the records, the token codes of the generated parser, and the
// interface between scanner and parser. Only the parser and the scanner include it.
#pragma once

#include "parser/records.h"
#include "parser.hpp"

int yylex();
void yyerror(const char* message);
extern int yylineno;
extern char* yytext;

// The line on which the token last returned by the scanner starts.
extern int token_line;
extern int yyleng;
// The span of the token before the one the scanner returned last (kept for checked models only).
extern span previous_token_where;
