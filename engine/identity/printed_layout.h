#pragma once
// Our own forms print a QR code naming the template and the layout version; from it follows where
// every identity bubble is printed. A sheet read upright with that geometry needs no grid search, so
// a grid the search found broken (a smudged row, a missed bubble) is still read in full.

#include "identity/grid_classification.h"
#include "identity/identity_reading.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bubblescope::identity {

struct PrintedGrid {
    IdentityKind kind = IdentityKind::studentNumber;
    Alphabet alphabet = Alphabet::digits;
    int rows = 0; // as a GridReading: symbols down the rows, one column per position; the booklet
    int cols = 0; // is one row of five
    std::vector<cv::Point2f> centres; // rows * cols, row by row, fractions of the page width and height
    float diameter = 0;               // bubble diameter, fraction of the page width
    cv::Rect2f box;                   // the bubbles' extent, fractions of the page
};

// One printed answer row: its choices' centres left to right, fractions of the page.
struct PrintedQuestion {
    std::vector<cv::Point2f> centres;
};

// One printed column of questions.
struct PrintedBlock {
    int firstQuestion = 0;
    int rows = 0;
};

// A printed section: the QR code carries its question count, not its title (name empty then).
struct PrintedSection {
    std::string name;
    int firstQuestion = 0;
    int questionCount = 0;
};

struct PrintedForm {
    float pageWidthMm = 210;
    std::vector<PrintedGrid> grids;
    cv::Rect2f qr; // the QR symbol itself (no quiet zone), fractions of the page
    int choiceCount = 0;
    std::vector<PrintedQuestion> questions; // in the form's reading order
    float answerDiameter = 0;               // fraction of the page width
    cv::Point2f answerPitch;                // choice pitch (x) and row pitch (y), fractions of the page
    std::vector<PrintedBlock> blocks;
    std::vector<PrintedSection> sections;
    std::vector<cv::Rect2f> cornerMarks; // solid squares (kttFiducial), fractions of the page
    std::vector<cv::Rect2f> timingMarks; // the dashes of a timing track, top to bottom
};

// A printed rectangle's corners: top left, top right, bottom right, bottom left.
std::array<cv::Point2f, 4> cornersOf(const cv::Rect2f& r);

// The bubble centres of one of the form's answer blocks, row by row, fractions of the page.
std::vector<std::vector<cv::Point2f>> blockCentres(const PrintedForm& form, const PrintedBlock& block);

// The identity grids of the form this QR text belongs to; none when the text is not one of our
// forms', or names a layout version this reader does not know (the search then reads the sheet).
std::optional<PrintedForm> printedFormFromQr(const std::string& qrText);

// Our forms of every family that print exactly this exam, in one section: what a sheet whose QR code
// cannot be read may be (tried only where its answers then register on the printed rings and marks).
std::vector<PrintedForm> plainFormsFor(int questionCount, int choiceCount);

// Hints for the classification: the printed boxes, with the printed shape required.
std::vector<LayoutHint> hintsFor(const std::vector<PrintedGrid>& printed);

// The mark level (0..1 on the sheet's mark scale) of a bubble of `diameter` pixels at `centre`
// (pixels of the upright flat sheet). The engine measures it; this module only says where.
using LevelAt = std::function<double(cv::Point2f centre, float diameter)>;

struct MarkThresholds {
    double clear = 0.58;
    double partial = 0.30;
};

// Page fractions to pixels of the upright flat sheet.
using PageToSheet = cv::Matx23f;
// The plain mapping when the flat sheet is the paper edge to edge.
PageToSheet pageScale(cv::Size sheet);
// The QR code's corners as readQrCode gives them, in pixels of the upright flat sheet.
using QrCorners = std::optional<std::array<cv::Point2f, 4>>;

// Least-squares affine mapping from printed places to measured ones: the grids the search found
// whole (their centres, or box corners where centres are unknown) and the QR code's corners; then,
// on that first fit, the pieces of grids the search found broken (a run of whole rows lands on the
// printed rows it fits best) join, and the fit is made again. It corrects a flat sheet that is not
// exactly the page: a scanner lid the paper finder could not tell from the paper, a margin, a slight
// skew. None without anchors (no whole grid and no QR corners): the bare page scale is then no
// better than a guess.
std::optional<PageToSheet> registerPage(const PrintedForm& form, const std::vector<GridReading>& found,
                                        const std::vector<GridRole>& roles, const QrCorners& qr);

// A printed grid measured at its printed place on the upright flat sheet.
GridReading measurePrinted(const PrintedGrid& grid, const PageToSheet& toSheet, const LevelAt& levelAt,
                           const MarkThresholds& thresholds);

// Where a printed grid's bubbles lie on the sheet, found on the sheet itself (its printed rings, say),
// row by row in pixels of the upright flat sheet, given the page registration; none when they cannot
// be told, and the registration alone places them.
using GridPlacer = std::function<std::optional<std::vector<cv::Point2f>>(const PrintedGrid& grid,
                                                                         const PageToSheet& toSheet)>;

// A printed grid measured at `centres` (pixels, as its printed centres row by row), its bubble size
// through `toSheet`.
GridReading measurePrintedAt(const PrintedGrid& grid, std::vector<cv::Point2f> centres,
                             const PageToSheet& toSheet, const LevelAt& levelAt,
                             const MarkThresholds& thresholds);

// The search's grids (whole ones claimed through the hints, and pieces) and the QR code register
// the printed page on the sheet, a grid off the common fit left out; then every printed field is
// measured at its printed place (where `placer`, when given, puts it; else where the registration
// does). Without anything to register on, only the search's grids of the printed shapes at the printed
// places are read, unless `fallback` (a registration found otherwise: on the form's own marks) places
// the page.
// `registration`, when given, receives the page registration used (none when nothing registered).
IdentityReading readIdentityWithLayout(const ClassifyInput& found, const PrintedForm& form,
                                       const QrCorners& qr, const LevelAt& levelAt,
                                       const MarkThresholds& thresholds,
                                       std::optional<PageToSheet>* registration = nullptr,
                                       const GridPlacer& placer = {},
                                       const std::optional<PageToSheet>& fallback = std::nullopt);

} // namespace bubblescope::identity
