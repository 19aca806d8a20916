// The chief header of the parser: the records, the token codes of the generated parser, and the
// interface between scanner and parser. Only the parser and the scanner include it.
#pragma once

#include "parser.hpp"
#include "parser/records.h"

int yylex();
void yyerror(const char* message);
extern int yylineno;
extern char* yytext;

// The line on which the token last returned by the scanner starts.
extern int token_line;
extern int yyleng;
// The end of the last match among the bytes read: the match is the yyleng bytes before it.
extern std::size_t scan_offset;
inline span last_match() { return span{scan_offset - static_cast<std::size_t>(yyleng), scan_offset}; }
// The span of the token before the one the scanner returned last (kept for checked models only).
extern span previous_token_where;
