#include "forms/form_layout.h"
#include "grid_fixture.h"
#include "identity/identity_alphabets.h"
#include "identity/printed_layout.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <opencv2/imgproc.hpp>

namespace {

using namespace bubblescope::identity;

forms::FormDefinition tytForm() {
    forms::FormDefinition definition;
    definition.templateId = "tyt-120";
    definition.family = forms::FormFamily::kttFiducial;
    definition.questionCount = 120;
    definition.choiceCount = 5;
    definition.sections = {{"Türkçe", 40}, {"Sosyal", 20}, {"Matematik", 40}, {"Fen", 20}};
    return definition;
}

TEST(PrintedLayout, OurQrGivesEveryIdentityGrid) {
    const auto form = printedFormFromQr(forms::qrTextFor(tytForm()));
    ASSERT_TRUE(form.has_value());
    const auto* printed = &form->grids;
    ASSERT_EQ(printed->size(), 4u);
    struct Shape {
        IdentityKind kind;
        int rows, cols;
    } expected[] = {{IdentityKind::studentName, 29, 20},
                    {IdentityKind::studentNumber, 10, 10},
                    {IdentityKind::tcKimlikNo, 10, 11},
                    {IdentityKind::booklet, 1, 5}};
    for (std::size_t i = 0; i < 4; ++i) {
        const PrintedGrid& g = (*printed)[i];
        EXPECT_EQ(g.kind, expected[i].kind);
        EXPECT_EQ(g.rows, expected[i].rows);
        EXPECT_EQ(g.cols, expected[i].cols);
        ASSERT_EQ(g.centres.size(), static_cast<std::size_t>(g.rows * g.cols));
        // Row by row: the second centre lies to the right of the first, the first of row 1 below it.
        EXPECT_GT(g.centres[1].x, g.centres[0].x);
        if (g.rows > 1) {
            EXPECT_GT(g.centres[static_cast<std::size_t>(g.cols)].y, g.centres[0].y);
        }
        EXPECT_TRUE(cv::Rect2f(0, 0, 1, 1).contains(g.centres.back()));
    }
}

TEST(PrintedLayout, OnlyOurKnownLayoutsAreUsed) {
    std::string other = forms::qrTextFor(tytForm(), forms::kLayoutVersion + 1);
    EXPECT_FALSE(printedFormFromQr(other).has_value());
    EXPECT_FALSE(printedFormFromQr("https://example.com/form").has_value());
    EXPECT_FALSE(printedFormFromQr("VELUMO;v=1;t=x;f=nope;q=10;c=5;s=10").has_value());
    EXPECT_FALSE(printedFormFromQr("VELUMO;v=;t=x").has_value());
    EXPECT_FALSE(printedFormFromQr("").has_value());
}

// Our form's identity bubbles drawn at 5 px/mm with the given symbols filled, and a level function
// that reads the drawn darkness.
struct DrawnForm {
    cv::Mat grey;
    LevelAt levelAt;
};

DrawnForm draw(const std::vector<PrintedGrid>& printed, const std::map<IdentityKind, std::vector<int>>& fills,
               const PageToSheet& toSheet = pageScale({1050, 1485}), cv::Size size = {1050, 1485}) {
    DrawnForm form{cv::Mat(size, CV_8UC1, cv::Scalar(235)), {}};
    for (const auto& g : printed) {
        const float d = g.diameter * toSheet(0, 0);
        const auto& rowsPerColumn = fills.count(g.kind) ? fills.at(g.kind) : std::vector<int>{};
        for (int r = 0; r < g.rows; ++r) {
            for (int c = 0; c < g.cols; ++c) {
                const cv::Point2f f = g.centres[static_cast<std::size_t>(r * g.cols + c)];
                const cv::Point centre(cvRound(toSheet(0, 0) * f.x + toSheet(0, 1) * f.y + toSheet(0, 2)),
                                       cvRound(toSheet(1, 0) * f.x + toSheet(1, 1) * f.y + toSheet(1, 2)));
                cv::circle(form.grey, centre, cvRound(d / 2), cv::Scalar(60), 1, cv::LINE_AA);
                const bool booklet = g.kind == IdentityKind::booklet;
                const std::size_t column = booklet ? 0 : static_cast<std::size_t>(c);
                const int row = booklet ? c : r;
                if (column < rowsPerColumn.size() && rowsPerColumn[column] == row) {
                    cv::circle(form.grey, centre, cvRound(d / 2) - 1, cv::Scalar(30), cv::FILLED,
                               cv::LINE_AA);
                }
            }
        }
    }
    const cv::Mat grey = form.grey;
    form.levelAt = [grey](cv::Point2f centre, float diameter) {
        // The inner disc, inside a small window around the bubble.
        const int r = std::max(1, cvRound(diameter * 0.3));
        const cv::Rect window = cv::Rect(cvRound(centre.x) - r, cvRound(centre.y) - r, 2 * r + 1, 2 * r + 1) &
                                cv::Rect(0, 0, grey.cols, grey.rows);
        if (window.empty()) {
            return 0.0;
        }
        cv::Mat mask(window.size(), CV_8UC1, cv::Scalar(0));
        cv::circle(mask, cv::Point(cvRound(centre.x) - window.x, cvRound(centre.y) - window.y), r,
                   cv::Scalar(255), cv::FILLED);
        return (235.0 - cv::mean(grey(window), mask)[0]) / 205.0;
    };
    return form;
}

std::vector<int> rowsOf(const std::string& digits) {
    std::vector<int> rows;
    for (char ch : digits) {
        rows.push_back(ch == ' ' ? -1 : ch - '0');
    }
    return rows;
}

TEST(PrintedLayout, FieldsTheSearchMissedAreMeasuredInPlace) {
    const PrintedForm printedForm = *printedFormFromQr(forms::qrTextFor(tytForm()));
    const auto& printed = printedForm.grids;
    // Ç A Ğ L A in the Turkish rows, a number with a skipped column, an invalid T.C. number, booklet B.
    const std::map<IdentityKind, std::vector<int>> fills = {
        {IdentityKind::studentName, {3, 0, 8, 14, 0}},
        {IdentityKind::studentNumber, rowsOf("20240 1234")},
        {IdentityKind::tcKimlikNo, rowsOf("10000000147")},
        {IdentityKind::booklet, {1}}};
    const DrawnForm form = draw(printed, fills);

    // The search found only a broken piece of the number grid (without centres) and the QR code.
    const std::vector<GridReading> found = {identity_test::blankGrid(6, 10, {560, 180, 225, 120})};
    const auto px = [](cv::Point2f f) { return cv::Point2f(f.x * 1050, f.y * 1485); };
    const cv::Rect2f q = printedForm.qr;
    const std::array<cv::Point2f, 4> qr = {px(q.tl()), px({q.br().x, q.y}), px(q.br()), px({q.x, q.br().y})};
    const IdentityReading r =
        readIdentityWithLayout({&found, form.grey.size(), {}, {}}, printedForm, qr, form.levelAt, {});
    EXPECT_EQ(r.studentName, "ÇAĞLA");
    EXPECT_EQ(r.studentNumber, "202401234");
    EXPECT_EQ(r.tcKimlikNo, "10000000147");
    EXPECT_EQ(r.booklet, "B");
    ASSERT_EQ(r.fields.size(), 4u);
    EXPECT_EQ(r.fields[0].suspectColumns, std::vector<int>{5});
    EXPECT_EQ(r.fields[3].suspectColumns, std::vector<int>{10});
}

TEST(PrintedLayout, AGridFoundOnAWrongLatticeIsLeftOutAndItsFieldMeasuredInPlace) {
    const PrintedForm printedForm = *printedFormFromQr(forms::qrTextFor(tytForm()));
    const auto& printed = printedForm.grids;
    const DrawnForm form = draw(printed, {{IdentityKind::studentNumber, rowsOf("1234567890")}});
    const PageToSheet page = pageScale(form.grey.size());
    // The name grid found right; the number grid found one column off, reading what is not there.
    GridReading shifted = identity_test::gridOf(10, identity_test::columnsFor("9876543210", digitSymbols()));
    const GridReading number = measurePrinted(printed[1], page, form.levelAt, {});
    shifted.box = number.box + cv::Point2f(22.5f, 0);
    for (const auto& c : number.centres) {
        shifted.centres.push_back(c + cv::Point2f(22.5f, 0));
    }
    const std::vector<GridReading> found = {measurePrinted(printed[0], page, form.levelAt, {}), shifted};
    const IdentityReading r = readIdentityWithLayout({&found, form.grey.size(), {}, {}}, printedForm,
                                                     std::nullopt, form.levelAt, {});
    EXPECT_EQ(r.studentNumber, "1234567890");
}

TEST(PrintedLayout, AFoundPlaceThatIsNotANumberDoesNotPoisonTheRegistration) {
    const PrintedForm printedForm = *printedFormFromQr(forms::qrTextFor(tytForm()));
    const auto& printed = printedForm.grids;
    const DrawnForm form = draw(printed, {{IdentityKind::studentNumber, rowsOf("1234567890")}});
    const PageToSheet page = pageScale(form.grey.size());
    GridReading number = measurePrinted(printed[1], page, form.levelAt, {});
    number.centres[3] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
    const std::vector<GridReading> found = {measurePrinted(printed[0], page, form.levelAt, {}), number};
    std::optional<PageToSheet> registration;
    const IdentityReading r = readIdentityWithLayout({&found, form.grey.size(), {}, {}}, printedForm,
                                                     std::nullopt, form.levelAt, {}, &registration);
    ASSERT_TRUE(registration.has_value());
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(std::isfinite((*registration)(i / 3, i % 3))) << i;
    }
    EXPECT_EQ(r.studentNumber, "1234567890");
}

