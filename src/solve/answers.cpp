// Reading clingo's JSON answer and printing its answer sets in the language of the model.
#include <algorithm>
#include <cstdint>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "solve/solve.h"
#include "solve/terms.h"
#include "support/json.h"

namespace {
bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || c == '_'; }
bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '\'';
}

// Whether a number starts at t[i]: digits, or a '-' before digits where a term starts.
bool number_at(std::string_view t, std::size_t i) {
    auto digit = [&](std::size_t k) { return k < t.size() && t[k] >= '0' && t[k] <= '9'; };
    if (digit(i)) return true;
    return t[i] == '-' && digit(i + 1) && (i == 0 || t[i - 1] == '(' || t[i - 1] == ',');
}

// Compares the numbers that start at a[i] and b[j], moving both past them: by sign, then by the
// count of digits, then by the digits (clingo writes no leading zeros).
int compare_numbers(std::string_view a, std::size_t& i, std::string_view b, std::size_t& j) {
    auto read = [](std::string_view t, std::size_t& k, bool& negative) {
        negative = t[k] == '-';
        if (negative) ++k;
        std::size_t start = k;
        while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k;
        return t.substr(start, k - start);
    };
    bool na, nb;
    std::string_view da = read(a, i, na), db = read(b, j, nb);
    if (na != nb) return na ? -1 : 1;
    int c = da.size() != db.size() ? (da.size() < db.size() ? -1 : 1) : da.compare(db);
    c = c < 0 ? -1 : c > 0 ? 1 : 0;
    return na ? -c : c;
}
}  // namespace

// Splits a symbol written `name` or `name(a1,...,ak)` into its name and its top-level arguments, as
// clingo prints them: commas inside parentheses or strings do not split. False for any other shape
// (numbers, strings, tuples, classically negated atoms).
bool split_term(std::string_view t, std::string_view& name, std::vector<std::string_view>& args) {
    args.clear();
    std::size_t i = 0;
    while (i < t.size() && t[i] == '_') ++i;
    if (i == t.size() || !is_name_start(t[i])) return false;
    while (i < t.size() && is_name_char(t[i])) ++i;
    name = t.substr(0, i);
    if (i == t.size()) return true;
    if (t[i] != '(' || t.back() != ')') return false;
    std::size_t start = i + 1, end = t.size() - 1;
    int depth = 0;
    bool in_string = false;
    for (std::size_t k = start; k < end; ++k) {
        char c = t[k];
        if (in_string) {
            if (c == '\\')
                ++k;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth < 0) return false;
        } else if (c == ',' && depth == 0) {
            args.push_back(t.substr(start, k - start));
            start = k + 1;
        }
    }
    if (in_string || depth != 0) return false;
    args.push_back(t.substr(start, end - start));
    for (std::string_view a : args)
        if (a.empty()) return false;
    return true;
}

// Terms in a reader's order: byte by byte, but a number against a number by its value (act(2) before
// act(10), -3 before 2), and a number before anything else.
int compare_terms(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        bool na = number_at(a, i), nb = number_at(b, j);
        if (na && nb) {
            if (int c = compare_numbers(a, i, b, j)) return c;
            continue;
        }
        if (na != nb) return na ? -1 : 1;
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    return (i < a.size()) - (j < b.size());
}

// A term as JSON: an integer as a number, anything else as its text.
nlohmann::ordered_json term_json(std::string_view t) {
    std::string_view digits = t.substr(!t.empty() && t[0] == '-' ? 1 : 0);
    if (!digits.empty() && digits.size() <= 18 && digits.find_first_not_of("0123456789") == std::string_view::npos &&
        (digits.size() == 1 || digits[0] != '0'))
        return nlohmann::ordered_json(std::stoll(std::string(t)));
    return nlohmann::ordered_json(std::string(t));
}

