#pragma once
// "--sections" text: "Türkçe:40,Sosyal Bilimler:20" -> sections; shared by the form and sheet tools.

#include "forms/form_layout.h"

#include <optional>
#include <string>
#include <vector>

namespace forms {

// Empty text gives an empty list; a malformed entry gives none and a Turkish message in *error.
std::optional<std::vector<SectionDefinition>> parseSectionList(const std::string& text, std::string* error);

} // namespace forms