TEST(PrintedLayout, AFlatSheetThatIsNotThePageIsRegisteredOnTheFoundGrids) {
    // A scan the paper finder could not cut: the page lies 3 mm in and slightly smaller inside the
    // flat image, and turned by half a degree.
    const PrintedForm printedForm = *printedFormFromQr(forms::qrTextFor(tytForm()));
    const auto& printed = printedForm.grids;
    const cv::Size sheet(1080, 1520);
    const float a = 0.5f * static_cast<float>(CV_PI) / 180.0f;
    const float sx = 1040.0f, sy = 1470.0f;
    const PageToSheet page(sx * std::cos(a), -sy * std::sin(a), 16.0f, sx * std::sin(a), sy * std::cos(a),
                           14.0f);
    const std::map<IdentityKind, std::vector<int>> fills = {
        {IdentityKind::studentNumber, rowsOf("5550001112")},
        {IdentityKind::tcKimlikNo, rowsOf("10000000146")},
        {IdentityKind::booklet, {4}}};
    const DrawnForm form = draw(printed, fills, page, sheet);

    // The search found the name grid whole, with its bubbles' centres.
    const std::vector<GridReading> found = {measurePrinted(printed[0], page, form.levelAt, {})};
    const IdentityReading r =
        readIdentityWithLayout({&found, sheet, {}, {}}, printedForm, std::nullopt, form.levelAt, {});
    EXPECT_EQ(r.studentNumber, "5550001112");
    EXPECT_EQ(r.tcKimlikNo, "10000000146");
    EXPECT_EQ(r.booklet, "E");

    // With nothing found and no QR corners there is nothing to register on: no field is guessed.
    const IdentityReading unregistered =
        readIdentityWithLayout({nullptr, sheet, {}, {}}, printedForm, std::nullopt, form.levelAt, {});
    EXPECT_TRUE(unregistered.fields.empty());
    // ... unless the form's own marks register the page: every field is then measured in place.
    const IdentityReading onMarks = readIdentityWithLayout({nullptr, sheet, {}, {}}, printedForm,
                                                           std::nullopt, form.levelAt, {}, nullptr, {}, page);
    EXPECT_EQ(onMarks.studentNumber, "5550001112");
    EXPECT_EQ(onMarks.tcKimlikNo, "10000000146");
}