namespace {
using json = nlohmann::json;
using ordered = nlohmann::ordered_json;

// Declared constants by name and arity, as "f/2".
using constant_index = std::unordered_map<std::string, const solve_constant*>;

std::string signature(std::string_view name, std::size_t arity) {
    std::string s(name);
    s += '/';
    s += std::to_string(arity);
    return s;
}

// An atom read as the value of a declared constant.
struct value_atom {
    std::string key;         // f(a1,...,an), or f
    std::string_view value;  // v as clingo prints it
    bool is_boolean = false;
    const solve_constant* constant = nullptr;
};

// True when the atom is a value atom of a declared constant; fills `v`.
bool read_value_atom(std::string_view atom, const constant_index& constants, bool eql_atoms, value_atom& v) {
    std::string_view name;
    std::vector<std::string_view> args;
    if (!split_term(atom, name, args)) return false;
    std::string_view function;  // f(a1,...,an) or f, as written in the atom
    std::size_t arity;
    if (eql_atoms) {
        // h(eql(F,V)): F is the function term itself.
        if (name != "h" || args.size() != 1) return false;
        std::string_view inner = args[0];
        if (!split_term(inner, name, args) || name != "eql" || args.size() != 2) return false;
        function = args[0];
        v.value = args[1];
        if (!split_term(function, name, args)) return false;
        arity = args.size();
    } else {
        // f(a1,...,an,v): the value is the last argument.
        if (args.empty()) return false;
        arity = args.size() - 1;
        v.value = args.back();
        function = arity == 0 ? name : atom.substr(0, static_cast<std::size_t>(args.back().data() - atom.data()) - 1);
    }
    auto found = constants.find(signature(name, arity));
    if (found == constants.end()) return false;
    v.key.assign(function);
    if (!eql_atoms && arity > 0) v.key += ')';
    v.is_boolean = found->second->is_boolean && (v.value == "true" || v.value == "false");
    v.constant = found->second;
    return true;
}

// Where a line of an answer stands: the declared constants first, those with a step of the horizon
// after the others and step by step, then the other atoms; within each, by name, then by arguments,
// then by value.
struct answer_place {
    enum group_kind { constant, stepped, other } group = other;
    std::string step, name, args, value;
    std::size_t index = 0;  // of the line in what is sorted
};

answer_place place_of(std::string_view term, const value_atom* v, const std::vector<int>& step_arguments,
                      const std::vector<solve_constant>& constants, std::size_t index) {
    answer_place p;
    p.index = index;
    std::string_view name;
    std::vector<std::string_view> args;
    if (!split_term(term, name, args)) {
        p.name.assign(term);
        return p;
    }
    p.name.assign(name);
    if (!args.empty()) p.args.assign(term.substr(name.size() + 1, term.size() - name.size() - 2));
    if (!v) return p;
    p.group = answer_place::constant;
    p.value.assign(v->value);
    auto k = static_cast<std::size_t>(v->constant - constants.data());
    int step = k < step_arguments.size() ? step_arguments[k] : -1;
    if (step >= 0 && static_cast<std::size_t>(step) < args.size()) {
        p.group = answer_place::stepped;
        p.step.assign(args[static_cast<std::size_t>(step)]);
    }
    return p;
}

bool stands_before(const answer_place& a, const answer_place& b) {
    if (a.group != b.group) return a.group < b.group;
    if (int c = compare_terms(a.step, b.step)) return c < 0;
    if (int c = a.name.compare(b.name)) return c < 0;
    if (int c = compare_terms(a.args, b.args)) return c < 0;
    if (int c = compare_terms(a.value, b.value)) return c < 0;
    return a.index < b.index;
}

// The order in which lines given by their places are listed: their indices.
std::vector<std::size_t> reading_order(std::vector<answer_place>& places) {
    std::sort(places.begin(), places.end(), stands_before);
    std::vector<std::size_t> order;
    order.reserve(places.size());
    for (const answer_place& p : places) order.push_back(p.index);
    return order;
}

// A value atom as a program reads it back: the constant, its arguments and its value.
ordered assignment(const value_atom& v) {
    std::string_view name;
    std::vector<std::string_view> args;
    ordered a = ordered::object();
    ordered arguments = ordered::array();
    if (split_term(v.key, name, args)) {
        for (std::string_view x : args) arguments.push_back(term_json(x));
    } else {
        name = v.key;
    }
    a["constant"] = std::string(name);
    a["args"] = std::move(arguments);
    if (v.is_boolean)
        a["value"] = v.value == "true";
    else
        a["value"] = term_json(v.value);
    return a;
}

// The printed line of a value atom.
std::string value_line(const value_atom& v) {
    std::string line;
    if (v.is_boolean && v.value == "false") line += '-';
    line += v.key;
    if (!v.is_boolean) {
        line += " = ";
        line += v.value;
    }
    return line;
}

}  // namespace

