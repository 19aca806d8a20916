// The classic builder's texts: the output text of each construct, made from its parts' texts.
// The tree builder makes each record of the classic builder with its text after it (texted); these
// make the texts that need more than joining the parts': numbers, value atoms, the equality
// translation, ranges, sorts and the lines of declarations.
#pragma once

#include <initializer_list>
#include <vector>

#include "parser/records.h"
#include "support/arena.h"
#include "support/text.h"
#include "tree/builder.h"

class session;

// A record of the classic builder: the tree's record, then its output text.
template <class T>
using texted = extended<T, text_t>;

// The text kept beside a record that the classic builder's tree builder made (the record is the
// first member of its texted record).
template <class T>
text_t& text_of(T* r) {
    return reinterpret_cast<texted<T>*>(r)->extra;
}
template <class T>
text_t text_of(const T* r) {
    return text_of(const_cast<T*>(r));
}

class classic_texts {
  public:
    // The texts are made in the session's statement arena, with its options and symbol table.
    explicit classic_texts(session& s);

    // The parts joined; parts that are short leaves become one leaf, so that keeping the statement
    // walks fewer nodes.
    text_t join(std::initializer_list<text_t> parts) { return join(parts.begin(), parts.size()); }
    text_t join(const std::vector<text_t>& parts) { return join(parts.data(), parts.size()); }
    text_t word(const char* name);  // a name (no copy)
    text_t itoa(int v);

    // The text of left = right: a value atom when left is an atom of a declared constant (not
    // with -s), else the equation.
    text_t translate_equality(const arithmetic_expression* left, const arithmetic_expression* right);
    // An equality's text, by the form the tree builder found.
    text_t equality_text(const equality* e);
    // A lone atom's: the equality translation of atom = true, or the atom itself for a sort's.
    text_t lone_atom_text(const equality* eq, const atom* a);
    text_t range_text(const number_range* r, text_t low_name, text_t high_name);
    // A sort's lines: its hiding and, with a supersort, the rule that makes it one.
    text_t sort_text(text_t name, text_t subsort);
    // The lines of one group of constants, and of variables.
    text_t constant_group_text(const constant_value_list* values, const sort* value_sort);
    text_t domain_lines_text(const variable_value_list* values, const sort* s);
    text_t translate_constant_declaration(const constant_value* c, const sort* value_sort);
    // An aggregate's: its bounds, its elements and its colon part.
    text_t aggregate_text(const aggregate* a);

  private:
    text_t join(const text_t* parts, std::size_t count);
    text_t value_atom(text_t name, text_t args, text_t value);
    text_t value_atom_of(const atom* a, const arithmetic_expression* right);
    text_t equation_text(const arithmetic_expression* left, const arithmetic_expression* right);

    session& s_;
    arena& records_;
    // Scratch lists, reused from call to call: models declare constants by the hundred thousand.
    std::vector<text_t> parts_, lines_, sorts_, vars_;
};
