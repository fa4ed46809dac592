#include "bubblescope/forms/fill_registration.h"

#include "bubblescope/forms/block_registration.h"
#include "bubblescope/forms/registration_marks.h"
#include "bubblescope/forms/smear_restoration.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <set>

namespace bubblescope {

using identity::PrintedForm;

namespace {

// A 1-bit scan keeps only the resampling's edges between black and white.
constexpr double kMaxMidGreyShare = 0.25;
// Rings this faint (grey levels, the median bubble's at the best small move) are gone or broken up
// by the scanner's threshold; a 1-bit scan that kept its rings shows several times more.
constexpr double kMaxRingContrast = 12.0;
// The registration marks: at least this share of the timing track's dashes (or all four corner
// squares), and their distances to where the page puts them under these shares of the bubble's
// diameter (the largest one, and the mean).
constexpr double kMinTimingShare = 0.8;
constexpr double kMaxMarkResidual = 0.35;
constexpr double kMaxMeanMarkResidual = 0.15;
// A clearly filled bubble: this share of its inner disc dark, one blob of about a bubble's size.
constexpr double kFilledShare = 0.75;
constexpr double kMinBlobArea = 0.6, kMaxBlobArea = 1.5; // shares of the printed disc's area
constexpr double kMaxBlobSpan = 1.35;                    // shares of the diameter, either way
// Ink over this share of a bubble's disc (to just past its printed edge) is a mark of some kind; a
// 1-bit scan's specks stay under about half of it.
constexpr double kStrayInkShare = 0.02;
constexpr double kInkReach = 1.1; // shares of the radius
// Per block: at least this many clearly filled marks; the fitted move under this share of a pitch;
// every filled mark's centroid within this share of the diameter of its moved place, and their
// root mean square within the second.
constexpr int kMinFilledPerBlock = 5;
constexpr double kMaxBlockMove = 0.25;
constexpr double kMaxCentroidOff = 0.3;
constexpr double kMaxCentroidRms = 0.15;
// On a photo: ink is darker than this share of the paper's level around it, the paper's level taken
// over this many bubble diameters.
constexpr double kInkShareOfPaper = 0.6;
constexpr double kPaperReach = 3.0;
// Drift along the rows is fitted only on marks spanning this share of the block's rows.
constexpr double kMinRowSpanForDrift = 0.5;
// On a photo whose rings are gone, at least this share of the sheet's answer rows pinned by a clearly
// filled mark at its place. A student answers most questions, and on the true place most answered
// rows show their fill; a layout laid over another one (a guessed form whose blocks lie elsewhere)
// finds a handful of fills per block where the two happen to line up, which each block's own fit
// cannot tell from a sheet left mostly blank.
constexpr double kMinPinnedRowShare = 0.4;

// The dark blob under a bubble's place: its centroid, when it is a clearly filled bubble.
std::optional<cv::Point2f> filledCentroid(const cv::Mat& dark, cv::Point2f at, float diameter) {
    const float r = diameter / 2;
    const int half = static_cast<int>(std::ceil(diameter));
    const cv::Rect window = cv::Rect(static_cast<int>(std::lround(at.x)) - half,
                                     static_cast<int>(std::lround(at.y)) - half, 2 * half + 1, 2 * half + 1) &
                            cv::Rect(0, 0, dark.cols, dark.rows);
    if (window.width < half || window.height < half) {
        return std::nullopt;
    }
    const cv::Mat cut = dark(window);
    // The inner disc, 0.8 of the radius: a fill needs not reach the ring's edge.
    int inside = 0, darkInside = 0;
    const float inner = 0.8f * r;
    for (int y = 0; y < cut.rows; ++y) {
        for (int x = 0; x < cut.cols; ++x) {
            const float dx = static_cast<float>(x + window.x) - at.x,
                        dy = static_cast<float>(y + window.y) - at.y;
            if (dx * dx + dy * dy <= inner * inner) {
                ++inside;
                darkInside += cut.at<uchar>(y, x) != 0;
            }
        }
    }
    if (inside == 0 || darkInside < kFilledShare * inside) {
        return std::nullopt;
    }
    cv::Mat labels, stats, centroids;
    cv::connectedComponentsWithStats(cut, labels, stats, centroids, 8);
    const cv::Point local(static_cast<int>(std::lround(at.x)) - window.x,
                          static_cast<int>(std::lround(at.y)) - window.y);
    if (!cv::Rect(0, 0, cut.cols, cut.rows).contains(local)) {
        return std::nullopt;
    }
    const int label = labels.at<int>(local);
    if (label == 0) {
        return std::nullopt;
    }
    const double area = stats.at<int>(label, cv::CC_STAT_AREA);
    const double disc = CV_PI * r * r;
    const int width = stats.at<int>(label, cv::CC_STAT_WIDTH),
              height = stats.at<int>(label, cv::CC_STAT_HEIGHT);
    const int left = stats.at<int>(label, cv::CC_STAT_LEFT), top = stats.at<int>(label, cv::CC_STAT_TOP);
    // A blob cut by the window's edge is joined to something beside the bubble.
    const bool touchesEdge = left == 0 || top == 0 || left + width >= cut.cols || top + height >= cut.rows;
    if (touchesEdge || area < kMinBlobArea * disc || area > kMaxBlobArea * disc ||
        width > kMaxBlobSpan * diameter || height > kMaxBlobSpan * diameter) {
        return std::nullopt;
    }
    return cv::Point2f(static_cast<float>(centroids.at<double>(label, 0)) + static_cast<float>(window.x),
                       static_cast<float>(centroids.at<double>(label, 1)) + static_cast<float>(window.y));
}

// Which of the form's registration marks may vouch for the page: any (the timing track, or all four
// corner squares), or the timing track alone, whose dashes pin each row where it is printed; four
// corner squares fit any homography exactly and say nothing of a bend between them. On a photo of a
// form without a timing track the four corner squares vouch together with the blocks laid on their
// rings (`cornersAndRings`): each of those, and at least one, lying where the page puts it (within
// the move a block on its fills may make) says the page holds between the squares, as it would not
// on a bent page.
enum class Vouching { anyMarks, timingTrack, cornersAndRings };

// The registration marks found near where `page` puts them: enough of them, all close.
bool marksAgree(const cv::Mat& grey, const PrintedForm& form, const PageMapping& page, float diameter,
                Vouching vouching) {
    const PointPairs corners = findCornerMarks(grey, form, page);
    const PointPairs timing = findTimingMarks(grey, form, page);
    const bool enoughTiming =
        !form.timingMarks.empty() && static_cast<double>(timing.from.size()) >=
                                         kMinTimingShare * static_cast<double>(form.timingMarks.size());
    const bool allCorners = !form.cornerMarks.empty() && corners.from.size() == form.cornerMarks.size();
    if (!enoughTiming && (vouching == Vouching::timingTrack || !allCorners)) {
        return false;
    }
    PointPairs all = timing;
    all.append(corners);
    double worst = 0, sum = 0;
    for (std::size_t i = 0; i < all.from.size(); ++i) {
        const double off = cv::norm(mapPoint(page, all.from[i]) - all.to[i]);
        worst = std::max(worst, off);
        sum += off;
    }
    const double mean = sum / static_cast<double>(all.from.size());
    return worst <= kMaxMarkResidual * diameter && mean <= kMaxMeanMarkResidual * diameter;
}

// One block's places moved by what its filled marks show; none when they do not show it clearly.
// `pinnedRows` counts the block's rows holding a clearly filled mark.
std::optional<std::vector<cv::Point2f>> placeOnFills(const cv::Mat& dark,
                                                     const std::vector<cv::Point2f>& mapped, int rows,
                                                     int cols, float diameter, cv::Point2f pitch,
                                                     int& pinnedRows) {
    std::vector<int> rowOf;
    std::vector<cv::Point2f> offsets;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const cv::Point2f at = mapped[static_cast<std::size_t>(r * cols + c)];
            if (const auto centroid = filledCentroid(dark, at, diameter)) {
                rowOf.push_back(r);
                offsets.push_back(*centroid - at);
            }
        }
    }
    const int n = static_cast<int>(offsets.size());
    pinnedRows = static_cast<int>(std::set<int>(rowOf.begin(), rowOf.end()).size());
    if (n < kMinFilledPerBlock) {
        return std::nullopt;
    }
    // offset(row) = a + b * (row - mean row); b only where the marks span enough rows to tell it.
    const auto [lo, hi] = std::minmax_element(rowOf.begin(), rowOf.end());
    const bool drift = rows > 1 && (*hi - *lo) >= kMinRowSpanForDrift * (rows - 1);
    double meanRow = 0;
    cv::Point2d meanOff(0, 0);
    for (int i = 0; i < n; ++i) {
        meanRow += rowOf[static_cast<std::size_t>(i)];
        meanOff += cv::Point2d(offsets[static_cast<std::size_t>(i)]);
    }
    meanRow /= n;
    meanOff *= 1.0 / n;
    cv::Point2d slope(0, 0);
    if (drift) {
        double var = 0;
        for (int i = 0; i < n; ++i) {
            const double dr = rowOf[static_cast<std::size_t>(i)] - meanRow;
            var += dr * dr;
            slope += dr * (cv::Point2d(offsets[static_cast<std::size_t>(i)]) - meanOff);
        }
        slope *= var > 0 ? 1.0 / var : 0.0;
    }
    const auto moveAt = [&](double row) { return meanOff + slope * (row - meanRow); };
    double worst = 0, squares = 0;
    for (int i = 0; i < n; ++i) {
        const double off = cv::norm(cv::Point2d(offsets[static_cast<std::size_t>(i)]) -
                                    moveAt(rowOf[static_cast<std::size_t>(i)]));
        worst = std::max(worst, off);
        squares += off * off;
    }
    const double rms = std::sqrt(squares / n);
    double largestMove = 0;
    for (const double row : {0.0, static_cast<double>(rows - 1)}) {
        const cv::Point2d m = moveAt(row);
        largestMove = std::max({largestMove, std::abs(m.x) / pitch.x, std::abs(m.y) / pitch.y});
    }
    if (largestMove > kMaxBlockMove || worst > kMaxCentroidOff * diameter ||
        rms > kMaxCentroidRms * diameter) {
        return std::nullopt;
    }
    std::vector<cv::Point2f> placed;
    placed.reserve(mapped.size());
    for (int r = 0; r < rows; ++r) {
        const cv::Point2d m = moveAt(r);
        for (int c = 0; c < cols; ++c) {
            placed.push_back(mapped[static_cast<std::size_t>(r * cols + c)] +
                             cv::Point2f(static_cast<float>(m.x), static_cast<float>(m.y)));
        }
    }
    return placed;
}

