// A sheet photographed with a corner or a side out of the frame: the paper's corner kept past the
// frame, the frame's outline on the flat sheet, the questions it cuts off, and the corner squares told
// from the filled bubbles that a search near the frame's edge can take for them.

#include "bubblescope/forms/answers_past_frame.h"
#include "bubblescope/forms/corner_squares.h"
#include "bubblescope/paper/flatten.h"
#include "bubblescope/paper/paper_finder.h"
#include "drawn_sheet.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

using namespace bubblescope;

namespace {

// Two questions of four choices on a flat sheet of 400 x 200 pixels cut from a 200 x 100 frame along
// `corners`: the first row well inside, the second reaching to x = 380 on the flat sheet.
AnswerReading twoQuestions() {
    AnswerReading r;
    BubbleGrid grid;
    grid.rows = 2;
    grid.cols = 4;
    grid.diameter = 10;
    grid.centres = {{40, 50}, {60, 50}, {80, 50}, {100, 50}, {320, 150}, {340, 150}, {360, 150}, {380, 150}};
    grid.observed.assign(grid.centres.size(), 1);
    r.grids = {grid};
    r.layout.blocks = {0};
    r.layout.blockQuestionCounts = {2};
    r.layout.questions = {{0, 0}, {0, 1}};
    r.detectedChoices = {1, 3};
    r.decisions = {{1, SuspectKind::none, {}, {0, 1, 0, 0}}, {3, SuspectKind::none, {}, {0, 0, 0, 1}}};
    r.sections = {{0, "Blok 1", 2, 4, {1, 3}}};
    return r;
}

} // namespace

// A sheet whose top-right corner the frame cuts off: the corner is found where the sheet's top and
// right sides meet past the frame, not pulled onto the frame's edge (which would squeeze the page).
TEST(CutPage, ACornerPastTheFrameKeepsItsPlace) {
    const auto sheet = drawn::drawSheet({420, 594}, {{{120, 80}, 12, 5, 34, 36}}, {{0, 1, 0, 0, 0}});
    const cv::Size canvas(600, 700);
    // the top-right corner 15 pixels out, the bottom-right one 20
    for (const Quad& placed : {Quad{cv::Point2f(100, 20), {615, 80}, {540, 680}, {30, 610}},
                               Quad{cv::Point2f(60, 90), {570, 30}, {620, 640}, {110, 680}}}) {
        const cv::Mat photo = drawn::placeOnBackground(sheet.grey, canvas, placed, 50);
        const PaperResult found = findPaper(photo, PaperTuning{});
        ASSERT_TRUE(found.found);
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_LT(cv::norm(found.corners[i] - placed[i]), 3.0) << i << found.corners[i];
        }
    }
}

TEST(CutPage, TheFramesOutlineOnTheFlatSheetOnlyWherePastIt) {
    const cv::Mat frame(100, 200, CV_8UC1, cv::Scalar(200));
    const FlatTuning tuning;
    // In the frame: no outline.
    const Quad inside{cv::Point2f(10, 10), {190, 10}, {190, 90}, {10, 90}};
    EXPECT_TRUE(frameOnFlat(flattenSheet(frame, inside, tuning), inside, frame.size()).empty());
    // Past its right edge: the frame's corners on the flat sheet, its right edge inside the sheet.
    const Quad past{cv::Point2f(0, 0), {240, 0}, {240, 100}, {0, 100}};
    const FlatSheet flat = flattenSheet(frame, past, tuning);
    const auto outline = frameOnFlat(flat, past, frame.size());
    ASSERT_EQ(outline.size(), 4u);
    const float across = static_cast<float>(flat.image.cols) * 200.0f / 240.0f;
    EXPECT_NEAR(outline[1].x, across, 1.0);
    EXPECT_NEAR(outline[2].x, across, 1.0);
    EXPECT_NEAR(outline[0].x, 0, 1.0);
    EXPECT_NEAR(outline[2].y, flat.image.rows, 1.0);
}

