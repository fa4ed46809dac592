#include "bubblescope/layout/layout_placement.h"

#include "bubblescope/forms/forms.h"
#include "bubblescope/layout/block_fit.h"
#include "bubblescope/layout/page_markers.h"
#include "bubblescope/layout/page_drift.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <opencv2/imgproc.hpp>
#include <optional>

namespace bubblescope {
namespace {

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
// ... only on a page where some block had to slide more than this share of its pitch: a page cut out
// a little wrong drifts by up to a pitch and more across its blocks.
constexpr double kTrustedSlide = 0.25;
// The scale of the copy on which the layout's printed places are marked (for doubtfulPlace).
constexpr float kMaskScale = 0.5f;
// A turn of the page replaces the page as found when its bubbles' mean contrast is this much higher.
constexpr double kClearlyBetterTurn = 1.1;
// ... judged on a copy of the page this long (pixels), where a bubble is still some 8 pixels wide.
constexpr float kQuickLongSide = 700.0f;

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
    const double side =
        std::clamp(longest, static_cast<double>(tuning.minLongSide), static_cast<double>(tuning.maxLongSide));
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

} // namespace

bool PlacedLayout::whole() const {
    return std::all_of(blockSeen.begin(), blockSeen.end(), [](char seen) { return seen != 0; });
}

int PlacedLayout::doubtfulBlocks() const {
    return static_cast<int>(std::count(blockDoubtful.begin(), blockDoubtful.end(), 1));
}

namespace {

// The page's corners the layout spans: `pageOnImage` itself, or the four markers' centres found on it
// (flattened in its own proportion: the layout's page is the markers' span, not the paper's), taken
// back onto the image.
std::variant<Quad, std::string> layoutCorners(const cv::Mat& grey, const Quad& pageOnImage,
                                              const SheetLayout& layout, const FlatTuning& tuning) {
    if (!layout.markers) {
        return pageOnImage;
    }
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
    return onImage;
}

// The layout laid on the page whose top-left corner is `corners[0]`; `score`: the mean box contrast
// of all its bubbles where they were laid, which is how well the page shows the layout's print.
PlacedLayout placeOnPage(const cv::Mat& grey, const Quad& corners, const SheetLayout& layout,
                         const FlatTuning& tuning, PageTrust trust, bool quick, double& score) {
    PlacedLayout placed;
    placed.pageOnImage = corners;
    placed.pixelsPerUnit = flatScale(corners, layout.page, tuning);
    if (quick) {
        placed.pixelsPerUnit =
            std::min(placed.pixelsPerUnit, kQuickLongSide / std::max(layout.page.width, layout.page.height));
    }
    const cv::Matx33d pageToImage = pageToQuad(layout.page, corners);
    placed.flat = flatten(grey, pageToImage, layout.page, placed.pixelsPerUnit);

    cv::Mat dark, integral;
    cv::subtract(cv::Scalar(255), placed.flat, dark);
    cv::integral(dark, integral, CV_64F);
    const float s = placed.pixelsPerUnit;
    const float pageReach =
        kBlockReachPage * static_cast<float>(std::max(placed.flat.cols, placed.flat.rows));
    // Where the layout prints a bubble, on a copy at kMaskScale of the flat page.
    cv::Mat printed = cv::Mat::zeros(static_cast<int>(placed.flat.rows * kMaskScale) + 1,
                                     static_cast<int>(placed.flat.cols * kMaskScale) + 1, CV_8U);
    for (const auto& block : layout.blocks) {
        for (const auto& field : block.fields) {
            for (const auto& b : field.bubbles) {
                const cv::Point2f c = b.centre * (s * kMaskScale);
                const cv::Point2f half(b.size.width * s * kMaskScale / 2, b.size.height * s * kMaskScale / 2);
                cv::rectangle(printed, cv::Point(c - half), cv::Point(c + half), cv::Scalar(255), cv::FILLED);
            }
        }
    }
    std::optional<RingImage> rings;
    if (layout.ringBubbles && !quick) {
        rings.emplace(placed.flat, s);
    }
    double total = 0;
    std::size_t bubbles = 0;
    double largestSlide = 0;
    std::vector<BlockDrift> drifts;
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
        // Our own forms print every bubble as a ring: the ring pattern tells a block's place from the
        // question numbers beside it, which a box's darkness alone does not (bold numbers outweigh
        // light rings). Other forms' bubbles may be boxes or bare letters: their boxes' contrast.
        std::function<double(cv::Point2f)> scoreAt;
        cv::Point2f shift;
        if (rings) {
            const float radius = smallest / 2;
            scoreAt = [&, radius](cv::Point2f d) { return meanRingContrast(*rings, centres, radius, d); };
            shift = bestRingShift(*rings, centres, radius,
                                  cv::Point2f(static_cast<float>(reach), static_cast<float>(reach)), 1.0f);
        } else {
            scoreAt = [&](cv::Point2f d) { return boxPatternScore(integral, centres, sizes, d); };
            shift = bestBoxShift(integral, centres, sizes, reach);
        }
        double slide = 0;
        placed.blockDoubtful.push_back(!quick && doubtfulPlace(scoreAt, printed, kMaskScale, block, centres,
                                                               rings.has_value(), shift, slide)
                                           ? 1
                                           : 0);
        largestSlide = std::max(largestSlide, slide);
        if (!quick) {
            const BlockPitches pitches = blockPitches(block, centres);
            cv::Point2f middle(0, 0);
            for (const cv::Point2f& c : centres) {
                middle += c;
            }
            drifts.push_back({middle * (1.0f / static_cast<float>(centres.size())), shift, pitches.along,
                              pitches.across});
        }
        std::vector<std::vector<cv::Point2f>> fields;
        std::vector<double> contrasts;
        std::size_t i = 0;
        std::vector<char> offImage;
        for (const auto& field : block.fields) {
            std::vector<cv::Point2f> placedField;
            bool off = false;
            for (std::size_t k = 0; k < field.bubbles.size(); ++k, ++i) {
                const int own = std::max(
                    1, static_cast<int>(kBubbleReachShare * std::min(sizes[i].width, sizes[i].height)));
                const cv::Point2f start = centres[i] + shift;
                placedField.push_back(quick ? start
                                            : start + bestBoxShift(integral, {start}, {sizes[i]}, own));
                contrasts.push_back(boxContrast(integral, placedField.back(), sizes[i]));
                total += contrasts.back();
                // The flat page repeats the image's edge beyond it: a bubble there shows nothing.
                const cv::Point2f onImage = apply(pageToImage, placedField.back() * (1.0f / s));
                const float margin = 0.5f * std::min(sizes[i].width, sizes[i].height);
                off = off || !(onImage.x >= margin && onImage.y >= margin &&
                               onImage.x < static_cast<float>(grey.cols) - margin &&
                               onImage.y < static_cast<float>(grey.rows) - margin);
            }
            fields.push_back(std::move(placedField));
            offImage.push_back(off ? 1 : 0);
        }
        placed.fieldOffImage.push_back(std::move(offImage));
        bubbles += contrasts.size();
        // A block whose boxes show no printed outline is not on this page (a form printed without
        // it, a page that is not this form): its bubbles are not read, so that paper reads as nothing.
        std::nth_element(contrasts.begin(),
                         contrasts.begin() + static_cast<std::ptrdiff_t>(contrasts.size() / 2),
                         contrasts.end());
        placed.blockSeen.push_back(contrasts[contrasts.size() / 2] >= kMinPrintedContrast ? 1 : 0);
        placed.centres.push_back(std::move(fields));
    }
    score = bubbles > 0 ? total / static_cast<double>(bubbles) : 0;
    placed.printScore = score;
    // An exact page, or an outline on which every block lay within a small slide of where it put it,
    // was found right: its blocks are where they are, even where a neighbour place would show the
    // print as well. A page that was only the frame may be off by a scan's margin, a pitch or more
    // on every block alike: its doubts stand.
    // Not on our forms, though: their rings tell a place a pitch over reliably, and a bent page can
    // lay a block a whole row off with hardly any slide.
    // So is an outline whose blocks slid further, but all alike: by one stretch of the page (a
    // photocopy's), which a block landed a pitch over would break.
    const bool foundRight =
        trust == PageTrust::searched && !layout.ringBubbles &&
        (largestSlide <= kTrustedSlide || slidesFollowOneStretch(drifts, kTrustedSlide));
    if (trust == PageTrust::exact || foundRight) {
        std::fill(placed.blockDoubtful.begin(), placed.blockDoubtful.end(), 0);
    }
    return placed;
}

} // namespace