double inkShare(const cv::Mat& grey, cv::Point2f at, float radius) {
    const float reach = static_cast<float>(kInkReach) * radius;
    const int x0 = std::max(0, static_cast<int>(std::floor(at.x - reach)));
    const int y0 = std::max(0, static_cast<int>(std::floor(at.y - reach)));
    const int x1 = std::min(grey.cols - 1, static_cast<int>(std::ceil(at.x + reach)));
    const int y1 = std::min(grey.rows - 1, static_cast<int>(std::ceil(at.y + reach)));
    int inside = 0, ink = 0;
    for (int y = y0; y <= y1; ++y) {
        const uchar* row = grey.ptr<uchar>(y);
        for (int x = x0; x <= x1; ++x) {
            const float dx = static_cast<float>(x) - at.x, dy = static_cast<float>(y) - at.y;
            if (dx * dx + dy * dy <= reach * reach) {
                ++inside;
                ink += row[x] < 128;
            }
        }
    }
    return inside > 0 ? static_cast<double>(ink) / inside : 0.0;
}

} // namespace

void flagInkBesideTheMarks(AnswerReading& reading, const cv::Mat& flatGrey, const PrintedPlaces& places) {
    const std::size_t count = std::min(reading.decisions.size(), places.questions.size());
    for (std::size_t q = 0; q < count; ++q) {
        QuestionDecision& decision = reading.decisions[q];
        if (decision.suspect != SuspectKind::none) {
            continue;
        }
        const auto& centres = places.questions[q];
        for (std::size_t c = 0; c < centres.size(); ++c) {
            if (decision.choice && static_cast<std::size_t>(*decision.choice) == c) {
                continue;
            }
            if (inkShare(flatGrey, centres[c], places.ringDiameter / 2) > kStrayInkShare) {
                decision.suspect = SuspectKind::ambiguous;
                decision.choices.push_back(static_cast<int>(c));
            }
        }
        if (decision.suspect != SuspectKind::none && decision.choice) {
            decision.choices.push_back(*decision.choice);
        }
        std::sort(decision.choices.begin(), decision.choices.end());
    }
    reading.suspects.clear();
    for (std::size_t q = 0; q < reading.decisions.size(); ++q) {
        const auto& d = reading.decisions[q];
        if (d.suspect != SuspectKind::none) {
            reading.suspects.push_back({static_cast<int>(q), d.suspect, d.choices, d.levels});
        }
    }
}

