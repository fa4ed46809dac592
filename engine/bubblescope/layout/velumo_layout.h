#pragma once
// Our own layout JSON, as velumo-forms writes it beside every printed form: millimetres on the page,
// each question's bubbles by centre and radius, the answer blocks and the identity grids.

#include "bubblescope/layout/sheet_layout.h"

#include <nlohmann/json.hpp>
#include <string>
#include <variant>

namespace bubblescope {

inline constexpr const char* kVelumoLayoutFormat = "velumo-form-layout";

// True when the object says it is one of ours ("format").
bool isVelumoLayout(const nlohmann::json& object);

// The layout, or a Turkish message naming what is wrong.
std::variant<SheetLayout, std::string> velumoLayout(const nlohmann::json& object);

} // namespace bubblescope