// Rows first .. first + count - 1 of a measured grid, as the search reports a grid broken apart.
GridReading piece(const GridReading& g, int first, int count) {
    GridReading out;
    out.rows = count;
    out.cols = g.cols;
    const auto begin = static_cast<std::size_t>(first * g.cols);
    const auto end = static_cast<std::size_t>((first + count) * g.cols);
    out.darkness.assign(g.darkness.begin() + static_cast<long>(begin),
                        g.darkness.begin() + static_cast<long>(end));
    out.marks.assign(g.marks.begin() + static_cast<long>(begin), g.marks.begin() + static_cast<long>(end));
    out.centres.assign(g.centres.begin() + static_cast<long>(begin),
                       g.centres.begin() + static_cast<long>(end));
    out.box = cv::boundingRect(out.centres);
    return out;
}

TEST(PrintedLayout, BrokenGridsAndTheQrRegisterThePageToo) {
    const PrintedForm printedForm = *printedFormFromQr(forms::qrTextFor(tytForm()));
    const auto& printed = printedForm.grids;
    const cv::Size sheet(1080, 1520);
    const PageToSheet page(1035.0f, 0, 18.0f, 0, 1465.0f, 17.0f); // 3.5 mm in, 1.5 % small
    const std::map<IdentityKind, std::vector<int>> fills = {
        {IdentityKind::studentName, {3, 0, 8}},
        {IdentityKind::studentNumber, rowsOf("0123456789")},
        {IdentityKind::tcKimlikNo, rowsOf("10000000146")},
        {IdentityKind::booklet, {2}}};
    const DrawnForm form = draw(printed, fills, page, sheet);
    const auto toSheet = [&](cv::Point2f p) {
        return cv::Point2f(page(0, 0) * p.x + page(0, 2), page(1, 1) * p.y + page(1, 2));
    };
    const std::array<cv::Point2f, 4> qr = {
        toSheet(printedForm.qr.tl()), toSheet({printedForm.qr.br().x, printedForm.qr.y}),
        toSheet(printedForm.qr.br()), toSheet({printedForm.qr.x, printedForm.qr.br().y})};
    // Nothing whole: the name grid in two pieces, the number in two.
    const GridReading name = measurePrinted(printed[0], page, form.levelAt, {});
    const GridReading number = measurePrinted(printed[1], page, form.levelAt, {});
    const std::vector<GridReading> found = {piece(name, 0, 17), piece(name, 19, 10), piece(number, 0, 6),
                                            piece(number, 7, 3)};
    const IdentityReading r =
        readIdentityWithLayout({&found, sheet, {}, {}}, printedForm, qr, form.levelAt, {});
    EXPECT_EQ(r.studentName, "ÇAĞ");
    EXPECT_EQ(r.studentNumber, "0123456789");
    EXPECT_EQ(r.tcKimlikNo, "10000000146");
    EXPECT_EQ(r.booklet, "C");

    // Without the QR nothing ties the page down (pieces alone could sit a row higher or lower):
    // nothing is measured, and the broken grids give no field rather than a neighbouring row's digits.
    const IdentityReading noQr =
        readIdentityWithLayout({&found, sheet, {}, {}}, printedForm, std::nullopt, form.levelAt, {});
    EXPECT_TRUE(noQr.fields.empty());
}

} // namespace