double midGreyShare(const cv::Mat& grey) {
    int histSize = 256;
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    cv::Mat hist;
    cv::calcHist(&grey, 1, nullptr, cv::Mat(), hist, 1, &histSize, ranges);
    double ink = 0, mid = 0;
    for (int v = 0; v < 192; ++v) {
        const double count = hist.at<float>(v);
        ink += count;
        mid += v >= 64 ? count : 0;
    }
    return ink > 0 ? mid / ink : 1.0;
}

namespace {

// A block laid on its rings, on average, within kMaxBlockMove of a pitch (either way) of where the
// page puts it: no farther than a block on its fills may move.
bool laidNearThePage(const std::vector<cv::Point2f>& placed, const std::vector<cv::Point2f>& mapped,
                     cv::Point2f pitch) {
    cv::Point2f move(0, 0);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        move += placed[i] - mapped[i];
    }
    move *= 1.0f / static_cast<float>(std::max<std::size_t>(1, placed.size()));
    return std::abs(move.x) <= kMaxBlockMove * pitch.x && std::abs(move.y) <= kMaxBlockMove * pitch.y;
}

// A block laid on its own printed rings where they are seen (near the page's place, else farther off);
// none where they are not.
std::optional<std::vector<cv::Point2f>> blockOnItsRings(const RingImage& rings, const PrintedForm& form,
                                                        const identity::PrintedBlock& block,
                                                        const PageMapping& page) {
    const auto printed = identity::blockCentres(form, block);
    auto placed = placeBlock(rings, printed, form.answerDiameter / 2, form.answerPitch, page);
    if (!placed) {
        placed = placeBlockFarther(rings, printed, form.answerDiameter / 2, form.answerPitch, page);
    }
    if (!placed) {
        return std::nullopt;
    }
    return rowAfterRow(*placed);
}

