// Reading an assumption: its parts, checked against the declarations, then the constraint it adds.
#include "solve/assumptions.h"

#include <vector>

namespace {
// A line feed is not a blank here, so a text with one between or after its parts is refused.
bool is_blank(char c) { return c == ' ' || c == '\t'; }
// Lower-case ASCII only, whatever the locale: a leading capital or underscore does not start a
// name.
bool is_name_start(char c) { return c >= 'a' && c <= 'z'; }
bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '\'';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The parts of an atom as written.
struct written_atom {
    bool negated = false;  // `not `
    bool minus = false;    // `-f`
    std::string name;
    std::vector<std::string> arguments;
    // An object that was read has at least one character, so empty can safely stand for no value.
    std::string value;  // after `=`; empty when none is written
};

// Reads left to right in one pass, with i_ on the next unread character. Nothing resets i_ or the
// atom's fields, so each reader serves one read into a fresh written_atom.
class atom_reader {
  public:
    explicit atom_reader(std::string_view text) : t_(text) {}

    bool read(written_atom& a) {
        blanks();
        // The blank after "not" is required: "nothing" or a lone "not" is read as a name instead.
        if (t_.substr(i_, 3) == "not" && i_ + 3 < t_.size() && is_blank(t_[i_ + 3])) {
            a.negated = true;
            i_ += 3;
            blanks();
        }
        // No blanks are skipped after the sign, so "- f" fails at the name.
        if (i_ < t_.size() && t_[i_] == '-') {
            a.minus = true;
            ++i_;
        }
        if (!name(a.name)) return false;
        blanks();
        if (i_ < t_.size() && t_[i_] == '(') {
            // The first step in the loop passes "(" on entry and "," on later rounds. An object
            // must follow either, so "f()" and "f(1,)" are refused.
            do {
                ++i_;
                blanks();
                std::string object;
                if (!this->object(object)) return false;
                a.arguments.push_back(std::move(object));
                blanks();
            } while (i_ < t_.size() && t_[i_] == ',');
            if (i_ >= t_.size() || t_[i_] != ')') return false;
            ++i_;
            blanks();
        }
        if (i_ < t_.size() && t_[i_] == '=') {
            ++i_;
            blanks();
            if (!object(a.value)) return false;
            blanks();
        }
        // Anything left over, such as a final full stop, makes the whole text unreadable.
        return i_ == t_.size();
    }

  private:
    void blanks() {
        while (i_ < t_.size() && is_blank(t_[i_])) ++i_;
    }
    bool name(std::string& into) {
        if (i_ >= t_.size() || !is_name_start(t_[i_])) return false;
        std::size_t start = i_;
        while (i_ < t_.size() && is_name_char(t_[i_])) ++i_;
        into.assign(t_.substr(start, i_ - start));
        return true;
    }
    // A name or an integer; clingo writes an integer without a sign before 0 nor leading zeros.
    bool object(std::string& into) {
        // A failed name leaves i_ where it was, so the integer is tried from the same character.
        if (name(into)) return true;
        std::size_t start = i_;
        if (i_ < t_.size() && t_[i_] == '-') ++i_;
        std::size_t digits = i_;
        while (i_ < t_.size() && is_digit(t_[i_])) ++i_;
        // At least one digit and at most 18, which keeps the number within a signed 64-bit
        // integer.
        if (i_ == digits || i_ - digits > 18) return false;
        // "0" and "10" pass; "007" and "-0" do not, since they would not match the text of the
        // program's own objects.
        if (t_[digits] == '0' && (i_ - digits > 1 || digits > start)) return false;
        into.assign(t_.substr(start, i_ - start));
        return true;
    }

    std::string_view t_;
    std::size_t i_ = 0;
};

std::string instance(const written_atom& a) {
    std::string text = a.name;
    if (a.arguments.empty()) return text;
    text += '(';
    for (std::size_t k = 0; k < a.arguments.size(); ++k) text += (k ? "," : "") + a.arguments[k];
    return text + ')';
}

// The value atom of the instance with its value, as the program writes it.
std::string value_atom(const written_atom& a, const std::string& value, bool eql_atoms) {
    // With paint, 7 and red this gives h(eql(paint(7),red)); otherwise the value goes last among
    // the arguments, as paint(7,red), or f(v) when there are none.
    if (eql_atoms) return "h(eql(" + instance(a) + "," + value + "))";
    std::string text = a.name + '(';
    for (const std::string& x : a.arguments) text += x + ',';
    return text + value + ')';
}
}  // namespace

// The checks run from the atom's form to its constant, arguments and value, and the first failure
// sets the error. Success leaves the error untouched, so callers should go by whether the returned
// text is empty.
std::string assumption_rules(std::string_view atom, const sort_table& sorts, bool eql_atoms, std::string& error) {
    written_atom a;
    if (!atom_reader(atom).read(a)) {
        error = "not an atom of the model's constants: write f(a) = v, f(a), -f(a) or not before any of them";
        return {};
    }
    // The number of arguments is part of the lookup, and k then indexes the parallel tables of the
    // facts.
    std::size_t k = sorts.constant(a.name, a.arguments.size());
    if (k == sort_table::none) {
        std::string counted = std::to_string(a.arguments.size()) + (a.arguments.size() == 1 ? " argument" : " arguments");
        error = sorts.declares(a.name) ? "no constant " + a.name + " of " + counted + " is declared"
                                       : a.name + " is no constant of the model";
        return {};
    }
    const modasp::program_facts& facts = sorts.facts();
    const modasp::declared_constant& c = facts.constants[k];
    const std::vector<std::string>& argument_sorts = facts.argument_sorts[k];
    for (std::size_t i = 0; i < a.arguments.size(); ++i)
        if (i < argument_sorts.size() && !sorts.holds(argument_sorts[i], a.arguments[i])) {
            error = a.arguments[i] + " is not an object of " + argument_sorts[i];
            return {};
        }
    // Past this check, a constant that is not boolean has a written value and no minus.
    if (!c.is_boolean && (a.minus || a.value.empty())) {
        error = a.name + " is not boolean: write " + instance(a) + " = V";
        return {};
    }
    if (a.minus && !a.value.empty()) {
        error = "a value after -" + instance(a) + ": write -" + instance(a) + " or " + instance(a) + " = false";
        return {};
    }
    // For a boolean, "f" gives true and "-f" gives false; a written value is kept.
    std::string value = !a.value.empty() ? a.value : a.minus ? "false" : "true";
    const std::string& value_sort = k < facts.value_sorts.size() ? facts.value_sorts[k] : std::string();
    if (!sorts.holds(c.is_boolean ? "boolean" : value_sort, value)) {
        error = value + " is not an object of " + (c.is_boolean ? "boolean" : value_sort);
        return {};
    }
    // A constraint only discards answer sets and derives nothing: "-f" becomes ":- not f(false)."
    // and drops those without that atom, while "not -f" becomes ":- f(false)." and drops those
    // with it.
    return std::string(a.negated ? ":- " : ":- not ") + value_atom(a, value, eql_atoms) + ".\n";
}
