// Tests of the compaction of huge statements: it changes nothing that is printed.
// Every input translates to the same bytes whether its parts are compacted at once or never.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "session/session.h"
#include "library/run.h"
#include "support/diagnostics.h"
#include "support/output.h"

namespace {
struct flags {
    bool partial, strong, hide, smt, as2;
    int debug;
};

// One fresh session per translation: the program, the classic error lines among it, and the status.
std::string translated(const std::string& input, const flags& f, std::size_t threshold) {
    translation_options opt;
    opt.partial = f.partial;
    opt.weak_typing = !f.strong;
    opt.show_types = !f.hide;
    opt.smt = f.smt;
    opt.eql_atoms = f.as2;
    opt.debug = f.debug;
    std::string program;
    output out(&program);
    message_printer messages(&out, nullptr, "-");
    session s(opt, out);
    s.diag.set_sink(&messages);
    s.compaction_threshold = threshold;
    s.run(input_source{-1, input.data(), input.size()}, parse_for_mode);
    out.flush();
    return program + "status " + std::to_string(s.exit_status);
}

std::string file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every construct, nested in every other, and the places where the translation reorders text.
const char* const inputs[] = {
    ":- sorts item; colour >> item; s.\n"
    ":- objects a, b, 1, 2, 3..5 :: item; red, green :: colour; x, y, z, 7 :: s.\n"
    ":- constants p(item), q :: boolean; f(item, s) :: item; g :: s; c :: colour.\n"
    ":- variables X, Y :: item; Z :: s.\n"
    "% a comment\n"
    "p(X) <- q & not p(a) & f(X, Z) = Y & -(q | p(b)) & ~q.\n"
    "<- p(X) & (f(X, x) != a) & X + 1 * 2 - -Y ** 2 mod 3 >= abs(X - Y) & X < Y & X <= 2 & X > 1.\n"
    "q -> p(a) <- 1{p(X), not q, f(X, y) = a : p(Y) : q}2 & {not p(a)} & g = x & g == x.\n"
    "p(a) | p(b) <- ((((q)))) & not (not (p(a) & q)) & c.\n"
    "X = (((-(-(-Y))))) + #abs(-X) <- p(X) & 3 = X.\n"
    "#show p/1.\n",
    ":- sorts s.\n:- objects 1..3 :: s.\n:- constants h :: boolean.\nh <- {{{not {h}}}}2 & 2{h : h} & (h -> h).\n",
    ":- sorts s.\n:- objects a, b, c :: s; d :: s.\n:- objects 4 :: s.\n:- objects e, 5 :: s.\n",
    // A syntax error late in a long statement: nothing but the message.
    ":- constants p :: boolean.\np <- p & p & p & (p | p) & .\n",
    ":- sorts s.\n:- objects a, b, c, 1..4, d :: s.\n",
};

const flags flag_sets[] = {
    {false, true, true, false, false, 0}, {true, true, true, false, false, 0}, {false, false, false, false, false, 0},
    {false, true, true, false, true, 0},  {false, true, true, true, false, 0}, {false, true, true, true, true, 0},
    {false, true, true, false, false, 2}, {true, true, true, false, true, 1},
};
}  // namespace

TEST(Compaction, PrintsTheSameAsNoCompaction) {
    std::vector<std::string> all(std::begin(inputs), std::end(inputs));
    for (const char* example : {"graph_colouring.ma", "scheduling.ma", "colouring_choice.ma", "blocks_plan.ma"})
        all.push_back(file(std::string(MODASP_EXAMPLES) + "/" + example));
    for (const std::string& input : all) {
        ASSERT_FALSE(input.empty());
        for (const flags& f : flag_sets) {
            std::string usual = translated(input, f, std::size_t{1} << 40);
            // Every part compacted that may be, and every other.
            for (std::size_t threshold : {0, 1, 64, 700})
                EXPECT_EQ(translated(input, f, threshold), usual)
                    << "threshold " << threshold << ", debug " << f.debug << ", input:\n"
                    << input;
        }
    }
}