namespace {

// The form drawn on the page, booklet C, and the booklet `moved` pixels off its printed place (a bent
// page puts it elsewhere than one mapping of the whole page says).
struct BookletMoved {
    DrawnForm form;
    PageToSheet page;
    PageToSheet bookletPage;
};

BookletMoved formWithBookletMoved(const std::vector<PrintedGrid>& printed, cv::Point2f moved) {
    const std::map<IdentityKind, std::vector<int>> fills = {
        {IdentityKind::studentNumber, rowsOf("1234567890")}, {IdentityKind::booklet, {2}}};
    BookletMoved out{{}, pageScale({1050, 1485}), pageScale({1050, 1485})};
    out.bookletPage(0, 2) += moved.x;
    out.bookletPage(1, 2) += moved.y;
    std::vector<PrintedGrid> others, booklet;
    for (const auto& g : printed) {
        (g.kind == IdentityKind::booklet ? booklet : others).push_back(g);
    }
    out.form = draw(others, fills, out.page);
    const DrawnForm movedBooklet = draw(booklet, fills, out.bookletPage);
    cv::min(out.form.grey, movedBooklet.grey, out.form.grey); // in place: the level function sees it
    return out;
}

const IdentityField& fieldOf(const IdentityReading& r, IdentityKind kind) {
    return *std::find_if(r.fields.begin(), r.fields.end(),
                         [&](const IdentityField& f) { return f.kind == kind; });
}

} // namespace

