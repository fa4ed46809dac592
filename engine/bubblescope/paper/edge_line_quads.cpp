#include "bubblescope/paper/edge_line_quads.h"

#include "bubblescope/paper/paper_side_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace bubblescope {
namespace {

struct HoughSide {
    SideLine line;
    float theta; // direction of the line's normal, 0..pi
    float rho;
    bool frame;
};

// Undirected angle between two line directions, 0..pi/2.
float angleBetween(cv::Point2f a, cv::Point2f b) {
    return std::acos(std::min(1.0f, std::abs(a.dot(b))));
}

HoughSide fromPolar(float rho, float theta, bool frame) {
    const cv::Point2f normal(std::cos(theta), std::sin(theta));
    return {{normal * rho, cv::Point2f(-normal.y, normal.x)}, theta, rho, frame};
}

bool sameLine(const HoughSide& a, const HoughSide& b, float rhoTolerance) {
    constexpr float kThetaTolerance = static_cast<float>(CV_PI) / 45; // 4 degrees
    float dTheta = std::abs(a.theta - b.theta);
    float dRho = std::abs(a.rho - b.rho);
    if (dTheta > static_cast<float>(CV_PI) / 2) { // near 0 and near pi: the same line with rho negated
        dTheta = static_cast<float>(CV_PI) - dTheta;
        dRho = std::abs(a.rho + b.rho);
    }
    return dTheta < kThetaTolerance && dRho < rhoTolerance;
}

// The straight lines through the edge pixels, strongest first, as (rho, theta) in the image's pixels:
// the standard Hough transform at one pixel and half a degree, except that an edge pixel votes only
// for the lines within a few degrees of its own orientation (the normal of a straight step is its
// gradient). A sheet's side still gets the vote of every pixel along it, while the pixels of print,
// grain and shadow no longer vote across all 360 directions: about a fifteenth of the work, and fewer
// chance alignments of unrelated edges.
std::vector<cv::Vec3f> houghAlongGradients(const cv::Mat& edges, const cv::Mat& soft, int threshold) {
    constexpr int kAngles = 360; // half a degree
    constexpr int kWindow = 12;  // +- 6 degrees around the gradient's direction
    const int numRho = (edges.cols + edges.rows) * 2 + 1;
    const int rhoOffset = (numRho - 1) / 2;
    static const auto table = [] {
        std::array<std::pair<float, float>, kAngles> t{};
        for (int n = 0; n < kAngles; ++n) {
            const double a = n * CV_PI / kAngles;
            t[static_cast<std::size_t>(n)] = {static_cast<float>(std::cos(a)),
                                              static_cast<float>(std::sin(a))};
        }
        return t;
    }();
    cv::Mat dx, dy;
    cv::Sobel(soft, dx, CV_16S, 1, 0, 3);
    cv::Sobel(soft, dy, CV_16S, 0, 1, 3);
    // Rows of the accumulator are angles, with a spare cell all round for the peak test.
    std::vector<int> acc(static_cast<std::size_t>((kAngles + 2) * (numRho + 2)), 0);
    const auto cell = [&](int n, int r) { return static_cast<std::size_t>((n + 1) * (numRho + 2) + r + 1); };
    for (int y = 0; y < edges.rows; ++y) {
        const uchar* e = edges.ptr<uchar>(y);
        const short* gx = dx.ptr<short>(y);
        const short* gy = dy.ptr<short>(y);
        for (int x = 0; x < edges.cols; ++x) {
            if (!e[x]) {
                continue;
            }
            double phi = std::atan2(static_cast<double>(gy[x]), static_cast<double>(gx[x]));
            if (phi < 0) {
                phi += CV_PI;
            }
            const int centre = static_cast<int>(std::lround(phi * kAngles / CV_PI));
            for (int k = centre - kWindow; k <= centre + kWindow; ++k) {
                const int n = (k % kAngles + kAngles) % kAngles;
                const auto [c, s] = table[static_cast<std::size_t>(n)];
                const int r = cvRound(static_cast<float>(x) * c + static_cast<float>(y) * s) + rhoOffset;
                ++acc[cell(n, r)];
            }
        }
    }
    struct Peak {
        int votes, n, r;
    };
    std::vector<Peak> peaks;
    for (int n = 0; n < kAngles; ++n) {
        for (int r = 0; r < numRho; ++r) {
            const int v = acc[cell(n, r)];
            if (v > threshold && v > acc[cell(n, r - 1)] && v >= acc[cell(n, r + 1)] &&
                v > acc[cell(n - 1, r)] && v >= acc[cell(n + 1, r)]) {
                peaks.push_back({v, n, r});
            }
        }
    }
    std::stable_sort(peaks.begin(), peaks.end(),
                     [](const Peak& a, const Peak& b) { return a.votes > b.votes; });
    std::vector<cv::Vec3f> out;
    out.reserve(peaks.size());
    for (const auto& p : peaks) {
        out.emplace_back(static_cast<float>(p.r - rhoOffset), static_cast<float>(p.n * CV_PI / kAngles),
                         static_cast<float>(p.votes));
    }
    return out;
}

std::vector<HoughSide> strongLines(const cv::Mat& blurred, int maxLines) {
    cv::Mat soft, edges;
    // A little more smoothing than the bright-region search: wood grain, cloth weave and JPEG blocks
    // otherwise give many short edges, while a sheet's side stays one long, straight step.
    cv::GaussianBlur(blurred, soft, cv::Size(0, 0), 1.2);
    cv::Canny(soft, edges, 10, 25);
    const int shortSide = std::min(blurred.cols, blurred.rows);
    const std::vector<cv::Vec3f> polar = houghAlongGradients(edges, soft, std::max(20, shortSide / 8));
    std::vector<HoughSide> lines;
    const float rhoTolerance = std::max(6.0f, 0.015f * static_cast<float>(shortSide));
    for (const auto& l : polar) { // strongest first
        const HoughSide side = fromPolar(l[0], l[1], false);
        if (std::none_of(lines.begin(), lines.end(),
                         [&](const HoughSide& o) { return sameLine(o, side, rhoTolerance); })) {
            lines.push_back(side);
            if (static_cast<int>(lines.size()) >= maxLines) {
                break;
            }
        }
    }
    const auto w = static_cast<float>(blurred.cols - 1), h = static_cast<float>(blurred.rows - 1);
    const auto halfPi = static_cast<float>(CV_PI / 2);
    lines.push_back(fromPolar(0, 0, true));
    lines.push_back(fromPolar(w, 0, true));
    lines.push_back(fromPolar(0, halfPi, true));
    lines.push_back(fromPolar(h, halfPi, true));
    return lines;
}

} // namespace

