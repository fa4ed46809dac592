#pragma once
// The marks of a sheet read where a known layout puts its bubbles, with the same decisions (and the
// same flags: doubtful, multiple) as every other reading of the engine: the answers in the layout's
// own numbering, the identity fields it names into their identity keys.

#include "bubblescope/engine_options.h"
#include "bubblescope/layout/layout_placement.h"
#include "bubblescope/marks/marks.h"
#include "identity/identity_reading.h"

namespace bubblescope {

struct LayoutRead {
    cv::Mat flat; // the page as read
    AnswerReading answers;
    identity::IdentityReading identity;
};

// `questionCount`: the exam's (answers past it are dropped, questions the layout does not print are
// no answer and flagged); 0 takes the layout's own count.
LayoutRead readPlacedLayout(const PlacedLayout& placed, const SheetLayout& layout, int questionCount,
                            const EngineOptions& options);

} // namespace bubblescope
