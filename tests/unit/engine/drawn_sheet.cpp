/*
 * Paints synthetic answer sheets in 8-bit grey and warps them into photo-like scenes with known
 * geometry. A sheet is built block by block, each bubble's pixel centre being recorded as it is
 * drawn, so that a test can compare what it finds with where things were put. The finished image
 * then goes through a four-point perspective map, onto a fresh background or over an existing
 * picture, with corners given by hand or computed from a rotation.
 */
#include "drawn_sheet.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

namespace drawn {

void drawBubble(cv::Mat& grey, cv::Point centre, int radius, double fill) {
    cv::circle(grey, centre, radius, cv::Scalar(40), 2, cv::LINE_AA);
    // A glyph stand-in inside the ring, like the letter printed in real bubbles.
    cv::line(grey, centre + cv::Point(-radius / 3, radius / 3), centre + cv::Point(0, -radius / 3),
             cv::Scalar(90), 1, cv::LINE_AA);
    cv::line(grey, centre + cv::Point(radius / 3, radius / 3), centre + cv::Point(0, -radius / 3),
             cv::Scalar(90), 1, cv::LINE_AA);
    if (fill > 0) {
        // Grey falls linearly from the paper's 235 to 30 for a full mark; a fill of 0.5 gives
        // 132.5, rounded to 133.
        const int level = static_cast<int>(std::lround(235 - 205 * fill));
        // Painted last and opaque, so even a faint fill hides the glyph; the radius one pixel
        // short keeps the ring's outer edge visible.
        cv::circle(grey, centre, radius - 1, cv::Scalar(level), cv::FILLED, cv::LINE_AA);
    }
}

Sheet drawSheet(cv::Size size, const std::vector<BlockSpec>& blocks, const Fills& fills) {
    Sheet sheet;
    sheet.grey = cv::Mat(size, CV_8UC1, cv::Scalar(235));
    std::size_t q = 0;
    for (const auto& b : blocks) {
        // q runs on across blocks: after a first block of 5 rows, the next block starts at
        // fills[5] and is labelled 6.
        for (int r = 0; r < b.rows; ++r, ++q) {
            std::vector<cv::Point> row;
            for (int c = 0; c < b.cols; ++c) {
                const cv::Point centre = b.origin + cv::Point(c * b.pitchX, r * b.pitchY);
                const double fill =
                    q < fills.size() && c < static_cast<int>(fills[q].size()) ? fills[q][c] : 0.0;
                drawBubble(sheet.grey, centre, kRadius, fill);
                row.push_back(centre);
            }
            // The question number left of the row, as printed forms have it.
            cv::putText(sheet.grey, std::to_string(q + 1), b.origin + cv::Point(-45, r * b.pitchY + 6),
                        cv::FONT_HERSHEY_SIMPLEX, 0.45, cv::Scalar(30), 1, cv::LINE_AA);
            sheet.centres.push_back(std::move(row));
        }
    }
    return sheet;
}

cv::Mat placeOnBackground(const cv::Mat& sheet, cv::Size canvas, const bubblescope::Quad& corners,
                          int background) {
    const auto w = static_cast<float>(sheet.cols), h = static_cast<float>(sheet.rows);
    // The sheet's outer pixel edges (not its outer pixel centres) land on the corners.
    const cv::Point2f src[4] = {{-0.5f, -0.5f}, {w - 0.5f, -0.5f}, {w - 0.5f, h - 0.5f}, {-0.5f, h - 0.5f}};
    const cv::Point2f dst[4] = {corners[0], corners[1], corners[2], corners[3]};
    cv::Mat out(canvas, CV_8UC1, cv::Scalar(background));
    // Pixels that map outside the sheet are left untouched, which is why the canvas is filled with
    // the background first. Corners beyond the canvas are simply clipped.
    cv::warpPerspective(sheet, out, cv::getPerspectiveTransform(src, dst), canvas, cv::INTER_LINEAR,
                        cv::BORDER_TRANSPARENT);
    return out;
}

void placeOnto(cv::Mat& photo, const cv::Mat& sheet, const bubblescope::Quad& corners) {
    const auto w = static_cast<float>(sheet.cols), h = static_cast<float>(sheet.rows);
    const cv::Point2f src[4] = {{-0.5f, -0.5f}, {w - 0.5f, -0.5f}, {w - 0.5f, h - 0.5f}, {-0.5f, h - 0.5f}};
    const cv::Point2f dst[4] = {corners[0], corners[1], corners[2], corners[3]};
    cv::warpPerspective(sheet, photo, cv::getPerspectiveTransform(src, dst), photo.size(), cv::INTER_LINEAR,
                        cv::BORDER_TRANSPARENT);
}

bubblescope::Quad rotatedCorners(cv::Size sheet, cv::Size canvas, double degrees, double scale) {
    const double s = scale * canvas.height / sheet.height;
    const double a = degrees * CV_PI / 180.0;
    const cv::Point2d c(canvas.width / 2.0, canvas.height / 2.0);
    bubblescope::Quad q;
    const cv::Point2d local[4] = {{-sheet.width / 2.0, -sheet.height / 2.0},
                                  {sheet.width / 2.0, -sheet.height / 2.0},
                                  {sheet.width / 2.0, sheet.height / 2.0},
                                  {-sheet.width / 2.0, sheet.height / 2.0}};
    for (int i = 0; i < 4; ++i) {
        const cv::Point2d p = local[i] * s;
        // With y pointing down, positive degrees turn clockwise on screen. Indices follow the
        // sheet's own corners: at 90 degrees, q[0] lies at the top right.
        q[i] = cv::Point2f(static_cast<float>(c.x + p.x * std::cos(a) - p.y * std::sin(a)),
                           static_cast<float>(c.y + p.x * std::sin(a) + p.y * std::cos(a)));
    }
    return q;
}

} // namespace drawn
