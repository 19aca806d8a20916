// The checker's judgements: one function per warning class, found by the class in a table made from
// the list of classes (support/warning_classes.h). Each reads the uses against the complete tables
// and notes its findings.
#pragma once

#include <string>
#include <vector>

#include "check/tables.h"
#include "check/uses.h"
#include "session/session.h"

namespace check {

// A warning to give, once the findings are in input order.
struct finding {
    warning_class c;
    span where;
    std::string text;
    // A suggested replacement of the text at fix_where (none when empty).
    span fix_where;
    std::string replacement;
};

// The findings of every class that is on, class after class in the order of the list.
std::vector<finding> judge(session& s, tables& t, const uses& u);

}  // namespace check
