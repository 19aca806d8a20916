// The checker: modelling mistakes that the translation lets through, reported as warnings with
// the position of the offending text. It reads every statement's records as a consumer of the
// parse, keeps what later statements may change (declarations can follow their use, heads can stand
// anywhere) in compact tables, and gives its warnings at the end of the run, in input order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session/session.h"

class checker : public consumer {
  public:
    // A checker of the session's input, with empty tables but for the prelude's sort boolean. It
    // needs the input kept for its excerpts and sets s.diag.keep_source; register it with the
    // session before reading starts.
    explicit checker(session& s);
    checker(const checker&) = delete;
    checker& operator=(const checker&) = delete;
    ~checker() override;

    // Names defined as constants outside the program (given to the solver): as good as a #const.
    void constants_given(const std::vector<std::string>& names);
    // Notes the statement's declarations and the uses of names in it.
    void statement(const ::statement& s) override;
    // The whole input was parsed: the model is complete and can be judged.
    void end_of_input() override;
    // Judges every use against the complete tables and gives the warnings of the enabled classes,
    // in input order; none when the parse did not reach the end of the input or a syntax error was
    // seen. Once only: a later call says nothing.
    void finish() override;

  private:
    struct impl;
    std::unique_ptr<impl> impl_;
};
