#include "bubblescope/sheet_identity.h"

#include "bubblescope/block_registration.h"
#include "bubblescope/fill_registration.h"
#include "bubblescope/printed_answers.h"
#include "bubblescope/registration_marks.h"
#include "identity/printed_layout.h"
#include "identity/qr_hard_reading.h"

#include <algorithm>
#include <array>
#include <map>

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

// Where the answers' registration starts: the identity grids' registration, else the flat sheet taken
// as the page edge to edge.
PageMapping roughMapping(const std::optional<identity::PageToSheet>& registration, cv::Size sheet) {
    return fromAffine(registration.value_or(identity::pageScale(sheet)));
}

// The places that registration rests on (the identity grids' corners, or the page's), which hold the
// page fit where the form's marks do not reach.
PointPairs anchorsOf(const identity::PrintedForm& form,
                     const std::optional<identity::PageToSheet>& registration, cv::Size sheet) {
    const PageMapping rough = roughMapping(registration, sheet);
    PointPairs anchors;
    const auto addCorners = [&](const cv::Rect2f& r) {
        for (const cv::Point2f p : {r.tl(), cv::Point2f(r.br().x, r.y), r.br(), cv::Point2f(r.x, r.br().y)}) {
            anchors.add(p, mapPoint(rough, p));
        }
    };
    if (registration) {
        for (const auto& g : form.grids) {
            addCorners(g.box);
        }
    } else {
        addCorners({0, 0, 1, 1});
    }
    return anchors;
}

// Where none of the search's grids registers the page (they were all found broken), the form's own
// marks may: the page fitted on them from the bare page, as an affine near the identity grids. None
// when no mark is seen.
std::optional<identity::PageToSheet> marksRegistration(const cv::Mat& flat, const identity::PrintedForm& form,
                                                       const identity::QrCorners& qr) {
    const PageMapping rough = roughMapping(std::nullopt, flat.size());
    const auto page = pageFromMarks(flat, form, rough, qr, anchorsOf(form, std::nullopt, flat.size()));
    if (!page) {
        return std::nullopt;
    }
    PointPairs near;
    for (const auto& g : form.grids) {
        for (const cv::Point2f p : {g.box.tl(), cv::Point2f(g.box.br().x, g.box.y), g.box.br(),
                                    cv::Point2f(g.box.x, g.box.br().y)}) {
            near.add(p, mapPoint(*page, p));
        }
    }
    const auto affine = fitMapping(near, false, flat.size());
    if (!affine) {
        return std::nullopt;
    }
    identity::PageToSheet out;
    for (int i = 0; i < 6; ++i) {
        out(i / 3, i % 3) = static_cast<float>((*affine)(i / 3, i % 3));
    }
    return out;
}

