#pragma once
// A layout file as `--layout` names it: read, told apart by its content (our own layout JSON says so
// in its "format"; an OMRChecker template has "fieldBlocks" and "pageDimensions"), parsed and checked.

#include "bubblescope/layout/sheet_layout.h"

#include <string>
#include <variant>

namespace bubblescope {

// Larger files are no layout (a form's JSON is some hundred kilobytes): refused before they are read.
inline constexpr long long kMaxLayoutFileBytes = 16LL * 1024 * 1024;

// The layout in `text`, or a Turkish message. `folder`: where the file lies (pictures it names are
// relative to it).
std::variant<SheetLayout, std::string> parseLayout(const std::string& text, const std::string& folder);

// The layout in the file at `path`, or a Turkish message naming the file and the problem.
std::variant<SheetLayout, std::string> loadLayoutFile(const std::string& path);

} // namespace bubblescope
