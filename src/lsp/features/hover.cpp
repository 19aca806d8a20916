// Hover: what the name at a place is (a constant's declaration, a sort's objects and relations), and
// what an integer or a #const name there stands for (the sorts that hold it, its value).
#include <string>

#include "lsp/features.h"
#include "lsp/protocol.h"

using nlohmann::json;

namespace modasp::lsp {
namespace {
json hover_of(const std::string& text, const range& r) {
    return {{"contents", {{"kind", "plaintext"}, {"value", text}}}, {"range", to_json(r)}};
}

// Neither integers nor #const names are in the index as names: the word at the place is read from
// the text and looked up in the sorts' ranges. Nothing where no sort holds the integer, or where
// the name bounds no range whose value the index knows.
json hover_on_word(const document& d, point p) {
    std::optional<document::word> w = d.word_at(p);
    if (!w) return nullptr;
    const std::vector<symbol>& all = d.symbols();
    const std::string& t = w->text;
    if (t.find_first_not_of("0123456789") == std::string::npos) {
        // The N of name/N is an arity, no integer of the model.
        std::size_t at = d.offset_of(w->range.start);
        if (t.size() > 18 || (at > 0 && d.text()[at - 1] == '/')) return nullptr;
        std::vector<std::string> sorts = sorts_holding(std::stoll(t), all);
        if (sorts.empty()) return nullptr;
        std::string text = t + " ::";
        for (std::size_t i = 0; i < sorts.size(); ++i) text += (i ? ", " : " ") + sorts[i];
        return hover_of(text, w->range);
    }
    if (!is_name_for(symbol_kind::constant, t)) return nullptr;
    std::optional<long long> value = const_value(t, all);
    if (!value) return nullptr;
    return hover_of("#const " + t + " = " + std::to_string(*value), w->range);
}
}  // namespace

json hover(workspace& w, const json& params) {
    auto [d, o] = name_at(w, params);
    if (!o) return hover_on_word(d, point_of(params.at("position")));
    const std::vector<symbol>& all = d.symbols();
    return hover_of(hover_text(all[o->symbol], all), o->range);
}

}  // namespace modasp::lsp
