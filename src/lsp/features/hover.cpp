// Hover: what the name at a place is (a constant's declaration, a sort's objects and relations), and
// what an integer or a #const name there stands for (the sorts that hold it, its value).
#include <optional>
#include <string>
#include <string_view>

#include "lsp/features.h"
#include "lsp/protocol.h"

using nlohmann::json;

namespace modasp::lsp {
namespace {
json hover_of(const std::string& text, const range& r) {
    return {{"contents", {{"kind", "plaintext"}, {"value", text}}}, {"range", to_json(r)}};
}

// The value written in the first `#const NAME = VALUE.` of the text (in a directive line or a raw
// block, outside comments), trimmed; none when the text defines no such name.
std::optional<std::string> written_const_value(std::string_view text, std::string_view name) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    for (std::size_t at = text.find("#const"); at != std::string_view::npos; at = text.find("#const", at + 1)) {
        std::size_t line = text.rfind('\n', at);
        line = line == std::string_view::npos ? 0 : line + 1;
        if (text.substr(line, at - line).find('%') != std::string_view::npos) continue;
        std::size_t i = at + 6;
        if (i >= text.size() || !blank(text[i])) continue;
        while (i < text.size() && blank(text[i])) ++i;
        if (text.substr(i, name.size()) != name) continue;
        i += name.size();
        if (i < text.size() && name_char(text[i])) continue;
        while (i < text.size() && blank(text[i])) ++i;
        if (i >= text.size() || text[i] != '=') continue;
        std::size_t end = text.find('.', ++i);
        std::size_t line_end = text.find('\n', i);
        if (end == std::string_view::npos || end > line_end) continue;
        std::string_view value = text.substr(i, end - i);
        while (!value.empty() && blank(value.front())) value.remove_prefix(1);
        while (!value.empty() && blank(value.back())) value.remove_suffix(1);
        if (!value.empty()) return std::string(value);
    }
    return std::nullopt;
}

// Neither integers nor #const names are in the index as names: the word at the place is read from
// the text and looked up in the sorts' ranges, and a #const name that bounds none in the text's
// #const lines. Nothing where no sort holds the integer, or where the text defines no such name.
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
    if (std::optional<long long> value = const_value(t, all))
        return hover_of("#const " + t + " = " + std::to_string(*value), w->range);
    std::optional<std::string> written = written_const_value(d.text(), t);
    if (!written) return nullptr;
    return hover_of("#const " + t + " = " + *written, w->range);
}
}  // namespace

json hover(workspace& w, const json& params) {
    auto [d, o] = name_at(w, params);
    if (!o) return hover_on_word(d, point_of(params.at("position")));
    const std::vector<symbol>& all = d.symbols();
    return hover_of(hover_text(all[o->symbol], all), o->range);
}

}  // namespace modasp::lsp
