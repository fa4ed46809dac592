#pragma once
// A sheet that did not read on the paper first found, read once more elsewhere in the decoded image:
// on the page our form's QR code and marks place there, and on the paper search's other outlines.

#include "bubblescope/engine_options.h"
#include "bubblescope/paper/paper.h"
#include "bubblescope/run/command_line.h"
#include "bubblescope/sheet/sheet.h"

#include <opencv2/core.hpp>

namespace bubblescope {

// The flat sheet of a paper that fills the frame (a flatbed scan) is the decoded image itself, only
// resampled: searching the decoded image again for a QR code the flat sheet did not show finds nothing
// new and costs a full failed search.
bool coversFrame(const Quad& fractions);

// The QR code read on the upright flat sheet (`sheet.qrOnFlat`, which must be set), taken back through
// its turn and `back` (from the flat sheet as cut, before its turn, into the decoded image).
std::array<cv::Point2f, 4> qrOnFlatTakenBack(const SheetRead& sheet, const cv::Matx33d& back);

// A sheet of our own form whose answers do not register, or whose QR code lies away from its printed
// place on the flat sheet, was most likely cut out wrong (the paper's outline was taken from the pages
// under it, or a shadow's edge); a sheet with no code read whose first reading found little may lie
// on, under or beside other pages. Such a sheet is read again on the places `placesToTry` lists, and
// a new reading replaces `sheet` and `paper` as `keepFirstThatReads` decides. True when one did.
// All of this runs only after a first reading that failed; corners given by hand are never replaced.
// `cache` holds the run's work on the decoded image and the flat sheets read so far.
bool readElsewhere(const cv::Mat& grey, const CommandLine& command, const EngineOptions& options,
                   const FlatTuning& flatTuning, const FlatSheet& flat, PaperLocation& paper,
                   SheetRead& sheet, SheetReadCache& cache);

// A sheet of our own form read where its print does not lie: its answers did not register at their
// printed places, the flat sheet is in doubt (its QR code shows away from its printed place or not at
// all, the page was placed from that code and the form's marks, so its code shows in place whatever was
// cut out, or the page runs to the frame's edge), and the blocks the layout-free reading found are not the
// printed ones where the code places them (or, with no code on the flat sheet, not as many as the exam
// needs). The flat sheet is then a part of the page or more than it (a corner out of the frame, a page
// underneath), and the search numbered the blocks it found from the wrong question: none of its
// answers may be given as sure.
bool readOffItsPrint(const SheetRead& sheet, const PaperLocation& paper, const EngineOptions& options);

// A sheet that names none of our forms, read layout-free on a paper whose outline runs along the
// frame's edge, with questions not found: the page goes on past the frame there, and what the search
// found of it may be numbered from the wrong question (a photo that cut off the first answer blocks),
// so none of it is sure. A
// sheet whose answers registered on a form's rings, a scan filling the frame and corners given by
// hand are not in doubt.
bool readOnACutPage(const SheetRead& sheet, const PaperLocation& paper, const EngineOptions& options);

} // namespace bubblescope
