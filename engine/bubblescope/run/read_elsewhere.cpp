#include "bubblescope/run/read_elsewhere.h"

#include "bubblescope/forms/forms.h"
#include "identity/orientation.h"
#include "identity/printed_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace bubblescope {

bool coversFrame(const Quad& fractions) {
    const Quad frame = fullFrameQuad(1, 1);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (std::abs(fractions[i].x - frame[i].x) > 0.005f ||
            std::abs(fractions[i].y - frame[i].y) > 0.005f) {
            return false;
        }
    }
    return true;
}

namespace {

// The turn that undoes `turn`: a quarter one way is three quarters the other.
identity::Turn undoing(identity::Turn turn) {
    return static_cast<identity::Turn>((4 - static_cast<int>(turn)) % 4);
}

// The QR code's corners in the decoded image: read there, or read on the upright flat sheet and taken
// back through its turn and the flattening.
std::optional<std::array<cv::Point2f, 4>> qrOnDecoded(const SheetRead& sheet, const FlatSheet& flat) {
    if (sheet.qrOnSource) {
        return sheet.qrOnSource;
    }
    if (!sheet.qrOnFlat) {
        return std::nullopt;
    }
    return qrOnFlatTakenBack(sheet, flat.toFlat.inv());
}

// How far the QR code on the upright flat sheet lies from where the form prints it, the largest share
// of the sheet's width or height at any of its corners: a flat sheet cut out of an outline that took
// in the pages under it, or lost a side to a shadow, shows the code away from its printed place even
// where the form's marks still register the answers on it.
double qrOffset(const std::array<cv::Point2f, 4>& corners, cv::Size flat, const identity::PrintedForm& form) {
    const auto printed = identity::cornersOf(form.qr);
    const auto w = static_cast<float>(flat.width), h = static_cast<float>(flat.height);
    double worst = 0;
    for (std::size_t i = 0; i < printed.size(); ++i) {
        const cv::Point2f at = corners[i];
        worst = std::max({worst, std::abs(static_cast<double>(at.x / w - printed[i].x)),
                          std::abs(static_cast<double>(at.y / h - printed[i].y))});
    }
    return worst;
}

double qrOffsetOnFlat(const SheetRead& sheet, const identity::PrintedForm& form) {
    if (!sheet.qrOnFlat || sheet.flat.empty()) {
        return 0;
    }
    return qrOffset(*sheet.qrOnFlat, sheet.flat.size(), form);
}

// A reading on which most questions came out suspect found no answer sheet on that outline (the
// paper search took a page lying under or beside it).
bool foundLittle(const SheetRead& sheet, int questionCount) {
    return 4 * static_cast<long>(sheet.answers.suspects.size()) >= questionCount;
}

// Whether the first reading failed in a way another place may mend. A registered sheet is placed again
// only where its QR code shows the outline wrong; a page filling the frame (a scan) has no other
// outline to offer; a code that names none of our forms leaves nothing to register the answers on; a
// sheet without a code is tried elsewhere only where its first reading found little.
bool worthReadingElsewhere(const SheetRead& sheet, const PaperLocation& paper,
                           const std::optional<identity::PrintedForm>& form, int questionCount,
                           const EngineOptions& options) {
    if (paper.source == CornersSource::manual || (sheet.answersRegistered && coversFrame(paper.fractions))) {
        return false;
    }
    if (sheet.identity.qrCode) {
        return form &&
               !(sheet.answersRegistered && qrOffsetOnFlat(sheet, *form) <= options.paper.maxQrOffset);
    }
    return !sheet.answersRegistered && !coversFrame(paper.fractions) && foundLittle(sheet, questionCount);
}

struct Place {
    Quad corners;
    bool outline; // one of the paper search's outlines (else a page placed from the form's print)
    // Corners the form's print gave (else the paper's edges: an outline, or the first paper where the
    // print places the page about where it lies).
    bool fromPrint = false;
};

// Where the sheet is read again, in order: the page as its marks place it first, then with its far
// side tilted (a timing track fixes only its own side). Where the print places the page about where an
// outline has it, the outline is the finer of the two (fitted on the paper's edges all round) and is
// read on first; the other outlines come last.
std::vector<Place> placesToTry(const cv::Mat& grey, const SheetRead& sheet, const FlatSheet& flat,
                               const PaperLocation& paper, const std::optional<identity::PrintedForm>& form,
                               const EngineOptions& options) {
    const auto qr = form ? qrOnDecoded(sheet, flat) : std::nullopt;
    const auto located = qr ? locateFormOnImage(grey, *form, *qr, options.paper) : std::nullopt;
    std::vector<Quad> outlines =
        coversFrame(paper.fractions) ? std::vector<Quad>{}
                                     : otherOutlines(grey, paper.pixels, options.paper, paper.search.get());
    std::vector<Place> places;
    const double diagonal =
        std::max(cv::norm(paper.pixels[2] - paper.pixels[0]), cv::norm(paper.pixels[3] - paper.pixels[1]));
    if (located) {
        const auto agrees = [&](const Quad& q) {
            return cornerDistance(located->corners, q) <= options.paper.outlineAgreement * diagonal;
        };
        if (!sheet.answersRegistered && agrees(paper.pixels)) {
            places.push_back({paper.pixels, false, false});
        }
        for (auto it = outlines.begin(); it != outlines.end();) {
            if (agrees(*it)) {
                // Reported in the page's order, as the print places it.
                places.push_back({inOrderOf(*it, located->corners), true, false});
                it = outlines.erase(it);
            } else {
                ++it;
            }
        }
        places.push_back({located->corners, false, true});
        for (const Quad& guess : located->farSideGuesses) {
            places.push_back({guess, false, true});
        }
    }
    for (const Quad& q : outlines) {
        places.push_back({q, true, false});
    }
    return places;
}

struct Found {
    SheetRead sheet;
    FlatSheet flat;
    Place place;
};

void keep(SheetRead&& read, const Place& place, const cv::Mat& grey, PaperLocation& paper, SheetRead& sheet) {
    sheet = std::move(read);
    paper.pixels = place.corners;
    paper.fractions = toFractions(place.corners, grey.cols, grey.rows);
    paper.source = CornersSource::automatic;
    paper.fromPrint = place.fromPrint;
}

// Our form named by the sheet's code, read layout-free, its blocks not the printed ones where the code
// places them (or, with no code on the flat sheet, not as many as the exam needs).
bool blocksOffPrint(const SheetRead& sheet) {
    if (sheet.answersRegistered || !sheet.identity.qrCode) {
        return false;
    }
    const auto form = identity::printedFormFromQr(*sheet.identity.qrCode);
    // A flat sheet a little off the page (a bend, a corner clamped to the frame) may still show every
    // block the exam needs where the code places it: the search then numbered them right.
    return form && !blocksFollowPrint(sheet.answers, *form,
                                      static_cast<int>(sheet.answers.layout.questions.size()), sheet.qrOnFlat);
}

// Whether `reread` flagged or missed fewer questions than `first`: a code at its printed place on a page
// placed from the print that reads worse than the first reading is no better a page.
bool fewerSuspects(const SheetRead& reread, const SheetRead& first) {
    return reread.answers.suspects.size() < first.answers.suspects.size();
}

// The sheet read on each place in turn. Kept, in this order of preference:
//   1. the first reading whose answers register (on an outline, only where the QR code it shows, if
//      any, lies at its printed place): kept at once;
//   2. where the first reading was read off its print (a part of the page, or more than it), the first
//      reading whose blocks are the printed ones where its code puts them; else, without a code read
//      before, or read off its print and flagging fewer questions than it, the first reading on whose
//      flat sheet the QR code shows at its printed place; either even where its answers do not
//      register: it is the sheet (a corner of it may lie out of the frame), and a sheet whose code was
//      not read before is placed once more from that code (`readElsewhere` again);
//   3. without a code read before, the first outline on which most questions read clearly (a form not
//      of ours, or ours not guessed), over the first outline, on which little was found.
// Whether an outline's reading is passed over whatever else it reads: its flat sheet shows one of our
// forms' codes away from its printed place, and the first reading was not read off its print (so that
// the printed blocks alone could not make it the page). Told from the QR code on the flat sheet alone,
// before the rest of the reading is made.
bool outlinePassedOver(const Place& t, const FlatSheet& again, bool lost, bool offPrint,
                       const EngineOptions& options, SheetReadCache& cache) {
    if (!t.outline || offPrint) {
        return false;
    }
    const auto qr = qrOnFlatSheet(again.image, lost, cache);
    const auto named = qr ? identity::printedFormFromQr(qr->text) : std::nullopt;
    return named && !qr->text.empty() && qrOffset(qr->corners, qr->flatSize, *named) > options.paper.maxQrOffset;
}

bool keepFirstThatReads(const cv::Mat& grey, const CommandLine& command, const EngineOptions& options,
                        const FlatTuning& flatTuning, const FlatSheet& flat, const std::vector<Place>& places,
                        PaperLocation& paper, SheetRead& sheet, SheetReadCache& cache) {
    std::optional<Found> followed, coded, readable;
    const bool lost = !sheet.identity.qrCode;
    const bool offPrint = blocksOffPrint(sheet);
    for (const Place& t : places) {
        // The first paper's own corners give its flat sheet again, whose work is in the cache.
        FlatSheet again = t.corners == paper.pixels ? flat : flattenSheet(grey, t.corners, flatTuning);
        EngineOptions onFlat = options; // a page the frame cuts: only the blocks in the frame register
        onFlat.frameOnFlat = frameOnFlat(again, t.corners, grey.size());
        if (outlinePassedOver(t, again, lost, offPrint, onFlat, cache)) {
            continue;
        }
        // Without a code read, the decoded image is given again: the sheet may show its code, or be
        // one of our forms printed for this exam, on the flat sheet of the right outline.
        SheetRead reread = readSheet(again.image, lost ? grey : cv::Mat(), command.questions, command.choices,
                                     onFlat, sheet.identity.qrCode, &cache);
        const auto named = reread.qrOnFlat && reread.identity.qrCode
                               ? identity::printedFormFromQr(*reread.identity.qrCode)
                               : std::nullopt;
        const bool qrInPlace = named && qrOffsetOnFlat(reread, *named) <= options.paper.maxQrOffset;
        // A place whose reading finds the printed blocks where its code puts them is the page too,
        // though the code shows a little off its place there (a corner square missed leaves the fit a
        // little off; an outline took in a strip of the page underneath).
        const bool followsPrint = offPrint && named && !reread.answersRegistered && !blocksOffPrint(reread);
        if (t.outline && named && !qrInPlace && !followsPrint) {
            continue;
        }
        if (reread.answersRegistered) {
            keep(std::move(reread), t, grey, paper, sheet);
            return true;
        }
        if (followsPrint && !followed) {
            followed.emplace(Found{std::move(reread), std::move(again), t});
        } else if ((lost || (offPrint && fewerSuspects(reread, sheet))) && qrInPlace && !coded) {
            coded.emplace(Found{std::move(reread), std::move(again), t});
        } else if (lost && t.outline && !readable && !foundLittle(reread, command.questions)) {
            readable.emplace(Found{std::move(reread), std::move(again), t});
        }
    }
    if (followed) {
        coded = std::move(followed);
    }
    if (coded) {
        keep(std::move(coded->sheet), coded->place, grey, paper, sheet);
        if (lost) {
            readElsewhere(grey, command, options, flatTuning, coded->flat, paper, sheet, cache);
        }
        return true;
    }
    if (readable) {
        keep(std::move(readable->sheet), readable->place, grey, paper, sheet);
        return true;
    }
    return false;
}

} // namespace

