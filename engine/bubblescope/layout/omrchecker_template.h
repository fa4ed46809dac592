#pragma once
// OMRChecker's template.json: a page in its own pixels ("pageDimensions"), bubble boxes
// ("bubbleDimensions"), and field blocks each laid out from the top-left of its first bubble: the
// bubbles of one field follow each other at "bubblesGap" along the block's direction, its fields at
// "labelsGap" across it. Labels like "q1..4" name several fields; "customLabels" join fields into one
// value (a roll number's digit columns). "CropPage" finds the paper, "CropOnMarkers" four markers.

#include "bubblescope/layout/sheet_layout.h"

#include <nlohmann/json.hpp>
#include <string>
#include <variant>

namespace bubblescope {

// True when the object looks like a template (its "fieldBlocks" and "pageDimensions").
bool isOmrCheckerTemplate(const nlohmann::json& object);

// The layout, or a Turkish message naming what is wrong. `folder`: where the template lies (its
// marker picture is named relative to it).
std::variant<SheetLayout, std::string> omrCheckerLayout(const nlohmann::json& object,
                                                        const std::string& folder);

// "q1..4" -> q1, q2, q3, q4; a label without a range stays as it is. Empty for a range that runs
// backwards or is absurdly long.
std::vector<std::string> expandFieldLabel(const std::string& label);

} // namespace bubblescope
