#pragma once
// Questions whose bubbles the photo does not show: a phone held close cuts a corner or a side of the
// sheet off, and the flat sheet then carries, past the frame's edge, only the edge pixels smeared
// outwards. Those questions, and the ones so near the edge that their bubbles cannot be judged, are
// left without an answer and flagged, never read as blank.

#include "bubblescope/marks/marks.h"
#include "bubblescope/paper/paper.h"
#include "identity/identity_reading.h"
#include "identity/orientation.h"
#include "identity/printed_layout.h"

#include <opencv2/core.hpp>
#include <vector>

namespace bubblescope {

// How the upright flat sheet a reading was made on lies in the decoded image: the corners it was cut
// out of (pixels of the decoded image, which may lie past its frame) and the turn that set it upright.
struct FlatOnFrame {
    Quad corners;
    cv::Size frame;      // the decoded image's size
    cv::Size uprightFlat; // the upright flat sheet's size
    identity::Turn turn = identity::Turn::none;
};

// The questions (0-based, ascending) of `reading` with a bubble, or the bubble's own width around it,
// outside the frame. None where no corner lies past the frame (corners on its edge are in it).
std::vector<int> questionsPastFrame(const AnswerReading& reading, const FlatOnFrame& flat);

// Those questions left without an answer and flagged (without levels: nothing of them was seen), the sections'
// choices and the suspects made again to match. Returns how many questions it left so.
int flagAnswersPastFrame(AnswerReading& reading, const FlatOnFrame& flat);

// The identity fields whose printed grid reaches past the frame (a bubble, or two bubbles' width
// around it, where the upright flat sheet, taken for the page, lies outside it): every column of
// each field of that kind is made a suspect column, so that a name, a number or a booklet read in
// part, or from the smeared edge, is not given as sure. Without `form` (no code read: where the
// grids lie is not known) every field of a page the frame cuts by more than a sliver (a fiftieth of
// the long side) is flagged so, and every field of a page cut along a side on the frame's edge (the
// flat sheet then shows the page squeezed up to that edge). Returns how many fields it flagged.
int flagIdentityPastFrame(identity::IdentityReading& reading, const identity::PrintedForm* form,
                          const FlatOnFrame& flat);

} // namespace bubblescope
