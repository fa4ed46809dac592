#pragma once
// From each question's bubble darkness to the sheet's answers and suspects: the sheet's own mark
// scale, each choice's printed-letter baseline, then one decision per question. Shared by the
// layout-free reading and the reading at a form's printed places.

#include "bubblescope/marks/answer_reading.h"

#include <vector>

namespace bubblescope {

// `darkness[q]`: one value per choice, or empty for a question not found on the sheet (no answer,
// flagged ambiguous). `peaks[q]`: the same bubbles' darkest-quarter darkness, so that a mark on a
// bubble's edge, which the centre sample misses, is flagged. `flagAll`: the numbering cannot be
// trusted, every answer is flagged. Fills the reading's scale, decisions, detectedChoices and suspects.
void decideAnswers(AnswerReading& reading, const std::vector<std::vector<double>>& darkness,
                   const std::vector<std::vector<double>>& peaks, int choiceCount, bool flagAll,
                   const MarkTuning& tuning);

// Every question of the reading flagged, each keeping its choice and the flag it had: for a reading
// whose places on the sheet cannot be trusted (the flat sheet is not the page its code says it is), so
// that nothing it read is given as sure. Rebuilds the suspects, one per question in order.
void flagEveryAnswer(AnswerReading& reading);

} // namespace bubblescope
