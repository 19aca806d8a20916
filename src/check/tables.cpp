// The checker's tables: the prelude's sort, names by number, and the questions about sorts.
#include "check/tables.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace check {

namespace {
// True when a becomes b by one edit: a byte inserted, removed or replaced, or two neighbours swapped.
bool one_edit_apart(std::string_view a, std::string_view b) {
    if (a.size() > b.size()) std::swap(a, b);
    if (b.size() - a.size() > 1 || a == b) return false;
    std::size_t i = 0;
    while (i < a.size() && a[i] == b[i]) ++i;
    if (a.size() < b.size()) return a.substr(i) == b.substr(i + 1);
    if (a.substr(i + 1) == b.substr(i + 1)) return true;
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] && a.substr(i + 2) == b.substr(i + 2);
}

// Suggestions are looked for in the first findings of a class only, so that a model with many
// misspelt names and many objects costs no more than a linear pass.
constexpr int suggestion_searches = 64;
}  // namespace

tables::tables() {
    int boolean = name_id("boolean");
    declared_sorts.insert(boolean);
    sorts_with_objects.insert(boolean);
    object_sorts.add(name_id("true"), boolean);
    object_sorts.add(name_id("false"), boolean);
    sort_object_names[boolean] = {name_id("true"), name_id("false")};
}

namespace {
// A name's hash: eight bytes at a time, then mixed so that names alike but for their last bytes
// (o1, o2, ...) spread over the whole table.
std::uint32_t name_hash(std::string_view s) {
    constexpr std::uint64_t k = 0x9e3779b97f4a7c15ull;
    std::uint64_t h = s.size() * k;
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        h = ((h << 5 | h >> 59) ^ w) * k;
    }
    if (i < s.size()) {
        std::uint64_t w = 0;
        std::memcpy(&w, s.data() + i, s.size() - i);
        h = ((h << 5 | h >> 59) ^ w) * k;
    }
    h ^= h >> 32;
    h *= 0xd6e8feb86659fd93ull;
    h ^= h >> 32;
    return static_cast<std::uint32_t>(h);
}
}  // namespace

int name_table::id(std::string_view s) {
    if ((texts_.size() + 1) * 4 > slots_.size() * 3) grow();
    std::uint32_t hash = name_hash(s);
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        slot& at = slots_[i];
        if (at.id_plus_one == 0) {
            at = slot{hash, static_cast<std::uint32_t>(texts_.size() + 1)};
            texts_.push_back(stored(s));
            return static_cast<int>(at.id_plus_one - 1);
        }
        if (at.hash == hash && texts_[at.id_plus_one - 1] == s) return static_cast<int>(at.id_plus_one - 1);
    }
}

void name_table::prefetch(std::string_view s) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[name_hash(s) & (slots_.size() - 1)]);
}

// A copy of s in the chunks: a name longer than a chunk gets one of its own.
std::string_view name_table::stored(std::string_view s) {
    constexpr std::size_t chunk_size = 64 * 1024;
    if (s.size() > chunk_left_) {
        std::size_t size = std::max(chunk_size, s.size());
        chunks_.push_back(std::make_unique<char[]>(size));
        chunk_at_ = chunks_.back().get();
        chunk_left_ = size;
    }
    char* at = chunk_at_;
    std::copy(s.begin(), s.end(), at);
    chunk_at_ += s.size();
    chunk_left_ -= s.size();
    return std::string_view(at, s.size());
}

