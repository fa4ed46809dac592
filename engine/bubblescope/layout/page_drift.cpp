/*
 * Fits one affine map to the slides of a page's blocks, x and y separately by least squares, then
 * measures what each block is left off by in units of its own pitches. One block over the share
 * fails the page.
 */
#include "bubblescope/layout/page_drift.h"

#include <cmath>

namespace bubblescope {

bool slidesFollowOneStretch(const std::vector<BlockDrift>& blocks, double share) {
    if (blocks.size() < kMinDriftBlocks) {
        return false;
    }
    // slide = a + b·x + c·y per axis, least squares over the blocks.
    const int n = static_cast<int>(blocks.size());
    cv::Mat a(n, 3, CV_64F), bx(n, 1, CV_64F), by(n, 1, CV_64F);
    for (int i = 0; i < n; ++i) {
        const BlockDrift& d = blocks[static_cast<std::size_t>(i)];
        a.at<double>(i, 0) = 1.0;
        a.at<double>(i, 1) = d.at.x;
        a.at<double>(i, 2) = d.at.y;
        bx.at<double>(i) = d.slide.x;
        by.at<double>(i) = d.slide.y;
    }
    cv::Mat fx, fy;
    // SVD also yields a solution when the blocks lie on one line and the system is singular.
    if (!cv::solve(a, bx, fx, cv::DECOMP_SVD) || !cv::solve(a, by, fy, cv::DECOMP_SVD)) {
        return false;
    }
    const cv::Mat rx = a * fx - bx, ry = a * fy - by;
    for (int i = 0; i < n; ++i) {
        const BlockDrift& d = blocks[static_cast<std::size_t>(i)];
        const cv::Point2d off(rx.at<double>(i), ry.at<double>(i));
        for (const cv::Point2f pitch : {d.along, d.across}) {
            // Projects the leftover onto the pitch: (3, 1) against pitch (10, 0) is 30 / 100 = 0.3
            // of a pitch. A zero pitch is skipped, as it would divide by zero.
            const double length2 = static_cast<double>(pitch.dot(pitch));
            if (length2 > 0 && std::abs(off.dot(cv::Point2d(pitch))) / length2 > share) {
                return false;
            }
        }
    }
    return true;
}

} // namespace bubblescope
