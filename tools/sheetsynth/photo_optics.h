#pragma once
// What every phone photo of a sheet shares: where a flat page lands through a pinhole camera, the
// light falling on it, a motion-blur kernel. Used by the ordinary and the hard photos alike.

#include "synth_random.h"

#include <array>
#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

namespace sheetsynth {

// The page (centred, in page pixels) turned in its plane, tilted about an axis in that plane and
// seen by a pinhole camera at distance `distance`: where its four corners land (unscaled).
std::array<cv::Point2d, 4> projectPage(double w, double h, double rotation, double tilt, double axis,
                                       double distance);

// A slowly varying light level over the frame (gradient, vignette, now and then a hand's shadow
// near one of the page corners `quad`); what was drawn goes into `c` ("light", "shadow").
cv::Mat lightField(cv::Size size, const std::array<cv::Point2d, 4>& quad, Random& rng,
                   nlohmann::ordered_json& c);

// Multiplies every pixel of a BGR image by the field and a per-channel colour cast.
void applyLight(cv::Mat& image, const cv::Mat& field, const cv::Vec3f& cast);

// A normalised straight-line kernel `length` pixels long at angle `angle` (radians).
cv::Mat motionKernel(int length, double angle);

double round3(double v);

} // namespace sheetsynth
