// The symbol table: an open-addressing index by name and arity.
#include "parser/symbols.h"

#include <cstring>

// The arity seeds the hash, so p/1 and p/2 usually start probing at different slots. The byte loop
// is unsigned so that non-ASCII characters hash alike whether or not char is signed.
std::uint32_t symbol_table::hash_of(std::string_view name, int arity) {
    std::uint32_t h = 2166136261u ^ static_cast<std::uint32_t>(arity);
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h;
}

void symbol_table::grow() {
    // The size stays a power of two, which lets size - 1 serve as the index mask.
    std::vector<slot> old(slots.empty() ? 64 : slots.size() * 2, slot{nullptr, 0, 0, 0});
    old.swap(slots);
    std::size_t mask = slots.size() - 1;
    for (const slot& s : old) {
        if (!s.name) continue;
        // The stored hash spares rereading the name, and entries are already distinct, so the
        // first free slot will do.
        std::size_t i = s.hash & mask;
        while (slots[i].name) i = (i + 1) & mask;
        slots[i] = s;
    }
}

namespace {
bool same_name(const char* stored, std::string_view name) {
    // Stored "abcd" matches "abc" for three characters, then fails the terminator test.
    return std::strncmp(stored, name.data(), name.size()) == 0 && stored[name.size()] == '\0';
}
}  // namespace

void symbol_table::insert(const symbol& s) {
    // Keeps a quarter of the slots empty, so that every probe ends. Of 64 slots, 48 may fill (192
    // > 192 is false); the next insert doubles the table first.
    if (4 * (used + 1) > 3 * slots.size()) grow();
    std::string_view name(s.name);
    std::uint32_t h = hash_of(name, s.arity);
    std::size_t mask = slots.size() - 1;
    std::size_t i = h & mask;
    for (; slots[i].name; i = (i + 1) & mask) {
        slot& e = slots[i];
        if (e.hash == h && e.arity == static_cast<std::uint32_t>(s.arity) && same_name(e.name, name)) {
            if (s.is_function)
                e.kind = static_cast<std::uint32_t>(found::function);  // a function entry wins over a sort's
            return;
        }
    }
    found kind = s.is_function ? found::function : found::sort;
    slots[i] = slot{s.name, h, static_cast<std::uint32_t>(s.arity), static_cast<std::uint32_t>(kind)};
    ++used;
}

symbol_table::found symbol_table::lookup(std::string_view name, int arity) const {
    // Without slots the mask would wrap round and the probe would read out of range.
    if (slots.empty()) return found::nothing;
    std::uint32_t h = hash_of(name, arity);
    std::size_t mask = slots.size() - 1;
    // Entries are never removed singly, so the first empty slot proves absence.
    for (std::size_t i = h & mask; slots[i].name; i = (i + 1) & mask) {
        const slot& e = slots[i];
        if (e.hash == h && e.arity == static_cast<std::uint32_t>(arity) && same_name(e.name, name)) return e.what();
    }
    return found::nothing;
}

bool symbol_table::enter(const char* name, bool is_function, int arity, arena& names) {
    // A slot keeps 24 bits of arity; a truncated one would never match in lookup.
    if (arity > max_arity) return false;
    // The bytes alone, with their terminator: a table of millions of names holds nothing else.
    std::size_t size = std::strlen(name) + 1;
    char* copy = static_cast<char*>(names.allocate(size, 1));
    std::memcpy(copy, name, size);
    insert(symbol{copy, is_function, arity});
    return true;
}

// A null term_list counts as 0, but the atom itself must not be null.
int argument_count(const atom* a) {
    int n = 0;
    for (const term_list* l = a->term_list; l; l = l->next) ++n;
    return n;
}
