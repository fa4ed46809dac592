#include "bubblescope/forms/registration_marks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <opencv2/imgproc.hpp>

namespace bubblescope {

namespace {

// The blob must differ from the paper around it by this many grey levels.
constexpr int kMinMarkContrast = 40;
// Weights in the page fit: four corner squares far apart fix the perspective; the QR code's corners
// are measured by the decoder, to about a module.
constexpr int kCornerWeight = 6;
constexpr int kQrWeight = 2;
// A mark further than this share of the answer row pitch from the common fit is left out.
constexpr double kMaxResidualShare = 0.25;
// The least spread of the fitted pairs, a share of the page's width and height.
constexpr float kMinSpread = 0.5f;

cv::Point2f centreOf(const cv::Rect2f& r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

float pixelsPerPageHeight(const PageMapping& h, cv::Point2f at, float dy) {
    return static_cast<float>(cv::norm(mapPoint(h, at + cv::Point2f(0, dy)) - mapPoint(h, at)));
}

} // namespace

std::optional<cv::Point2f> findSolidMark(const cv::Mat& grey, const cv::Rect2f& printed, const PageMapping& h,
                                         cv::Point2f correction, const MarkWindow& reach) {
    std::vector<cv::Point2f> quad;
    for (const auto& p : identity::cornersOf(printed)) {
        quad.push_back(mapPoint(h, p) + correction);
    }
    float x0 = quad[0].x, x1 = x0, y0 = quad[0].y, y1 = y0;
    for (const auto& p : quad) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    const cv::Rect2f box(x0, y0, x1 - x0, y1 - y0);
    const double area = cv::contourArea(quad);
    if (box.width < 2 || box.height < 1.5 || area < 4) {
        return std::nullopt;
    }
    const cv::Point2f predicted = mapPoint(h, centreOf(printed)) + correction;
    const cv::Rect window =
        cv::Rect(cvFloor(box.x - reach.across), cvFloor(box.y - reach.above),
                 cvCeil(box.width + 2 * reach.across), cvCeil(box.height + reach.above + reach.below)) &
        cv::Rect(0, 0, grey.cols, grey.rows);
    if (window.width < box.width || window.height < box.height) {
        return std::nullopt;
    }
    const cv::Mat part = grey(window);
    // Paper and ink levels of the window: a fixed grey level would miss a mark in a shadow.
    std::array<int, 256> histogram{};
    for (int y = 0; y < part.rows; ++y) {
        const uchar* row = part.ptr<uchar>(y);
        for (int x = 0; x < part.cols; ++x) {
            ++histogram[row[x]];
        }
    }
    const auto percentile = [&](double share) {
        const double wanted = share * part.total();
        double seen = 0;
        for (int v = 0; v < 256; ++v) {
            seen += histogram[static_cast<std::size_t>(v)];
            if (seen >= wanted) {
                return v;
            }
        }
        return 255;
    };
    const int ink = percentile(0.02), paper = percentile(0.9);
    if (paper - ink < kMinMarkContrast) {
        return std::nullopt;
    }
    cv::Mat dark;
    cv::threshold(part, dark, (ink + paper) / 2.0, 255, cv::THRESH_BINARY_INV);
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(dark, labels, stats, centroids, 8, CV_32S);
    std::optional<cv::Point2f> best;
    double bestScore = std::numeric_limits<double>::max();
    for (int i = 1; i < n; ++i) {
        const int* s = stats.ptr<int>(i);
        const double a = s[cv::CC_STAT_AREA];
        const int w = s[cv::CC_STAT_WIDTH], hgt = s[cv::CC_STAT_HEIGHT];
        const bool touchesEdge = s[cv::CC_STAT_LEFT] == 0 || s[cv::CC_STAT_TOP] == 0 ||
                                 s[cv::CC_STAT_LEFT] + w == window.width ||
                                 s[cv::CC_STAT_TOP] + hgt == window.height;
        // Blur and a 1-bit scan's dither grow a mark by a pixel or two each way.
        const double slack = 2.5;
        if (touchesEdge || a < 0.5 * area || a > 1.7 * area + 4 * slack * (box.width + box.height) ||
            w < 0.6 * box.width || w > 1.4 * box.width + 2 * slack || hgt < 0.5 * box.height ||
            hgt > 1.5 * box.height + 2 * slack) {
            continue;
        }
        const cv::Point2f at(static_cast<float>(centroids.at<double>(i, 0)) + static_cast<float>(window.x),
                             static_cast<float>(centroids.at<double>(i, 1)) + static_cast<float>(window.y));
        const double score = reach.choice == MarkChoice::topmost ? at.y : cv::norm(at - predicted);
        if (score < bestScore) {
            bestScore = score;
            best = at;
        }
    }
    return best;
}

PointPairs findCornerMarks(const cv::Mat& grey, const identity::PrintedForm& form, const PageMapping& h) {
    PointPairs found;
    for (const auto& mark : form.cornerMarks) {
        const cv::Point2f c = centreOf(mark);
        const float side = pixelsPerPageHeight(h, c, mark.height);
        const auto at = findSolidMark(grey, mark, h, {0, 0}, {side, side, side});
        if (!at) {
            return {};
        }
        found.add(c, *at);
    }
    return found.from.size() == 4 ? found : PointPairs{};
}

PointPairs findTimingMarks(const cv::Mat& grey, const identity::PrintedForm& form, const PageMapping& h) {
    PointPairs found;
    if (form.timingMarks.size() < 2) {
        return found;
    }
    cv::Point2f correction(0, 0);
    for (std::size_t k = 0; k < form.timingMarks.size(); ++k) {
        const cv::Rect2f& mark = form.timingMarks[k];
        const cv::Point2f c = centreOf(mark);
        const float pitch = k + 1 < form.timingMarks.size()
                                ? pixelsPerPageHeight(h, c, form.timingMarks[k + 1].y - mark.y)
                                : pixelsPerPageHeight(h, c, mark.y - form.timingMarks[k - 1].y);
        // Less than half the gap to the next dash up and down; across, the track has nothing beside it.
        // The first dash is the topmost one from two pitches above its place to most of one below.
        if (found.from.empty() && k > 0) {
            break; // the track's first dash is not seen: the dashes' order cannot be told
        }
        const MarkWindow reach =
            found.from.empty() ? MarkWindow{1.2f * pitch, 2.0f * pitch, 0.9f * pitch, MarkChoice::topmost}
                               : MarkWindow{1.2f * pitch, 0.4f * pitch, 0.4f * pitch, MarkChoice::nearest};
        if (const auto at = findSolidMark(grey, mark, h, correction, reach)) {
            found.add(c, *at);
            correction = *at - mapPoint(h, c);
        }
    }
    return found;
}

std::optional<PageMapping> pageFromMarks(const cv::Mat& grey, const identity::PrintedForm& form,
                                         const PageMapping& rough, const identity::QrCorners& qr,
                                         const PointPairs& anchors) {
    const PointPairs corners = findCornerMarks(grey, form, rough);
    const PointPairs timing = findTimingMarks(grey, form, rough);
    if (corners.from.empty() && timing.from.size() < 8) {
        return std::nullopt;
    }
    PointPairs qrPairs;
    if (qr) {
        const auto printed = identity::cornersOf(form.qr);
        for (std::size_t i = 0; i < 4; ++i) {
            qrPairs.add(printed[i], (*qr)[i]);
        }
    }
    const float rowPitch = form.answerPitch.y > 0 ? form.answerPitch.y : 0.014f;
    PointPairs marks = timing;
    marks.append(corners, kCornerWeight);
    marks.append(qrPairs, kQrWeight);
    // Marks along one edge alone (a timing track and the QR code beside it) leave the far side of the
    // page free to swing: the pairs must spread over most of the page both ways.
    {
        PointPairs all = marks;
        all.append(anchors);
        float x0 = 1, y0 = 1, x1 = 0, y1 = 0;
        for (const auto& p : all.from) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        if (x1 - x0 < kMinSpread || y1 - y0 < kMinSpread) {
            return std::nullopt;
        }
    }
    std::optional<PageMapping> h;
    for (int round = 0; round < 3; ++round) {
        PointPairs all = marks;
        all.append(anchors);
        h = fitMapping(all, MappingModel::projective, grey.size());
        if (!h) {
            return std::nullopt;
        }
        // Marks off the common fit (a stray blob taken for a dash) are left out, and the fit is made
        // again.
        PointPairs kept;
        bool dropped = false;
        for (std::size_t i = 0; i < marks.from.size(); ++i) {
            const float limit =
                static_cast<float>(kMaxResidualShare) * pixelsPerPageHeight(*h, marks.from[i], rowPitch);
            if (cv::norm(mapPoint(*h, marks.from[i]) - marks.to[i]) <= limit) {
                kept.add(marks.from[i], marks.to[i]);
            } else {
                dropped = true;
            }
        }
        if (!dropped) {
            break;
        }
        marks = kept;
    }
    return h;
}

} // namespace bubblescope
