#include "bubblescope/run/forms_in_frame.h"

#include "bubblescope/forms/forms.h"
#include "bubblescope/marks/marks.h"
#include "bubblescope/run/read_elsewhere.h"
#include "identity/orientation.h"
#include "identity/printed_layout.h"
#include "identity/qr_finder_scan.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <utility>

namespace bubblescope {

namespace {

cv::Point2f centreOf(const std::array<cv::Point2f, 4>& q) {
    return (q[0] + q[1] + q[2] + q[3]) * 0.25f;
}

double sideOf(const std::array<cv::Point2f, 4>& q) {
    double sum = 0;
    for (std::size_t i = 0; i < q.size(); ++i) {
        sum += cv::norm(q[(i + 1) % q.size()] - q[i]);
    }
    return sum / static_cast<double>(q.size());
}

bool inside(const Quad& quad, cv::Point2f p) {
    const std::vector<cv::Point2f> contour(quad.begin(), quad.end());
    return cv::pointPolygonTest(contour, p, false) > 0;
}

// The share of the smaller of two pages that the other covers (their outlines' common area).
double overlapShare(const Quad& a, const Quad& b) {
    const std::vector<cv::Point2f> pa(a.begin(), a.end()), pb(b.begin(), b.end());
    const double smaller = std::min(std::abs(cv::contourArea(pa)), std::abs(cv::contourArea(pb)));
    if (smaller <= 0) {
        return 0;
    }
    std::vector<cv::Point2f> common;
    return std::abs(cv::intersectConvexConvex(pa, pb, common, true)) / smaller;
}

// Every corner at least `margin` of the frame's width and height inside it: a page cut by the frame
// may go on past it, and what is there is not seen.
bool wholeInFrame(const Quad& corners, cv::Size frame, double margin) {
    const double mx = margin * frame.width, my = margin * frame.height;
    return std::all_of(corners.begin(), corners.end(), [&](cv::Point2f p) {
        return p.x >= mx && p.y >= my && p.x <= frame.width - 1 - mx && p.y <= frame.height - 1 - my;
    });
}

bool namesOurForm(const std::string& text) {
    return identity::printedFormFromQr(text).has_value();
}

} // namespace

std::optional<std::array<cv::Point2f, 4>> readCodeOnFrame(const SheetRead& sheet, const PaperLocation& paper) {
    if (sheet.qrOnSource) {
        return sheet.qrOnSource;
    }
    if (!sheet.qrOnFlat || sheet.flat.empty()) {
        return std::nullopt;
    }
    // The flat sheet before it was turned upright, then back onto the outline it was cut from.
    const bool quarter = sheet.turn == identity::Turn::quarter || sheet.turn == identity::Turn::threeQuarters;
    const cv::Size cut = quarter ? cv::Size(sheet.flat.rows, sheet.flat.cols) : sheet.flat.size();
    const std::array<cv::Point2f, 4> rect = {cv::Point2f(0, 0), cv::Point2f(static_cast<float>(cut.width), 0),
                                             cv::Point2f(static_cast<float>(cut.width), static_cast<float>(cut.height)),
                                             cv::Point2f(0, static_cast<float>(cut.height))};
    return qrOnFlatTakenBack(sheet, cv::getPerspectiveTransform(rect.data(), paper.pixels.data()));
}

std::vector<identity::QrReading> otherFormCodes(const cv::Mat& grey, const std::array<cv::Point2f, 4>& known,
                                                const OtherFormsTuning& tuning) {
    std::vector<identity::QrReading> found;
    const double side = sideOf(known);
    if (grey.empty() || side <= 0) {
        return found;
    }
    // A finder pattern is 7 of our code's 29 to 33 modules across.
    const double patternSize = side * 7.0 / 31.0;
    // The patterns are looked for on a copy reduced to where the smallest admitted is scanPatternPixels across
    // (every photo pays for this look, and most hold one sheet), the code then decoded at full size.
    const double reduce = std::min(1.0, tuning.scanPatternPixels * tuning.patternSizeRatio / patternSize);
    cv::Mat small = grey;
    if (reduce < 1.0) {
        cv::resize(grey, small, cv::Size(), reduce, reduce, cv::INTER_AREA);
    }
    identity::FinderScanTuning scan;
    scan.minPatternPixels = std::max(
        scan.minPatternPixels, static_cast<int>(std::floor(0.9 * patternSize * reduce / tuning.patternSizeRatio)));
    std::vector<identity::FinderPattern> patterns = identity::findFinderPatterns(small, scan);
    for (auto& f : patterns) {
        f.centre = f.centre * static_cast<float>(1.0 / reduce);
        f.size = static_cast<float>(f.size / reduce);
    }
    const std::vector<cv::Point2f> knownContour(known.begin(), known.end());
    const auto awayFrom = [&](const std::vector<cv::Point2f>& code, cv::Point2f p) {
        // Inside the code or within a pattern's width of its outline: one of its own patterns.
        return cv::pointPolygonTest(code, p, true) < -patternSize;
    };
    std::erase_if(patterns, [&](const identity::FinderPattern& f) {
        return f.size > patternSize * tuning.patternSizeRatio || !awayFrom(knownContour, f.centre);
    });
    // Patterns within reach of each other, one code's at most. A filled bubble in its ring passes for a
    // pattern too, and a grid of answers gives groups of many: a code shows its three (a fourth where one
    // split), so larger groups are passed over, and only the first few groups are decoded at all.
    const double reach = tuning.groupReach * side;
    std::vector<std::vector<identity::FinderPattern>> groups;
    while (!patterns.empty()) {
        std::vector<identity::FinderPattern> group, rest;
        const cv::Point2f seed = patterns.front().centre;
        for (const auto& f : patterns) {
            (cv::norm(f.centre - seed) <= reach ? group : rest).push_back(f);
        }
        patterns = std::move(rest);
        const auto n = static_cast<int>(group.size());
        if (n >= tuning.minGroupPatterns && n <= tuning.maxGroupPatterns) {
            groups.push_back(std::move(group));
        }
    }
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        return std::abs(static_cast<int>(a.size()) - 3) < std::abs(static_cast<int>(b.size()) - 3);
    });
    if (static_cast<int>(groups.size()) > tuning.maxDecodedGroups) {
        groups.resize(static_cast<std::size_t>(tuning.maxDecodedGroups));
    }
    std::vector<std::vector<cv::Point2f>> seen{knownContour};
    for (const auto& group : groups) {
        if (static_cast<int>(found.size()) >= tuning.maxOtherCodes) {
            break;
        }
        const bool ofASeenCode = std::any_of(seen.begin(), seen.end(), [&](const auto& code) {
            return !awayFrom(code, group.front().centre);
        });
        if (ofASeenCode) {
            continue;
        }
        cv::Rect2f box(group.front().centre, cv::Size2f(0, 0));
        for (const auto& f : group) {
            box |= cv::Rect2f(f.centre, cv::Size2f(1, 1));
        }
        const auto margin = static_cast<float>(tuning.patchMargin * side);
        const cv::Rect patch = cv::Rect(cv::Point(static_cast<int>(box.x - margin), static_cast<int>(box.y - margin)),
                                        cv::Point(static_cast<int>(box.br().x + margin),
                                                  static_cast<int>(box.br().y + margin))) &
                               cv::Rect(0, 0, grey.cols, grey.rows);
        if (patch.width < 8 || patch.height < 8) {
            continue;
        }
        auto code = identity::decodeQrOnce(grey(patch), true);
        if (!code || !namesOurForm(code->text)) {
            continue;
        }
        for (auto& c : code->corners) {
            c += cv::Point2f(static_cast<float>(patch.x), static_cast<float>(patch.y));
        }
        const bool again = std::any_of(seen.begin(), seen.end(), [&](const auto& known) {
            return !awayFrom(known, code->centre());
        });
        if (again) {
            continue;
        }
        seen.emplace_back(code->corners.begin(), code->corners.end());
        found.push_back(std::move(*code));
    }
    return found;
}

