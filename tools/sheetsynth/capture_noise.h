#pragma once
// Sensor noise and dust, seeded from the sheet's own random stream.

#include "synth_random.h"

#include <opencv2/core.hpp>

namespace sheetsynth {

void addGaussianNoise(cv::Mat& image, double sigma, Random& rng);
// Salt and pepper specks on a bilevel image: dust on the glass, toner dots.
void addSpeckles(cv::Mat& image, double share, Random& rng);

} // namespace sheetsynth
