#include "identity/qr_torn_corner.h"

#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace bubblescope::identity {

namespace {

cv::Point2f perpendicular(cv::Point2f v) {
    return {-v.y, v.x};
}

// A square of `modules` modules centred on `centre`, its sides along `u` and `v` (one module long).
std::array<cv::Point, 4> squareAt(cv::Point2f centre, cv::Point2f u, cv::Point2f v, double modules) {
    const auto h = static_cast<float>(modules / 2);
    const auto at = [&](float a, float b) {
        const cv::Point2f p = centre + u * a + v * b;
        return cv::Point(cvRound(p.x), cvRound(p.y));
    };
    return {at(-h, -h), at(h, -h), at(h, h), at(-h, h)};
}

// A finder pattern drawn in with its light separator: 9, 7, 5 and 3 modules square, light, dark,
// light, dark.
void drawFinder(cv::Mat& grey, cv::Point2f centre, cv::Point2f u, cv::Point2f v) {
    const std::array<std::pair<double, int>, 4> rings = {{{9, 255}, {7, 0}, {5, 255}, {3, 0}}};
    for (const auto& [modules, shade] : rings) {
        const auto square = squareAt(centre, u, v, modules);
        cv::fillConvexPoly(grey, square.data(), 4, cv::Scalar(shade), cv::LINE_AA);
    }
}

// Where the third pattern may lie for two found ones `a` and `b`, with the code's module vectors
// there: either end of a side, to either hand; or the other two corners of a diagonal.
struct Hypothesis {
    cv::Point2f centre;
    cv::Point2f u, v; // one module along the code's two sides
};

std::vector<Hypothesis> thirdPlaces(const FinderPattern& a, const FinderPattern& b, const QrTornTuning& t) {
    std::vector<Hypothesis> out;
    const double module = (a.size + b.size) / 2.0 / 7.0;
    const cv::Point2f ab = b.centre - a.centre;
    const double d = std::hypot(ab.x, ab.y);
    if (module <= 0 || d <= 0) {
        return out;
    }
    const auto fits = [&](double legModules) {
        const double side = legModules + 7;
        return side >= t.minModules - 1 && side <= t.maxModules + 1;
    };
    const cv::Point2f along = ab * static_cast<float>(1.0 / d);
    // A side: the third lies a leg away from one end, square to it.
    if (fits(d / module)) {
        const cv::Point2f u = along * static_cast<float>(module);
        const cv::Point2f v = perpendicular(u);
        for (const cv::Point2f& end : {a.centre, b.centre}) {
            for (const float hand : {1.0f, -1.0f}) {
                out.push_back({end + perpendicular(ab) * hand, u, v});
            }
        }
    }
    // A diagonal: the other two corners of the square it spans.
    if (fits(d / module / std::sqrt(2.0))) {
        const cv::Point2f middle = (a.centre + b.centre) * 0.5f;
        const cv::Point2f half = perpendicular(ab) * 0.5f;
        const float s = static_cast<float>(module / std::sqrt(2.0));
        const cv::Point2f u = (along + perpendicular(along)) * s;
        const cv::Point2f v = perpendicular(u);
        out.push_back({middle + half, u, v});
        out.push_back({middle - half, u, v});
    }
    return out;
}

bool inside(const cv::Mat& grey, cv::Point2f p) {
    return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(grey.cols) && p.y < static_cast<float>(grey.rows);
}

// The square of the code that patterns `a`, `b` and the third one span, with a quiet zone of four
// modules and the patterns' own half width round it, clipped to the patch.
cv::Rect codeArea(const FinderPattern& a, const FinderPattern& b, const Hypothesis& h, cv::Size patch) {
    // The fourth corner of the parallelogram: opposite whichever of the three is the code's corner.
    const std::array<cv::Point2f, 3> p = {a.centre, b.centre, h.centre};
    std::vector<cv::Point2f> corners(p.begin(), p.end());
    for (int i = 0; i < 3; ++i) {
        corners.push_back(p[(i + 1) % 3] + p[(i + 2) % 3] - p[i]);
    }
    const double module = std::hypot(h.u.x, h.u.y);
    const auto margin = static_cast<float>(module * 8);
    cv::Rect2f box = cv::boundingRect(corners);
    box = {box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin};
    return cv::Rect(box) & cv::Rect(cv::Point(0, 0), patch);
}

// A code read with a pattern drawn in is kept only where it is a code the sheet shows: not read as its
// mirror image, and each of its three finder patterns (3.5 modules in from its top left, top right and
// bottom left corners) where a pattern was found or drawn. Anything else (zxing locking onto the drawn
// pattern with other dark squares) would turn the sheet wrong.
bool patternsAtFinderCorners(const QrReading& read, const std::vector<FinderPattern>& found,
                             const Hypothesis& drawn) {
    const auto& c = read.corners;
    const cv::Point2f right = c[1] - c[0], down = c[3] - c[0];
    if (read.mirrored || right.x * down.y - right.y * down.x <= 0) {
        return false; // read as its mirror image, or its corners so
    }
    const double module = std::hypot(drawn.u.x, drawn.u.y);
    const auto unit = [](cv::Point2f v) {
        return v * static_cast<float>(1.0 / std::max(1e-6f, std::hypot(v.x, v.y)));
    };
    // Each finder corner with its two sides, pointing into the code.
    const std::array<std::array<int, 3>, 3> corners = {{{0, 1, 3}, {1, 0, 2}, {3, 2, 0}}};
    for (const auto& [at, along, across] : corners) {
        const cv::Point2f centre =
            c[static_cast<std::size_t>(at)] +
            (unit(c[static_cast<std::size_t>(along)] - c[static_cast<std::size_t>(at)]) +
             unit(c[static_cast<std::size_t>(across)] - c[static_cast<std::size_t>(at)])) *
                static_cast<float>(3.5 * module);
        bool seen = cv::norm(drawn.centre - centre) <= 3 * module;
        for (const auto& p : found) {
            seen = seen || cv::norm(p.centre - centre) <= 3 * module;
        }
        if (!seen) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<QrReading> readQrWithFinderRestored(const cv::Mat& grey, const QrTornTuning& tuning) {
    if (grey.empty() || grey.type() != CV_8UC1) {
        return std::nullopt;
    }
    std::vector<FinderPattern> found = findFinderPatterns(grey, tuning.finders);
    if (tuning.expectedPatternPx > 0) {
        const double lo = tuning.minPatternShare * tuning.expectedPatternPx;
        const double hi = tuning.maxPatternShare * tuning.expectedPatternPx;
        std::erase_if(found, [&](const FinderPattern& p) { return p.size < lo || p.size > hi; });
    }
    int tried = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        for (std::size_t j = i + 1; j < found.size(); ++j) {
            const FinderPattern& a = found[i];
            const FinderPattern& b = found[j];
            if (std::max(a.size, b.size) > tuning.sizeRatio * std::min(a.size, b.size)) {
                continue;
            }
            for (const Hypothesis& h : thirdPlaces(a, b, tuning)) {
                // A place off the patch is no code of ours: its pattern would lie outside the sheet.
                // (One cut by the patch's edge is drawn as far as it goes.)
                if (!inside(grey, h.centre)) {
                    continue;
                }
                if (++tried > tuning.maxTries) {
                    return std::nullopt;
                }
                // Only the code's square and its quiet zone are searched: zxing's cost grows with
                // every pixel, and a patch holds several rings and letters that pass for patterns.
                const cv::Rect around = codeArea(a, b, h, grey.size());
                cv::Mat restored = grey(around).clone();
                drawFinder(restored, h.centre - cv::Point2f(around.tl()), h.u, h.v);
                if (auto read = decodeQrOnce(restored, true, 1.0f, true)) {
                    for (auto& p : read->corners) {
                        p += cv::Point2f(around.tl());
                    }
                    if (patternsAtFinderCorners(*read, found, h)) {
                        return read;
                    }
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<QrReading> readTornQrCode(const cv::Mat& flat, const QrTornSheet& sheet, QrTornTuning tuning) {
    const cv::Mat grey = qrGrey(flat);
    if (grey.empty()) {
        return std::nullopt;
    }
    tuning.expectedPatternPx = 7 * sheet.moduleMm * std::min(grey.cols, grey.rows) / sheet.shortSideMm;
    for (int corner = 0; corner < 4; ++corner) {
        const cv::Rect box = qrCornerBox(grey.size(), corner, sheet.cornerShare);
        if (auto read = readQrWithFinderRestored(grey(box).clone(), tuning)) {
            for (auto& p : read->corners) {
                p += cv::Point2f(box.tl());
            }
            return read;
        }
    }
    return std::nullopt;
}

} // namespace bubblescope::identity
