#pragma once
// What lies under and around the sheet in a phone photo: a wooden desk, a cloth, other papers.

#include "synth_random.h"

#include <opencv2/core.hpp>
#include <string>

namespace sheetsynth {

// A BGR background of `size`; *kind names what was drawn ("desk", "cloth", "papers").
cv::Mat makeBackground(cv::Size size, Random& rng, std::string* kind);

} // namespace sheetsynth