// The printer's own copy of the constants, and its index into them.
struct atom_printer::index {
    std::vector<solve_constant> list;
    constant_index constants;
};

atom_printer::atom_printer(const std::vector<solve_constant>& constants, bool eql_atoms)
    : eql_atoms_(eql_atoms) {
    auto made = std::make_shared<index>();
    made->list = constants;
    for (const solve_constant& c : made->list)
        if (c.arity >= 0) made->constants.emplace(signature(c.name, static_cast<std::size_t>(c.arity)), &c);
    index_ = std::move(made);
}

std::string atom_printer::line(std::string_view atom) const {
    value_atom v;
    return read_value_atom(atom, index_->constants, eql_atoms_, v) ? value_line(v) : std::string(atom);
}

namespace {

// A text of the solver's as one line of ours: control characters written as escapes (\n, \t, \r,
// \xHH), whatever the output is. Everything else stays as the solver wrote it.
void append_escaped(std::string& out, std::string_view s) {
    static const char hex[] = "0123456789abcdef";
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != 0x7f) {
            out += ch;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
}

// A text of the solver's quoted in a message: escaped, and cut where it would make the line long.
std::string quoted_text(std::string_view s) {
    constexpr std::size_t limit = 60;
    std::string out = "\"";
    append_escaped(out, s.substr(0, limit));
    out += s.size() > limit ? "\"..." : "\"";
    return out;
}

// The parts of a JSON document the reader looks at, by where they stand; anything else is skipped.
enum class place : std::uint8_t { root, models, calls, call, witnesses, witness, value, costs, skipped };

// The reader of clingo's --outf=2 document, as nlohmann-json's SAX interface delivers it: each witness
// is printed (text) or kept in its printed form (JSON) as soon as its object closes, so that memory
// holds one witness at a time besides what --json must keep.
class document_reader {
  public:
    document_reader(const solve_request& r, std::function<void(std::string_view)> out, std::uint64_t answer_limit)
        : r_(r),
          out_(std::move(out)),
          answer_limit_(answer_limit),
          optimizing_(r.optimization),
          all_optima_(r.optimization && r.models != 1) {
        for (const solve_constant& c : r_.constants)
            if (c.arity >= 0) constants_.emplace(signature(c.name, static_cast<std::size_t>(c.arity)), &c);
        for (const std::string& a : r_.solver_args)
            quiet_ = quiet_ || a.rfind("-q", 0) == 0 || a == "--quiet" || a.rfind("--quiet=", 0) == 0;
    }

    document_reader(const document_reader&) = delete;
    document_reader& operator=(const document_reader&) = delete;

