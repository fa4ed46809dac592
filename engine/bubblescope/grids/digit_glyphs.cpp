#include "bubblescope/grids/digit_glyphs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace bubblescope {
namespace {

constexpr int kSide = 16; // glyphs are compared at this size

constexpr int kCells = kSide * kSide;
// Shapes are compared in fixed point: unit vectors scaled by this, whose dot products then stay
// within 2^24 and sum in integers, which the compiler vectorises (a float sum it must keep in order).
constexpr float kFixed = 4096.0f;

// The glyph (0 paper, 255 ink) scaled to the square's height (or its width, for a glyph wider than
// tall), centred, and blurred a little so that strokes a pixel apart still meet; zero mean, unit
// length, in fixed point. By hand past the resize: on a 16 x 16 square the library's calls cost more
// than their arithmetic, and every glyph of every row read comes through here.
std::vector<std::int16_t> shapeOf(const cv::Mat& ink) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(kCells), 0);
    if (ink.empty()) {
        return out;
    }
    const double scale = static_cast<double>(kSide - 2) / std::max(ink.rows, ink.cols);
    const int w = std::max(1, static_cast<int>(std::lround(ink.cols * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(ink.rows * scale)));
    cv::Mat scaled;
    cv::resize(ink, scaled, cv::Size(w, h), 0, 0, cv::INTER_AREA);
    std::array<float, kCells> square{}, across{}, blurred{};
    const int x0 = (kSide - w) / 2, y0 = (kSide - h) / 2;
    for (int y = 0; y < h; ++y) {
        const uchar* row = scaled.ptr<uchar>(y);
        for (int x = 0; x < w; ++x) {
            square[static_cast<std::size_t>((y0 + y) * kSide + x0 + x)] = static_cast<float>(row[x]) / 255.0f;
        }
    }
    // A 3-tap blur (sigma about 0.8), across then down, zero beyond the square.
    constexpr float kSideTap = 0.23f, kMiddleTap = 0.54f;
    const auto at = [](const std::array<float, kCells>& a, int x, int y) {
        return x < 0 || y < 0 || x >= kSide || y >= kSide ? 0.0f : a[static_cast<std::size_t>(y * kSide + x)];
    };
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            across[static_cast<std::size_t>(y * kSide + x)] =
                kSideTap * (at(square, x - 1, y) + at(square, x + 1, y)) + kMiddleTap * at(square, x, y);
        }
    }
    float mean = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const float v =
                kSideTap * (at(across, x, y - 1) + at(across, x, y + 1)) + kMiddleTap * at(across, x, y);
            blurred[static_cast<std::size_t>(y * kSide + x)] = v;
            mean += v / static_cast<float>(kCells);
        }
    }
    float length = 0;
    for (float& v : blurred) {
        v -= mean;
        length += v * v;
    }
    length = std::sqrt(length);
    if (length > 1e-6f) {
        for (std::size_t k = 0; k < out.size(); ++k) {
            out[k] = static_cast<std::int16_t>(std::lround(blurred[k] / length * kFixed));
        }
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
                cv::putText(canvas, text, cv::Point(10, 10 + size.height), face, scale, cv::Scalar(255),
                            thickness, cv::LINE_8);
                cv::Mat ink;
                cv::threshold(canvas, ink, 127, 255, cv::THRESH_BINARY);
                const cv::Rect box = cv::boundingRect(ink);
                if (box.area() > 0) {
                    const std::vector<std::int16_t> shape = shapeOf(ink(box));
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
    // A glyph cut from digits run together may carry empty columns at its edges.
    const cv::Rect inked = ink.empty() ? cv::Rect() : cv::boundingRect(ink);
    const std::vector<std::int16_t> shape = shapeOf(inked.area() > 0 ? ink(inked) : ink);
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
