// Reading clingo's JSON answer and printing its answer sets in the language of the model.
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "solve/solve.h"

namespace {
using json = nlohmann::json;

// Declared constants by name and arity, as "f/2".
using constant_index = std::unordered_map<std::string, const solve_constant*>;

std::string signature(std::string_view name, std::size_t arity) {
    std::string s(name);
    s += '/';
    s += std::to_string(arity);
    return s;
}

bool is_name_start(char c) { return (c >= 'a' && c <= 'z') || c == '_'; }
bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '\'';
}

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

// An atom read as the value of a declared constant.
struct value_atom {
    std::string key;         // f(a1,...,an), or f
    std::string_view value;  // v as clingo prints it
    bool is_boolean = false;
};

// True when the atom is a value atom of a declared constant; fills `v`.
bool read_value_atom(std::string_view atom, const constant_index& constants, bool as2trans, value_atom& v) {
    std::string_view name;
    std::vector<std::string_view> args;
    if (!split_term(atom, name, args)) return false;
    std::string_view function;  // f(a1,...,an) or f, as written in the atom
    std::size_t arity;
    if (as2trans) {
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
    if (!as2trans && arity > 0) v.key += ')';
    v.is_boolean = found->second->is_boolean && (v.value == "true" || v.value == "false");
    return true;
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

// One answer set as read from the document: its shown atoms and its costs, if any.
struct witness {
    std::vector<std::string_view> atoms;
    const json* costs = nullptr;
};

struct document {
    std::string result;
    std::uint64_t models = 0;
    bool more = false;
    std::vector<witness> witnesses;
};

const json* member(const json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Checks the parts of the document that are used, and collects them; false with `error` set when one
// is missing or of the wrong kind.
bool read_document(const json& doc, document& d, std::string& error) {
    if (!doc.is_object()) {
        error = "the document is not an object";
        return false;
    }
    const json* result = member(doc, "Result");
    if (!result || !result->is_string()) {
        error = "no \"Result\" text";
        return false;
    }
    d.result = result->get<std::string>();
    if (d.result != "SATISFIABLE" && d.result != "UNSATISFIABLE" && d.result != "UNKNOWN" &&
        d.result != "OPTIMUM FOUND") {
        error = "unexpected result \"" + d.result + "\"";
        return false;
    }
    const json* models = member(doc, "Models");
    const json* number = models && models->is_object() ? member(*models, "Number") : nullptr;
    const json* more = models && models->is_object() ? member(*models, "More") : nullptr;
    if (!number || !number->is_number_unsigned() || !more || !more->is_string() || (*more != "yes" && *more != "no")) {
        error = "no \"Models\" with a \"Number\" and \"More\": \"yes\" or \"no\"";
        return false;
    }
    d.models = number->get<std::uint64_t>();
    d.more = *more == "yes";
    const json* calls = member(doc, "Call");
    if (calls && !calls->is_array()) {
        error = "\"Call\" is not a list";
        return false;
    }
    if (!calls) return true;
    for (const json& call : *calls) {
        if (!call.is_object()) {
            error = "a call is not an object";
            return false;
        }
        const json* witnesses = member(call, "Witnesses");
        if (!witnesses) continue;
        if (!witnesses->is_array()) {
            error = "\"Witnesses\" is not a list";
            return false;
        }
        for (const json& w : *witnesses) {
            const json* value = w.is_object() ? member(w, "Value") : nullptr;
            if (!value || !value->is_array()) {
                error = "a witness has no \"Value\" list";
                return false;
            }
            witness out;
            out.atoms.reserve(value->size());
            for (const json& atom : *value) {
                if (!atom.is_string()) {
                    error = "a witness holds an atom that is not a text";
                    return false;
                }
                out.atoms.push_back(atom.get_ref<const std::string&>());
            }
            if (const json* costs = member(w, "Costs")) {
                if (!costs->is_array() ||
                    !std::all_of(costs->begin(), costs->end(), [](const json& c) { return c.is_number_integer(); })) {
                    error = "\"Costs\" is not a list of integers";
                    return false;
                }
                out.costs = costs;
            }
            d.witnesses.push_back(std::move(out));
        }
    }
    return true;
}

int exit_status_of(const document& d, bool interrupted) {
    int status = 0;
    if (d.result == "SATISFIABLE")
        status = d.more ? 10 : 30;
    else if (d.result == "OPTIMUM FOUND")
        status = 30;
    else if (d.result == "UNSATISFIABLE")
        status = 20;
    // An interrupted search says so as clingo does (11), except before any answer set: 1 means an
    // error in the model here, so that search is only UNKNOWN (0).
    return interrupted && status ? status + 1 : status;
}

void print_text(const document& d, const constant_index& constants, bool as2trans,
                const std::function<void(std::string_view)>& out) {
    std::vector<std::string> lines;
    value_atom v;
    for (std::size_t k = 0; k < d.witnesses.size(); ++k) {
        const witness& w = d.witnesses[k];
        lines.clear();
        for (std::string_view atom : w.atoms)
            lines.push_back(read_value_atom(atom, constants, as2trans, v) ? value_line(v) : std::string(atom));
        std::sort(lines.begin(), lines.end());
        std::string block = "Answer: ";
        block += std::to_string(k + 1);
        block += '\n';
        for (const std::string& line : lines) {
            block += line;
            block += '\n';
        }
        if (w.costs) {
            block += "Optimization:";
            for (const json& c : *w.costs) {
                block += ' ';
                block += std::to_string(c.get<long long>());
            }
            block += '\n';
        }
        out(block);
    }
    std::string tail = d.result;
    tail += "\nModels: ";
    tail += std::to_string(d.models);
    tail += d.more ? "+\n" : "\n";
    out(tail);
}

void print_json(const document& d, const constant_index& constants, bool as2trans,
                const std::function<void(std::string_view)>& out) {
    // Keys in the order written here, so that the document reads as the text output does.
    using ordered = nlohmann::ordered_json;
    ordered answers = ordered::array();
    std::vector<value_atom> values;
    std::vector<std::string_view> atoms;
    for (const witness& w : d.witnesses) {
        values.clear();
        atoms.clear();
        value_atom v;
        for (std::string_view atom : w.atoms) {
            if (read_value_atom(atom, constants, as2trans, v))
                values.push_back(v);
            else
                atoms.push_back(atom);
        }
        std::sort(values.begin(), values.end(), [](const value_atom& a, const value_atom& b) {
            return a.key != b.key ? a.key < b.key : a.value < b.value;
        });
        ordered value_object = ordered::object();
        std::vector<std::string> repeated;  // later atoms for a key already given a value
        for (std::size_t i = 0; i < values.size(); ++i) {
            const value_atom& x = values[i];
            if (i > 0 && values[i - 1].key == x.key) {
                repeated.push_back(value_line(x));
                continue;
            }
            if (x.is_boolean)
                value_object[x.key] = x.value == "true";
            else
                value_object[x.key] = std::string(x.value);
        }
        std::vector<std::string> other(atoms.begin(), atoms.end());
        other.insert(other.end(), repeated.begin(), repeated.end());
        std::sort(other.begin(), other.end());
        ordered answer = ordered::object();
        answer["values"] = std::move(value_object);
        answer["atoms"] = std::move(other);
        if (w.costs) answer["costs"] = *w.costs;
        answers.push_back(std::move(answer));
    }
    ordered doc = ordered::object();
    doc["result"] = d.result;
    doc["models"] = d.models;
    doc["more"] = d.more;
    doc["answers"] = std::move(answers);
    // Every text came out of a document that parsed, so it is valid UTF-8; replace keeps dump from
    // throwing should that ever not hold.
    out(doc.dump(2, ' ', false, ordered::error_handler_t::replace) + "\n");
}
}  // namespace

int report_answers(std::string_view text, const solve_request& r, bool interrupted,
                   const std::function<void(std::string_view)>& out, std::string& error) {
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        error = e.what();
        return 2;
    }
    document d;
    if (!read_document(doc, d, error)) return 2;
    constant_index constants;
    for (const solve_constant& c : r.constants)
        if (c.arity >= 0) constants.emplace(signature(c.name, static_cast<std::size_t>(c.arity)), &c);
    if (r.json)
        print_json(d, constants, r.as2trans, out);
    else
        print_text(d, constants, r.as2trans, out);
    return exit_status_of(d, interrupted);
}
