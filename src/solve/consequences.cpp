// The consequences: the atoms added for them, the reading of the two runs' answers, the lines printed.
#include "solve/consequences.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "solve/terms.h"

namespace {
using ordered = nlohmann::ordered_json;

// Each prefix ends with its opening bracket, so consequence_rules can append a term and `)`, and
// inside can cut the same pieces off again. The names are also spelled out in the #show lines of
// consequence_rules and must change together with them.
constexpr std::string_view instance_atom = "__modasp_instance(";
constexpr std::string_view valued_atom = "__modasp_valued(";

// f(X1,...,Xn), or f.
std::string pattern(const std::string& name, int arity) {
    if (arity == 0) return name;
    std::string text = name + '(';
    for (int i = 1; i <= arity; ++i) text += (i > 1 ? ",X" : "X") + std::to_string(i);
    return text + ')';
}

// f(X1,...,Xn,_): the value atom of f with any value.
std::string any_value(const std::string& name, int arity) {
    std::string text = name + '(';
    for (int i = 1; i <= arity; ++i) text += "X" + std::to_string(i) + ",";
    return text + "_)";
}

// The inner term of `prefix...)`, or an empty view.
std::string_view inside(std::string_view atom, std::string_view prefix) {
    // `__modasp_valued(f(1,2))` gives f(1,2). An empty inner term looks the same as no match. The
    // result points into `atom`, which must outlive it.
    if (atom.size() <= prefix.size() || atom.substr(0, prefix.size()) != prefix || atom.back() != ')') return {};
    return atom.substr(prefix.size(), atom.size() - prefix.size() - 1);
}

// A term of the answer reader's JSON as clingo printed it.
std::string term_text(const ordered& t) { return t.is_string() ? t.get<std::string>() : t.dump(); }

// The answer of a document of the answer reader's, or null.
const ordered* only_answer(const ordered& document) {
    // A document with no answer, or with several, gives null, so read_consequences fails rather
    // than reporting an empty list. The pointer leads into the document.
    if (!document.is_object() || !document.contains("answers")) return nullptr;
    const ordered& answers = document["answers"];
    if (!answers.is_array() || answers.size() != 1 || !answers[0].is_object()) return nullptr;
    return &answers[0];
}

std::string_view value_sort(const consequence& c, const modasp::program_facts& facts) {
    if (facts.constants[c.constant].is_boolean) return "boolean";
    // The list of value sorts may be shorter than that of the constants; a constant past its end
    // gets an empty sort name.
    return c.constant < facts.value_sorts.size() ? std::string_view(facts.value_sorts[c.constant]) : "";
}

bool left_out(const consequence& c, const modasp::program_facts& facts, bool hide_false) {
    // A boolean whose only value is false but which has no value in some answer set is not forced,
    // so it stays listed.
    return hide_false && facts.constants[c.constant].is_boolean && c.forced() && c.values[0] == "false";
}
}  // namespace

// For f of arity 1 over sort s this writes `__modasp_instance(f(X1)) :- s(X1).` and, without eql
// atoms, `__modasp_valued(f(X1)) :- f(X1,_).` The numbering of the variables by position is what
// ties each sort atom to its argument in the head.
std::string consequence_rules(const modasp::program_facts& facts, bool eql_atoms) {
    std::string rules;
    // A sort shared by several constants gets one #defined line, and the set's order keeps the
    // text the same for the same facts.
    std::set<std::string> defined;
    for (std::size_t k = 0; k < facts.constants.size(); ++k) {
        const modasp::declared_constant& c = facts.constants[k];
        std::string head = std::string(instance_atom) + pattern(c.name, c.arity) + ")";
        const std::vector<std::string>* sorts = k < facts.argument_sorts.size() ? &facts.argument_sorts[k] : nullptr;
        if (!sorts || sorts->empty()) {
            rules += head + ".\n";
        } else {
            rules += head + " :-";
            for (std::size_t i = 0; i < sorts->size(); ++i) {
                rules += (i ? ", " : " ") + (*sorts)[i] + "(X" + std::to_string(i + 1) + ")";
                defined.insert((*sorts)[i] + "/1");
            }
            rules += ".\n";
        }
        // With eql atoms the value atoms have the form h(eql(F,V)), so the one rule after the loop
        // serves all constants.
        if (eql_atoms) continue;
        rules += std::string(valued_atom) + pattern(c.name, c.arity) + ") :- " + any_value(c.name, c.arity) + ".\n";
        defined.insert(c.name + "/" + std::to_string(c.arity + 1));
    }
    if (eql_atoms) {
        rules += std::string(valued_atom) + "F) :- h(eql(F,_)).\n";
        defined.insert("h/1");
    }
    // Neither a sort without objects nor a constant without a rule is worth the solver's remark.
    for (const std::string& d : defined) rules += "#defined " + d + ".\n";
    rules += "#show __modasp_instance/1.\n#show __modasp_valued/1.\n";
    return rules;
}

// Brave models grow towards the union and cautious ones shrink towards the intersection, so an
// earlier model is only partial. Printing one model also meets only_answer's demand for a single
// answer.
std::vector<std::string> consequence_arguments(bool brave) {
    // Only the last model counts: it holds the consequences.
    return {brave ? "--enum-mode=brave" : "--enum-mode=cautious", "--quiet=1"};
}

