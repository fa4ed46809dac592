#include "bubblescope/sheet/sheet_reader.h"

#include "bubblescope/grids/grids.h"
#include "bubblescope/marks/marks.h"
#include "identity/orientation.h"

#include <algorithm>

namespace bubblescope {

namespace {

std::vector<SectionResult> sectionsFor(const AnswerReading& r, int questionCount, int choiceCount) {
    std::vector<SectionResult> sections;
    int next = 0;
    for (std::size_t b = 0; b < r.layout.blocks.size(); ++b) {
        SectionResult s;
        s.index = static_cast<int>(b);
        s.name = "Blok " + std::to_string(b + 1);
        s.questionCount = r.layout.blockQuestionCounts[b];
        s.choiceCount = choiceCount;
        sections.push_back(std::move(s));
    }
    if (sections.empty() && questionCount > 0) {
        sections.push_back({0, "Blok 1", 0, choiceCount, {}});
    }
    // Questions that were not found on the sheet stay with the last section, so the sections always
    // add up to the exam's question count.
    int assigned = 0;
    for (const auto& s : sections) {
        assigned += s.questionCount;
    }
    if (!sections.empty()) {
        sections.back().questionCount += std::max(0, questionCount - assigned);
    }
    for (auto& s : sections) {
        for (int q = 0; q < s.questionCount && next < static_cast<int>(r.detectedChoices.size()); ++q) {
            s.choices.push_back(r.detectedChoices[static_cast<std::size_t>(next++)]);
        }
    }
    return sections;
}

} // namespace

const PaperLevel& paperLevelFor(PaperLevels& levels, float largestDiameter) {
    return levels.forDiameter(largestDiameter > 0 ? largestDiameter
                                                  : 0.02f * static_cast<float>(levels.grey().cols));
}

AnswerReading readAnswers(const cv::Mat& flatGrey, int questionCount, int choiceCount,
                          const EngineOptions& options) {
    PaperLevels levels(flatGrey);
    return readAnswers(levels, questionCount, choiceCount, options);
}

namespace {

long placedCount(const AnswerLayout& layout) {
    return std::count_if(layout.questions.begin(), layout.questions.end(),
                         [](const QuestionSlot& slot) { return slot.grid >= 0; });
}

// The rows of the grids of two columns and more: what the sheet's printed bubbles could hold.
int gridRows(const std::vector<BubbleGrid>& grids) {
    int rows = 0;
    for (const BubbleGrid& grid : grids) {
        rows += grid.cols >= 2 && grid.rows >= 2 ? grid.rows : 0;
    }
    return rows;
}

bool placesEvery(const AnswerLayout& layout) {
    return placedCount(layout) == static_cast<long>(layout.questions.size());
}

// The sheet's grids, its answer layout and whether that layout can be trusted.
struct GridReading {
    std::vector<BubbleGrid> grids;
    AnswerLayout layout;
    bool doubtful = false;
    // Doubtful for its grids alone (rows missing, blocks broken), not for the way the sheet lies.
    bool gridsDoubtful = false;
    bool everyQuestionPlaced = false;
};

// `letters`: the candidates are printed letters (findGlyphCandidates), whose grids may take in a caption.
// Rows no question took that carry a clear mark, on the sheet's own mark scale.
int markedSpareRows(const AnswerReading& r, const cv::Mat& flatGrey, const PaperLevel& paper,
                    const EngineOptions& options) {
    int marked = 0;
    for (const QuestionSlot& slot : r.layout.spareRows) {
        const BubbleGrid& grid = r.grids[static_cast<std::size_t>(slot.grid)];
        for (int c = 0; c < grid.cols; ++c) {
            const double d = bubbleDarkness(flatGrey, paper, grid.at(slot.row, c), grid.diameter, options.marks);
            if (r.scale.level(d) >= options.marks.clearLevel) {
                ++marked;
                break;
            }
        }
    }
    return marked;
}

// Only the answer blocks of a reading are kept, renumbered. Grids of printed letters other than the
// blocks are text as often as a field (a word's letters in line): read as identity fields they
// would invent a booklet or a number.
void keepOnlyBlocks(GridReading& g) {
    std::vector<int> renumbered(g.grids.size(), -1);
    std::vector<BubbleGrid> kept;
    for (int& block : g.layout.blocks) {
        renumbered[static_cast<std::size_t>(block)] = static_cast<int>(kept.size());
        kept.push_back(std::move(g.grids[static_cast<std::size_t>(block)]));
        block = renumbered[static_cast<std::size_t>(block)];
    }
    for (QuestionSlot& slot : g.layout.questions) {
        slot.grid = slot.grid >= 0 ? renumbered[static_cast<std::size_t>(slot.grid)] : -1;
    }
    g.layout.spareRows.clear(); // every answer is flagged already
    g.grids = std::move(kept);
}

GridReading readGrids(const cv::Mat& flatGrey, const std::vector<Bubble>& candidates, int questionCount,
                      int choiceCount, const GridTuning& gridTuning, bool letters = false) {
    GridReading g;
    g.grids = groupIntoGrids(candidates, gridTuning);
    if (letters) {
        dropUnlikeEndRows(flatGrey, g.grids, choiceCount, gridTuning);
    }
    g.layout = layOutAnswers(g.grids, questionCount, choiceCount, gridTuning,
                             digitGrids(flatGrey, g.grids, choiceCount, gridTuning));
    if (!placesEvery(g.layout)) {
        // Rows with extra bubbles beside the choices: the blocks are their choice columns.
        std::vector<BubbleGrid> narrowed = withChoiceColumns(flatGrey, g.grids, choiceCount, gridTuning);
        AnswerLayout layout = layOutAnswers(narrowed, questionCount, choiceCount, gridTuning,
                                            digitGrids(flatGrey, narrowed, choiceCount, gridTuning));
        if (placedCount(layout) > placedCount(g.layout)) {
            g.grids = std::move(narrowed);
            g.layout = std::move(layout);
        }
    }
    // The question numbers printed beside the rows, where they read, number the questions.
    g.layout = numberedByPrint(flatGrey, g.grids, g.layout, questionCount, gridTuning.numbers);
    // Answer sheets are printed upright on portrait paper. A flat sheet lying across is a page turned a
    // quarter in the photo: its grids read sideways, so rows and numbering cannot be trusted.
    const bool lyingAcross = flatGrey.cols > gridTuning.maxUprightAspect * flatGrey.rows;
    // When most of the questions were not found, what was found is a piece of a block (or something
    // else of the right width) and its numbering cannot be trusted: none of it is taken unflagged. A
    // few questions short is a form that prints fewer rows than the exam asks for.
    const long found = placedCount(g.layout);
    const bool rowsMissing = 2 * found < static_cast<long>(g.layout.questions.size());
    g.everyQuestionPlaced = placesEvery(g.layout);
    // The grids themselves say which way is up; a sheet read the other way round (turned wrong from a
    // poorly found paper) reads every row under another question.
    std::vector<identity::GridShape> shapes;
    for (const auto& grid : g.grids) {
        shapes.push_back({grid.rows, grid.cols, grid.bounds()});
    }
    const auto turn = identity::turnFromGrids(shapes, flatGrey.size(), choiceCount);
    const bool notUpright = turn.has_value() && *turn != identity::Turn::none;
    g.gridsDoubtful = rowsMissing || answerGridsLookBroken(g.grids, g.layout, choiceCount);
    g.doubtful = lyingAcross || notUpright || g.gridsDoubtful || g.layout.numberingUncertain;
    return g;
}

} // namespace

AnswerReading readAnswers(PaperLevels& levels, int questionCount, int choiceCount,
                          const EngineOptions& options) {
    const cv::Mat& flatGrey = levels.grey();
    const int maxCandidates = options.grid.maxCandidates;
    GridReading g = readGrids(flatGrey, findBubbleCandidates(flatGrey, options.candidates, maxCandidates),
                              questionCount, choiceCount, options.grid);
    if (g.gridsDoubtful) {
        // Grids broken into pieces are often faint rings that thresholded into arcs: search once more
        // for fainter ink. Where faint rings were lost, a block fills in their rows, and what was seen
        // of them is no grid of its own. That reading replaces the first only where its grids are sound
        // and hold every question: a sheet of which only a part was found (half its blocks) reads
        // sound grids too, numbered from the wrong question.
        CandidateTuning faint = options.candidates;
        faint.thresholdOffset = options.candidates.faintThresholdOffset;
        faint.thresholdWindowFraction = options.candidates.faintThresholdWindowFraction;
        GridTuning faintGrids = options.grid;
        faintGrids.dropPiecesOnBlockPlaces = true;
        GridReading retry = readGrids(flatGrey, findBubbleCandidates(flatGrey, faint, maxCandidates),
                                      questionCount, choiceCount, faintGrids);
        if (!retry.doubtful && retry.everyQuestionPlaced) {
            g = std::move(retry);
        }
    }
    if (!g.everyQuestionPlaced && gridRows(g.grids) < questionCount) {
        // No printed bubbles make up the blocks: the cells may be letters alone (a form printing "A B C
        // D" in boxes too faint to see). Grids of letters are taken only when they hold every question,
        // and every answer read on them is flagged: a letter is no ring, and text of its size can line
        // up into a grid as well. A sheet whose rings stand in rows enough for every question prints
        // rings (its blocks are of another width than the exam's): it is not searched for letters.
        GridReading letters =
            readGrids(flatGrey, findGlyphCandidates(flatGrey, options.candidates, maxCandidates), questionCount,
                      choiceCount, options.grid, true);
        if (letters.everyQuestionPlaced) {
            g = std::move(letters);
            g.doubtful = true;
            keepOnlyBlocks(g);
        }
    }
    AnswerReading r;
    r.grids = std::move(g.grids);
    r.layout = std::move(g.layout);

    float diameter = 0;
    for (int b : r.layout.blocks) {
        diameter = std::max(diameter, r.grids[b].diameter);
    }
    const PaperLevel& paper = paperLevelFor(levels, diameter);

    std::vector<std::vector<double>> darkness(r.layout.questions.size()), peaks(r.layout.questions.size());
    for (std::size_t q = 0; q < r.layout.questions.size(); ++q) {
        const QuestionSlot& slot = r.layout.questions[q];
        if (slot.grid < 0) {
            continue;
        }
        const BubbleGrid& grid = r.grids[slot.grid];
        for (int c = 0; c < grid.cols; ++c) {
            darkness[q].push_back(
                bubbleDarkness(flatGrey, paper, grid.at(slot.row, c), grid.diameter, options.marks));
            peaks[q].push_back(
                bubblePeakDarkness(flatGrey, paper, grid.at(slot.row, c), grid.diameter, options.marks));
        }
    }
    decideAnswers(r, darkness, peaks, choiceCount, g.doubtful, options.marks);
    if (!g.doubtful && markedSpareRows(r, flatGrey, paper, options) >= options.grid.minMarkedSpareRows) {
        // Marks on rows no question took: the questions used are not the ones read first.
        decideAnswers(r, darkness, peaks, choiceCount, true, options.marks);
    }
    r.sections = sectionsFor(r, questionCount, choiceCount);
    return r;
}

} // namespace bubblescope