    // The SAX interface.
    bool null() { return scalar(); }
    bool boolean(bool) { return scalar(); }
    bool number_integer(std::int64_t v) { return integer(ordered(v)); }
    bool number_unsigned(std::uint64_t v) {
        if (at(place::models) && key_ == "Number") {
            number_ = v;
            has_number_ = true;
            return true;
        }
        if (at(place::models) && key_ == "Optimal") {
            clingo_optimal_ = v;
            has_optimal_ = true;
            return true;
        }
        return integer(ordered(v));
    }
    bool number_float(double, const std::string&) {
        if (at(place::costs)) return fail("\"Costs\" is not a list of integers");
        return scalar();
    }
    bool string(std::string& s) {
        if (at(place::value)) {
            atoms_.push_back(std::move(s));
            return true;
        }
        if (at(place::root) && key_ == "Result") {
            result_ = std::move(s);
            has_result_ = true;
            return true;
        }
        if (at(place::models) && key_ == "More") {
            more_text_ = std::move(s);
            return true;
        }
        return scalar();
    }
    bool binary(json::binary_t&) { return scalar(); }
    bool key(std::string& k) {
        key_ = std::move(k);
        return true;
    }
    bool start_object(std::size_t) {
        if (stack_.empty()) return enter(place::root);
        switch (stack_.back()) {
        case place::root:
            if (key_ == "Models") return enter(place::models);
            if (key_ == "Call") return fail("\"Call\" is not a list");
            break;
        case place::calls: return enter(place::call);
        case place::call:
            if (key_ == "Witnesses") return fail("\"Witnesses\" is not a list");
            break;
        case place::witnesses:
            has_value_ = false;
            atoms_.clear();
            costs_ = nullptr;
            return enter(place::witness);
        case place::witness:
            if (key_ == "Value") return fail("a witness has no \"Value\" list");
            if (key_ == "Costs") return fail("\"Costs\" is not a list of integers");
            break;
        case place::value: return fail("a witness holds an atom that is not a text");
        case place::costs: return fail("\"Costs\" is not a list of integers");
        default: break;
        }
        return enter(place::skipped);
    }
    bool start_array(std::size_t) {
        if (stack_.empty()) return fail("the document is not an object");
        switch (stack_.back()) {
        case place::root:
            if (key_ == "Call") return enter(place::calls);
            break;
        case place::call:
            if (key_ == "Witnesses") return enter(place::witnesses);
            break;
        case place::calls: return fail("a call is not an object");
        case place::witnesses: return fail("a witness has no \"Value\" list");
        case place::witness:
            if (key_ == "Value") {
                has_value_ = true;
                return enter(place::value);
            }
            if (key_ == "Costs") {
                costs_ = ordered::array();
                return enter(place::costs);
            }
            break;
        case place::value: return fail("a witness holds an atom that is not a text");
        case place::costs: return fail("\"Costs\" is not a list of integers");
        default: break;
        }
        return enter(place::skipped);
    }
    bool end_object() {
        place p = stack_.back();
        stack_.pop_back();
        if (p == place::witness) {
            if (!has_value_) return fail("a witness has no \"Value\" list");
            take_witness();
            if (position_) answer_start_ = position_();
        }
        if (p == place::root) complete_ = true;
        return true;
    }
    bool end_array() {
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        // The parser quotes the token it stopped at, which may be as long as the document.
        constexpr std::size_t limit = 300;
        std::string_view what = e.what();
        if (error_.empty()) {
            append_escaped(error_, what.substr(0, limit));
            if (what.size() > limit) error_ += "...";
        }
        return false;
    }

    void on_progress(std::function<void(std::string_view)> progress) { progress_ = std::move(progress); }

    // Where the reader is in the document, in bytes: the next answer starts there once a witness ends.
    void follow(std::function<std::uint64_t()> position) { position_ = std::move(position); }
    // Whether the reader may go on at `position` (the bytes given so far): false, with the error set,
    // once the answer being read has grown past the limit.
    bool may_go_on(std::uint64_t position) {
        if (oversized_) return false;
        if (position - answer_start_ <= answer_limit_) return true;
        oversized_ = true;
        error_ = "an answer is larger than " + std::to_string(answer_limit_) + " bytes";
        return false;
    }
    bool oversized() const { return oversized_; }

    std::uint64_t answers() const { return answers_; }
    bool complete() const { return complete_ && error_.empty(); }
    const std::string& error() const { return error_; }

    // The end of a document that was read to its end; false with error() set when it contradicts
    // itself or the solver's exit status (solver_status < 0: not known).
    int finish(bool interrupted, int solver_status) {
        print_best(result_ == "OPTIMUM FOUND");
        if (!check(solver_status)) return 2;
        more_ = more_ || more_found_;
        int status = 0;
        if (result_ == "SATISFIABLE" || result_ == "OPTIMUM FOUND")
            status = more_ ? 10 : 30;
        else if (result_ == "UNSATISFIABLE")
            status = 20;
        tail(result_, optimizing_ ? answers_ : number_, more_);
        // An interrupted search says so as clingo does (11), except before any answer set: 1 means an
        // error in the model here, so that search is only UNKNOWN (0).
        return interrupted && status ? status + 1 : status;
    }

    // The end of a search stopped by a signal before its document was complete: what was found.
    int finish_cut() {
        print_best(false);
        tail(answers_ ? "SATISFIABLE" : "UNKNOWN", answers_, true);
        return answers_ ? 11 : 0;
    }