std::array<cv::Point2f, 4> qrOnFlatTakenBack(const SheetRead& sheet, const cv::Matx33d& back) {
    std::array<cv::Point2f, 4> out;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const cv::Point2f unturned =
            identity::uprightPoint((*sheet.qrOnFlat)[i], sheet.flat.size(), undoing(sheet.turn));
        out[i] = mapPoint(back, unturned);
    }
    return out;
}

bool readOffItsPrint(const SheetRead& sheet, const PaperLocation& paper, const EngineOptions& options) {
    if (!blocksOffPrint(sheet)) {
        return false;
    }
    const auto form = identity::printedFormFromQr(*sheet.identity.qrCode);
    // The flat sheet is the page where its code shows at its printed place and the page lies wholly in
    // the frame: blocks other than the printed ones are then a form that carries another's code, which
    // the search reads as it would any sheet. On a page placed from the code itself the code shows in
    // place whatever was cut out (a corner square mistaken on a tilted page stretches the rest of it),
    // and blocks away from their print say the placement is wrong as much as the form is another's.
    const bool codeOff =
        paper.fromPrint || !sheet.qrOnFlat || qrOffsetOnFlat(sheet, *form) > options.paper.maxQrOffset;
    const bool pageCut = !coversFrame(paper.fractions) &&
                         cornerOnFrameEdge(paper.fractions, static_cast<float>(options.paper.frameSnapFraction));
    return codeOff || pageCut;
}

