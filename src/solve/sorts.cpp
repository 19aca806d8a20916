// The sort table: constants by signature, the objects of a sort and of its subsorts, and the values of
// the names that bound its number ranges.
#include "solve/sorts.h"

#include <cstdlib>
#include <set>

namespace {
std::string signature(std::string_view name, std::size_t arity) {
    return std::string(name) + '/' + std::to_string(arity);
}

// An integer written in full (clingo's way: an optional '-', digits), or nothing.
std::optional<long long> integer(std::string_view text) {
    std::string t(text);
    std::size_t digits = !t.empty() && t[0] == '-' ? 1 : 0;
    if (t.size() <= digits || t.size() > 18 || t.find_first_not_of("0123456789", digits) != std::string::npos)
        return std::nullopt;
    return std::strtoll(t.c_str(), nullptr, 10);
}

// The definition NAME=VALUE of a solver's -c argument in any of its forms, or an empty text.
std::string_view definition(const std::vector<std::string>& args, std::size_t& i) {
    std::string_view a = args[i];
    if ((a == "-c" || a == "--const") && i + 1 < args.size()) return args[++i];
    if (a.substr(0, 8) == "--const=") return a.substr(8);
    if (a.substr(0, 2) == "-c" && a.size() > 2) return a.substr(2);
    return {};
}
}  // namespace

sort_table::sort_table(const modasp::program_facts& facts, const std::vector<std::string>& solver_args,
                       const std::string& horizon, long horizon_last)
    : facts_(facts) {
    for (std::size_t k = 0; k < facts.constants.size(); ++k)
        constants_.emplace(signature(facts.constants[k].name, static_cast<std::size_t>(facts.constants[k].arity)), k);
    // The model's first definition counts, as the solver reads it; the solver's own and the
    // horizon's go before it.
    for (auto c = facts.consts.rbegin(); c != facts.consts.rend(); ++c)
        if (std::optional<long long> v = integer(c->value)) bounds_[c->name] = *v;
    if (!horizon.empty()) bounds_[horizon] = horizon_last;
    for (std::size_t i = 0; i < solver_args.size(); ++i) {
        std::string_view d = definition(solver_args, i);
        std::size_t eq = d.find('=');
        if (eq == std::string_view::npos || eq == 0) continue;
        if (std::optional<long long> v = integer(d.substr(eq + 1))) bounds_[std::string(d.substr(0, eq))] = *v;
    }
}

std::size_t sort_table::constant(std::string_view name, std::size_t arity) const {
    auto found = constants_.find(signature(name, arity));
    return found == constants_.end() ? none : found->second;
}

bool sort_table::declares(std::string_view name) const {
    for (const modasp::declared_constant& c : facts_.constants)
        if (c.name == name) return true;
    return false;
}

// A bound as written: a number, a name, or NAME-K.
std::optional<long long> sort_table::bound(const std::string& written, const std::optional<long long>& value) const {
    if (value || written.empty()) return value;
    std::size_t dash = written.find('-');
    auto named = bounds_.find(std::string_view(written).substr(0, dash));
    if (named == bounds_.end()) return std::nullopt;
    long long less = dash == std::string::npos ? 0 : std::strtoll(written.c_str() + dash + 1, nullptr, 10);
    return named->second - less;
}

const std::vector<const modasp::declared_object*>& sort_table::declarations(const std::string& sort) const {
    auto found = declarations_.find(sort);
    if (found != declarations_.end()) return found->second;
    // The sort and every sort below it, however deep, with no recursion.
    std::set<std::string, std::less<>> below{sort};
    std::vector<std::string> todo{sort};
    while (!todo.empty()) {
        std::string s = std::move(todo.back());
        todo.pop_back();
        for (const modasp::declared_subsort& d : facts_.subsorts)
            if (d.sort == s && below.insert(d.subsort).second) todo.push_back(d.subsort);
    }
    std::vector<const modasp::declared_object*>& list = declarations_[sort];
    for (const modasp::declared_object& o : facts_.objects)
        if (below.count(o.sort)) list.push_back(&o);
    return list;
}

std::size_t sort_table::rank(const std::string& sort, std::string_view object) const {
    if (sort == "boolean") return object == "true" ? 0 : object == "false" ? 1 : none;
    std::optional<long long> number = integer(object);
    const std::vector<const modasp::declared_object*>& list = declarations(sort);
    for (std::size_t k = 0; k < list.size(); ++k) {
        const modasp::declared_object& o = *list[k];
        if (!o.name.empty()) {
            if (o.name == object) return k;
            continue;
        }
        if (!number) continue;
        std::optional<long long> low = bound(o.numbers.low, o.numbers.first);
        std::optional<long long> high = o.numbers.high.empty() ? low : bound(o.numbers.high, o.numbers.last);
        if ((!low || *low <= *number) && (!high || *number <= *high)) return k;
    }
    return none;
}