// A printed identity grid laid on its printed rings, from where the page mapping puts it.
std::optional<std::vector<cv::Point2f>> placeGrid(const RingImage& rings, const identity::PrintedGrid& grid,
                                                  const PageMapping& page) {
    if (grid.rows < 1 || grid.cols < 1 ||
        grid.centres.size() != static_cast<std::size_t>(grid.rows * grid.cols)) {
        return std::nullopt;
    }
    std::vector<std::vector<cv::Point2f>> rows;
    for (int r = 0; r < grid.rows; ++r) {
        rows.emplace_back(grid.centres.begin() + r * grid.cols, grid.centres.begin() + (r + 1) * grid.cols);
    }
    const cv::Point2f pitch(
        grid.cols > 1 ? grid.centres[1].x - grid.centres[0].x : 0,
        grid.rows > 1 ? grid.centres[static_cast<std::size_t>(grid.cols)].y - grid.centres[0].y : 0);
    const auto placed = placeBlock(rings, rows, grid.diameter / 2, pitch, page);
    if (!placed) {
        return std::nullopt;
    }
    std::vector<cv::Point2f> out;
    for (const auto& row : *placed) {
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// The turn of the flat sheet under which the form's answers register on the bare page (the flat sheet
// taken as the paper edge to edge): the page is portrait, so only two turns of a sheet are tried.
struct Registering {
    identity::Turn turn = identity::Turn::none;
    bool onMarks = false; // the page was fitted on the form's own marks, not taken edge to edge
};

std::optional<Registering> registeringTurn(const cv::Mat& flatGrey, const identity::PrintedForm& form,
                                           int questionCount) {
    const bool portrait = flatGrey.rows >= flatGrey.cols;
    const std::array<identity::Turn, 2> turns =
        portrait ? std::array{identity::Turn::none, identity::Turn::half}
                 : std::array{identity::Turn::quarter, identity::Turn::threeQuarters};
    for (const auto turn : turns) {
        const cv::Mat upright = identity::turnUpright(flatGrey, turn);
        const RingImage rings(upright, static_cast<float>(upright.cols) / form.pageWidthMm);
        const PageMapping rough = roughMapping(std::nullopt, upright.size());
        const auto onMarks =
            pageFromMarks(upright, form, rough, std::nullopt, anchorsOf(form, std::nullopt, upright.size()));
        if (registerAnswers(rings, form, onMarks.value_or(rough), questionCount)) {
            return Registering{turn, onMarks.has_value()};
        }
    }
    return std::nullopt;
}

std::optional<identity::Turn> turnThatRegisters(const cv::Mat& flatGrey, const identity::PrintedForm& form,
                                                int questionCount) {
    const auto found = registeringTurn(flatGrey, form, questionCount);
    return found ? std::optional(found->turn) : std::nullopt;
}

// Of our forms printed for exactly this exam, the one whose answers register on the flat sheet; the
// families share their answer blocks' places, so one whose own marks are found there comes first.
std::optional<std::pair<identity::PrintedForm, identity::Turn>>
plainFormThatRegisters(const cv::Mat& flatGrey, int questionCount, int choiceCount) {
    std::optional<std::pair<identity::PrintedForm, identity::Turn>> fallback;
    for (auto& form : identity::plainFormsFor(questionCount, choiceCount)) {
        const auto found = registeringTurn(flatGrey, form, questionCount);
        if (found && found->onMarks) {
            return std::pair{std::move(form), found->turn};
        }
        if (found && !fallback) {
            fallback = std::pair{std::move(form), found->turn};
        }
    }
    return fallback;
}

// A layout-free reading that flagged or missed a quarter of the exam's questions or more.
bool doubtfulReading(const AnswerReading& answers, int questionCount) {
    return 4 * static_cast<long>(answers.suspects.size()) >= questionCount;
}

} // namespace

SheetRead readSheet(const cv::Mat& flatGrey, const cv::Mat& source, int questionCount, int choiceCount,
                    const EngineOptions& options, const std::optional<std::string>& knownQr) {
    SheetRead read;
    read.flat = flatGrey;
    std::optional<identity::QrReading> qr = identity::readQrCode(flatGrey);
    // A photo's blur, JPEG blocks or shadow can hide a code the search above does not read: one last,
    // harder look in its corners (a scan's code is read above, and a scan without one is not slowed).
    if (!qr && !source.empty()) {
        qr = identity::readQrCodeHarder(flatGrey);
    }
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
    if (qr) {
        read.qrOnFlat = qr->corners;
    }
    if (qr || read.turn != identity::Turn::none) {
        read.answers = readAnswers(read.flat, questionCount, choiceCount, options);
    }

    // A QR code found only on the decoded image (the paper was not found right) still names the form,
    // but its corners say nothing about the flat sheet.
    std::optional<std::string> qrText;
    if (qr) {
        qrText = qr->text;
    } else if (knownQr) {
        qrText = knownQr;
    } else if (!source.empty()) {
        if (const auto onSource = identity::readQrCode(source)) {
            qrText = onSource->text;
            read.qrOnSource = onSource->corners;
        }
    }
    auto form = qrText ? identity::printedFormFromQr(*qrText) : std::nullopt;
    // Read only on the decoded image, the QR code says nothing of which way the flat sheet lies; our
    // form's own marks and rings do: it lies the way its answers register.
    if (form && !qr) {
        if (const auto turn = turnThatRegisters(flatGrey, *form, questionCount); turn && *turn != read.turn) {
            read.turn = *turn;
            read.flat = identity::turnUpright(flatGrey, *turn);
            read.answers = readAnswers(read.flat, questionCount, choiceCount, options);
        }
    }
    // No code read anywhere (a smeared photo) and a search that found little: the sheet may be one of
    // our forms printed for exactly this exam. A guess is kept only where its answers register on the
    // printed rings, which a form of another layout does not pass; no QR text is reported for it.
    if (!qrText && !source.empty() && doubtfulReading(read.answers, questionCount)) {
        if (auto plain = plainFormThatRegisters(flatGrey, questionCount, choiceCount)) {
            if (plain->second != read.turn) {
                read.turn = plain->second;
                read.flat = identity::turnUpright(flatGrey, read.turn);
                read.answers = readAnswers(read.flat, questionCount, choiceCount, options);
            }
            form = std::move(plain->first);
        }
    }
    const PaperLevel paper = paperLevelFor(read.flat, read.answers);
    const std::vector<identity::GridReading> grids =
        identityGridsWith(read.flat, read.answers, paper, options);
    const identity::ClassifyInput found{&grids, read.flat.size(), answerBoxes(read.answers), {}};
    if (form) {
        // The search's mark scale first; the one learnt on the answers at their printed places once they
        // are read (the search's is no scale at all where it found no answers).
        MarkScale scale = read.answers.scale;
        const identity::LevelAt levelAt = [&](cv::Point2f centre, float d) {
            return scale.level(bubbleDarkness(read.flat, paper, centre, d, options.marks));
        };
        const identity::QrCorners corners = qr ? identity::QrCorners(qr->corners) : std::nullopt;
        // The page on the form's own marks, from the identity grids' registration (or the bare page
        // where nothing registered), computed once for the identity grids and the answers.
        const RingImage rings(read.flat, static_cast<float>(read.flat.cols) / form->pageWidthMm);
        std::optional<PageMapping> page;
        const auto pageFor = [&](const std::optional<identity::PageToSheet>& registration) {
            if (!page) {
                const PageMapping rough = roughMapping(registration, read.flat.size());
                page = pageFromMarks(read.flat, *form, rough, corners,
                                     anchorsOf(*form, registration, read.flat.size()))
                           .value_or(rough);
            }
            return *page;
        };
        std::map<const identity::PrintedGrid*, std::optional<std::vector<cv::Point2f>>> placed;
        const identity::GridPlacer placer = [&](const identity::PrintedGrid& grid,
                                                const identity::PageToSheet& toSheet) {
            auto [at, fresh] = placed.try_emplace(&grid);
            if (fresh) {
                at->second = placeGrid(rings, grid, pageFor(toSheet));
            }
            return at->second;
        };
        const auto onMarks = marksRegistration(read.flat, *form, corners);
        const identity::MarkThresholds thresholds{options.marks.clearLevel, options.marks.partialLevel};
        std::optional<identity::PageToSheet> registration;
        read.identity = identity::readIdentityWithLayout(found, *form, corners, levelAt, thresholds,
                                                         &registration, placer, onMarks);
        // The answers at their printed places too, registered on the form's own marks and rings;
        // where they do not register, the search's own reading stands.
        auto places = registerAnswers(rings, *form, pageFor(registration), questionCount);
        if (!places) { // a 1-bit scan's drop-out rings may be gone: the filled marks may still place them
            places = registerAnswersOnFills(read.flat, rings, *form, pageFor(registration), questionCount);
        }
        if (places) {
            if (auto printed = readPrintedAnswers(read.flat, read.answers, *form, *places, questionCount,
                                                  choiceCount, options)) {
                read.answers = std::move(*printed);
                read.answersRegistered = true;
                if (read.answers.scale.hasMarks) {
                    scale = read.answers.scale;
                    read.identity = identity::readIdentityWithLayout(found, *form, corners, levelAt,
                                                                     thresholds, nullptr, placer, onMarks);
                }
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