  private:
    bool at(place p) const { return !stack_.empty() && stack_.back() == p; }
    bool enter(place p) {
        stack_.push_back(p);
        return true;
    }
    bool fail(std::string text) {
        error_ = std::move(text);
        return false;
    }
    bool scalar() {
        if (stack_.empty()) return fail("the document is not an object");
        if (at(place::value)) return fail("a witness holds an atom that is not a text");
        if (at(place::costs)) return fail("\"Costs\" is not a list of integers");
        if (at(place::calls)) return fail("a call is not an object");
        if (at(place::witnesses)) return fail("a witness has no \"Value\" list");
        if (at(place::root) && key_ == "Result") return fail("no \"Result\" text");
        if (at(place::root) && key_ == "Call") return fail("\"Call\" is not a list");
        if (at(place::call) && key_ == "Witnesses") return fail("\"Witnesses\" is not a list");
        if (at(place::witness) && key_ == "Value") return fail("a witness has no \"Value\" list");
        if (at(place::witness) && key_ == "Costs") return fail("\"Costs\" is not a list of integers");
        if (at(place::root) && key_ == "Models") return fail(models_error);
        if (at(place::models) && key_ == "Number") has_number_ = false;
        if (at(place::models) && key_ == "Optimal") has_optimal_ = false;
        if (at(place::models) && key_ == "More") more_text_.clear();
        return true;
    }
    bool integer(ordered v) {
        if (at(place::costs)) {
            costs_.push_back(std::move(v));
            return true;
        }
        return scalar();
    }

    static constexpr const char* models_error = "no \"Models\" with a \"Number\" and \"More\": \"yes\" or \"no\"";

    // The document against itself and the solver's exit status.
    bool check(int solver_status) {
        if (!has_result_) return fail("no \"Result\" text");
        if (result_ != "SATISFIABLE" && result_ != "UNSATISFIABLE" && result_ != "UNKNOWN" &&
            result_ != "OPTIMUM FOUND")
            return fail("unexpected result " + quoted_text(result_));
        if (!has_number_ || (more_text_ != "yes" && more_text_ != "no")) return fail(models_error);
        more_ = more_text_ == "yes";
        bool found = result_ == "SATISFIABLE" || result_ == "OPTIMUM FOUND";
        std::string n = std::to_string(number_);
        std::string given =
            std::to_string(witnesses_) + (witnesses_ == 1 ? " answer set is given" : " answer sets are given");
        if (!found && (witnesses_ > 0 || number_ > 0))
            return fail("the result is " + result_ + " but " + (witnesses_ ? given : "\"Models\" is " + n));
        if (found && number_ == 0) return fail("the result is " + result_ + " but \"Models\" is 0");
        // With -q clingo counts the answer sets it does not print.
        if (quiet_ ? number_ < witnesses_ : number_ != witnesses_) return fail("\"Models\" is " + n + " but " + given);
        if (has_optimal_ && optimizing_ && !quiet_ && clingo_optimal_ != optimal_)
            return fail("\"Optimal\" is " + std::to_string(clingo_optimal_) + " but " + std::to_string(optimal_) +
                        (optimal_ == 1 ? " optimal answer set is given" : " optimal answer sets are given"));
        if (solver_status >= 0) {
            int expected = result_ == "UNSATISFIABLE" ? 20 : result_ == "UNKNOWN" ? 0 : more_ ? 10 : 30;
            if ((solver_status & ~1) != expected)
                return fail("the result " + result_ + (more_ ? " with more answer sets possible" : "") +
                            " disagrees with the solver's exit status " + std::to_string(solver_status));
        }
        return true;
    }

    // A witness of an optimisation is an answer only once it is known to be the best: the best one
    // found is printed when the search ends; with all optima asked for, the search's improvements
    // are held back and, once a witness costs what the one before it cost, the optima are being
    // listed (the first of them again), each printed as it comes.
    void take_witness() {
        ++witnesses_;
        if (!optimizing_ || (all_optima_ && !costs_.is_array())) return print_witness();
        if (!costs_.is_array() && has_best_) {
            // An optimisation that grounded to none (its elements never hold) gives plain answer
            // sets: the first one is the answer asked for, and the others mean there are more.
            more_found_ = true;
            return;
        }
        if (listing_optima_) {
            ++optimal_;
            return print_witness();
        }
        if (has_best_ && all_optima_ && costs_ == best_costs_) {
            listing_optima_ = true;
            has_best_ = false;
            ++optimal_;
            return print_witness();
        }
        best_atoms_.swap(atoms_);
        best_costs_ = costs_;
        has_best_ = true;
        if (progress_ && !r_.json && costs_.is_array()) {
            std::string line = "modasp: an answer set of cost";
            for (const ordered& c : costs_) line += ' ' + c.dump();
            progress_(line + " found; searching on\n");
        }
    }

