#include "bubblescope/forms/form_placement.h"

#include "bubblescope/forms/block_registration.h"
#include "bubblescope/forms/fill_registration.h"
#include "bubblescope/forms/printed_answers.h"
#include "bubblescope/forms/registration_marks.h"

#include <array>
#include <numeric>

namespace bubblescope {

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
    const auto key = std::pair{turn, pixelsPerMm};
    if (const auto at = rings_.find(key); at != rings_.end()) {
        return at->second;
    }
    return rings_.try_emplace(key, image, pixelsPerMm).first->second;
}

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
    const auto affine = fitMapping(near, MappingModel::affine, flat.size());
    if (!affine) {
        return std::nullopt;
    }
    identity::PageToSheet out;
    for (int i = 0; i < 6; ++i) {
        out(i / 3, i % 3) = static_cast<float>((*affine)(i / 3, i % 3));
    }
    return out;
}

std::optional<PrintedPlaces> placeAnswersFartherOff(const cv::Mat& flat, const RingImage& rings,
                                                    const identity::PrintedForm& form,
                                                    const PageMapping& page, int questionCount) {
    auto places = registerAnswers(rings, form, page, questionCount, BlockReach::farther);
    return places ? places : registerAnswersOnPhotoFills(flat, rings, form, page, questionCount);
}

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
    return rowAfterRow(*placed);
}

