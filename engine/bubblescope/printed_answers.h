#pragma once
// On our own forms the QR code names the layout, so every answer bubble's printed place is known:
// the answers are measured there, registered on the bubbles the search found, instead of trusting
// the search's numbering (a smudged row, a lost bubble or a merged heavy mark breaks a grid, and a
// broken grid shifts every question after it).

#include "bubblescope/sheet_reader.h"
#include "identity/printed_layout.h"

#include <optional>
#include <vector>

namespace bubblescope {

// Page fractions to pixels of the upright flat sheet, projective.
using PageMapping = cv::Matx33d;

// The registration refined on the answer bubbles the search found (and the printed corner squares
// where they are seen near their place). None when the printed answers do not line up with what was
// found: too few found answer bubbles, too many of them off every printed place, or a fit as good
// one row or one choice over (the numbering would be a guess).
std::optional<PageMapping> registerAnswers(const cv::Mat& flatGrey, const AnswerReading& searched,
                                           const identity::PrintedForm& form,
                                           const identity::PageToSheet& registration);

// The first `questionCount` answers measured at their printed places, with the same mark decisions
// as the layout-free reading; questions past the form's last one are none and flagged ambiguous.
// None when the form's choice count is not the exam's or the page does not register (see above): the
// caller keeps the layout-free reading then.
std::optional<AnswerReading> readPrintedAnswers(const cv::Mat& flatGrey, const AnswerReading& searched,
                                                const identity::PrintedForm& form,
                                                const identity::PageToSheet& registration, int questionCount,
                                                int choiceCount, const EngineOptions& options);

// One section per printed section holding any of the first `questionCount` questions, in reading
// order, cut where the exam ends; questions past the form stay with the last section. A section whose
// title the QR code does not carry is named "Bölüm <n>".
std::vector<SectionResult> printedSections(const identity::PrintedForm& form,
                                           const std::vector<std::optional<int>>& detectedChoices,
                                           int questionCount, int choiceCount);

} // namespace bubblescope