bool readOnACutPage(const SheetRead& sheet, const PaperLocation& paper, const EngineOptions& options) {
    if (sheet.answersRegistered || paper.source != CornersSource::automatic || coversFrame(paper.fractions)) {
        return false;
    }
    if (sheet.identity.qrCode && identity::printedFormFromQr(*sheet.identity.qrCode)) {
        return false; // the code's own place tells (readOffItsPrint)
    }
    // Where every question was found, the blocks seen hold the whole exam: a page cut at its margin, or
    // a form printing more than the exam asks. Questions not found on a cut page say that more of it
    // lies past the frame, and before the blocks seen as well as after them.
    const auto& slots = sheet.answers.layout.questions;
    const bool questionsMissing =
        std::any_of(slots.begin(), slots.end(), [](const QuestionSlot& slot) { return slot.grid < 0; });
    return questionsMissing &&
           sideOnFrameEdge(paper.fractions, static_cast<float>(options.paper.frameSnapFraction));
}

bool readElsewhere(const cv::Mat& grey, const CommandLine& command, const EngineOptions& options,
                   const FlatTuning& flatTuning, const FlatSheet& flat, PaperLocation& paper,
                   SheetRead& sheet, SheetReadCache& cache) {
    const auto form =
        sheet.identity.qrCode ? identity::printedFormFromQr(*sheet.identity.qrCode) : std::nullopt;
    if (!worthReadingElsewhere(sheet, paper, form, command.questions, options)) {
        return false;
    }
    const std::vector<Place> places = placesToTry(grey, sheet, flat, paper, form, options);
    return keepFirstThatReads(grey, command, options, flatTuning, flat, places, paper, sheet, cache);
}

} // namespace bubblescope
