// The table of the methods the editor server serves once initialized: each row names a method,
// its handler and what it adds to the capabilities of the initialize answer, so a method and the
// capability that announces it are one line.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "lsp/features.h"

namespace modasp::lsp {

struct method_row {
    std::string_view name;
    bool request;  // answered with a response; a notification's handler answers nothing
    handler handle;
    void (*announce)(nlohmann::json& capabilities);  // null when it adds none
};

// The row of a method, or null for one the server does not serve.
const method_row* find_method(std::string_view name);
// What the initialize answer announces: every row's capability.
nlohmann::json capabilities();

}  // namespace modasp::lsp
