// The server's settings: the check's options from initializationOptions and from
// workspace/didChangeConfiguration, after which every open document is checked again.
#include "lsp/features.h"

using nlohmann::json;

namespace modasp::lsp {

options options_from(const json& settings) {
    options o;
    const json* s = &settings;
    if (s->is_object() && s->contains("modasp") && (*s)["modasp"].is_object()) s = &(*s)["modasp"];
    if (!s->is_object()) return o;
    auto flag = [&](const char* key, bool& into) {
        if (s->contains(key) && (*s)[key].is_boolean()) into = (*s)[key].get<bool>();
    };
    flag("partial", o.partial);
    flag("weakTyping", o.weak_typing);
    flag("showTypes", o.show_types);
    flag("eqlAtoms", o.eql_atoms);
    if (s->contains("warn") && (*s)["warn"].is_array())
        for (const json& w : (*s)["warn"])
            if (w.is_string()) o.warn.push_back(w.get<std::string>());
    return o;
}

json did_change_configuration(workspace& w, const json& params) {
    w.settings = options_from(params.contains("settings") ? params["settings"] : json(nullptr));
    for (auto& [uri, d] : w.documents) {
        d.analyse(w.settings);
        publish(w, d);
    }
    return nullptr;
}

}  // namespace modasp::lsp
