#pragma once
// Draws a SheetPlan's marks onto the blank form's pixels (BGR, `pxPerMm` pixels per millimetre):
// pencil strokes with graphite grain, pen ink, rubbed-out erasures, ticks, doodles, handwriting.

#include "sheet_plan.h"

#include <opencv2/core.hpp>

namespace sheetsynth {

void paintMarks(cv::Mat& page, const SheetPlan& plan, double pxPerMm);

} // namespace sheetsynth
