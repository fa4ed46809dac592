#include "bubblescope/layout/layout_placement.h"

#include "bubblescope/layout/page_markers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <opencv2/imgproc.hpp>

namespace bubblescope {
namespace {

// The band around a bubble that its box is compared with, as a share of the box's smaller side.
constexpr float kBandShare = 0.4f;
// A block slides at most this share of its bubbles' closest spacing: half a pitch would let it land
// one bubble over, where all but one of its bubbles lie on printed ones again.
constexpr float kBlockReachShare = 0.45f;
// ... and at most this share of the flat page's long side.
constexpr float kBlockReachPage = 0.04f;
// Each bubble then moves by at most this share of its box's smaller side.
constexpr float kBubbleReachShare = 0.15f;
// The median box contrast (grey levels) of a block printed on the page: a photocopy's faint rings
// reach about 2.5, blank paper 0 and a photo's grain well below 1.
constexpr double kMinPrintedContrast = 1.5;

double rectSum(const cv::Mat& integral, int x0, int y0, int x1, int y1) {
    x0 = std::clamp(x0, 0, integral.cols - 1);
    x1 = std::clamp(x1, 0, integral.cols - 1);
    y0 = std::clamp(y0, 0, integral.rows - 1);
    y1 = std::clamp(y1, 0, integral.rows - 1);
    if (x1 <= x0 || y1 <= y0) {
        return 0;
    }
    return integral.at<double>(y1, x1) - integral.at<double>(y0, x1) - integral.at<double>(y1, x0) +
           integral.at<double>(y0, x0);
}

cv::Matx33d pageToQuad(cv::Size2f page, const Quad& quad) {
    const cv::Point2f from[4] = {{0, 0}, {page.width, 0}, {page.width, page.height}, {0, page.height}};
    const cv::Point2f to[4] = {quad[0], quad[1], quad[2], quad[3]};
    return cv::Matx33d(cv::getPerspectiveTransform(from, to));
}

cv::Point2f apply(const cv::Matx33d& h, cv::Point2f p) {
    const cv::Vec3d v = h * cv::Vec3d(p.x, p.y, 1.0);
    return {static_cast<float>(v[0] / v[2]), static_cast<float>(v[1] / v[2])};
}

// The page flattened at `scale` flat pixels per unit from `pageToImage`.
cv::Mat flatten(const cv::Mat& grey, const cv::Matx33d& pageToImage, cv::Size2f page, float scale) {
    const cv::Matx33d toFlat = cv::Matx33d(scale, 0, 0, 0, scale, 0, 0, 0, 1) * pageToImage.inv();
    cv::Mat flat;
    const cv::Size size(std::max(8, static_cast<int>(std::lround(page.width * scale))),
                        std::max(8, static_cast<int>(std::lround(page.height * scale))));
    cv::warpPerspective(grey, flat, cv::Mat(toFlat), size, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return flat;
}

// Flat pixels per layout unit: the page's longest side on the image kept (no detail invented, none
// thrown away), within the flat sheet's bounds.
float flatScale(const Quad& quad, cv::Size2f page, const FlatTuning& tuning) {
    double longest = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        longest = std::max(longest, static_cast<double>(cv::norm(quad[(i + 1) % 4] - quad[i])));
    }
    const double pageLong = std::max(page.width, page.height);
    const double side = std::clamp(longest, static_cast<double>(tuning.minLongSide),
                                   static_cast<double>(tuning.maxLongSide));
    return static_cast<float>(side / pageLong);
}

// The closest spacing of any two bubbles of a block, flat pixels (its smaller bubble side alone).
float closestSpacing(const std::vector<cv::Point2f>& centres, float fallback) {
    float closest = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < centres.size(); ++i) {
        for (std::size_t j = i + 1; j < centres.size(); ++j) {
            closest = std::min(closest, static_cast<float>(cv::norm(centres[i] - centres[j])));
        }
    }
    return closest == std::numeric_limits<float>::max() ? fallback : closest;
}

// The whole-pixel move within `reach` that lays the boxes best on printed bubbles.
cv::Point2f bestShift(const cv::Mat& integral, const std::vector<cv::Point2f>& centres,
                      const std::vector<cv::Size2f>& sizes, int reach) {
    double best = -std::numeric_limits<double>::max();
    cv::Point2f at(0, 0);
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const cv::Point2f d(static_cast<float>(dx), static_cast<float>(dy));
            double score = 0;
            for (std::size_t i = 0; i < centres.size(); ++i) {
                score += boxContrast(integral, centres[i] + d, sizes[i]);
            }
            // Ties go to the smaller move: a blank page must not drift.
            score -= 1e-6 * (dx * dx + dy * dy);
            if (score > best) {
                best = score;
                at = d;
            }
        }
    }
    return at;
}

} // namespace

