// The answer reader under fuzzing, shared by both targets: the options byte chooses the request,
// the text is the document or (with the highest bit) the atoms of a document built around them, one a
// line. The document is read whole and in pieces of the chosen size; both must print the same.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "solve/solve.h"

namespace fuzz_answers {
// A clingo document whose one witness holds the lines of `text` as atoms, with costs.
std::string document_around(std::string_view text, bool unsatisfiable) {
    nlohmann::json atoms = nlohmann::json::array();
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        atoms.push_back(std::string(text.substr(start, end - start)));
        start = end + 1;
    }
    nlohmann::json doc = {
        {"Call", {{{"Witnesses", {{{"Value", atoms}, {"Costs", {1, -2}}}}}}}},
        {"Result", unsatisfiable ? "UNSATISFIABLE" : "SATISFIABLE"},
        {"Models", {{"Number", 1}, {"More", "no"}}},
    };
    // Texts that are not UTF-8 are replaced: the document stays one a solver could write.
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

inline void check(unsigned options, std::string_view rest) {
    solve_request r;
    r.json = options & 1;
    r.eql_atoms = (options >> 1) & 1;
    bool interrupted = (options >> 2) & 1;
    std::size_t piece = 1 + ((options >> 3) & 15) * 7;
    if ((options >> 6) & 1) r.solver_args = {"-q"};
    r.constants = {{"f", 1, false}, {"g", 0, true}, {"h", 2, false}, {"p", 0, false}};
    std::string document = (options >> 7) & 1 ? document_around(rest, (options >> 6) & 1) : std::string(rest);

    std::string whole, error;
    int status = report_answers(document, r, interrupted, [&](std::string_view s) { whole += s; }, error);

    std::string pieces;
    answer_reader reader(r, [&](std::string_view s) { pieces += s; });
    std::size_t at = 0;
    bool read = reader.read([&]() -> std::string_view {
        std::string_view next = std::string_view(document).substr(at, piece);
        at += next.size();
        return next;
    });
    int status_in_pieces = read ? reader.finish(interrupted, -1) : 2;
    if (status != status_in_pieces || whole != pieces) __builtin_trap();
    // Solver text in the text form stays one line each: no control character gets through.
    if (!r.json)
        for (char c : whole)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f) __builtin_trap();
}
}  // namespace fuzz_answers
