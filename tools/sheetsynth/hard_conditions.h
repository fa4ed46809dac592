#pragma once
// The named conditions that make a photo or a scan hard to read. Every sheet of a hard kind
// carries the names it was made with in its truth file, so that a benchmark can report by name.

#include "synth_random.h"

#include <optional>
#include <string>
#include <vector>

namespace sheetsynth {

// In the order they are listed in a truth file.
const std::vector<std::string>& hardPhotoConditionNames();
const std::vector<std::string>& hardScanConditionNames();

struct ConditionSet {
    std::vector<std::string> names;
    bool has(const std::string& name) const;
};

// Parses "bend,motionBlur" (an empty text is the empty set); none with a Turkish *error when a name
// is not one of `allowed` or comes twice. The result is ordered as `allowed` is.
std::optional<ConditionSet> parseConditionList(const std::string& text, const std::vector<std::string>& allowed,
                                               std::string* error);

// What a sheet of a hard kind suffers from when nobody chose: now and then nothing (a reference
// within the set), mostly one or two conditions, sometimes three.
ConditionSet pickConditions(const std::vector<std::string>& allowed, Random& rng);

} // namespace sheetsynth
