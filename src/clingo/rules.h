// The leaves of a formula rule as the rule printer (rules.cpp) keeps them: the rewriting
// (rewrite.h) sees only their kinds and variables; the printer also needs their clingo texts. A
// rule's leaves are views into storage the printer keeps for one rule at a time and reuses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "clingo/rewrite.h"
#include "support/diagnostics.h"

namespace clingo {

// The operators of a comparison leaf, and each one's complement.
enum class comparison : std::uint8_t { equal, double_equal, less, less_equal, greater, greater_equal };
std::string_view operator_text(comparison c);
std::string_view complement_text(comparison c);

// One is kept for every distinct leaf of a rule, a rule of a million atoms a million of them: the
// offsets into the rule's storage are full size, the counts within one leaf 32 bits, the flags packed.
struct leaf {
    // Its clingo text, among the rule's characters; a comparison's is "LEFT OP RIGHT", its left
    // operand the first left_size bytes.
    std::size_t text_at = 0;
    std::size_t text_size = 0;
    // Its variable ids among the rule's variables, repeats allowed; an aggregate's condition holds
    // those from condition_from on.
    std::size_t vars_at = 0;
    std::uint32_t vars_size = 0;
    std::uint32_t condition_from = 0;
    std::uint32_t left_size = 0;
    // An aggregate's first element that is no atom for being a name undeclared here (read as
    // name = true), which a later declaration may explain; arity -1 when there is none. The name
    // is the record's and lives as long as its statement.
    int lone_arity = -1;
    const char* lone_name = nullptr;
    span where;  // of its first occurrence in the rule
    rewrite::leaf_kind kind = rewrite::leaf_kind::atom;
    comparison op = comparison::equal;
    bool choice_ok = false;      // an aggregate whose elements are all atoms
    bool has_condition = false;  // an aggregate with a condition
};

// The leaf ids of one rule by their texts: identical leaves share one id. Emptied in constant time
// for the next rule; the texts are the caller's, read back through text_of(id).
class leaf_index {
  public:
    // The id of the leaf whose text is text, entered as next when there is none.
    template <class TextOf>
    std::pair<std::uint32_t, bool> find_or_enter(std::string_view text, std::uint32_t next, TextOf&& text_of);
    void clear();

  private:
    struct slot {
        std::uint32_t round = 0;  // the slot is in use when this is the current round
        std::uint32_t id = 0;
        std::size_t hash = 0;
    };
    void grow();

    std::vector<slot> slots_;
    std::uint32_t round_ = 1;
    std::size_t used_ = 0;
};

template <class TextOf>
std::pair<std::uint32_t, bool> leaf_index::find_or_enter(std::string_view text, std::uint32_t next, TextOf&& text_of) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    std::size_t hash = std::hash<std::string_view>{}(text);
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        slot& s = slots_[i];
        if (s.round != round_) {
            s = slot{round_, next, hash};
            ++used_;
            return {next, true};
        }
        if (s.hash == hash && text_of(s.id) == text) return {s.id, false};
    }
}

}  // namespace clingo
