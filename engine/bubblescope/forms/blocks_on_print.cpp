#include "bubblescope/forms/blocks_on_print.h"

#include "bubblescope/forms/page_mapping.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bubblescope {

namespace {

// How far a block found may lie from the place the QR code's corners put its printed one, a share of
// its distance from the code: the code's four corners guess the page's scale and turn well, its
// perspective and bend poorly, and those grow with the distance. A block numbered one block off lies
// a whole block's width (about a seventh of the page) or more away.
constexpr float kPlaceGrowth = 0.12f;

cv::Point2f centreOf(const std::vector<std::vector<cv::Point2f>>& rows) {
    cv::Point2f sum(0, 0);
    int n = 0;
    for (const auto& row : rows) {
        for (const cv::Point2f p : row) {
            sum += p;
            ++n;
        }
    }
    return n > 0 ? sum / static_cast<float>(n) : sum;
}

// Pixels from `p` to the rectangle `r`; 0 inside it.
float distanceTo(const cv::Rect2f& r, cv::Point2f p) {
    const float dx = std::max({r.x - p.x, 0.0f, p.x - (r.x + r.width)});
    const float dy = std::max({r.y - p.y, 0.0f, p.y - (r.y + r.height)});
    return std::hypot(dx, dy);
}

} // namespace

bool blocksFollowPrint(const AnswerReading& reading, const identity::PrintedForm& form, int questionCount,
                       const identity::QrCorners& qrOnFlat) {
    std::vector<const identity::PrintedBlock*> needed;
    for (const auto& block : form.blocks) {
        if (block.firstQuestion < questionCount) {
            needed.push_back(&block);
        }
    }
    // Blocks past the flat sheet's edge are not found, and their questions are flagged as not found;
    // the ones found must then be the first printed ones, which only their places can show.
    const auto& found = reading.layout.blocks;
    if (found.empty() || found.size() > needed.size() || (!qrOnFlat && found.size() != needed.size())) {
        return false;
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (reading.grids[static_cast<std::size_t>(found[i])].rows != needed[i]->rows) {
            return false;
        }
    }
    if (!qrOnFlat) {
        return true;
    }
    PointPairs code;
    const auto printed = identity::cornersOf(form.qr);
    for (std::size_t i = 0; i < printed.size(); ++i) {
        code.add(printed[i], (*qrOnFlat)[i]);
    }
    const auto h = fitMapping(code, MappingModel::affine, cv::Size(1000, 1000));
    if (!h) {
        return true; // no place to compare with: the count and rows above are all there is
    }
    const cv::Point2f qrCentre = mapPoint(*h, {form.qr.x + form.qr.width / 2, form.qr.y + form.qr.height / 2});
    for (std::size_t i = 0; i < found.size(); ++i) {
        const cv::Point2f at = mapPoint(*h, centreOf(identity::blockCentres(form, *needed[i])));
        const cv::Rect2f box = reading.grids[static_cast<std::size_t>(found[i])].bounds();
        if (distanceTo(box, at) > kPlaceGrowth * static_cast<float>(cv::norm(at - qrCentre))) {
            return false;
        }
    }
    return true;
}

} // namespace bubblescope