namespace {

struct Registering {
    identity::Turn turn = identity::Turn::none;
    bool onMarks = false; // the page was fitted on the form's own marks, not taken edge to edge
};

// The page is portrait: only the two turns of the flat sheet that make it so are tried.
std::array<identity::Turn, 2> portraitTurns(const cv::Mat& flat) {
    return flat.rows >= flat.cols ? std::array{identity::Turn::none, identity::Turn::half}
                                  : std::array{identity::Turn::quarter, identity::Turn::threeQuarters};
}

// `nearTried`: the answers were looked for near their places under both turns before, in vain.
std::optional<Registering> registeringTurn(UprightViews& views, const identity::PrintedForm& form,
                                           int questionCount, BlockReach reach = BlockReach::near,
                                           bool nearTried = false) {
    const auto turns = portraitTurns(views.flat());
    // The page on the form's marks under each turn, fitted once for both tries.
    std::array<std::optional<std::optional<PageMapping>>, 2> pages;
    const auto pageOnTurn = [&](std::size_t i) -> const std::optional<PageMapping>& {
        if (!pages[i]) {
            pages[i] = marksPage(views.upright(turns[i]), form, std::nullopt, std::nullopt);
        }
        return *pages[i];
    };
    for (std::size_t i = 0; i < turns.size() && !nearTried; ++i) {
        const cv::Mat& upright = views.upright(turns[i]);
        const auto& onMarks = pageOnTurn(i);
        const PageMapping page = onMarks.value_or(roughMapping(std::nullopt, upright.size()));
        if (registerAnswers(views.rings(turns[i], form.pageWidthMm), form, page, questionCount)) {
            return Registering{turns[i], onMarks.has_value()};
        }
    }
    // Farther off only from a page the form's own marks were found on: the bare page says nothing of
    // where a bent page's blocks lie.
    if (reach != BlockReach::farther) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < turns.size(); ++i) {
        const cv::Mat& upright = views.upright(turns[i]);
        const auto& onMarks = pageOnTurn(i);
        if (onMarks && placeAnswersFartherOff(upright, views.rings(turns[i], form.pageWidthMm), form, *onMarks,
                                              questionCount)) {
            return Registering{turns[i], true};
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

namespace {

// `full` (a plain form of full answer blocks) with its blocks cut to `rows` rows each, their questions
// numbered on from block to block; one section holds them all, as on a plain form.
identity::PrintedForm withBlockRows(const identity::PrintedForm& full, const std::vector<int>& rows) {
    identity::PrintedForm out = full;
    out.questions.clear();
    out.blocks.clear();
    for (std::size_t b = 0; b < full.blocks.size(); ++b) {
        const identity::PrintedBlock& block = full.blocks[b];
        out.blocks.push_back({static_cast<int>(out.questions.size()), rows[b]});
        for (int r = 0; r < rows[b]; ++r) {
            out.questions.push_back(full.questions[static_cast<std::size_t>(block.firstQuestion + r)]);
        }
    }
    out.sections = {{"", 0, static_cast<int>(out.questions.size())}};
    return out;
}

// Each block's length measured on the sheet: how many of its printed rows show rings.
std::optional<std::vector<int>> blockRowsSeen(const RingImage& rings, const identity::PrintedForm& full,
                                              const PageMapping& page) {
    std::vector<int> rows;
    for (const auto& block : full.blocks) {
        const auto seen = ringRowsSeen(rings, identity::blockCentres(full, block), full.answerDiameter / 2,
                                       full.answerPitch, page);
        if (!seen) {
            return std::nullopt;
        }
        rows.push_back(*seen);
    }
    return rows;
}

// A form's sections each start their own answer blocks, so the blocks of a form with several sections
// lie elsewhere than those of the plain form of one section, and their lengths follow the sections.
// Where the sheet's QR code is not read they are measured instead: for every count of blocks the exam
// could be printed in, the page is fitted on the family's own marks, each block's length read off its
// rings, and a layout whose blocks hold exactly the exam's questions is kept where its answers then
// register.
std::optional<std::pair<identity::PrintedForm, identity::Turn>>
measuredFormThatRegisters(UprightViews& views, int questionCount, int choiceCount) {
    constexpr int kRowsPerFullBlock = 30; // the longest block our forms print
    for (int blocks = (questionCount + kRowsPerFullBlock - 1) / kRowsPerFullBlock;; ++blocks) {
        // One section of full blocks prints them where any form of that many blocks does.
        std::vector<identity::PrintedForm> full =
            identity::plainFormsFor(blocks * kRowsPerFullBlock, choiceCount);
        if (full.empty()) {
            return std::nullopt; // more blocks than a page holds
        }
        for (const auto& form : full) {
            for (const auto turn : portraitTurns(views.flat())) {
                const cv::Mat& upright = views.upright(turn);
                const auto page = marksPage(upright, form, std::nullopt, std::nullopt);
                if (!page) {
                    continue;
                }
                const RingImage& rings = views.rings(turn, form.pageWidthMm);
                const auto rows = blockRowsSeen(rings, form, *page);
                if (!rows || std::accumulate(rows->begin(), rows->end(), 0) != questionCount) {
                    continue;
                }
                identity::PrintedForm measured = withBlockRows(form, *rows);
                if (registerAnswers(rings, measured, *page, questionCount)) {
                    return std::pair{std::move(measured), turn};
                }
            }
        }
    }
}

} // namespace

std::optional<std::pair<identity::PrintedForm, identity::Turn>>
plainFormThatRegisters(UprightViews& views, int questionCount, int choiceCount, BlockReach reach,
                       bool nearFoundNone) {
    // The families share their answer blocks' places, so one whose own marks are found there comes
    // first.
    std::optional<std::pair<identity::PrintedForm, identity::Turn>> fallback;
    for (auto& form : identity::plainFormsFor(questionCount, choiceCount)) {
        const auto found = registeringTurn(views, form, questionCount, reach, nearFoundNone);
        if (found && found->onMarks) {
            return std::pair{std::move(form), found->turn};
        }
        if (found && !fallback) {
            fallback = std::pair{std::move(form), found->turn};
        }
    }
    // A form of several sections, registered on its own marks, before the plain one on the bare page
    // (it does not depend on the reach: none was found before where nothing was).
    if (auto measured = nearFoundNone ? std::nullopt : measuredFormThatRegisters(views, questionCount, choiceCount)) {
        return measured;
    }
    return fallback;
}

} // namespace bubblescope
