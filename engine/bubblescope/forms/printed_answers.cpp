#include "bubblescope/forms/printed_answers.h"

#include "bubblescope/forms/block_registration.h"
#include "bubblescope/forms/fill_registration.h"
#include "bubblescope/marks/marks.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace bubblescope {

using identity::PrintedForm;

namespace {

// Whether every bubble of a block, with a ring's width around it, lies where the page puts it inside
// the frame's outline on the flat sheet.
bool blockInFrame(const std::vector<std::vector<cv::Point2f>>& printed, const PageMapping& page, float ring,
                  const std::vector<cv::Point2f>& frame) {
    for (const auto& row : printed) {
        for (const cv::Point2f c : row) {
            if (cv::pointPolygonTest(frame, mapPoint(page, c), true) < ring) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

std::optional<PrintedPlaces> registerAnswers(const RingImage& rings, const PrintedForm& form,
                                             const PageMapping& page, int questionCount, BlockReach reach,
                                             const std::vector<cv::Point2f>& inFrame) {
    if (form.questions.empty() || form.questions.front().centres.empty()) {
        return std::nullopt;
    }
    PrintedPlaces out;
    out.page = page;
    out.questions.resize(form.questions.size());
    // Each block near where the page puts it; on the farther reach, one not found there is looked for
    // farther off from the page, and one not found so either from how far off the page was at the
    // nearest block placed (a bend moves neighbouring blocks alike).
    struct Placing {
        const identity::PrintedBlock* block;
        std::vector<std::vector<cv::Point2f>> printed;
        std::optional<std::vector<std::vector<cv::Point2f>>> placed;
        cv::Point2f middle; // where the page puts the block's middle
    };
    const float radius = form.answerDiameter / 2;
    // A page cut by the frame was placed from the few marks left in it, the far ones extrapolated:
    // each block in the frame is looked for farther off, as on a bent page.
    if (!inFrame.empty()) {
        reach = BlockReach::farther;
    }
    std::vector<Placing> blocks;
    for (const auto& block : form.blocks) {
        if (block.firstQuestion >= questionCount || block.rows < 1) {
            continue;
        }
        Placing p{&block, identity::blockCentres(form, block), std::nullopt, {}};
        if (!inFrame.empty() && !blockInFrame(p.printed, page, printedRingDiameter(form, page), inFrame)) {
            continue; // past the photo's edge: its questions stay without places
        }
        for (const auto& row : p.printed) {
            for (const auto& c : row) {
                p.middle += mapPoint(page, c);
            }
        }
        p.middle *= 1.0f / static_cast<float>(p.printed.size() * p.printed.front().size());
        p.placed = placeBlock(rings, p.printed, radius, form.answerPitch, page);
        if (!p.placed && reach != BlockReach::farther) {
            return std::nullopt;
        }
        blocks.push_back(std::move(p));
    }
    if (blocks.empty()) {
        return std::nullopt;
    }
    const auto moveOf = [&](const Placing& p) {
        cv::Point2f moved(0, 0);
        for (std::size_t r = 0; r < p.printed.size(); ++r) {
            for (std::size_t c = 0; c < p.printed[r].size(); ++c) {
                moved += (*p.placed)[r][c] - mapPoint(page, p.printed[r][c]);
            }
        }
        return moved * (1.0f / static_cast<float>(p.printed.size() * p.printed.front().size()));
    };
    for (auto& p : blocks) {
        if (!p.placed) {
            p.placed = placeBlockFarther(rings, p.printed, radius, form.answerPitch, page);
        }
    }
    for (auto& p : blocks) {
        const Placing* nearest = nullptr;
        for (const auto& q : blocks) {
            if (q.placed &&
                (!nearest || cv::norm(q.middle - p.middle) < cv::norm(nearest->middle - p.middle))) {
                nearest = &q;
            }
        }
        if (!p.placed && nearest) {
            p.placed = placeBlockFarther(rings, p.printed, radius, form.answerPitch, page, moveOf(*nearest));
        }
        if (!p.placed) {
            return std::nullopt;
        }
    }
    for (const auto& p : blocks) {
        for (int r = 0; r < p.block->rows; ++r) {
            out.questions[static_cast<std::size_t>(p.block->firstQuestion + r)] =
                (*p.placed)[static_cast<std::size_t>(r)];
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
    // A form printed with fewer choices than the exam holds the pupil's marks on its own columns (the
    // exam's last letters were never on the paper); one printed with more cannot be read as this exam.
    if (form.choiceCount > choiceCount || form.choiceCount < 1 || questionCount < 1) {
        return std::nullopt;
    }
    const int printedChoices = form.choiceCount;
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
        if (places.questions[static_cast<std::size_t>(block.firstQuestion)].empty()) {
            continue; // a block past the photo's edge: its questions are not found
        }
        BubbleGrid grid;
        grid.rows = rows;
        grid.cols = printedChoices;
        for (int row = 0; row < rows; ++row) {
            const auto& q = places.questions[static_cast<std::size_t>(block.firstQuestion + row)];
            grid.centres.insert(grid.centres.end(), q.begin(), q.end());
        }
        if (grid.centres.size() != static_cast<std::size_t>(rows * printedChoices)) {
            return std::nullopt;
        }
        grid.observed.assign(grid.centres.size(), 1);
        grid.diameter = diameter;
        grid.colPitch = printedChoices > 1 ? static_cast<float>(cv::norm(grid.centres[1] - grid.centres[0])) : 0;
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
    decideAnswers(r, darkness, peaks, printedChoices, false, options.marks);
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
