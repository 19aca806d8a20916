// The tokens: the codes and semantic values of the generated parser, and the scanner's entry point.
// Only the parser, the scanner and the classic builder's compaction (which puts back the token read
// ahead) include it.
#pragma once

#include "parser.hpp"
#include "parser/records.h"

// The next token of the scanner (parse_host::scanner): its code, its value in *value and its span
// in *where.
int next_token(YYSTYPE* value, span* where, void* scanner);
