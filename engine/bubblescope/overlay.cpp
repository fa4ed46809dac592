/*
 * Paints a finished reading onto a copy of the flat sheet, leaving the input image untouched. Grid
 * outlines go down first and answer rings second, so a ring stays on top where the two meet. Each
 * ring's colour comes from colourFor, which is given the decision at the question's own index, so
 * reading.decisions needs an entry for every placed question in reading.layout.questions.
 */
#include "bubblescope/sheet_reader.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace bubblescope {
namespace {

// BGR colours: a chosen answer green, a doubtful one orange, a double mark red, an empty bubble grey.
const cv::Scalar kChosen(60, 170, 40);
const cv::Scalar kSuspect(0, 150, 255);
const cv::Scalar kDouble(40, 40, 220);
const cv::Scalar kEmpty(170, 170, 170);
const cv::Scalar kAnswerGrid(200, 120, 20);
const cv::Scalar kOtherGrid(160, 160, 160);

cv::Scalar colourFor(const QuestionDecision& d, int choice) {
    const bool involved = std::find(d.choices.begin(), d.choices.end(), choice) != d.choices.end();
    switch (d.suspect) {
    case SuspectKind::doubleMark:
        if (involved) {
            return kDouble;
        }
        break;
    case SuspectKind::faintSecond:
    case SuspectKind::ambiguous:
        if (involved) {
            // With choice 1 and choices {1, 3}, column 1 turns green and column 3 orange; if
            // choice is none of the listed columns, they all turn orange.
            return d.choice == choice ? kChosen : kSuspect;
        }
        break;
    case SuspectKind::none:
        break;
    }
    return d.choice == choice ? kChosen : kEmpty;
}

} // namespace

cv::Mat drawOverlay(const cv::Mat& flat, const AnswerReading& reading) {
    cv::Mat out;
    if (flat.channels() == 1) {
        cv::cvtColor(flat, out, cv::COLOR_GRAY2BGR);
    } else {
        out = flat.clone();
    }
    // Line width follows the sheet: 1400 pixels across give 2, and 300 would round to 0, hence the
    // floor of 1.
    const int thick = std::max(1, static_cast<int>(std::lround(out.cols / 700.0)));
    for (std::size_t g = 0; g < reading.grids.size(); ++g) {
        const bool answer = std::find(reading.layout.blocks.begin(), reading.layout.blocks.end(),
                                      static_cast<int>(g)) != reading.layout.blocks.end();
        const cv::Rect2f b = reading.grids[g].bounds();
        const float pad = 0.3f * reading.grids[g].diameter;
        cv::rectangle(out, cv::Point2f(b.x - pad, b.y - pad),
                      cv::Point2f(b.x + b.width + pad, b.y + b.height + pad),
                      answer ? kAnswerGrid : kOtherGrid, thick, cv::LINE_8);
    }
    for (std::size_t q = 0; q < reading.layout.questions.size(); ++q) {
        const QuestionSlot& slot = reading.layout.questions[q];
        // A negative grid marks a question without a place on the sheet; it must be skipped before
        // it is used as an index.
        if (slot.grid < 0) {
            continue;
        }
        const BubbleGrid& grid = reading.grids[slot.grid];
        // Wider than the bubble's own radius, so the ring surrounds the mark: a diameter of 20
        // gives 12, not 10.
        const int radius = std::max(2, static_cast<int>(std::lround(0.62f * grid.diameter)));
        for (int c = 0; c < grid.cols; ++c) {
            const cv::Scalar colour = colourFor(reading.decisions[q], c);
            const bool strong = colour != kEmpty;
            cv::circle(out, grid.at(slot.row, c), radius, colour, strong ? thick + 1 : thick, cv::LINE_8);
        }
    }
    return out;
}

} // namespace bubblescope
