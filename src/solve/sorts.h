// The model's declarations as solving reads atoms against them: its constants by name and arity, and
// which objects each sort holds, in the order the model declares them.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "modasp/modasp.hpp"

class sort_table {
  public:
    // A bound written as a name takes the value the solver is given (`-c NAME=V` and its other forms
    // among solver_args), else that of the horizon (`horizon`, up to `horizon_last`), else the model's
    // `#const NAME = INTEGER.`; a bound with none is open.
    sort_table(const modasp::program_facts& facts, const std::vector<std::string>& solver_args,
               const std::string& horizon = {}, long horizon_last = 0);

    static constexpr std::size_t none = static_cast<std::size_t>(-1);
    // The declared constant of this name and arity, as its index into facts.constants, or none.
    std::size_t constant(std::string_view name, std::size_t arity) const;
    // Whether a constant of this name is declared, of any arity.
    bool declares(std::string_view name) const;
    const modasp::program_facts& facts() const { return facts_; }

    // Whether the object (a name or an integer, as clingo prints it) is one of the sort's: declared
    // with the sort or with one of its subsorts (`true` and `false` for `boolean`).
    bool holds(const std::string& sort, std::string_view object) const { return rank(sort, object) != none; }
    // Where the object stands among the sort's: the place of the first declaration that gives it, in
    // input order (`true` before `false` in `boolean`); none when no declaration gives it.
    std::size_t rank(const std::string& sort, std::string_view object) const;

  private:
    const std::vector<const modasp::declared_object*>& declarations(const std::string& sort) const;
    std::optional<long long> bound(const std::string& written, const std::optional<long long>& value) const;

    const modasp::program_facts& facts_;
    std::map<std::string, std::size_t, std::less<>> constants_;  // "name/arity"
    std::map<std::string, long long, std::less<>> bounds_;      // the values of names
    // By sort: the declarations of its objects and of its subsorts' in input order, made when asked.
    mutable std::map<std::string, std::vector<const modasp::declared_object*>, std::less<>> declarations_;
};