double boxContrast(const cv::Mat& integral, cv::Point2f centre, cv::Size2f size) {
    const int x0 = static_cast<int>(std::lround(centre.x - size.width / 2));
    const int y0 = static_cast<int>(std::lround(centre.y - size.height / 2));
    const int x1 = x0 + std::max(1, static_cast<int>(std::lround(size.width)));
    const int y1 = y0 + std::max(1, static_cast<int>(std::lround(size.height)));
    const int band = std::max(1, static_cast<int>(std::lround(kBandShare * std::min(size.width, size.height))));
    const double inner = rectSum(integral, x0, y0, x1, y1);
    const double outer = rectSum(integral, x0 - band, y0 - band, x1 + band, y1 + band) - inner;
    const double innerArea = static_cast<double>(x1 - x0) * (y1 - y0);
    const double outerArea = static_cast<double>(x1 - x0 + 2 * band) * (y1 - y0 + 2 * band) - innerArea;
    return inner / innerArea - outer / std::max(1.0, outerArea);
}

std::variant<PlacedLayout, std::string> placeLayout(const cv::Mat& grey, const Quad& pageOnImage,
                                                    const SheetLayout& layout, const FlatTuning& tuning) {
    PlacedLayout placed;
    cv::Matx33d pageToImage = pageToQuad(layout.page, pageOnImage);
    placed.pixelsPerUnit = flatScale(pageOnImage, layout.page, tuning);
    placed.pageOnImage = pageOnImage;
    if (layout.markers) {
        // The markers are looked for on the page found first, flattened in its own proportion (the
        // layout's page is the markers' span, not the paper's); their centres, taken back onto the
        // image, are the corners of the page the layout describes.
        const FlatSheet page = flattenSheet(grey, pageOnImage, tuning);
        auto markers = findPageMarkers(page.image, layout.markers->imagePath, layout.markers->sheetToMarker);
        if (auto* error = std::get_if<std::string>(&markers)) {
            return *error;
        }
        const cv::Matx33d flatToImage = page.toFlat.inv();
        Quad onImage;
        for (std::size_t i = 0; i < 4; ++i) {
            onImage[i] = apply(flatToImage, std::get<Quad>(markers)[i]);
        }
        if (!isConvex(onImage)) {
            return std::string("Formun köşe işaretleri bulunamadı: dört köşedeki işaretler görünür olmalı.");
        }
        placed.pageOnImage = onImage;
        pageToImage = pageToQuad(layout.page, onImage);
        placed.pixelsPerUnit = flatScale(onImage, layout.page, tuning);
    }
    placed.flat = flatten(grey, pageToImage, layout.page, placed.pixelsPerUnit);

    cv::Mat dark, integral;
    cv::subtract(cv::Scalar(255), placed.flat, dark);
    cv::integral(dark, integral, CV_64F);
    const float s = placed.pixelsPerUnit;
    const float pageReach = kBlockReachPage * static_cast<float>(std::max(placed.flat.cols, placed.flat.rows));
    for (const auto& block : layout.blocks) {
        std::vector<cv::Point2f> centres;
        std::vector<cv::Size2f> sizes;
        for (const auto& field : block.fields) {
            for (const auto& b : field.bubbles) {
                centres.push_back(b.centre * s);
                sizes.emplace_back(b.size.width * s, b.size.height * s);
            }
        }
        float smallest = std::numeric_limits<float>::max();
        for (const auto& size : sizes) {
            smallest = std::min({smallest, size.width, size.height});
        }
        const float spacing = closestSpacing(centres, 2 * smallest);
        const int reach = std::max(1, static_cast<int>(std::min(kBlockReachShare * spacing, pageReach)));
        const cv::Point2f shift = bestShift(integral, centres, sizes, reach);
        std::vector<std::vector<cv::Point2f>> fields;
        std::size_t i = 0;
        for (const auto& field : block.fields) {
            std::vector<cv::Point2f> placedField;
            for (std::size_t k = 0; k < field.bubbles.size(); ++k, ++i) {
                const int own = std::max(
                    1, static_cast<int>(kBubbleReachShare * std::min(sizes[i].width, sizes[i].height)));
                const cv::Point2f start = centres[i] + shift;
                placedField.push_back(start + bestShift(integral, {start}, {sizes[i]}, own));
            }
            fields.push_back(std::move(placedField));
        }
        // A block whose boxes show no printed outline is not on this page (a form printed without
        // it, a page that is not this form): its bubbles are not read, so that paper reads as nothing.
        std::vector<double> contrasts;
        std::size_t j = 0;
        for (const auto& f : fields) {
            for (const auto& p : f) {
                contrasts.push_back(boxContrast(integral, p, sizes[j++]));
            }
        }
        std::nth_element(contrasts.begin(), contrasts.begin() + static_cast<std::ptrdiff_t>(contrasts.size() / 2),
                         contrasts.end());
        placed.blockSeen.push_back(contrasts[contrasts.size() / 2] >= kMinPrintedContrast ? 1 : 0);
        placed.centres.push_back(std::move(fields));
    }
    return placed;
}

} // namespace bubblescope