bool FormsInFrame::readPageInDoubt() const {
    if (!several()) {
        return false;
    }
    const bool otherClean = std::any_of(others.begin(), others.end(), [](const FramePage& p) { return p.clean; });
    return !readPageClean || otherClean;
}

FormsInFrame formsInFrame(const cv::Mat& grey, const SheetRead& sheet, const PaperLocation& paper,
                          const EngineOptions& options) {
    FormsInFrame out;
    const auto readCode = readCodeOnFrame(sheet, paper);
    if (!readCode) {
        return out;
    }
    for (auto& code : otherFormCodes(grey, *readCode, options.otherForms)) {
        FramePage page;
        page.qr = code.corners;
        page.qrText = std::move(code.text);
        const auto form = identity::printedFormFromQr(page.qrText);
        if (form) {
            if (const auto located = locateFormOnImage(grey, *form, page.qr, options.paper)) {
                page.corners = located->corners;
            }
        }
        out.others.push_back(std::move(page));
    }
    if (out.others.empty()) {
        return out;
    }
    // Each page's own code lies on it; any other code lying on it is a sheet over it (or under it, shown
    // through a hole the photo cannot tell from a cover): the page is not uncovered.
    std::vector<cv::Point2f> codes{centreOf(*readCode)};
    for (const auto& p : out.others) {
        codes.push_back(centreOf(p.qr));
    }
    const auto clean = [&](const Quad& corners, std::size_t own) {
        if (!wholeInFrame(corners, grey.size(), options.otherForms.wholeMargin)) {
            return false;
        }
        for (std::size_t i = 0; i < codes.size(); ++i) {
            if (i != own && inside(corners, codes[i])) {
                return false;
            }
        }
        return true;
    };
    out.readPageClean = clean(paper.pixels, 0);
    for (std::size_t i = 0; i < out.others.size(); ++i) {
        FramePage& p = out.others[i];
        p.clean = p.corners && clean(*p.corners, i + 1);
        // Two pages that overlap cannot both lie uncovered. Where the page read is whole, no other code
        // lies on it and its answers registered on their printed rings, its print shows where its
        // answers are: the other page is the one under it (a sheet of the pile beneath).
        if (p.clean && out.readPageClean && sheet.answersRegistered &&
            overlapShare(paper.pixels, *p.corners) > options.otherForms.coveredShare) {
            p.clean = false;
        }
    }
    const auto cleanCount = std::count_if(out.others.begin(), out.others.end(), [](const FramePage& p) { return p.clean; });
    if (!out.readPageClean && cleanCount == 1) {
        out.meantOther = static_cast<std::size_t>(
            std::find_if(out.others.begin(), out.others.end(), [](const FramePage& p) { return p.clean; }) -
            out.others.begin());
    }
    return out;
}

std::string settleFormsInFrame(const cv::Mat& grey, const CommandLine& command, const EngineOptions& options,
                               const FlatTuning& flatTuning, PaperLocation& paper, SheetRead& sheet) {
    if (paper.source == CornersSource::manual || coversFrame(paper.fractions) || !sheet.identity.qrCode) {
        return {};
    }
    const FormsInFrame forms = formsInFrame(grey, sheet, paper, options);
    if (!forms.readPageInDoubt()) {
        return {};
    }
    if (forms.meantOther) {
        const FramePage& meant = forms.others[*forms.meantOther];
        const FlatSheet flat = flattenSheet(grey, *meant.corners, flatTuning);
        SheetRead reread =
            readSheet(flat.image, cv::Mat(), command.questions, command.choices, options, meant.qrText);
        if (reread.answersRegistered) {
            sheet = std::move(reread);
            paper.pixels = *meant.corners;
            paper.fractions = toFractions(*meant.corners, grey.cols, grey.rows);
            paper.source = CornersSource::automatic;
            paper.fromPrint = true;
            return {};
        }
    }
    flagEveryAnswer(sheet.answers);
    identity::flagEveryMarkedField(sheet.identity);
    return kSeveralFormsMessage;
}

} // namespace bubblescope