std::vector<Quad> edgeLineQuads(const cv::Mat& blurred, double minAreaFraction, int maxLines) {
    const std::vector<HoughSide> lines = strongLines(blurred, maxLines);
    const cv::Point2f centre(static_cast<float>(blurred.cols) / 2, static_cast<float>(blurred.rows) / 2);
    const float minGap = 0.15f * static_cast<float>(std::min(blurred.cols, blurred.rows));
    const auto maxTaper = static_cast<float>(CV_PI * 40 / 180); // opposite sides seen in steep perspective
    const auto minCorner = static_cast<float>(CV_PI * 45 / 180);
    // Opposite sides: roughly parallel and well apart.
    std::vector<std::pair<int, int>> pairs;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            const auto& a = lines[i].line;
            const auto& b = lines[j].line;
            if (angleBetween(a.dir, b.dir) > maxTaper) {
                continue;
            }
            // Distance of b from a, measured at the point of a nearest the image centre.
            const cv::Point2f foot = a.point + a.dir * a.dir.dot(centre - a.point);
            const cv::Point2f normal(b.dir.y, -b.dir.x);
            if (std::abs(normal.dot(foot - b.point)) >= minGap) {
                pairs.emplace_back(static_cast<int>(i), static_cast<int>(j));
            }
        }
    }
    const double frameArea = static_cast<double>(blurred.cols) * blurred.rows;
    const cv::Rect2f allowed(
        -0.02f * static_cast<float>(blurred.cols), -0.02f * static_cast<float>(blurred.rows),
        1.04f * static_cast<float>(blurred.cols), 1.04f * static_cast<float>(blurred.rows));
    std::vector<Quad> quads;
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        for (std::size_t q = p + 1; q < pairs.size(); ++q) {
            const auto [i, j] = pairs[p];
            const auto [k, l] = pairs[q];
            if (i == k || i == l || j == k || j == l) {
                continue;
            }
            const int frameSides = lines[i].frame + lines[j].frame + lines[k].frame + lines[l].frame;
            if (frameSides > 2 || angleBetween(lines[i].line.dir, lines[k].line.dir) < minCorner ||
                angleBetween(lines[j].line.dir, lines[l].line.dir) < minCorner) {
                continue;
            }
            const auto c0 = intersect(lines[i].line, lines[k].line);
            const auto c1 = intersect(lines[k].line, lines[j].line);
            const auto c2 = intersect(lines[j].line, lines[l].line);
            const auto c3 = intersect(lines[l].line, lines[i].line);
            if (!c0 || !c1 || !c2 || !c3) {
                continue;
            }
            const std::array<cv::Point2f, 4> corners{*c0, *c1, *c2, *c3};
            if (!std::all_of(corners.begin(), corners.end(),
                             [&](cv::Point2f c) { return allowed.contains(c); })) {
                continue;
            }
            const Quad quad = orderCorners(corners);
            if (isConvex(quad) && quadArea(quad) >= minAreaFraction * frameArea) {
                quads.push_back(quad);
            }
        }
    }
    return quads;
}

} // namespace bubblescope