bool read_consequences(std::string_view brave, std::string_view cautious, const solve_request& request,
                       const sort_table& sorts, std::vector<consequence>& into) {
    // With exceptions turned off, malformed text becomes a discarded value, which is no object, so
    // only_answer turns it down.
    ordered brave_document = ordered::parse(brave, nullptr, false);
    ordered cautious_document = ordered::parse(cautious, nullptr, false);
    const ordered* some = only_answer(brave_document);
    const ordered* every = only_answer(cautious_document);
    if (!some || !every) return false;
    std::map<std::string, std::size_t> at;  // an instance's place in `found`
    std::vector<consequence> found;
    // The map keeps indexes because `found` may move its elements as it grows. For the same reason
    // the returned reference is good only until the next call.
    auto entry = [&](std::string instance, std::size_t constant) -> consequence& {
        auto [it, added] = at.emplace(instance, found.size());
        if (added) {
            found.emplace_back();
            found.back().instance = std::move(instance);
            found.back().constant = constant;
        }
        return found[it->second];
    };
    std::string_view name;
    std::vector<std::string_view> args;
    // The brave answer joins all answer sets, so one instance can come up several times: f(1) = 2
    // and f(1) = 3 end in one entry with the values 2 and 3.
    for (const ordered& a : some->value("assignments", ordered::array())) {
        std::string instance = a.value("constant", "");
        const ordered& arguments = a.value("args", ordered::array());
        for (std::size_t i = 0; i < arguments.size(); ++i)
            instance += (i ? "," : "(") + term_text(arguments[i]) + (i + 1 == arguments.size() ? ")" : "");
        // An assignment to an undeclared constant fails the whole read, while an instance atom of
        // an unknown name is merely passed over below.
        std::size_t k = sorts.constant(a.value("constant", ""), arguments.size());
        if (k == sort_table::none || !a.contains("value")) return false;
        const ordered& v = a["value"];
        std::string value = v.is_boolean() ? (v.get<bool>() ? "true" : "false") : term_text(v);
        consequence& c = entry(std::move(instance), k);
        // forced() counts the values, so a repeated one must not be stored twice.
        if (std::find(c.values.begin(), c.values.end(), value) == c.values.end()) c.values.push_back(value);
    }
    // These atoms add the instances that got no value above; one already entered is found by its
    // text and left as it is.
    for (const ordered& atom : some->value("atoms", ordered::array())) {
        std::string_view instance = atom.is_string() ? inside(atom.get_ref<const std::string&>(), instance_atom) : "";
        if (instance.empty() || !split_term(instance, name, args)) continue;
        std::size_t k = sorts.constant(name, args.size());
        if (k != sort_table::none) entry(std::string(instance), k);
    }
    // Atoms of another form come out of inside as an empty string, which matches no instance.
    auto valued = [](const ordered& answer) {
        std::set<std::string, std::less<>> instances;
        for (const ordered& atom : answer.value("atoms", ordered::array()))
            if (atom.is_string()) instances.emplace(inside(atom.get_ref<const std::string&>(), valued_atom));
        return instances;
    };
    std::set<std::string, std::less<>> sometimes = valued(*some), always = valued(*every);
    std::vector<std::string> instances;
    // An instance that has a value in some answer set but none shown is one the model hides.
    std::erase_if(found, [&](const consequence& c) { return c.values.empty() && sometimes.count(c.instance); });
    for (consequence& c : found) {
        // The cautious run keeps only what holds in all answer sets, so a valued atom missing
        // there means some answer set gives the instance no value.
        c.none = !always.count(c.instance);
        std::string sort(value_sort(c, sorts.facts()));
        std::sort(c.values.begin(), c.values.end(), [&](const std::string& x, const std::string& y) {
            std::size_t rx = sorts.rank(sort, x), ry = sorts.rank(sort, y);
            return rx != ry ? rx < ry : compare_terms(x, y) < 0;
        });
        // Filled after the erasure and in step with `found`, so that an index from instance_order
        // fits both lists.
        instances.push_back(c.instance);
    }
    // The caller's list is first touched here; a failed read leaves it as it was.
    into.clear();
    for (std::size_t k : instance_order(instances, request)) into.push_back(std::move(found[k]));
    return true;
}

std::string consequence_lines(const std::vector<consequence>& list, const modasp::program_facts& facts,
                              bool hide_false) {
    std::string text;
    for (const consequence& c : list) {
        if (left_out(c, facts, hide_false)) continue;
        text += c.instance + " =";
        for (std::size_t i = 0; i < c.values.size(); ++i) text += (i ? " | " : " ") + c.values[i];
        if (c.none) text += c.values.empty() ? " no value" : " | no value";
        text += '\n';
    }
    return text;
}

ordered consequence_list(const std::vector<consequence>& list, const modasp::program_facts& facts, bool hide_false) {
    ordered items = ordered::array();
    std::string_view name;
    std::vector<std::string_view> args;
    for (const consequence& c : list) {
        if (left_out(c, facts, hide_false)) continue;
        ordered arguments = ordered::array();
        if (split_term(c.instance, name, args))
            for (std::string_view a : args) arguments.push_back(term_json(a));
        // Boolean values go out as JSON true and false, others as terms, so the comparison relies
        // on the spelling "true" chosen by read_consequences.
        bool boolean = facts.constants[c.constant].is_boolean;
        ordered values = ordered::array();
        for (const std::string& v : c.values) values.push_back(boolean ? ordered(v == "true") : term_json(v));
        items.push_back({{"constant", facts.constants[c.constant].name},
                         {"args", std::move(arguments)},
                         {"values", std::move(values)},
                         {"none", c.none},
                         {"forced", c.forced()}});
    }
    return items;
}
