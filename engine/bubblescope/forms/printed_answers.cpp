#include "bubblescope/forms/printed_answers.h"

#include "bubblescope/forms/block_registration.h"
#include "bubblescope/forms/fill_registration.h"
#include "bubblescope/marks/marks.h"

#include <algorithm>
#include <cmath>

namespace bubblescope {

using identity::PrintedForm;

std::optional<PrintedPlaces> registerAnswers(const RingImage& rings, const PrintedForm& form,
                                             const PageMapping& page, int questionCount, BlockReach reach) {
    if (form.questions.empty() || form.questions.front().centres.empty()) {
        return std::nullopt;
    }
    PrintedPlaces out;
    out.page = page;
    out.questions.resize(form.questions.size());
    // How far off the page mapping was at the block placed last (its bubbles' mean move): a bend moves
    // neighbouring blocks alike, so a block not found near the mapping is looked for there too.
    std::optional<cv::Point2f> lastMove;
    for (const auto& block : form.blocks) {
        if (block.firstQuestion >= questionCount || block.rows < 1) {
            continue;
        }
        const auto printed = identity::blockCentres(form, block);
        const float radius = form.answerDiameter / 2;
        auto placed = placeBlock(rings, printed, radius, form.answerPitch, out.page);
        if (!placed && reach == BlockReach::farther && lastMove) {
            placed = placeBlockFarther(rings, printed, radius, form.answerPitch, out.page, *lastMove);
        }
        if (!placed && reach == BlockReach::farther) {
            placed = placeBlockFarther(rings, printed, radius, form.answerPitch, out.page);
        }
        if (!placed) {
            return std::nullopt;
        }
        cv::Point2f moved(0, 0);
        for (std::size_t r = 0; r < printed.size(); ++r) {
            for (std::size_t c = 0; c < printed[r].size(); ++c) {
                moved += (*placed)[r][c] - mapPoint(out.page, printed[r][c]);
            }
        }
        lastMove = moved * (1.0f / static_cast<float>(printed.size() * printed.front().size()));
        for (int r = 0; r < block.rows; ++r) {
            out.questions[static_cast<std::size_t>(block.firstQuestion + r)] =
                (*placed)[static_cast<std::size_t>(r)];
        }
    }
    out.ringDiameter = printedRingDiameter(form, page);
    return out;
}

float printedRingDiameter(const PrintedForm& form, const PageMapping& page) {
    const float pixelsPerMm =
        static_cast<float>(cv::norm(mapPoint(page, {0.5f, 0.5f}) - mapPoint(page, {0.4f, 0.5f}))) /
        (0.1f * form.pageWidthMm);
    // The ring's outer edge, as the layout-free reading measures a bubble's size.
    constexpr float kRingStrokeMm = 0.22f;
    return pixelsPerMm * (form.answerDiameter * form.pageWidthMm + kRingStrokeMm);
}

std::optional<AnswerReading> readPrintedAnswers(const cv::Mat& flatGrey, const AnswerReading& searched,
                                                const PrintedForm& form, const PrintedPlaces& places,
                                                int questionCount, int choiceCount,
                                                const EngineOptions& options) {
    return readPrintedAnswers(flatGrey, PaperLevel(flatGrey, places.ringDiameter), searched, form, places,
                              questionCount, choiceCount, options);
}

std::optional<AnswerReading> readPrintedAnswers(const cv::Mat& flatGrey, const PaperLevel& paper,
                                                const AnswerReading& searched, const PrintedForm& form,
                                                const PrintedPlaces& places, int questionCount,
                                                int choiceCount, const EngineOptions& options) {
    if (form.choiceCount != choiceCount || questionCount < 1) {
        return std::nullopt;
    }
    const float diameter = places.ringDiameter;

    AnswerReading r;
    // The search's other grids stay for the overlay; its answer blocks give way to the printed ones.
    for (std::size_t g = 0; g < searched.grids.size(); ++g) {
        if (std::find(searched.layout.blocks.begin(), searched.layout.blocks.end(), static_cast<int>(g)) ==
            searched.layout.blocks.end()) {
            r.grids.push_back(searched.grids[g]);
        }
    }
    const auto read = static_cast<int>(
        std::min<std::size_t>(static_cast<std::size_t>(questionCount), places.questions.size()));
    r.layout.questions.assign(static_cast<std::size_t>(questionCount), QuestionSlot{});
    for (const auto& block : form.blocks) {
        const int rows = std::min(block.rows, read - block.firstQuestion);
        if (rows <= 0) {
            continue;
        }
        BubbleGrid grid;
        grid.rows = rows;
        grid.cols = choiceCount;
        for (int row = 0; row < rows; ++row) {
            const auto& q = places.questions[static_cast<std::size_t>(block.firstQuestion + row)];
            grid.centres.insert(grid.centres.end(), q.begin(), q.end());
        }
        if (grid.centres.size() != static_cast<std::size_t>(rows * choiceCount)) {
            return std::nullopt;
        }
        grid.observed.assign(grid.centres.size(), 1);
        grid.diameter = diameter;
        grid.colPitch = choiceCount > 1 ? static_cast<float>(cv::norm(grid.centres[1] - grid.centres[0])) : 0;
        grid.rowPitch = rows > 1 ? static_cast<float>(cv::norm(grid.at(1, 0) - grid.at(0, 0))) : 0;
        r.grids.push_back(std::move(grid));
        const int index = static_cast<int>(r.grids.size()) - 1;
        r.layout.blocks.push_back(index);
        r.layout.blockQuestionCounts.push_back(rows);
        for (int row = 0; row < rows; ++row) {
            r.layout.questions[static_cast<std::size_t>(block.firstQuestion + row)] = {index, row};
        }
    }
    std::vector<std::vector<double>> darkness(static_cast<std::size_t>(questionCount));
    std::vector<std::vector<double>> peaks(static_cast<std::size_t>(questionCount));
    for (int q = 0; q < read; ++q) {
        for (const auto& centre : places.questions[static_cast<std::size_t>(q)]) {
            darkness[static_cast<std::size_t>(q)].push_back(
                bubbleDarkness(flatGrey, paper, centre, diameter, options.marks));
            peaks[static_cast<std::size_t>(q)].push_back(
                bubblePeakDarkness(flatGrey, paper, centre, diameter, options.marks));
        }
    }
    decideAnswers(r, darkness, peaks, choiceCount, false, options.marks);
    if (places.onFills) {
        flagInkBesideTheMarks(r, flatGrey, places);
    }
    r.sections = printedSections(form, r.detectedChoices, questionCount, choiceCount);
    return r;
}

std::vector<SectionResult> printedSections(const PrintedForm& form,
                                           const std::vector<std::optional<int>>& detectedChoices,
                                           int questionCount, int choiceCount) {
    std::vector<SectionResult> sections;
    for (std::size_t s = 0; s < form.sections.size(); ++s) {
        const auto& printed = form.sections[s];
        const int count = std::min(printed.questionCount, questionCount - printed.firstQuestion);
        if (count <= 0) {
            continue;
        }
        SectionResult out;
        out.index = static_cast<int>(sections.size());
        out.name = printed.name.empty() ? "Bölüm " + std::to_string(s + 1) : printed.name;
        out.questionCount = count;
        out.choiceCount = choiceCount;
        for (int q = printed.firstQuestion; q < printed.firstQuestion + count; ++q) {
            out.choices.push_back(static_cast<std::size_t>(q) < detectedChoices.size()
                                      ? detectedChoices[static_cast<std::size_t>(q)]
                                      : std::nullopt);
        }
        sections.push_back(std::move(out));
    }
    if (sections.empty()) {
        sections.push_back({0, "Bölüm 1", 0, choiceCount, {}});
    }
    // Questions the exam has past the form's last one stay with the last section, so the sections
    // add up to the exam's question count.
    int assigned = 0;
    for (const auto& s : sections) {
        assigned += s.questionCount;
    }
    for (int q = assigned; q < questionCount; ++q) {
        sections.back().questionCount += 1;
        sections.back().choices.push_back(static_cast<std::size_t>(q) < detectedChoices.size()
                                              ? detectedChoices[static_cast<std::size_t>(q)]
                                              : std::nullopt);
    }
    return sections;
}

} // namespace bubblescope
