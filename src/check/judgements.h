// The checker's judgements: one function per warning class, found by the class in a table made from
// the list of classes (support/warning_classes.h). Each reads the uses against the complete tables
// and notes its findings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check/tables.h"
#include "check/uses.h"
#include "session/session.h"

namespace check {

// A warning to give, once the findings are in input order. Its text is made only then, from the
// use it is about.
struct finding {
    warning_class c;
    std::uint8_t variant;  // which of the class's texts, or made_text
    span where;
    std::uint32_t use;  // the use's index in the class's vector of uses (in judged::texts for made_text)
    int extra;          // what the judging found for the text: a suggested name, or -1
};
constexpr std::uint8_t made_text = 255;

// A finding's text and its suggested replacement of the text at fix_where (none when empty).
struct finding_text {
    std::string text;
    span fix_where;
    std::string replacement;
};

// The findings of every class that is on, class after class in the order of the list, with the
// texts of the rare classes, which are made as they are found.
struct judged {
    check::use_list<finding> findings;
    std::vector<finding_text> texts;
};
judged judge(session& s, tables& t, const uses& u);

// The text of one of the findings, from the complete tables and the uses it was judged on.
finding_text text_of(session& s, tables& t, const uses& u, judged& j, const finding& f);

}  // namespace check
