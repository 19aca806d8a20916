// Fuzz target over the reader of the solver's answers (the checks are fuzz/answer_check.h's).
// The first byte chooses the options, the rest is the document or the atoms of one.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "answer_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzz_answers::check(data[0], std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    return 0;
}
