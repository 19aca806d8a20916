// The server's settings: the check's options from initializationOptions and from
// workspace/didChangeConfiguration, after which every open document is checked again; the limit
// of diagnostics per class from initializationOptions.
#include <algorithm>
#include <cstdint>
#include <string>

#include "lsp/features.h"

using nlohmann::json;

namespace modasp::lsp {

namespace {
[[noreturn]] void refuse_setting(const char* key, const char* wanted) {
    throw refusal{error_code::invalid_params, std::string("Invalid params: the setting '") + key + "' is not " + wanted};
}

// The settings of modasp: at the top, or under "modasp"; null where they are no object.
const json* own_settings(const json& settings) {
    const json* s = &settings;
    if (s->is_object() && s->contains("modasp") && (*s)["modasp"].is_object()) s = &(*s)["modasp"];
    return s->is_object() ? s : nullptr;
}
}  // namespace

// A setting of another type is refused, and then none is taken.
options options_from(const json& settings) {
    options o;
    const json* s = own_settings(settings);
    if (!s) return o;
    auto flag = [&](const char* key, bool& into) {
        if (!s->contains(key)) return;
        if (!(*s)[key].is_boolean()) refuse_setting(key, "true or false");
        into = (*s)[key].get<bool>();
    };
    flag("partial", o.partial);
    flag("weakTyping", o.weak_typing);
    flag("showTypes", o.show_types);
    flag("eqlAtoms", o.eql_atoms);
    if (!s->contains("warn")) return o;
    const json& warn = (*s)["warn"];
    bool names = warn.is_array() && std::all_of(warn.begin(), warn.end(), [](const json& w) { return w.is_string(); });
    if (!names) refuse_setting("warn", "a list of warning classes");
    for (const json& w : warn) o.warn.push_back(w.get<std::string>());
    return o;
}

std::size_t diagnostics_per_class_from(const json& settings) {
    const json* s = own_settings(settings);
    if (!s || !s->contains("diagnosticsPerClass")) return workspace::default_diagnostics_per_class;
    const json& n = (*s)["diagnosticsPerClass"];
    if (!n.is_number_unsigned() && !(n.is_number_integer() && n.get<std::int64_t>() >= 0))
        refuse_setting("diagnosticsPerClass", "a number of diagnostics (0 for no limit)");
    return static_cast<std::size_t>(n.get<std::uint64_t>());
}

json did_change_configuration(workspace& w, const json& params) {
    w.settings = options_from(params.contains("settings") ? params["settings"] : json(nullptr));
    for (auto& [uri, d] : w.documents) {
        d.analyse(w.settings, w.diagnostics_per_class);
        publish(w, d);
    }
    return nullptr;
}

}  // namespace modasp::lsp