    // The best witness held back, printed once the search has ended.
    void print_best(bool proven) {
        if (!has_best_) return;
        has_best_ = false;
        atoms_.swap(best_atoms_);
        costs_ = best_costs_;
        if (proven) ++optimal_;
        print_witness();
    }

    void print_witness() {
        ++answers_;
        std::string aside = take_aside();
        if (r_.json) {
            keep_json(aside);
        } else {
            print_text();
            if (!aside.empty()) out_(aside);
        }
    }

    // The atoms set aside (solve_request::aside_prefix) taken out of the witness, and what the
    // request's aside makes of them.
    std::string take_aside() {
        if (!r_.aside) return {};
        std::vector<std::string> kept, aside;
        for (std::string& atom : atoms_)
            (atom.compare(0, r_.aside_prefix.size(), r_.aside_prefix) == 0 ? aside : kept).push_back(std::move(atom));
        atoms_.swap(kept);
        return r_.aside(aside);
    }

    void print_text() {
        std::vector<std::string> lines;
        std::vector<answer_place> places;
        value_atom v;
        for (const std::string& atom : atoms_) {
            std::string line;
            bool is_value = read_value_atom(atom, constants_, r_.eql_atoms, v);
            if (is_value && r_.hide_false && v.is_boolean && v.value == "false") continue;
            append_escaped(line, is_value ? value_line(v) : atom);
            places.push_back(place_of(is_value ? std::string_view(v.key) : std::string_view(atom), is_value ? &v : nullptr,
                                      r_.step_arguments, r_.constants, lines.size()));
            lines.push_back(std::move(line));
        }
        std::string block = "Answer: ";
        block += std::to_string(answers_);
        block += '\n';
        for (std::size_t k : reading_order(places)) {
            block += lines[k];
            block += '\n';
        }
        if (costs_.is_array()) {
            block += "Optimization:";
            for (const ordered& c : costs_) {
                block += ' ';
                block += c.dump();
            }
            block += '\n';
        }
        out_(block);
    }

    // The answer in its place in the --json document, as dump(2) writes it there.
    void keep_json(const std::string& aside) {
        std::vector<value_atom> found;
        std::vector<std::string> other;
        std::vector<answer_place> places;
        value_atom v;
        for (const std::string& atom : atoms_) {
            if (!read_value_atom(atom, constants_, r_.eql_atoms, v))
                other.push_back(atom);
            else if (!(r_.hide_false && v.is_boolean && v.value == "false"))
                found.push_back(v);
        }
        for (std::size_t k = 0; k < found.size(); ++k)
            places.push_back(place_of(found[k].key, &found[k], r_.step_arguments, r_.constants, k));
        std::vector<value_atom> values;
        values.reserve(found.size());
        for (std::size_t k : reading_order(places)) values.push_back(std::move(found[k]));
        ordered value_object = ordered::object();
        ordered assignments = ordered::array();
        for (const value_atom& x : values) assignments.push_back(assignment(x));
        for (std::size_t i = 0; i < values.size(); ++i) {
            const value_atom& x = values[i];
            // A key given two values (only where the program does not make them unique): the first
            // in the reader's order is the value, the others stay atoms as their text lines.
            if (i > 0 && values[i - 1].key == x.key)
                other.push_back(value_line(x));
            else if (x.is_boolean)
                value_object[x.key] = x.value == "true";
            else
                value_object[x.key] = std::string(x.value);
        }
        places.clear();
        for (std::size_t k = 0; k < other.size(); ++k)
            places.push_back(place_of(other[k], nullptr, r_.step_arguments, r_.constants, k));
        ordered atoms = ordered::array();
        for (std::size_t k : reading_order(places)) atoms.push_back(std::move(other[k]));
        ordered answer = ordered::object();
        answer["values"] = std::move(value_object);
        answer["atoms"] = std::move(atoms);
        answer["assignments"] = std::move(assignments);
        if (costs_.is_array()) answer["costs"] = costs_;
        if (!aside.empty()) answer["why"] = ordered::parse(aside);
        // Kept compact, one line each, in blocks that are never copied as they grow; laid out as
        // dump(2) lays them out in the document only when that is written.
        std::string text = answer.dump(-1, ' ', false, ordered::error_handler_t::replace);
        constexpr std::size_t block = 1 << 20;
        if (kept_.empty() || kept_.back().size() + text.size() + 1 > kept_.back().capacity()) {
            kept_.emplace_back();
            kept_.back().reserve(std::max(block, text.size() + 1));
        }
        kept_.back() += text;
        kept_.back() += '\n';
    }