// The booklet lies three bubbles below where the registration on the other grids maps it: measured
// there it shows no mark. The search found its lattice whole where it is, and that is read.
TEST(PrintedLayout, AFieldTheMappingPutsOnBarePaperIsReadOnTheSearchedLattice) {
    const PrintedForm printedForm = *printedFormFromQr(forms::qrTextFor(tytForm()));
    const auto& printed = printedForm.grids;
    const BookletMoved sheet = formWithBookletMoved(printed, {0, 45});
    const std::vector<GridReading> found = {
        measurePrinted(printed[0], sheet.page, sheet.form.levelAt, {}),
        measurePrinted(printed[1], sheet.page, sheet.form.levelAt, {}),
        measurePrinted(printed[3], sheet.bookletPage, sheet.form.levelAt, {})};
    const IdentityReading r = readIdentityWithLayout({&found, sheet.form.grey.size(), {}, {}}, printedForm,
                                                     std::nullopt, sheet.form.levelAt, {});
    EXPECT_EQ(r.studentNumber, "1234567890");
    EXPECT_EQ(r.booklet, "C");
    EXPECT_TRUE(fieldOf(r, IdentityKind::booklet).suspectColumns.empty());

    // Nothing found there: the booklet stays empty (and flagged as such), nothing invented.
    const std::vector<GridReading> withoutIt(found.begin(), found.begin() + 2);
    const IdentityReading missed = readIdentityWithLayout({&withoutIt, sheet.form.grey.size(), {}, {}},
                                                          printedForm, std::nullopt, sheet.form.levelAt, {});
    EXPECT_FALSE(missed.booklet.has_value());
    EXPECT_EQ(fieldOf(missed, IdentityKind::booklet).suspectColumns, std::vector<int>{0});
}

// The booklet read at its printed place says C; the search's lattice of it lies one bubble to the
// right and says B. Which is right cannot be told from the two: the booklet is flagged, not passed.
TEST(PrintedLayout, AFieldTheSearchReadsABubbleOffIsFlagged) {
    const PrintedForm printedForm = *printedFormFromQr(forms::qrTextFor(tytForm()));
    const auto& printed = printedForm.grids;
    const BookletMoved sheet = formWithBookletMoved(printed, {0, 0});
    const PrintedGrid& booklet = printed[3];
    PageToSheet oneRight = sheet.page;
    oneRight(0, 2) += (booklet.centres[1].x - booklet.centres[0].x) * sheet.page(0, 0);
    const std::vector<GridReading> found = {measurePrinted(printed[0], sheet.page, sheet.form.levelAt, {}),
                                            measurePrinted(printed[1], sheet.page, sheet.form.levelAt, {}),
                                            measurePrinted(booklet, oneRight, sheet.form.levelAt, {})};
    const IdentityReading r = readIdentityWithLayout({&found, sheet.form.grey.size(), {}, {}}, printedForm,
                                                     std::nullopt, sheet.form.levelAt, {});
    EXPECT_EQ(r.booklet, "C");
    EXPECT_EQ(fieldOf(r, IdentityKind::booklet).suspectColumns, std::vector<int>{0});
    // The number, found where it is printed, reads alike both ways: no doubt on it.
    EXPECT_TRUE(fieldOf(r, IdentityKind::studentNumber).suspectColumns.empty());
}
