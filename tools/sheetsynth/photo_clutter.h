#pragma once
// What lies around a sheet on a real desk, drawn into the frame before the sheet itself: ruled
// notebook pages it was put down on, and the objects of a busy desk. Each draws near the page
// (`pageBox`, frame pixels; `pxPerMm`, the page's scale in the frame) so that it shows beside it.

#include "synth_random.h"

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

namespace sheetsynth {

// One to three lined pages (blue rules, a red margin, now and then punched holes) partly under
// the page. Returns what was drawn for the truth file.
nlohmann::ordered_json drawRuledPapers(cv::Mat& frame, cv::Rect2d pageBox, double pxPerMm, Random& rng);

// Pens, a phone, sticky notes, a mug, a closed book around the page.
nlohmann::ordered_json drawDeskObjects(cv::Mat& frame, cv::Rect2d pageBox, double pxPerMm, Random& rng);

} // namespace sheetsynth
