#pragma once
// Our own form laid on a flat sheet: the page registered on its marks, its identity grids and answer
// blocks on their printed rings, and the turn of the sheet under which its answers register. Every
// upright image of the sheet and its ring image are made once per sheet and shared by all of it.

#include "bubblescope/forms/page_mapping.h"
#include "bubblescope/forms/printed_answers.h"
#include "bubblescope/forms/ring_alignment.h"
#include "bubblescope/marks/marks.h"
#include "identity/orientation.h"
#include "identity/printed_layout.h"

#include <map>
#include <opencv2/core.hpp>
#include <optional>
#include <utility>
#include <vector>

namespace bubblescope {

// The flat sheet under each turn it is looked at, and the ring image and paper levels of each, made
// on first use.
class UprightViews {
public:
    explicit UprightViews(cv::Mat flat) : flat_(std::move(flat)) {}
    const cv::Mat& flat() const { return flat_; }
    const cv::Mat& upright(identity::Turn turn);
    const RingImage& rings(identity::Turn turn, float pageWidthMm);
    PaperLevels& levels(identity::Turn turn);

private:
    cv::Mat flat_;
    std::map<identity::Turn, cv::Mat> upright_;
    std::map<std::pair<identity::Turn, float>, RingImage> rings_; // by turn and pixels per millimetre
    std::map<identity::Turn, PaperLevels> levels_;
};

// Where the answers' registration starts: the identity grids' registration, else the flat sheet taken
// as the page edge to edge.
PageMapping roughMapping(const std::optional<identity::PageToSheet>& registration, cv::Size sheet);

// The page on the form's own marks (and the QR code's corners), started from `registration`; the rough
// mapping where no mark is seen.
PageMapping pageOnMarks(const cv::Mat& flat, const identity::PrintedForm& form,
                        const std::optional<identity::PageToSheet>& registration,
                        const identity::QrCorners& qr);

// Where none of the search's grids registers the page (they were all found broken, or there was no
// search), the form's own marks may: the page fitted on them from the bare page, as an affine near the
// identity grids. None when no mark is seen.
std::optional<identity::PageToSheet> marksRegistration(const cv::Mat& flat, const identity::PrintedForm& form,
                                                       const identity::QrCorners& qr);

// The last try on a sheet of ours whose answers registered nowhere near where `page` puts them: each
// block looked for farther off (a bent page) on its rings, else all of them on their filled marks
// where the rings are lost (a small or blurred photo whose timing track vouches for the page).
std::optional<PrintedPlaces> placeAnswersFartherOff(const cv::Mat& flat, const RingImage& rings,
                                                    const identity::PrintedForm& form,
                                                    const PageMapping& page, int questionCount);

// A printed identity grid laid on its printed rings, from where the page mapping puts it; its centres
// row by row in pixels.
std::optional<std::vector<cv::Point2f>> placeGrid(const RingImage& rings, const identity::PrintedGrid& grid,
                                                  const PageMapping& page);

// The turn of the flat sheet under which the form's answers register on the bare page (the flat sheet
// taken as the paper edge to edge).
std::optional<identity::Turn> turnThatRegisters(UprightViews& views, const identity::PrintedForm& form,
                                                int questionCount);

// Of our forms printed for exactly this exam, the one whose answers register on the flat sheet, and
// the turn under which they do. `farther`: on the last try, where no form registers near the page its
// own marks give, each is also placed farther off (placeAnswersFartherOff) from that page.
// `nearFoundNone`: a call with the near reach on the same views found no form, so that only the
// farther places remain to be tried.
std::optional<std::pair<identity::PrintedForm, identity::Turn>>
plainFormThatRegisters(UprightViews& views, int questionCount, int choiceCount,
                       BlockReach reach = BlockReach::near, bool nearFoundNone = false);

} // namespace bubblescope
