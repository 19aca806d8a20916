// Terms as clingo prints them, read by solving: their parts, their order in an answer, their JSON.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "solve/solve.h"

// Splits a symbol written `name` or `name(a1,...,ak)` into its name and its top-level arguments:
// commas inside parentheses or strings do not split. False for any other shape.
bool split_term(std::string_view t, std::string_view& name, std::vector<std::string_view>& args);

// Terms in a reader's order: byte by byte, but a number against a number by its value, and a number
// before anything else. Negative, zero or positive.
int compare_terms(std::string_view a, std::string_view b);

// A term as JSON: an integer as a number, anything else as its text.
nlohmann::ordered_json term_json(std::string_view t);

// The order in which an answer lists the lines of these instances of declared constants (each
// `f(a1,...,an)` or `f`, as its value atoms name it): their indices, in that order.
std::vector<std::size_t> instance_order(const std::vector<std::string>& instances, const solve_request& r);
