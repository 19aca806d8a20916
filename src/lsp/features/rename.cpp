// Rename: the edits that give the name at a place a new name everywhere it stands, refused where
// the new name is taken or is no name of that kind.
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

// Refuses name as the new name of s where it is taken or is no name of s's kind.
void check_new_name(const symbol& s, const std::vector<symbol>& all, const std::string& name) {
    if (!is_name_for(s.kind, name)) throw failed("'" + name + "' is not a name for a " + kind_name(s.kind));
    if (name == s.name) return;
    bool variable = s.kind == symbol_kind::variable;
    for (const symbol& other : all)
        if (other.name == name && (other.kind == symbol_kind::variable) == variable)
            throw failed("'" + name + "' is taken: the " + kind_name(other.kind) + " " + declaration_text(other));
    if (!variable && (name == "true" || name == "false")) throw failed("'" + name + "' is taken: an object of the sort boolean");
}
}  // namespace

json rename(workspace& w, const json& params) {
    const document& d = w.open_document(params);
    point p = point_of(params.at("position"));
    std::string name = params.at("newName").get<std::string>();
    const occurrence* o = d.occurrence_at(p);
    if (!o) throw failed("no declared name here");
    check_new_name(d.analysis().symbols[o->symbol], d.analysis().symbols, name);
    json edits = json::array();
    std::set<std::pair<int, int>> seen;
    for (const range& r : d.every_place(o->symbol))
        if (seen.insert({r.start.line, r.start.character}).second) edits.push_back({{"range", to_json(r)}, {"newText", name}});
    return {{"changes", {{d.uri(), std::move(edits)}}}};
}

}  // namespace modasp::lsp
