#pragma once
// The identity side of a read: which way the flat sheet lies, its QR code, and the student number,
// name, booklet and T.C. number, through the identity module (engine/identity).

#include "bubblescope/sheet/sheet_read_cache.h"
#include "bubblescope/sheet/sheet_reader.h"
#include "identity/grid_reading.h"
#include "identity/identity_reading.h"
#include "identity/orientation.h"
#include "identity/qr_reading.h"

#include <array>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

namespace bubblescope {

// The engine's grids as the identity module reads them, one per grid in the same order: mark levels
// on the sheet's learnt scale and the engine's thresholds. Columns and rows at a grid's edge in which
// no bubble was seen at all are dropped: the lattice stretches a grid to line up with a wider one
// printed below it (a 10-digit number above an 11-digit T.C. number), and those cells are not printed.
std::vector<identity::GridReading> identityGrids(const cv::Mat& flatGrey, const AnswerReading& reading,
                                                 const EngineOptions& options);
// The same, measured against the sheet's shared paper levels (of `levels.grey()`).
std::vector<identity::GridReading> identityGrids(PaperLevels& levels, const AnswerReading& reading,
                                                 const EngineOptions& options);

struct SheetRead {
    cv::Mat flat;                               // the flat sheet as read: upright
    identity::Turn turn = identity::Turn::none; // how the flat sheet lay before it was turned upright
    AnswerReading answers;
    identity::IdentityReading identity;
    // Whether the answers were read at their printed places, registered on the form's own marks and
    // rings (a sheet of our form whose answers do not register was likely cut out wrong).
    bool answersRegistered = false;
    // The QR code's corners on the upright flat sheet, when it was read there; else on `source`.
    std::optional<std::array<cv::Point2f, 4>> qrOnFlat;
    std::optional<std::array<cv::Point2f, 4>> qrOnSource;
};

// Turns the flat sheet upright (the QR code's corners decide, else the run of the grids), reads the
// answers and the identity grids; on our own forms (their QR names the layout) every identity bubble
// is measured at its printed place where the search did not find its grid whole. `source` is the
// decoded image, searched for the QR code when the flat sheet shows none (a mis-found paper).
// `knownQr`, the QR text already read on this sheet, names the form when the flat sheet shows no code
// (and spares the search of `source`). `cache`, shared by a run's readings, spares a later reading of
// the same flat sheet or decoded image the work an earlier one did on it.
SheetRead readSheet(const cv::Mat& flatGrey, const cv::Mat& source, int questionCount, int choiceCount,
                    const EngineOptions& options, const std::optional<std::string>& knownQr = std::nullopt,
                    SheetReadCache* cache = nullptr);

// The QR code `readSheet` finds on the flat sheet itself (`photo`: with the harder look it makes on a
// photo's flat sheet; the decoded image is not searched), with its corners on the flat sheet as turned
// upright by it, and that upright sheet's size. Looked at before a whole reading that only counts
// where the code shows at its printed place; the reading then reuses it from `cache`.
struct UprightQr {
    std::string text;
    std::array<cv::Point2f, 4> corners;
    cv::Size flatSize;
};
std::optional<UprightQr> qrOnFlatSheet(const cv::Mat& flatGrey, bool photo, SheetReadCache& cache);

} // namespace bubblescope
