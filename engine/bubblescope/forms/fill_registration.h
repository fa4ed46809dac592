#pragma once
// Our forms print their rings in a drop-out colour; on a 1-bit scan they vanish, and only the
// students' filled marks, the question numbers and the form's black marks are left. The blocks cannot
// be laid on rings then, but the page mapping fitted on the form's own marks still says where every
// bubble is printed, and the filled marks themselves say whether it says so truly: their centroids must
// sit on the printed places. Only when everything agrees are the answers read there.

#include "bubblescope/forms/printed_answers.h"
#include "bubblescope/forms/ring_alignment.h"

#include <opencv2/core.hpp>
#include <optional>

namespace bubblescope {

// The answer places of the first `questionCount` questions from `page` alone, each block moved by the
// small shift (and drift along its rows) its clearly filled marks show. None unless all of these hold:
// the sheet is (nearly) bilevel; no block shows rings where the page puts it (a sheet with rings is
// left to the ring registration); the form's registration marks are found near where `page` puts them,
// enough of them and with residuals well under a bubble; and every block holds enough clearly filled
// marks whose centroids sit, after the block's fitted move, tightly on the printed places, with that
// move well under half a pitch.
std::optional<PrintedPlaces> registerAnswersOnFills(const cv::Mat& flatGrey, const RingImage& rings,
                                                    const identity::PrintedForm& form,
                                                    const PageMapping& page, int questionCount);

// The same on a grey photo whose rings are lost (too small or too blurred to show): ink is what is
// clearly darker than the paper around it, and only the timing track may vouch for the page (its
// dashes pin every row where it is printed), or on a form without one its four corner squares
// together with the blocks laid on their rings, at least one and each near where the page puts it. A
// block whose rings are seen is laid on them (near the page's place, else farther off), and only the
// others on their fills.
std::optional<PrintedPlaces> registerAnswersOnPhotoFills(const cv::Mat& flatGrey, const RingImage& rings,
                                                         const identity::PrintedForm& form,
                                                         const PageMapping& page, int questionCount);

// Without rings an unmarked bubble of a 1-bit scan is bare paper, so ink there that the mark decisions
// took for nothing (a circled choice, a light fill the scanner's threshold broke up, an erasure's
// remains) flags its question instead of passing as blank or as the other choice.
void flagInkBesideTheMarks(AnswerReading& reading, const cv::Mat& flatGrey, const PrintedPlaces& places);

// The share of the sheet's ink (pixels darker than the paper's half-tone) whose grey lies between
// black and white: about 0 on a 1-bit scan, whatever the resampling of the flattening leaves at edges
// aside; much more on a grey scan or a photo.
double midGreyShare(const cv::Mat& grey);

} // namespace bubblescope
