#pragma once
// On our own forms the QR code names the layout, so every answer bubble's printed place is known:
// the page is registered on the form's own marks (corner squares, timing track, QR code), each block
// is then laid on its printed rings, and the answers are measured there. None of it needs the
// layout-free search to have found the bubbles, so a sheet on which that search breaks (a 1-bit
// scan's broken rings, a photo's blur) is still read.

#include "bubblescope/forms/page_mapping.h"
#include "bubblescope/forms/ring_alignment.h"
#include "bubblescope/marks/marks.h"
#include "identity/printed_layout.h"

#include <optional>
#include <vector>

namespace bubblescope {

// Every answer bubble's place on the upright flat sheet, in pixels.
struct PrintedPlaces {
    PageMapping page;                                // the page homography the blocks started from
    std::vector<std::vector<cv::Point2f>> questions; // per question of the form, per choice
    float ringDiameter = 0;                          // the printed ring's outer diameter, pixels
    bool onFills = false; // placed by the filled marks of a 1-bit scan whose rings are gone
};

// Each printed block holding any of the first `questionCount` questions, from where the page mapping
// (fitted on the form's marks) puts it, moved (within less than half a pitch) and bent (an affine per
// block, from its parts) onto its printed rings. None when a block's rings are not clearly seen at
// their places: rings off half a pitch would lie about as well, or too many of the block's bubbles show
// no ring (the sheet is not this form, or the page did not register).
// `reach`: `farther` on the last try on a sheet of this form (EngineOptions::placeBlocksFarther): a
// block that does not register near where the page puts it is then looked for within about a pitch,
// stretched down the page (placeBlockFarther), as on a bent page; one still not found, from how far
// off the page was at the nearest block placed. Else `near`: a block not found near is none.
// `inFrame`: where the page runs past the photo's frame, the frame's outline on the upright flat
// sheet; a block with a bubble outside it is left unplaced (its questions get no places), and the
// blocks inside it must register. Empty: every block must.
enum class BlockReach { near, farther };
std::optional<PrintedPlaces> registerAnswers(const RingImage& rings, const identity::PrintedForm& form,
                                             const PageMapping& page, int questionCount,
                                             BlockReach reach = BlockReach::near,
                                             const std::vector<cv::Point2f>& inFrame = {});

// The printed answer ring's outer diameter in pixels of the flat sheet, where `page` puts the page.
float printedRingDiameter(const identity::PrintedForm& form, const PageMapping& page);

// The first `questionCount` answers measured at `places`, with the same mark decisions as the
// layout-free reading; questions past the form's last one are none and flagged ambiguous. The search's
// grids other than its answer blocks stay for the overlay. None when the form's choice count is not the
// exam's.
std::optional<AnswerReading> readPrintedAnswers(const cv::Mat& flatGrey, const AnswerReading& searched,
                                                const identity::PrintedForm& form,
                                                const PrintedPlaces& places, int questionCount,
                                                int choiceCount, const EngineOptions& options);
// The same, measured against `paper` (a level of `flatGrey` for the places' ring diameter) that the
// caller shares with the rest of the sheet.
std::optional<AnswerReading> readPrintedAnswers(const cv::Mat& flatGrey, const PaperLevel& paper,
                                                const AnswerReading& searched,
                                                const identity::PrintedForm& form,
                                                const PrintedPlaces& places, int questionCount,
                                                int choiceCount, const EngineOptions& options);

// One section per printed section holding any of the first `questionCount` questions, in reading
// order, cut where the exam ends; questions past the form stay with the last section. A section whose
// title the QR code does not carry is named "Bölüm <n>".
std::vector<SectionResult> printedSections(const identity::PrintedForm& form,
                                           const std::vector<std::optional<int>>& detectedChoices,
                                           int questionCount, int choiceCount);

} // namespace bubblescope