// The flat sheet (400 x 200) was cut from a 200 x 100 frame along corners running past its right
// edge; the second question's bubbles lie past it (or, for the last case, at a diameter from its
// edge), the first one's well inside. Turned sheets map back through their turn.
TEST(CutPage, QuestionsPastTheFrameAreLeftUnreadAndFlagged) {
    const struct {
        const char* name;
        Quad corners;
        identity::Turn turn;
        cv::Size upright;
        std::vector<int> past;
    } cases[] = {
        {"in the frame", {cv::Point2f(0, 0), {200, 0}, {200, 100}, {0, 100}}, identity::Turn::none, {400, 200}, {}},
        {"right side out", {cv::Point2f(0, 0), {220, 0}, {220, 100}, {0, 100}}, identity::Turn::none, {400, 200}, {1}},
        // 380 of 400 is 190.5 of 210 frame pixels: within a bubble's width of the edge at 200
        {"at the edge", {cv::Point2f(0, 0), {210, 0}, {210, 100}, {0, 100}}, identity::Turn::none, {400, 200}, {1}},
        // the sheet lay upside down in the frame, cut from its right side out: upright, its second
        // question is still the one past the frame (taken as it was cut, the first would be)
        {"turned", {cv::Point2f(220, 100), {0, 100}, {0, 0}, {220, 0}}, identity::Turn::half, {400, 200}, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerReading r = twoQuestions();
        const FlatOnFrame flat{c.corners, {200, 100}, c.upright, c.turn};
        EXPECT_EQ(questionsPastFrame(r, flat), c.past);
        EXPECT_EQ(flagAnswersPastFrame(r, flat), static_cast<int>(c.past.size()));
        for (int q = 0; q < 2; ++q) {
            const bool past = std::find(c.past.begin(), c.past.end(), q) != c.past.end();
            const auto s = std::find_if(r.suspects.begin(), r.suspects.end(),
                                        [&](const Suspect& x) { return x.questionIndex == q; });
            EXPECT_EQ(r.detectedChoices[q].has_value(), !past) << q;
            EXPECT_EQ(r.sections[0].choices[q], r.detectedChoices[q]) << q;
            EXPECT_EQ(s != r.suspects.end(), past) << q;
            if (past) {
                EXPECT_EQ(s->kind, SuspectKind::ambiguous);
                EXPECT_TRUE(s->levels.empty()); // nothing of its bubbles was seen
            }
        }
    }
}

TEST(CutPage, AFlagAlreadyRaisedIsReplacedAndTheSuspectsStayInOrder) {
    AnswerReading r = twoQuestions();
    r.detectedChoices = {std::nullopt, 3};
    r.decisions[1].suspect = SuspectKind::doubleMark;
    r.suspects = {{0, SuspectKind::ambiguous, {}, {}}, {1, SuspectKind::doubleMark, {2, 3}, {0, 0, 1, 1}}};
    const FlatOnFrame flat{{cv::Point2f(0, 0), {220, 0}, {220, 100}, {0, 100}}, {200, 100}, {400, 200},
                           identity::Turn::none};
    EXPECT_EQ(flagAnswersPastFrame(r, flat), 1);
    ASSERT_EQ(r.suspects.size(), 2u);
    EXPECT_EQ(r.suspects[0].questionIndex, 0);
    EXPECT_EQ(r.suspects[1].questionIndex, 1);
    EXPECT_EQ(r.suspects[1].kind, SuspectKind::ambiguous);
    EXPECT_TRUE(r.suspects[1].choices.empty());
    EXPECT_FALSE(r.detectedChoices[1]);
}

// A printed square stands alone on the paper; a filled bubble of about its size in a block joins the
// rings beside it, and one taken alone is far smaller than the page's other squares.
TEST(CutPage, CornerSquaresAreToldFromFilledBubbles) {
    cv::Mat page(300, 400, CV_8UC1, cv::Scalar(235));
    cv::rectangle(page, cv::Rect(40, 40, 30, 30), cv::Scalar(20), cv::FILLED);
    // a row of rings, one filled
    for (int c = 0; c < 5; ++c) {
        cv::circle(page, {220 + 34 * c, 150}, 14, cv::Scalar(90), 2);
    }
    cv::rectangle(page, cv::Rect(200, 128, 180, 44), cv::Scalar(90), 2); // the block's frame
    cv::circle(page, {254, 150}, 12, cv::Scalar(20), cv::FILLED);
    cv::line(page, {254, 150}, {288, 150}, cv::Scalar(60), 3); // a stroke out of the mark joins the next ring
    const auto square = darkBlobAt(page, {54.5f, 54.5f}, 30);
    ASSERT_TRUE(square);
    EXPECT_NEAR(square->area, 900, 60);
    EXPECT_NEAR(square->aspect, 1.0, 0.1);
    EXPECT_TRUE(looksLikeCornerSquare(*square, {}));
    EXPECT_FALSE(darkBlobAt(page, {254, 150}, 30)); // runs on into the block
    EXPECT_FALSE(darkBlobAt(page, {150, 250}, 30)); // no ink there at all

    const struct {
        double area;
        double aspect;
        bool square;
    } blobs[] = {
        {900, 1.1, true},   // another square of the page
        {2600, 1.3, true},  // a near one, at a slant
        {230, 1.0, false},  // a filled bubble alone, a quarter of a square
        {900, 2.6, false},  // a bar
        {4000, 1.0, false}, // a dark patch
    };
    for (const auto& b : blobs) {
        SCOPED_TRACE(b.area);
        EXPECT_EQ(looksLikeCornerSquare({b.area, b.aspect}, {*square}), b.square);
    }
}

// The identity grids of a page cut by the frame: a field whose printed grid reaches past the frame is
// flagged in every column (a booklet read from the smeared edge is not sure); one well inside keeps
// its own flags. Without the form, where the grids lie is not known and every field is flagged.
TEST(CutPage, IdentityFieldsPastTheFrameAreFlagged) {
    identity::PrintedForm form;
    identity::PrintedGrid number;
    number.kind = identity::IdentityKind::studentNumber;
    number.rows = 2;
    number.cols = 2;
    number.centres = {{0.1f, 0.2f}, {0.15f, 0.2f}, {0.1f, 0.25f}, {0.15f, 0.25f}};
    number.diameter = 0.01f;
    identity::PrintedGrid booklet = number;
    booklet.kind = identity::IdentityKind::booklet;
    booklet.rows = 1;
    booklet.cols = 2;
    booklet.centres = {{0.85f, 0.2f}, {0.93f, 0.2f}};
    form.grids = {number, booklet};
    const auto reading = [] {
        identity::IdentityReading r;
        r.fields = {{identity::IdentityKind::studentNumber, "Öğrenci No", "12", 2, 10, 2, {}},
                    {identity::IdentityKind::booklet, "Kitapçık", "C", 1, 5, 1, {}}};
        return r;
    };
    // The flat sheet (400 x 200) cut from a 200 x 100 frame past its right edge: page x 0.93 lies at
    // frame x 204.6, past it; 0.15 well inside.
    const FlatOnFrame cut{{cv::Point2f(0, 0), {220, 0}, {220, 100}, {0, 100}}, {200, 100}, {400, 200},
                          identity::Turn::none};
    const FlatOnFrame inside{{cv::Point2f(0, 0), {200, 0}, {200, 100}, {0, 100}}, {200, 100}, {400, 200},
                             identity::Turn::none};
    auto r = reading();
    EXPECT_EQ(flagIdentityPastFrame(r, &form, cut), 1);
    EXPECT_TRUE(r.fields[0].suspectColumns.empty());
    EXPECT_EQ(r.fields[1].suspectColumns, std::vector<int>{0});
    r = reading();
    EXPECT_EQ(flagIdentityPastFrame(r, nullptr, cut), 2);
    EXPECT_EQ(r.fields[0].suspectColumns, (std::vector<int>{0, 1}));
    // a page a pixel larger than the frame (a scan's glass): its grids are whole
    const FlatOnFrame sliver{{cv::Point2f(-2, 0), {202, 0}, {202, 100}, {-2, 100}}, {200, 100}, {400, 200},
                             identity::Turn::none};
    r = reading();
    EXPECT_EQ(flagIdentityPastFrame(r, nullptr, sliver), 0);
    // the page cut along its left side, the frame's edge taken for it: the flat sheet is squeezed
    const FlatOnFrame along{{cv::Point2f(0, 10), {150, 5}, {160, 95}, {0, 90}}, {200, 100}, {400, 200},
                            identity::Turn::none};
    r = reading();
    EXPECT_EQ(flagIdentityPastFrame(r, &form, along), 2);
    // a scan's page, about the glass and a little skewed, one side on the frame's edge: not cut
    const FlatOnFrame scan{{cv::Point2f(0, 1), {198, 0}, {200, 100}, {3, 100}}, {200, 100}, {400, 200},
                           identity::Turn::none};
    r = reading();
    EXPECT_EQ(flagIdentityPastFrame(r, nullptr, scan), 0);
    r = reading();
    EXPECT_EQ(flagIdentityPastFrame(r, &form, inside), 0);
    EXPECT_EQ(flagIdentityPastFrame(r, nullptr, inside), 0);
    EXPECT_TRUE(r.fields[0].suspectColumns.empty() && r.fields[1].suspectColumns.empty());
}
