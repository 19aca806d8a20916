// The interface between scanner and parser: the token codes and semantic values of the generated
// parser, and the scanner's entry point. Only the parser, the scanner and the session include it.
#pragma once

#include "parser.hpp"
#include "parser/records.h"

// The next token: its value in *value; its span is the session's last match.
int scan_token(YYSTYPE* value, void* scanner);