// Which blocks may be laid on their fills: all of them (a 1-bit scan: rings are gone everywhere, or
// the sheet is not one), or only those whose rings are not seen, each other block laid on its rings
// (a photo whose smear or size loses the rings of some blocks and not of others: a block whose rings
// show is laid on them, a block whose rings do not is laid on its fills).
enum class FillsFor { everyBlock, blocksWithoutRings };

// The answer places from `page` moved block by block onto the clearly filled marks of `dark` (the ink
// mask), where no block shows rings (or, as `fillsFor` says, the blocks that show them are laid on
// them) and the marks `vouching` names agree with the page.
std::optional<PrintedPlaces> placedOnFills(const cv::Mat& flatGrey, const cv::Mat& dark,
                                           const RingImage& rings, const PrintedForm& form,
                                           const PageMapping& page, int questionCount, Vouching vouching,
                                           FillsFor fillsFor) {
    PrintedPlaces out;
    out.page = page;
    out.ringDiameter = printedRingDiameter(form, page);
    const float diameter = out.ringDiameter;
    if (diameter < 6) {
        return std::nullopt;
    }
    if (!marksAgree(flatGrey, form, page, diameter, vouching)) {
        return std::nullopt;
    }
    out.questions.resize(form.questions.size());
    int rowsPlaced = 0, rowsPinned = 0, blocksOnRings = 0;
    for (const auto& block : form.blocks) {
        if (block.firstQuestion >= questionCount || block.rows < 1) {
            continue;
        }
        std::vector<cv::Point2f> mapped;
        int cols = -1;
        for (int r = 0; r < block.rows; ++r) {
            const auto& centres = form.questions[static_cast<std::size_t>(block.firstQuestion + r)].centres;
            if (cols >= 0 && static_cast<int>(centres.size()) != cols) {
                return std::nullopt;
            }
            cols = static_cast<int>(centres.size());
            for (const auto& c : centres) {
                mapped.push_back(mapPoint(page, c));
            }
        }
        if (cols < 1) {
            return std::nullopt;
        }
        const cv::Point2f first = mapped.front();
        const cv::Point2f pitch(
            cols > 1 ? static_cast<float>(cv::norm(mapped[1] - first)) : 2 * diameter,
            block.rows > 1 ? static_cast<float>(cv::norm(mapped[static_cast<std::size_t>(cols)] - first))
                           : 2 * diameter);
        if (fillsFor == FillsFor::blocksWithoutRings) {
            if (const auto onRings = blockOnItsRings(rings, form, block, page);
                onRings && onRings->size() == mapped.size()) {
                if (vouching == Vouching::cornersAndRings && !laidNearThePage(*onRings, mapped, pitch)) {
                    return std::nullopt;
                }
                ++blocksOnRings;
                for (int r = 0; r < block.rows; ++r) {
                    out.questions[static_cast<std::size_t>(block.firstQuestion + r)].assign(
                        onRings->begin() + r * cols, onRings->begin() + (r + 1) * cols);
                }
                continue;
            }
        }
        // Rings seen here are the ring registration's to judge: this is only for rings that are gone,
        // or (on a photo) for a block whose rings the ring registration has just refused to lay it on
        // (a smear along its rows dims its last column beside the frame), which its fills may place.
        const cv::Point2f shift = bestRingShift(rings, mapped, diameter / 2, 0.45f * pitch, 0.1f * pitch.y);
        // The median bubble: the filled ones show a ring's edge at their rim whether rings are printed
        // or not.
        std::vector<double> contrast;
        for (const auto& p : mapped) {
            contrast.push_back(ringContrast(rings, p + shift, diameter / 2));
        }
        std::nth_element(contrast.begin(),
                         contrast.begin() + static_cast<std::ptrdiff_t>(contrast.size() / 2), contrast.end());
        const double ringsThere = contrast[contrast.size() / 2];
        if (fillsFor == FillsFor::everyBlock && ringsThere > kMaxRingContrast) {
            return std::nullopt;
        }
        int pinned = 0;
        const auto placed = placeOnFills(dark, mapped, block.rows, cols, diameter, pitch, pinned);
        if (!placed) {
            return std::nullopt;
        }
        rowsPlaced += block.rows;
        rowsPinned += pinned;
        for (int r = 0; r < block.rows; ++r) {
            out.questions[static_cast<std::size_t>(block.firstQuestion + r)].assign(
                placed->begin() + r * cols, placed->begin() + (r + 1) * cols);
        }
    }
    if (vouching == Vouching::cornersAndRings && blocksOnRings == 0) {
        return std::nullopt;
    }
    if (vouching != Vouching::anyMarks &&
        static_cast<double>(rowsPinned) < kMinPinnedRowShare * static_cast<double>(rowsPlaced)) {
        return std::nullopt;
    }
    return out;
}

} // namespace

