/*
 * Finds where a printed form lies on a flat sheet, from coarse to fine. A page mapping comes
 * first, fitted on the form's marks or, failing that, taken from a known registration or the
 * sheet's edges; a grid's printed centres are then laid through it onto the rings in the image.
 * When the turn or the form is not known, candidates are tried until one registers. Those trials
 * share one UprightViews, which keeps the turned sheets and ring images so that a repeated trial
 * does not make them again.
 */
#include "bubblescope/form_placement.h"

#include "bubblescope/block_registration.h"
#include "bubblescope/printed_answers.h"
#include "bubblescope/registration_marks.h"

#include <array>

namespace bubblescope {

// The unturned sheet is handed out as it is, without an entry in the map; another turn is worked
// out when first asked for and kept.
const cv::Mat& UprightViews::upright(identity::Turn turn) {
    if (turn == identity::Turn::none) {
        return flat_;
    }
    auto [at, fresh] = upright_.try_emplace(turn);
    if (fresh) {
        at->second = identity::turnUpright(flat_, turn);
    }
    return at->second;
}

const RingImage& UprightViews::rings(identity::Turn turn, float pageWidthMm) {
    const cv::Mat& image = upright(turn);
    const float pixelsPerMm = static_cast<float>(image.cols) / pageWidthMm;
    // The scale is part of the key because forms of different page widths read the same pixels
    // differently: 1680 columns are 8 pixels per mm on a 210 mm page but 7 on a 240 mm one.
    const auto key = std::pair{turn, pixelsPerMm};
    if (const auto at = rings_.find(key); at != rings_.end()) {
        return at->second;
    }
    return rings_.try_emplace(key, image, pixelsPerMm).first->second;
}

// The reference is to the kept object and is not const, so what one caller changes in it the next
// caller for that turn sees.
PaperLevels& UprightViews::levels(identity::Turn turn) {
    if (const auto at = levels_.find(turn); at != levels_.end()) {
        return at->second;
    }
    return levels_.try_emplace(turn, upright(turn)).first->second;
}

PageMapping roughMapping(const std::optional<identity::PageToSheet>& registration, cv::Size sheet) {
    return fromAffine(registration.value_or(identity::pageScale(sheet)));
}

namespace {

// The places that registration rests on (the identity grids' corners, or the page's), which hold the
// page fit where the form's marks do not reach.
PointPairs anchorsOf(const identity::PrintedForm& form,
                     const std::optional<identity::PageToSheet>& registration, cv::Size sheet) {
    const PageMapping rough = roughMapping(registration, sheet);
    PointPairs anchors;
    const auto addCorners = [&](const cv::Rect2f& r) {
        for (const cv::Point2f p : identity::cornersOf(r)) {
            anchors.add(p, mapPoint(rough, p));
        }
    };
    if (registration) {
        for (const auto& g : form.grids) {
            addCorners(g.box);
        }
    } else {
        // Page coordinates are fractions of the page, so this rectangle is the whole page.
        addCorners({0, 0, 1, 1});
    }
    return anchors;
}

std::optional<PageMapping> marksPage(const cv::Mat& flat, const identity::PrintedForm& form,
                                     const std::optional<identity::PageToSheet>& registration,
                                     const identity::QrCorners& qr) {
    return pageFromMarks(flat, form, roughMapping(registration, flat.size()), qr,
                         anchorsOf(form, registration, flat.size()));
}

} // namespace

PageMapping pageOnMarks(const cv::Mat& flat, const identity::PrintedForm& form,
                        const std::optional<identity::PageToSheet>& registration,
                        const identity::QrCorners& qr) {
    return marksPage(flat, form, registration, qr).value_or(roughMapping(registration, flat.size()));
}

// With no registration yet, the marks are looked for from the sheet's edges. The mapping they give
// may carry perspective, which two rows of three cannot hold, so an affine is fitted to it at the
// grids' corners, where it has to agree best.
std::optional<identity::PageToSheet> marksRegistration(const cv::Mat& flat, const identity::PrintedForm& form,
                                                       const identity::QrCorners& qr) {
    const auto page = marksPage(flat, form, std::nullopt, qr);
    if (!page) {
        return std::nullopt;
    }
    PointPairs near;
    for (const auto& g : form.grids) {
        for (const cv::Point2f p : identity::cornersOf(g.box)) {
            near.add(p, mapPoint(*page, p));
        }
    }
    const auto affine = fitMapping(near, false, flat.size());
    if (!affine) {
        return std::nullopt;
    }
    identity::PageToSheet out;
    // Filled row by row: i = 4, for one, goes to (1, 1).
    for (int i = 0; i < 6; ++i) {
        out(i / 3, i % 3) = static_cast<float>((*affine)(i / 3, i % 3));
    }
    return out;
}

std::optional<std::vector<cv::Point2f>> placeGrid(const RingImage& rings, const identity::PrintedGrid& grid,
                                                  const PageMapping& page) {
    // The slices and the pitch below index the centres by rows and cols, so a grid whose counts
    // disagree is refused before either is taken.
    if (grid.rows < 1 || grid.cols < 1 ||
        grid.centres.size() != static_cast<std::size_t>(grid.rows * grid.cols)) {
        return std::nullopt;
    }
    std::vector<std::vector<cv::Point2f>> rows;
    for (int r = 0; r < grid.rows; ++r) {
        rows.emplace_back(grid.centres.begin() + r * grid.cols, grid.centres.begin() + (r + 1) * grid.cols);
    }
    // Measured from the first bubble to its neighbours on the right and below. A single column or
    // row has no such neighbour and gives 0, which placeBlock replaces by four ring radii.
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

namespace {

struct Registering {
    identity::Turn turn = identity::Turn::none;
    bool onMarks = false; // the page was fitted on the form's own marks, not taken edge to edge
};

// The page is portrait, so only the two turns of the sheet that make it so are tried.
std::optional<Registering> registeringTurn(UprightViews& views, const identity::PrintedForm& form,
                                           int questionCount) {
    const bool portrait = views.flat().rows >= views.flat().cols;
    const std::array<identity::Turn, 2> turns =
        portrait ? std::array{identity::Turn::none, identity::Turn::half}
                 : std::array{identity::Turn::quarter, identity::Turn::threeQuarters};
    // The first turn that registers wins, the unturned sheet before the half turn. A turn whose
    // marks are not found is still tried, with the page taken edge to edge.
    for (const auto turn : turns) {
        const cv::Mat& upright = views.upright(turn);
        const auto onMarks = marksPage(upright, form, std::nullopt, std::nullopt);
        const PageMapping page = onMarks.value_or(roughMapping(std::nullopt, upright.size()));
        if (registerAnswers(views.rings(turn, form.pageWidthMm), form, page, questionCount)) {
            return Registering{turn, onMarks.has_value()};
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<identity::Turn> turnThatRegisters(UprightViews& views, const identity::PrintedForm& form,
                                                int questionCount) {
    const auto found = registeringTurn(views, form, questionCount);
    return found ? std::optional(found->turn) : std::nullopt;
}

std::optional<std::pair<identity::PrintedForm, identity::Turn>>
plainFormThatRegisters(UprightViews& views, int questionCount, int choiceCount) {
    // The families share their answer blocks' places, so one whose own marks are found there comes
    // first.
    std::optional<std::pair<identity::PrintedForm, identity::Turn>> fallback;
    for (auto& form : identity::plainFormsFor(questionCount, choiceCount)) {
        const auto found = registeringTurn(views, form, questionCount);
        if (found && found->onMarks) {
            return std::pair{std::move(form), found->turn};
        }
        // Only the first form registered edge to edge is kept, and the loop goes on: if A
        // registers so and a later B registers on its marks, B is returned; without such a B, it
        // is A.
        if (found && !fallback) {
            fallback = std::pair{std::move(form), found->turn};
        }
    }
    return fallback;
}

} // namespace bubblescope
