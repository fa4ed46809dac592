#include "bubblescope/forms/blocks_on_print.h"

#include "bubblescope/forms/page_mapping.h"

#include <algorithm>
#include <array>
#include <optional>
#include <cmath>
#include <vector>

namespace bubblescope {

namespace {

// How far a block found may lie from the place the QR code's corners put its printed one, a share of
// its distance from the code: the code's four corners guess the page's scale and turn well, its
// perspective and bend poorly, and those grow with the distance. A block numbered one block off lies
// a whole block's width (about a seventh of the page) or more away.
constexpr float kPlaceGrowth = 0.12f;

// ... and never this share of the way to another printed block's place or more: a block numbered one
// off lies a whole block's pitch from its place, while the code's corners put a block of a page
// photographed at a slant up to about three quarters of that off.
constexpr float kNeighbourShare = 0.8f;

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

// Whether the block found as the `i`-th lies where the code puts the `i`-th printed block: its centre
// within the code's growing error of that place, and not most of the way to another printed block's.
bool nearItsPrint(const BubbleGrid& grid, const std::vector<cv::Point2f>& printedCentres, std::size_t i,
                  cv::Point2f qrCentre) {
    const cv::Rect2f box = grid.bounds();
    const cv::Point2f centre(box.x + box.width / 2, box.y + box.height / 2);
    const cv::Point2f at = printedCentres[i];
    float allowed = kPlaceGrowth * static_cast<float>(cv::norm(at - qrCentre));
    for (std::size_t j = 0; j < printedCentres.size(); ++j) {
        if (j != i) {
            allowed = std::min(allowed, kNeighbourShare * static_cast<float>(cv::norm(printedCentres[j] - at)));
        }
    }
    return cv::norm(centre - at) <= allowed;
}

// Page fractions to pixels of the flat sheet through the QR code's four corners alone.
std::optional<PageMapping> codeMapping(const identity::PrintedForm& form, const std::array<cv::Point2f, 4>& qr) {
    PointPairs code;
    const auto printed = identity::cornersOf(form.qr);
    for (std::size_t i = 0; i < printed.size(); ++i) {
        code.add(printed[i], qr[i]);
    }
    return fitMapping(code, MappingModel::affine, cv::Size(1000, 1000));
}

cv::Point2f rowCentre(const BubbleGrid& grid, int row) {
    cv::Point2f sum(0, 0);
    for (int c = 0; c < grid.cols; ++c) {
        sum += grid.at(row, c);
    }
    return sum / static_cast<float>(std::max(1, grid.cols));
}

// A block found shorter than its print, its first row where the printed first row lies: within half
// a row, or it starts on another question.
bool startsOnItsFirstRow(const BubbleGrid& grid, const identity::PrintedForm& form,
                         const identity::PrintedBlock& block, const PageMapping& h) {
    const auto rows = identity::blockCentres(form, block);
    if (rows.empty() || grid.rows < 1 || grid.cols < 1) {
        return false;
    }
    const cv::Point2f first = centreOf({rows.front()});
    const cv::Point2f at = mapPoint(h, first);
    const float pitch = static_cast<float>(cv::norm(mapPoint(h, first + cv::Point2f(0, form.answerPitch.y)) - at));
    return cv::norm(rowCentre(grid, 0) - at) <= 0.5f * pitch;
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
    const auto& found = reading.layout.blocks;
    if (found.empty() || found.size() > needed.size()) {
        return false;
    }
    // Blocks past the flat sheet's edge are not found (their questions are flagged as not found): the
    // ones found must then be the first printed ones, which only their places can show.
    const auto h = qrOnFlat ? codeMapping(form, *qrOnFlat) : std::nullopt;
    if (!h && found.size() != needed.size()) {
        return false;
    }
    const cv::Point2f qrCentre =
        h ? mapPoint(*h, {form.qr.x + form.qr.width / 2, form.qr.y + form.qr.height / 2}) : cv::Point2f();
    std::vector<cv::Point2f> printedCentres; // every printed block's centre where the code puts it
    if (h) {
        for (const auto& block : form.blocks) {
            printedCentres.push_back(mapPoint(*h, centreOf(identity::blockCentres(form, block))));
        }
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
        const BubbleGrid& grid = reading.grids[static_cast<std::size_t>(found[i])];
        const identity::PrintedBlock& block = *needed[i];
        // The last block found may end at the sheet's edge, short of its printed rows.
        const bool cutShort = h && i + 1 == found.size() && grid.rows < block.rows &&
                              startsOnItsFirstRow(grid, form, block, *h);
        if (grid.rows != block.rows && !cutShort) {
            return false;
        }
        // A block cut short has its first row at its printed place already, closer than this asks.
        if (h && !cutShort && !nearItsPrint(grid, printedCentres, i, qrCentre)) {
            return false;
        }
    }
    return true;
}

} // namespace bubblescope