void name_table::grow() {
    std::vector<slot> old(std::max<std::size_t>(64, slots_.size() * 2));
    old.swap(slots_);
    std::size_t mask = slots_.size() - 1;
    for (const slot& s : old) {
        if (s.id_plus_one == 0) continue;
        std::size_t i = s.hash & mask;
        while (slots_[i].id_plus_one != 0) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

void object_sort_table::add(int object, int sort) {
    auto at = static_cast<std::size_t>(object);
    if (at >= first_.size()) first_.resize(std::max(at + 1, first_.size() * 2), -1);
    if (first_[at] < 0)
        first_[at] = sort;
    else
        more_[object].push_back(sort);
}

bool tables::within(int s, int a) {
    if (s == a) return true;
    key k = key_of(s, a);
    auto found = subsort_memo.find(k);
    if (found != subsort_memo.end()) return found->second;
    bool result = false;
    sort_queue.assign(1, s);
    sort_seen.clear();
    sort_seen.insert(s);
    while (!sort_queue.empty() && !result) {
        int x = sort_queue.back();
        sort_queue.pop_back();
        auto up = supersorts.find(x);
        if (up == supersorts.end()) continue;
        for (int y : up->second) {
            if (y == a) result = true;
            if (sort_seen.insert(y).second) sort_queue.push_back(y);
        }
    }
    subsort_memo.emplace(k, result);
    return result;
}

const sort_members& tables::members(int a) {
    auto found = members_memo.find(a);
    if (found != members_memo.end()) return found->second;
    sort_members m{true, false, {}, {}};
    // Sort a and everything below it, each once.
    sort_queue.assign(1, a);
    sort_seen.clear();
    sort_seen.insert(a);
    while (!sort_queue.empty()) {
        int s = sort_queue.back();
        sort_queue.pop_back();
        if (sorts_with_objects.count(s)) m.open = false;
        auto objects = sort_object_names.find(s);
        if (objects != sort_object_names.end())
            m.names.insert(m.names.end(), objects->second.begin(), objects->second.end());
        auto ints = sort_integers.find(s);
        if (ints != sort_integers.end()) {
            m.unknown = m.unknown || ints->second.unknown;
            m.ranges.insert(m.ranges.end(), ints->second.ranges.begin(), ints->second.ranges.end());
        }
        auto down = subsorts.find(s);
        if (down == subsorts.end()) continue;
        for (int b : down->second)
            if (sort_seen.insert(b).second) sort_queue.push_back(b);
    }
    std::sort(m.ranges.begin(), m.ranges.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& r : m.ranges) {
        if (!merged.empty() && static_cast<long long>(r.first) <= static_cast<long long>(merged.back().second) + 1)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    m.ranges.swap(merged);
    std::sort(m.names.begin(), m.names.end());
    m.names.erase(std::unique(m.names.begin(), m.names.end()), m.names.end());
    return members_memo.emplace(a, std::move(m)).first->second;
}

bool tables::may_be_in(const value& v, int a) {
    const sort_members& m = members(a);
    if (m.open) return true;
    if (v.kind == value_kind::integer) {
        if (m.unknown) return true;
        auto it = std::upper_bound(m.ranges.begin(), m.ranges.end(), std::pair<int, int>{v.v, INT32_MAX});
        return it != m.ranges.begin() && std::prev(it)->second >= v.v;
    }
    if (!object_sorts.contains(v.v)) return true;  // not an object: a name defined elsewhere
    return object_sorts.any_of(v.v, [&](int s) { return within(s, a); });
}

namespace {
// How many of a sort's own ranges an early question looks through: one that lists its integers
// one by one is left to the judgement at the end.
constexpr std::size_t ranges_looked_at = 16;
}  // namespace

// An integer of sort a's own ranges, or one whose bounds are names, is one of its objects however
// the sort grows, as may_be_in sees it; so is an object of a sort within a.
bool tables::surely_in(const value& v, int a) {
    if (v.kind == value_kind::name) return object_sorts.any_of(v.v, [&](int s) { return within(s, a); });
    if (v.kind != value_kind::integer) return false;
    auto ints = sort_integers.find(a);
    if (ints == sort_integers.end()) return false;
    if (ints->second.unknown) return true;
    const auto& ranges = ints->second.ranges;
    for (std::size_t i = 0; i < ranges.size() && i < ranges_looked_at; ++i)
        if (ranges[i].first <= v.v && v.v <= ranges[i].second) return true;
    return false;
}

// Sort t within both, with an object name, an integer or integers bounded by names of its own, is
// enough for disjoint to say false whatever is declared later.
bool tables::surely_meet(int s, int a) {
    auto has_own_objects = [&](int t) {
        auto names = sort_object_names.find(t);
        if (names != sort_object_names.end() && !names->second.empty()) return true;
        auto ints = sort_integers.find(t);
        if (ints == sort_integers.end()) return false;
        if (ints->second.unknown) return true;
        const auto& ranges = ints->second.ranges;
        for (std::size_t i = 0; i < ranges.size() && i < ranges_looked_at; ++i)
            if (ranges[i].first <= ranges[i].second) return true;
        return false;
    };
    return (within(s, a) && has_own_objects(s)) || (within(a, s) && has_own_objects(a));
}

bool tables::named_elsewhere(int name) const {
    return constant_arity.count(name) || is_sort_name(name) || raw_names.count(name) || const_names.count(name);
}

bool tables::undeclared_object(const value& v, int a) {
    if (v.kind != value_kind::name || object_sorts.contains(v.v) || named_elsewhere(v.v)) return false;
    return !members(a).open;
}

int tables::suggestion(int name, int a, int& searches) {
    if (searches >= suggestion_searches) return -1;
    ++searches;
    std::string_view written = name_of(name);
    int found = -1;
    bool several = false;
    for (int o : members(a).names) {
        if (!one_edit_apart(written, name_of(o))) continue;
        several = several || found >= 0;
        found = o;
    }
    if (several) found = -1;
    for (const auto& [v, sort] : variable_sorts) {
        std::string_view c = name_of(v);
        if (sort != unknown_sort && c.size() == written.size() && c.substr(1) == written.substr(1) &&
            c[0] != written[0] &&
            std::tolower(static_cast<unsigned char>(c[0])) ==
                std::tolower(static_cast<unsigned char>(written[0])) &&
            within(sort, a))
            return v;
    }
    return found;
}

key tables::shown_suggestion(key written, bool value_atoms, int& searches) {
    if (searches >= suggestion_searches) return 0;
    ++searches;
    std::string_view name = name_of(key_name(written));
    key found = 0;
    bool several = false;
    auto consider = [&](int n, int arity) {
        bool near = n == key_name(written) ? arity != key_arity(written)
                                           : arity == key_arity(written) && one_edit_apart(name, name_of(n));
        if (!near || found == key_of(n, arity)) return;
        several = several || found != 0;
        found = key_of(n, arity);
    };
    for (const auto& [k, c] : constants) consider(key_name(k), key_arity(k) + (value_atoms ? 1 : 0));
    for (int s : declared_sorts) consider(s, 1);
    for (int s : object_group_sorts) consider(s, 1);
    for (key k : heads)
        if (!constants.count(k)) consider(key_name(k), key_arity(k));
    return several ? 0 : found;
}

bool tables::disjoint(int a, int b) {
    key k = a < b ? key_of(a, b) : key_of(b, a);
    auto found = disjoint_memo.find(k);
    if (found != disjoint_memo.end()) return found->second;
    const sort_members& x = members(a);
    const sort_members& y = members(b);
    // A bound written as a name leaves a sort's integers unknown, but an integer is never a named
    // object: sorts whose integers cannot meet are disjoint whatever the bounds are.
    auto has_integers = [](const sort_members& m) { return m.unknown || !m.ranges.empty(); };
    bool integers_unknown = (x.unknown && has_integers(y)) || (y.unknown && has_integers(x));
    bool result = !x.open && !y.open && !integers_unknown;
    for (std::size_t i = 0, j = 0; result && i < x.names.size() && j < y.names.size();) {
        if (x.names[i] == y.names[j])
            result = false;
        else if (x.names[i] < y.names[j])
            ++i;
        else
            ++j;
    }
    for (std::size_t i = 0, j = 0; result && i < x.ranges.size() && j < y.ranges.size();) {
        if (x.ranges[i].second < y.ranges[j].first)
            ++i;
        else if (y.ranges[j].second < x.ranges[i].first)
            ++j;
        else
            result = false;
    }
    disjoint_memo.emplace(k, result);
    return result;
}

}  // namespace check
