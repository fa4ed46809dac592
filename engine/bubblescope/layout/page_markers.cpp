#include "bubblescope/layout/page_markers.h"

#include "imageio/image_io.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace bubblescope {
namespace {

// The markers are matched on a copy on which the marker is about this wide: enough for a ring
// pattern's correlation, and a match costs a few milliseconds per quarter instead of a hundred.
constexpr double kWorkMarkerWidth = 28;
// Sizes tried around the template's own, as factors.
constexpr double kScales[] = {0.7, 0.8, 0.9, 1.0, 1.1, 1.25};
// Below this normalised correlation a quarter holds no marker: printed text and bubbles reach about
// 0.3 against a ring marker, the markers themselves 0.6 and more even on a blurred photo.
constexpr double kMinMatch = 0.45;

struct Match {
    double score = -1;
    cv::Point2f centre;
};

Match bestIn(const cv::Mat& work, const cv::Rect& quarter, const cv::Mat& marker) {
    Match best;
    for (double s : kScales) {
        const int w = std::max(6, static_cast<int>(std::lround(kWorkMarkerWidth * s)));
        const int h =
            std::max(6, static_cast<int>(std::lround(w * static_cast<double>(marker.rows) / marker.cols)));
        if (w >= quarter.width || h >= quarter.height) {
            continue;
        }
        cv::Mat templ;
        cv::resize(marker, templ, cv::Size(w, h), 0, 0, cv::INTER_AREA);
        cv::Mat response;
        cv::matchTemplate(work(quarter), templ, response, cv::TM_CCOEFF_NORMED);
        double score = 0;
        cv::Point at;
        cv::minMaxLoc(response, nullptr, &score, nullptr, &at);
        if (std::isfinite(score) && score > best.score) {
            best.score = score;
            best.centre = cv::Point2f(static_cast<float>(quarter.x + at.x) + static_cast<float>(w) / 2.0f,
                                      static_cast<float>(quarter.y + at.y) + static_cast<float>(h) / 2.0f);
        }
    }
    return best;
}

} // namespace

std::variant<Quad, std::string> findPageMarkers(const cv::Mat& page, const std::string& markerPicture,
                                                double pageToMarkerWidth) {
    imageio::DecodeOptions options;
    options.grey = true;
    imageio::DecodeResult decoded = imageio::decodeFile(markerPicture, options);
    if (!decoded || decoded.image->pixels.empty()) {
        return "Form tanımındaki köşe işareti görseli okunamadı: " + markerPicture;
    }
    const cv::Mat& marker = decoded.image->pixels;
    // The page brought to the scale on which the marker is kWorkMarkerWidth wide.
    const double markerWidth = static_cast<double>(page.cols) / pageToMarkerWidth;
    const double scale = std::min(1.0, kWorkMarkerWidth / std::max(1.0, markerWidth));
    cv::Mat work;
    cv::resize(page, work, cv::Size(), scale, scale, cv::INTER_AREA);
    const int hw = work.cols / 2, hh = work.rows / 2;
    const cv::Rect quarters[4] = {{0, 0, hw, hh},
                                  {hw, 0, work.cols - hw, hh},
                                  {hw, hh, work.cols - hw, work.rows - hh},
                                  {0, hh, hw, work.rows - hh}};
    Quad centres;
    for (int i = 0; i < 4; ++i) {
        const Match m = bestIn(work, quarters[i], marker);
        if (m.score < kMinMatch) {
            return std::string("Formun köşe işaretleri bulunamadı: dört köşedeki işaretler görünür olmalı.");
        }
        centres[static_cast<std::size_t>(i)] = m.centre * static_cast<float>(1.0 / scale);
    }
    return centres;
}

} // namespace bubblescope
