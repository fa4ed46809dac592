#include "bubblescope/sheet_identity.h"

#include "bubblescope/printed_answers.h"
#include "identity/printed_layout.h"

#include <algorithm>

namespace bubblescope {

namespace {

bool seenInColumn(const BubbleGrid& g, int col) {
    for (int r = 0; r < g.rows; ++r) {
        if (g.observed[static_cast<std::size_t>(r * g.cols + col)]) {
            return true;
        }
    }
    return false;
}

bool seenInRow(const BubbleGrid& g, int row) {
    for (int c = 0; c < g.cols; ++c) {
        if (g.observed[static_cast<std::size_t>(row * g.cols + c)]) {
            return true;
        }
    }
    return false;
}

float largestDiameter(const AnswerReading& reading) {
    float diameter = 0;
    for (const auto& g : reading.grids) {
        diameter = std::max(diameter, g.diameter);
    }
    return diameter;
}

PaperLevel paperLevelFor(const cv::Mat& flatGrey, const AnswerReading& reading) {
    const float diameter = largestDiameter(reading);
    return PaperLevel(flatGrey, diameter > 0 ? diameter : 0.02f * static_cast<float>(flatGrey.cols));
}

std::vector<identity::GridReading> identityGridsWith(const cv::Mat& flatGrey, const AnswerReading& reading,
                                                     const PaperLevel& paper, const EngineOptions& options) {
    std::vector<identity::GridReading> out;
    for (const auto& g : reading.grids) {
        int c0 = 0, c1 = g.cols - 1, r0 = 0, r1 = g.rows - 1;
        if (g.observed.size() == g.centres.size()) {
            while (c0 < c1 && !seenInColumn(g, c0)) {
                ++c0;
            }
            while (c1 > c0 && !seenInColumn(g, c1)) {
                --c1;
            }
            while (r0 < r1 && !seenInRow(g, r0)) {
                ++r0;
            }
            while (r1 > r0 && !seenInRow(g, r1)) {
                --r1;
            }
        }
        std::vector<double> levels;
        std::vector<cv::Point2f> centres;
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                centres.push_back(g.at(r, c));
                levels.push_back(reading.scale.level(
                    bubbleDarkness(flatGrey, paper, centres.back(), g.diameter, options.marks)));
            }
        }
        cv::Rect2f box;
        if (!centres.empty()) {
            float x0 = centres[0].x, x1 = x0, y0 = centres[0].y, y1 = y0;
            for (const auto& p : centres) {
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
            const float r = 0.5f * g.diameter;
            box = {x0 - r, y0 - r, x1 - x0 + 2 * r, y1 - y0 + 2 * r};
        }
        auto grid = identity::gridFromLevels(r1 - r0 + 1, c1 - c0 + 1, std::move(levels), box,
                                             options.marks.clearLevel, options.marks.partialLevel);
        grid.centres = std::move(centres);
        out.push_back(std::move(grid));
    }
    return out;
}

} // namespace

std::vector<identity::GridReading> identityGrids(const cv::Mat& flatGrey, const AnswerReading& reading,
                                                 const EngineOptions& options) {
    return identityGridsWith(flatGrey, reading, paperLevelFor(flatGrey, reading), options);
}

namespace {

std::vector<identity::GridShape> shapesOf(const AnswerReading& reading) {
    std::vector<identity::GridShape> shapes;
    for (const auto& g : reading.grids) {
        shapes.push_back({g.rows, g.cols, g.bounds()});
    }
    return shapes;
}

std::vector<cv::Rect2f> answerBoxes(const AnswerReading& reading) {
    std::vector<cv::Rect2f> boxes;
    for (int b : reading.layout.blocks) {
        boxes.push_back(reading.grids[static_cast<std::size_t>(b)].bounds());
    }
    return boxes;
}

} // namespace

SheetRead readSheet(const cv::Mat& flatGrey, const cv::Mat& source, int questionCount, int choiceCount,
                    const EngineOptions& options) {
    SheetRead read;
    read.flat = flatGrey;
    std::optional<identity::QrReading> qr = identity::readQrCode(flatGrey);
    if (qr) {
        read.turn = identity::turnFromQrCorners(qr->corners);
    } else {
        read.answers = readAnswers(flatGrey, questionCount, choiceCount, options);
        read.turn = identity::turnFromGrids(shapesOf(read.answers), flatGrey.size(), choiceCount)
                        .value_or(identity::Turn::none);
    }
    if (read.turn != identity::Turn::none) {
        read.flat = identity::turnUpright(flatGrey, read.turn);
        if (qr) {
            for (auto& p : qr->corners) {
                p = identity::uprightPoint(p, flatGrey.size(), read.turn);
            }
        }
    }
    if (qr || read.turn != identity::Turn::none) {
        read.answers = readAnswers(read.flat, questionCount, choiceCount, options);
    }

    // A QR code found only on the decoded image (the paper was not found right) still names the form,
    // but its corners say nothing about the flat sheet.
    std::optional<std::string> qrText;
    if (qr) {
        qrText = qr->text;
    } else if (!source.empty()) {
        if (const auto onSource = identity::readQrCode(source)) {
            qrText = onSource->text;
        }
    }
    const PaperLevel paper = paperLevelFor(read.flat, read.answers);
    const std::vector<identity::GridReading> grids =
        identityGridsWith(read.flat, read.answers, paper, options);
    const identity::ClassifyInput found{&grids, read.flat.size(), answerBoxes(read.answers), {}};
    const auto form = qrText ? identity::printedFormFromQr(*qrText) : std::nullopt;
    if (form) {
        const MarkScale scale = read.answers.scale;
        const identity::LevelAt levelAt = [&](cv::Point2f centre, float d) {
            return scale.level(bubbleDarkness(read.flat, paper, centre, d, options.marks));
        };
        const identity::QrCorners corners = qr ? identity::QrCorners(qr->corners) : std::nullopt;
        std::optional<identity::PageToSheet> registration;
        read.identity = identity::readIdentityWithLayout(
            found, *form, corners, levelAt, {options.marks.clearLevel, options.marks.partialLevel},
            &registration);
        // The answers at their printed places too, where they line up with what the search found;
        // otherwise the search's own reading stands.
        if (registration) {
            if (auto printed = readPrintedAnswers(read.flat, read.answers, *form, *registration,
                                                  questionCount, choiceCount, options)) {
                read.answers = std::move(*printed);
            }
        }
    } else {
        read.identity = identity::readIdentity(found);
    }
    if (qrText && !qrText->empty()) {
        read.identity.qrCode = *qrText;
    }
    return read;
}

} // namespace bubblescope
