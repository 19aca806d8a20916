// The checker's reader of statements: their declarations into the tables, their uses of names into
// the record of uses. A rule is read by the one walk of parser/walk.h, whose hooks are here.
#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "check/tables.h"
#include "check/uses.h"
#include "parser/records.h"
#include "parser/walk.h"
#include "session/session.h"

namespace check {

// Where the walk of a rule stands, passed down from a node to its parts.
struct place_in_rule {
    bool head = false;
    bool positive = true;       // in the body, under no negation and in no implication there
    bool in_aggregate = false;  // an element or condition of an aggregate
    bool binding = false;       // in a positive equation of the body: its variables are bound
    bool arithmetic = false;    // an operand of arithmetic
};

class reader {
  public:
    reader(session& s, tables& t, uses& u) : ses_(s), tables_(t), uses_(u) {}
    void statement(const ::statement& st);

    // The walk of a rule. An atomic formula's parts are read last first: the order the uses were
    // always recorded in, which decides the findings of a class that get a suggestion.
    static constexpr walk::order parts = walk::order::last_first;
    bool enter(const formula* g, place_in_rule& c);
    bool enter(const atomic_formula* a, place_in_rule& c);
    void element(const aggregate*, walk::part p, place_in_rule& c);
    bool enter(const arithmetic_expression* e, place_in_rule& c);
    bool enter(const term* t, place_in_rule& c);

  private:
    // How a variable occurs in the rule being read.
    struct variable_count {
        int count;
        span where;                 // the first occurrence
        bool bound = false;         // in a positive body literal outside aggregates
        bool outside = false;       // somewhere outside aggregates
        bool in_choice = false;     // in an element of an aggregate in the head
        bool bound_inside = false;  // in a positive literal of an aggregate in the body, or of a condition
    };

    // Declarations.
    void sort_declared(const sort_declaration* d);
    int sort_used(const sort* s);
    void objects_declared(const object_declaration* d, span where);
    void constants_declared(const constant_declaration* d);
    void variables_declared(const variable_declaration* d);
    void target_text(const ::statement& st);
    span bound_in(span within, std::string_view word, std::size_t& from);
    void range_seen(const number_range* r, span within, std::size_t& from, bool declares);
    void const_seen(std::string_view rest, span value);
    template <class Place>
    void show_seen(std::string_view d, Place&& place, bool hides);

    // Rules.
    key atom_key(const atom* a);
    value value_of(const arithmetic_expression* e);
    bool use_settled(key k, const value& v, int argument);
    void value_used(key k, const value& v, span where, bool lone);
    void atom_seen(const atom* a);
    void equation_seen(const atom* left, const arithmetic_expression* right, span where);
    void derived_seen(key k, const arithmetic_expression* right, bool lone);
    void fact_seen(const formula* head, const formula* whole);
    void double_equal_seen(const equality* e);
    void grouping_seen(const formula* f);
    void rule_seen(const rule* r);
    void optimization_seen(const optimization* o);
    void variables_judged();

    session& ses_;
    tables& tables_;
    uses& uses_;

    // The rule being read: its variables, the formulas it is made of (its head and bodies), the
    // walk over them, and the atom on the left of the equation being read.
    std::unordered_map<int, variable_count> rule_variables_;
    std::vector<std::pair<const formula*, bool>> rule_parts_;
    walk::walker<place_in_rule> rule_walk_;
    const atom* equation_atom_ = nullptr;
};

}  // namespace check