std::variant<PlacedLayout, std::string> placeLayout(const cv::Mat& grey, const Quad& pageOnImage,
                                                    const SheetLayout& layout, const FlatTuning& tuning,
                                                    PageTrust trust) {
    if (layout.markers) {
        trust = PageTrust::exact;
    }
    auto corners = layoutCorners(grey, pageOnImage, layout, tuning);
    if (auto* error = std::get_if<std::string>(&corners)) {
        return *error;
    }
    // The page may lie turned on the image (a photo taken from the other side of the desk): its
    // corners are tried from each of the four on a small copy, and a turn is taken over the page as
    // found only where its bubbles show the print clearly better; then the page is placed in full.
    const Quad& quad = std::get<Quad>(corners);
    const auto turnedBy = [&](std::size_t turn) {
        Quad turned;
        for (std::size_t i = 0; i < 4; ++i) {
            turned[i] = quad[(i + turn) % 4];
        }
        return turned;
    };
    std::size_t bestTurn = 0;
    double asFound = 0, bestScore = 0;
    placeOnPage(grey, quad, layout, tuning, trust, true, asFound);
    bestScore = asFound;
    for (std::size_t turn = 1; turn < 4; ++turn) {
        double score = 0;
        placeOnPage(grey, turnedBy(turn), layout, tuning, trust, true, score);
        if (score > kClearlyBetterTurn * std::max(asFound, 0.0) && score > bestScore) {
            bestTurn = turn;
            bestScore = score;
        }
    }
    double score = 0;
    return placeOnPage(grey, turnedBy(bestTurn), layout, tuning, trust, false, score);
}

} // namespace bubblescope
