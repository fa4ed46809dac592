#pragma once
// The layout as JSON, written beside every printed form so that other tools (and people) can see
// exactly where each bubble is. Millimetres, top-left origin, three decimals.

#include "forms/form_layout.h"

#include <nlohmann/json.hpp>
#include <string>

namespace forms {

nlohmann::ordered_json layoutToJson(const FormLayout& layout);

} // namespace forms