std::optional<PrintedPlaces> registerAnswersOnFills(const cv::Mat& flatGrey, const RingImage& rings,
                                                    const PrintedForm& form, const PageMapping& page,
                                                    int questionCount) {
    if (flatGrey.empty() || flatGrey.type() != CV_8UC1 || form.questions.empty() || form.blocks.empty()) {
        return std::nullopt;
    }
    const double mid = midGreyShare(flatGrey);
    if (mid > kMaxMidGreyShare) {
        return std::nullopt;
    }
    cv::Mat dark;
    cv::threshold(flatGrey, dark, 127, 255, cv::THRESH_BINARY_INV);
    auto places =
        placedOnFills(flatGrey, dark, rings, form, page, questionCount, Vouching::anyMarks, FillsFor::everyBlock);
    if (places) {
        places->onFills = true;
    }
    return places;
}

namespace {

std::optional<PrintedPlaces> onPhotoFills(const cv::Mat& flatGrey, const RingImage& rings, const PrintedForm& form,
                                          const PageMapping& page, int questionCount) {
    // Ink is what is clearly darker than the paper around it, whatever the light falling there: the
    // paper's level is the brightest grey within a few bubbles, smoothed.
    const float diameter = printedRingDiameter(form, page);
    const int reach = std::max(3, static_cast<int>(std::lround(kPaperReach * diameter)) | 1);
    cv::Mat paper;
    cv::dilate(flatGrey, paper, cv::getStructuringElement(cv::MORPH_RECT, {reach, reach}));
    cv::blur(paper, paper, {reach, reach});
    cv::Mat grey, level, dark;
    flatGrey.convertTo(grey, CV_32F);
    paper.convertTo(level, CV_32F, kInkShareOfPaper);
    cv::compare(grey, level, dark, cv::CMP_LT);
    // The grey marks are read as on any photo (`onFills` is for a 1-bit scan's bare bubbles).
    return placedOnFills(flatGrey, dark, rings, form, page, questionCount,
                         form.timingMarks.empty() ? Vouching::cornersAndRings : Vouching::timingTrack,
                         FillsFor::blocksWithoutRings);
}

// The answer blocks' area on the flat sheet, a bubble's diameter around them.
cv::Rect answerArea(const PrintedForm& form, const PageMapping& page, int questionCount, float diameter) {
    std::vector<cv::Point2f> corners;
    for (const auto& block : form.blocks) {
        if (block.firstQuestion >= questionCount || block.rows < 1) {
            continue;
        }
        for (const auto& row : identity::blockCentres(form, block)) {
            for (const auto& c : row) {
                corners.push_back(mapPoint(page, c));
            }
        }
    }
    if (corners.empty()) {
        return {};
    }
    const cv::Rect box = cv::boundingRect(corners);
    const int margin = static_cast<int>(std::ceil(diameter));
    return {box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin};
}

} // namespace

std::optional<PrintedPlaces> registerAnswersOnPhotoFills(const cv::Mat& flatGrey, const RingImage& rings,
                                                         const PrintedForm& form, const PageMapping& page,
                                                         int questionCount) {
    if (flatGrey.empty() || flatGrey.type() != CV_8UC1 || form.questions.empty() || form.blocks.empty()) {
        return std::nullopt;
    }
    auto places = onPhotoFills(flatGrey, rings, form, page, questionCount);
    if (places) {
        return places;
    }
    // A moving hand's smear leaves no clearly filled mark: the sheet restored under the smear's line,
    // its fills judged again (the rings stay the photo's own: a block laid on them is laid as before).
    const float diameter = printedRingDiameter(form, page);
    tryUnsmeared(flatGrey, answerArea(form, page, questionCount, diameter), diameter,
                 [&](const cv::Mat& restored) {
                     places = onPhotoFills(restored, rings, form, page, questionCount);
                     return places.has_value();
                 });
    return places;
}

} // namespace bubblescope