    void tail(const std::string& result, std::uint64_t models, bool more) {
        if (!r_.json) {
            std::string text;
            text += result;
            text += "\nModels: ";
            text += std::to_string(models);
            text += more ? "+\n" : "\n";
            if (all_optima_) text += "Optimal: " + std::to_string(optimal_) + "\n";
            out_(text);
            return;
        }
        std::string head = "{\n  \"result\": ";
        json_text::append_string(head, result);
        head += ",\n  \"models\": " + std::to_string(models) + ",\n  \"more\": " + (more ? "true" : "false");
        if (optimizing_) head += ",\n  \"optimal\": " + std::to_string(optimal_);
        head += ",\n  \"answers\": [";
        out_(head);
        bool first = true;
        std::string text;
        for (std::string& b : kept_) {
            for (std::size_t at = 0; at < b.size();) {
                std::size_t end = b.find('\n', at);
                ordered answer = ordered::parse(b.begin() + static_cast<std::ptrdiff_t>(at),
                                                b.begin() + static_cast<std::ptrdiff_t>(end));
                at = end + 1;
                text = first ? "\n    " : ",\n    ";
                first = false;
                for (char c : answer.dump(2, ' ', false, ordered::error_handler_t::replace)) {
                    text += c;
                    // No text in a dump holds a line feed of its own: each one starts a line.
                    if (c == '\n') text += "    ";
                }
                out_(text);
            }
            std::string().swap(b);
        }
        kept_.clear();
        out_(first ? "]\n}\n" : "\n  ]\n}\n");
    }

    const solve_request r_;  // a copy: the index points into its constants
    std::function<void(std::string_view)> out_;
    const std::uint64_t answer_limit_;
    std::function<std::uint64_t()> position_;
    std::uint64_t answer_start_ = 0;  // where the answer being read started
    bool oversized_ = false;
    constant_index constants_;
    bool quiet_ = false;

    // An optimisation: where each improvement is told, the best witness so far, held back; whether
    // all optima are asked for and being listed; how many of the answers printed are known to be
    // optimal.
    const bool optimizing_;
    const bool all_optima_;
    std::function<void(std::string_view)> progress_;
    std::vector<std::string> best_atoms_;
    ordered best_costs_;
    bool has_best_ = false;
    bool more_found_ = false;  // answer sets with no costs left out after the first
    bool listing_optima_ = false;
    std::uint64_t optimal_ = 0;

    std::vector<place> stack_;
    std::string key_;
    bool complete_ = false;
    std::string error_;

    // The witness being read.
    std::vector<std::string> atoms_;
    ordered costs_;
    bool has_value_ = false;

    std::uint64_t answers_ = 0;    // printed
    std::uint64_t witnesses_ = 0;  // read
    std::vector<std::string> kept_;  // the answers so far, for --json: compact, a line each

    std::string result_;
    bool has_result_ = false;
    std::uint64_t number_ = 0;
    bool has_number_ = false;
    std::uint64_t clingo_optimal_ = 0;
    bool has_optimal_ = false;
    std::string more_text_;
    bool more_ = false;
};

// The pieces of a document as a stream buffer, for the parser; the reader is asked before each
// piece whether it may go on, so that an answer that never ends is not read to its end.
class piece_buffer : public std::streambuf {
  public:
    piece_buffer(const std::function<std::string_view()>& next, document_reader& reader)
        : next_(next), reader_(reader) {}

    // The bytes of the document read so far.
    std::uint64_t position() const { return before_ + static_cast<std::uint64_t>(gptr() - eback()); }

