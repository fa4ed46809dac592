#pragma once
// Whether a layout-free reading of one of our forms found the answer blocks the form prints, in their
// order: for a flat sheet that is not the whole page (a corner out of the frame, a page underneath),
// the search finds the blocks that are there and numbers them from the first question.

#include "bubblescope/marks/marks.h"
#include "identity/printed_layout.h"

namespace bubblescope {

// True when the reading's answer blocks are, one for one and in order, the printed blocks that hold
// the exam's `questionCount` questions, each with its printed rows. Where the QR code's corners on the
// flat sheet are known (`qrOnFlat`, upright), each must also lie about where the code places its
// printed block, the first ones alone may be found (the rest lie past the sheet's edge), and the last
// one found may be cut short by that edge, its first row at its printed place; without them every
// block must be found whole.
bool blocksFollowPrint(const AnswerReading& reading, const identity::PrintedForm& form, int questionCount,
                       const identity::QrCorners& qrOnFlat);

} // namespace bubblescope
