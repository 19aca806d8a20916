// The symbol table: the names that object and constant declarations introduced.
// Each with its number of arguments, which the equality translation consults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "parser/records.h"

// The names that the declarations introduced, with an index for the lookup by name and arity.
struct symbol_table {
    enum class found : unsigned char { nothing, sort, function };

    // The largest number of arguments an entry can have.
    static constexpr int max_arity = (1 << 23) - 1;

    // s.name must outlive the table. A function entry wins over a sort's of the same name and arity.
    void insert(const symbol& s);
    // Enters a name with a copy of its text in names, which must outlive the table; false (and
    // nothing entered) when its arity is past max_arity.
    bool enter(const char* name, bool is_function, int arity, arena& names);
    found lookup(std::string_view name, int arity) const;
    std::size_t size() const { return used; }

  private:
    // Open addressing over a power-of-two table, at most three quarters full: one slot per name and
    // arity. The name is the entry's own NUL-terminated copy.
    // 16 bytes at most (12 with 32-bit pointers): the arity and the kind share a word.
    struct slot {
        const char* name;
        std::uint32_t hash;
        std::uint32_t arity : 24;
        std::uint32_t kind : 8;  // a found

        found what() const { return static_cast<found>(kind); }
    };
    static_assert(sizeof(slot) <= 16);
    std::vector<slot> slots;
    std::size_t used = 0;

    static std::uint32_t hash_of(std::string_view name, int arity);
    void grow();
};

// The number of arguments an atom is written with.
int argument_count(const atom* a);
