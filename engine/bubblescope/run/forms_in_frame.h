#pragma once
// Other sheets of our forms in the same photo: a teacher photographing a stack often has the next
// pupil's sheet beside or under the one meant, whole or in part. A reading of one of them must never be
// given as sure while it may be the other pupil's.

#include "bubblescope/engine_options.h"
#include "bubblescope/paper/paper.h"
#include "bubblescope/run/command_line.h"
#include "bubblescope/sheet/sheet.h"
#include "identity/qr_reading.h"

#include <array>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

namespace bubblescope {

inline constexpr const char* kSeveralFormsMessage =
    "Görselde birden fazla cevap formu var; okunan formun bu öğrenciye ait olduğu kesin değil. "
    "Cevapları ve kimlik bilgilerini kontrol edin.";

// The read sheet's QR code in pixels of the decoded image (`paper` is the outline its flat sheet was
// cut from): read there, or read on the upright flat sheet and taken back through its turn and the
// outline. None when the sheet shows no code.
std::optional<std::array<cv::Point2f, 4>> readCodeOnFrame(const SheetRead& sheet, const PaperLocation& paper);

// The QR codes of our forms in `grey` (the decoded image) other than the one at `known` (corners in
// its pixels): places that pass for finder patterns of a code of that size, away from it, each group
// decoded on a patch around it. Only codes naming one of our forms count.
std::vector<identity::QrReading> otherFormCodes(const cv::Mat& grey, const std::array<cv::Point2f, 4>& known,
                                                const OtherFormsTuning& tuning);

// A page of one of our forms in the frame: where it lies (decoded pixels) and whether it is whole in
// the frame with no other form's code lying on it.
struct FramePage {
    std::optional<Quad> corners; // none where its print could not place it
    std::array<cv::Point2f, 4> qr;
    std::string qrText;
    bool clean = false;
};

// What the photo holds of our forms besides the sheet read, and which page is the one meant.
struct FormsInFrame {
    std::vector<FramePage> others;
    bool readPageClean = false;
    // The one other page that is whole and uncovered while the page read is not: the sheet meant.
    std::optional<std::size_t> meantOther;
    bool several() const { return !others.empty(); }
    // Whether the page read may not be the one meant: another form is in the frame and the page read is
    // not the only whole, uncovered one.
    bool readPageInDoubt() const;
};

FormsInFrame formsInFrame(const cv::Mat& grey, const SheetRead& sheet, const PaperLocation& paper,
                          const EngineOptions& options);

// After the sheet's reading (and every fall-back): where the photo holds another form of ours, the page
// read is kept only where it is the one meant; where another page is, that page is read instead (kept
// where its answers register on it); otherwise every answer and every marked identity field is flagged.
// Returns the warning for the result ("" when the reading stands as it is). A scan filling the frame,
// corners given by hand and a sheet without a code read are left as they are.
std::string settleFormsInFrame(const cv::Mat& grey, const CommandLine& command, const EngineOptions& options,
                               const FlatTuning& flatTuning, PaperLocation& paper, SheetRead& sheet);

} // namespace bubblescope
