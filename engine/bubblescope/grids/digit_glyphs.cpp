#include "bubblescope/grids/digit_glyphs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace bubblescope {
namespace {

constexpr int kSide = 16; // glyphs are compared at this size

// The glyph scaled to the square's height (or its width, for a glyph wider than tall), centred, and
// blurred a little so that strokes a pixel apart still meet; zero mean, unit length.
cv::Mat normalised(const cv::Mat& ink) {
    cv::Mat square = cv::Mat::zeros(kSide, kSide, CV_32F);
    if (ink.empty()) {
        return square;
    }
    const double scale = static_cast<double>(kSide - 2) / std::max(ink.rows, ink.cols);
    const int w = std::max(1, static_cast<int>(std::lround(ink.cols * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(ink.rows * scale)));
    cv::Mat binary, scaled;
    cv::compare(ink, 0, binary, cv::CMP_GT);
    binary.convertTo(binary, CV_32F, 1.0 / 255.0);
    cv::resize(binary, scaled, cv::Size(w, h), 0, 0, cv::INTER_AREA);
    scaled.copyTo(square(cv::Rect((kSide - w) / 2, (kSide - h) / 2, w, h)));
    cv::GaussianBlur(square, square, cv::Size(3, 3), 0.8);
    square -= cv::mean(square)[0];
    const double length = cv::norm(square);
    if (length > 1e-6) {
        square /= length;
    }
    return square;
}

constexpr int kCells = kSide * kSide;
// Shapes are compared in fixed point: unit vectors scaled by this, whose dot products then stay
// within 2^24 and sum in integers, which the compiler vectorises (a float sum it must keep in order).
constexpr float kFixed = 4096.0f;

std::vector<std::int16_t> fixedPoint(const cv::Mat& shape) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(kCells));
    const auto* v = shape.ptr<float>(0);
    for (int k = 0; k < kCells; ++k) {
        out[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(std::lround(v[k] * kFixed));
    }
    return out;
}

// Every drawing of every digit, flattened one after the other, and the digit each draws.
struct Drawings {
    std::vector<std::int16_t> shapes; // kCells a drawing
    std::vector<int> digits;
};

// Digits in the stroke fonts OpenCV draws, plain and serif, thin to bold, cropped to their ink.
Drawings drawDigits() {
    const int faces[] = {cv::FONT_HERSHEY_SIMPLEX, cv::FONT_HERSHEY_DUPLEX, cv::FONT_HERSHEY_COMPLEX,
                         cv::FONT_HERSHEY_TRIPLEX};
    Drawings out;
    for (const int face : faces) {
        // Drawn small and without smoothing: they are compared at 16 x 16, and every read of a sheet
        // (a process of its own) draws them anew.
        for (const int thickness : {1, 2, 4}) {
            for (int d = 0; d <= 9; ++d) {
                const std::string text(1, static_cast<char>('0' + d));
                int base = 0;
                const double scale = cv::getFontScaleFromHeight(face & 0xf, 26, thickness);
                const cv::Size size = cv::getTextSize(text, face, scale, thickness, &base);
                cv::Mat canvas = cv::Mat::zeros(size.height + base + 20, size.width + 20, CV_8UC1);
                cv::putText(canvas, text, cv::Point(10, 10 + size.height), face, scale, cv::Scalar(255), thickness,
                            cv::LINE_8);
                cv::Mat ink;
                cv::threshold(canvas, ink, 127, 255, cv::THRESH_BINARY);
                const cv::Rect box = cv::boundingRect(ink);
                if (box.area() > 0) {
                    const std::vector<std::int16_t> shape = fixedPoint(normalised(ink(box)));
                    out.shapes.insert(out.shapes.end(), shape.begin(), shape.end());
                    out.digits.push_back(d);
                }
            }
        }
    }
    return out;
}

const Drawings& drawings() {
    static const Drawings all = drawDigits();
    return all;
}

} // namespace

std::array<double, 10> digitScores(const cv::Mat& ink) {
    std::array<double, 10> best;
    best.fill(-1.0);
    const std::vector<std::int16_t> shape = fixedPoint(normalised(ink));
    const Drawings& all = drawings();
    for (std::size_t i = 0; i < all.digits.size(); ++i) {
        const std::int16_t* drawn = all.shapes.data() + i * static_cast<std::size_t>(kCells);
        std::int32_t dot = 0;
        for (int k = 0; k < kCells; ++k) {
            dot += static_cast<std::int32_t>(shape[static_cast<std::size_t>(k)]) * drawn[k];
        }
        double& b = best[static_cast<std::size_t>(all.digits[i])];
        b = std::max(b, static_cast<double>(dot) / (static_cast<double>(kFixed) * kFixed));
    }
    return best;
}

} // namespace bubblescope
