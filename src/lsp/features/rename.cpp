// Rename: the edits that give the name at a place a new name everywhere it stands, refused where
// the new name is no name of that kind or one the model already gives a meaning.
#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "lsp/features.h"
#include "lsp/protocol.h"

using nlohmann::json;

namespace modasp::lsp {
namespace {
const char* kind_name(symbol_kind k) {
    switch (k) {
    case symbol_kind::sort: return "sort";
    case symbol_kind::object: return "object";
    case symbol_kind::constant: return "constant";
    case symbol_kind::variable: return "variable";
    }
    return "name";
}

refusal failed(std::string message) { return {error_code::request_failed, std::move(message)}; }

// Refuses name as the new name of s where it is no name of s's kind, or one the index declares, or
// one of the language's own.
void check_new_name(const symbol& s, const std::vector<symbol>& all, const std::string& name) {
    if (!is_name_for(s.kind, name)) throw failed("'" + name + "' is not a name for a " + kind_name(s.kind));
    if (name == s.name) return;
    bool variable = s.kind == symbol_kind::variable;
    for (const symbol& other : all)
        if (other.name == name && (other.kind == symbol_kind::variable) == variable)
            throw failed("'" + name + "' is taken: the " + kind_name(other.kind) + " " + declaration_text(other));
    if (variable) return;
    if (name == "boolean") throw failed("'boolean' is taken: the sort of truth values");
    if (name == "true" || name == "false") throw failed("'" + name + "' is taken: an object of the sort boolean");
}

// The document with the edits made (they do not overlap), whose index tells what the new name
// would stand for.
document renamed(const document& d, std::vector<range> places, const std::string& name) {
    std::sort(places.begin(), places.end(), [](const range& a, const range& b) {
        return a.start.line > b.start.line || (a.start.line == b.start.line && a.start.character > b.start.character);
    });
    document copy(d.uri(), d.text(), d.version());
    for (const range& r : places) copy.replace(r, name);
    return copy;
}

// Refuses the rename where the new name already stands in the model for something the index does
// not declare (a #const, a name in a line that shows or hides, an atom or a variable used
// undeclared): renamed, the symbol would stand in more places than it does now.
void check_meaning_kept(const document& d, std::size_t symbol, const std::vector<range>& places,
                        const std::string& name) {
    const modasp::symbol& s = d.symbols()[symbol];
    document after = renamed(d, places, name);
    const std::vector<modasp::symbol>& now = after.symbols();
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (now[i].kind != s.kind || now[i].name != name || now[i].arity != s.arity) continue;
        if (after.every_place(i).size() > d.every_place(symbol).size())
            throw failed("'" + name + "' is taken: the model uses it already");
        return;
    }
}
}  // namespace

json rename(workspace& w, const json& params) {
    const document& d = w.open_document(params);
    point p = point_of(params.at("position"));
    const std::string& name = string_field(params, "newName");
    const occurrence* o = d.occurrence_at(p);
    if (!o) throw failed("no declared name here");
    const symbol& s = d.symbols()[o->symbol];
    check_new_name(s, d.symbols(), name);
    std::vector<range> places;
    std::set<std::pair<int, int>> seen;
    for (const range& r : d.every_place(o->symbol))
        if (seen.insert({r.start.line, r.start.character}).second) places.push_back(r);
    if (name != s.name) check_meaning_kept(d, o->symbol, places, name);
    json edits = json::array();
    for (const range& r : places) edits.push_back({{"range", to_json(r)}, {"newText", name}});
    return {{"changes", {{d.uri(), std::move(edits)}}}};
}

}  // namespace modasp::lsp