  protected:
    int_type underflow() override {
        std::string_view piece;
        do {
            if (ended_ || !reader_.may_go_on(position())) return traits_type::eof();
            before_ += static_cast<std::uint64_t>(egptr() - eback());
            setg(nullptr, nullptr, nullptr);
            piece = next_();
            ended_ = piece.empty();
        } while (piece.empty() && !ended_);
        if (piece.empty()) return traits_type::eof();
        char* p = const_cast<char*>(piece.data());  // read only: a get area is never written
        setg(p, p, p + piece.size());
        return traits_type::to_int_type(*p);
    }

  private:
    const std::function<std::string_view()>& next_;
    document_reader& reader_;
    std::uint64_t before_ = 0;  // the bytes of the pieces before the one in the get area
    bool ended_ = false;
};
}  // namespace

std::vector<int> step_arguments(const modasp::program_facts& facts, const std::string& horizon) {
    std::vector<int> steps(facts.constants.size(), -1);
    if (horizon.empty()) return steps;
    auto is_step = [&](const std::string& sort) {
        for (const modasp::named_range& r : facts.named_ranges)
            if (r.sort == sort && r.bound == horizon) return true;
        return false;
    };
    for (std::size_t k = 0; k < steps.size() && k < facts.argument_sorts.size(); ++k) {
        const std::vector<std::string>& sorts = facts.argument_sorts[k];
        for (std::size_t a = 0; a < sorts.size() && steps[k] < 0; ++a)
            if (is_step(sorts[a])) steps[k] = static_cast<int>(a);
    }
    return steps;
}

std::vector<std::size_t> instance_order(const std::vector<std::string>& instances, const solve_request& r) {
    constant_index constants;
    for (const solve_constant& c : r.constants)
        if (c.arity >= 0) constants.emplace(signature(c.name, static_cast<std::size_t>(c.arity)), &c);
    std::vector<answer_place> places;
    std::string_view name;
    std::vector<std::string_view> args;
    for (const std::string& key : instances) {
        value_atom v;
        v.key = key;
        auto found = split_term(key, name, args) ? constants.find(signature(name, args.size())) : constants.end();
        v.constant = found == constants.end() ? nullptr : found->second;
        places.push_back(place_of(key, v.constant ? &v : nullptr, r.step_arguments, r.constants, places.size()));
    }
    return reading_order(places);
}

struct answer_reader::state {
    document_reader reader;
    state(const solve_request& r, std::function<void(std::string_view)> out, std::uint64_t answer_limit)
        : reader(r, std::move(out), answer_limit) {}
};

answer_reader::answer_reader(const solve_request& r, std::function<void(std::string_view)> out,
                             std::uint64_t answer_limit)
    : s_(std::make_unique<state>(r, std::move(out), answer_limit)) {}

answer_reader::~answer_reader() = default;

bool answer_reader::read(const std::function<std::string_view()>& next) {
    piece_buffer buffer(next, s_->reader);
    s_->reader.follow([&buffer] { return buffer.position(); });
    std::istream in(&buffer);
    bool parsed = json::sax_parse(in, &s_->reader);
    s_->reader.follow({});
    return parsed && s_->reader.complete();
}

void answer_reader::on_progress(std::function<void(std::string_view)> progress) {
    s_->reader.on_progress(std::move(progress));
}
std::uint64_t answer_reader::answers() const { return s_->reader.answers(); }
const std::string& answer_reader::error() const { return s_->reader.error(); }
bool answer_reader::oversized() const { return s_->reader.oversized(); }
int answer_reader::finish(bool interrupted, int solver_status) { return s_->reader.finish(interrupted, solver_status); }
int answer_reader::finish_cut() { return s_->reader.finish_cut(); }

int report_answers(std::string_view document, const solve_request& r, bool interrupted,
                   const std::function<void(std::string_view)>& out, std::string& error) {
    answer_reader reader(r, out);
    bool given = false;
    std::function<std::string_view()> next = [&]() -> std::string_view {
        if (given) return {};
        given = true;
        return document;
    };
    int status = reader.read(next) ? reader.finish(interrupted, -1) : 2;
    if (status == 2) error = reader.error();
    return status;
}
