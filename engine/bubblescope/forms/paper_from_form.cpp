#include "bubblescope/forms/paper_from_form.h"

#include "bubblescope/forms/corner_squares.h"
#include "bubblescope/forms/registration_marks.h"
#include "bubblescope/paper/paper.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace bubblescope {

namespace {

// How far off a guess extrapolated from the marks found so far may be, a share of its distance from
// them: an affine guess from the 24 mm QR code alone lands up to about a fifth of that distance off
// across a sheet photographed at a 30-degree tilt (its corners are measured to about a module).
constexpr float kGuessGrowth = 0.25f;
// The QR code's corners weigh as much as two marks in the page fit: each one is a measured place, but
// the four lie close together.
constexpr int kQrWeight = 2;
// A mark further than this share of the track's pitch from the common fit is left out.
constexpr float kMaxResidualShare = 0.35f;
// The least spread of the fitted places, a share of the page's width and height, for a projective
// fit: marks along one edge (a timing track and the QR code beside it) leave the perspective across
// the page unknown, and an affine one is the safer guess there.
constexpr float kProjectiveSpread = 0.5f;
// The QR code counts as a place of its own in the page fit when it lies this far (page fractions)
// from every mark found: about half the page's width.
constexpr float kQrApart = 0.4f;
// Dashes looked for above the first one seen: the guess of where the track starts may be off by a few.
constexpr int kMaxDashesAbove = 6;
// Dashes in a row that may be missed (a shadow, a fold) before the track is given up.
constexpr int kMaxMissedDashes = 4;
// A blob starts the track when this many dashes in a row are seen from it.
constexpr std::size_t kSeedRun = 5;
// The seed window is searched in cells of most of a pitch, at most this many each way from the guess.
constexpr int kMaxSeedCells = 16;
// A track followed over fewer dashes than this does not place the page.
constexpr std::size_t kMinDashes = 8;

cv::Point2f centreOf(const cv::Rect2f& r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

float pixelDistance(const PageMapping& h, cv::Point2f a, cv::Point2f b) {
    return static_cast<float>(cv::norm(mapPoint(h, a) - mapPoint(h, b)));
}

// Pixels from a printed place to the nearest place already measured, through the current fit.
float distanceToKnown(const PageMapping& h, cv::Point2f at, const PointPairs& known) {
    float best = std::numeric_limits<float>::max();
    for (const auto& p : known.from) {
        best = std::min(best, pixelDistance(h, at, p));
    }
    return best;
}

bool spreadsOver(const PointPairs& pairs, float share) {
    if (pairs.from.empty()) {
        return false;
    }
    float x0 = 1, y0 = 1, x1 = 0, y1 = 0;
    for (const auto& p : pairs.from) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return x1 - x0 >= share && y1 - y0 >= share;
}

// Spread of the places in page y alone, for a track along one side of the page.
bool runsDownThePage(const PointPairs& pairs, float share) {
    if (pairs.from.empty()) {
        return false;
    }
    const auto [low, high] = std::minmax_element(pairs.from.begin(), pairs.from.end(),
                                                 [](cv::Point2f a, cv::Point2f b) { return a.y < b.y; });
    return high->y - low->y >= share;
}

// Whether the QR code lies far from every mark: with three corner squares, the code beside the
// fourth corner (its own square out of the frame or missed) is the fourth place a projective fit needs.
bool qrStandsApart(const PointPairs& qr, const PointPairs& marks) {
    if (qr.from.empty()) {
        return false;
    }
    cv::Point2f centre(0, 0);
    for (const auto& p : qr.from) {
        centre += p;
    }
    centre /= static_cast<float>(qr.from.size());
    return std::all_of(marks.from.begin(), marks.from.end(),
                       [&](cv::Point2f p) { return cv::norm(p - centre) >= kQrApart; });
}

std::optional<PageMapping> fitOn(const PointPairs& qr, const PointPairs& marks, cv::Size image) {
    PointPairs all = marks;
    all.append(qr, kQrWeight);
    const bool fourPlaces = marks.from.size() >= 4 || (marks.from.size() == 3 && qrStandsApart(qr, marks));
    if (fourPlaces && spreadsOver(all, kProjectiveSpread)) {
        return fitMapping(all, MappingModel::projective, image);
    }
    if (marks.from.size() >= kMinDashes && runsDownThePage(marks, kProjectiveSpread)) {
        // The track and the QR code beside it show the perspective down the page, not across it (the
        // far side's tilt is guessed afterwards).
        return fitMapping(all, MappingModel::perspectiveDown, image);
    }
    return fitMapping(all, MappingModel::affine, image);
}

// The corner squares, nearest to the QR code first: each one found fixes the mapping further for the
// next, which lies further away.
PointPairs followCornerSquares(const cv::Mat& grey, const identity::PrintedForm& form, const PointPairs& qr,
                               PageMapping h) {
    const cv::Point2f qrCentre = centreOf(form.qr);
    std::vector<std::size_t> order(form.cornerMarks.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return pixelDistance(h, centreOf(form.cornerMarks[a]), qrCentre) <
               pixelDistance(h, centreOf(form.cornerMarks[b]), qrCentre);
    });
    PointPairs found;
    std::vector<DarkBlob> squares;
    for (const std::size_t i : order) {
        const cv::Rect2f& mark = form.cornerMarks[i];
        const cv::Point2f c = centreOf(mark);
        PointPairs known = qr;
        known.append(found);
        const float side = pixelDistance(h, mark.tl(), mark.br());
        const float reach = side + kGuessGrowth * distanceToKnown(h, c, known);
        if (const auto at =
                findSolidMark(grey, mark, h, {0, 0}, {reach, reach, reach, MarkChoice::nearest})) {
            // A filled bubble in the window is no square: the square may be out of the frame.
            const auto blob = darkBlobAt(grey, *at, side);
            if (!blob || !looksLikeCornerSquare(*blob, squares)) {
                continue;
            }
            squares.push_back(*blob);
            found.add(c, *at);
            if (const auto refit = fitOn(qr, found, grey.size())) {
                h = *refit;
            }
        }
    }
    return found;
}

// The timing track's dashes looked for on the decoded image, from the first guess of the page: `first`
// the first dash's printed centre, `down` the guess's step from one dash to the next, `pitch` its length.
struct TrackWalker {
    TrackWalker(const cv::Mat& g, const identity::PrintedForm& form, const PageMapping& mapping)
        : grey(g), marks(form.timingMarks), h(mapping), first(centreOf(marks[0])),
          down(mapPoint(h, centreOf(marks[1])) - mapPoint(h, first)),
          pitch(static_cast<float>(cv::norm(down))) {}

    // A dash of the size it shows `scale` times the first guess's, near `predicted`: the window is
    // upright in the image while the track may run any way across it, so less than half a pitch every
    // way, and the dash just seen cannot be taken again.
    std::optional<cv::Point2f> dashAt(cv::Point2f predicted, float scale) const {
        const PageMapping sized =
            cv::Matx33d(scale, 0, (1 - scale) * predicted.x, 0, scale, (1 - scale) * predicted.y, 0, 0, 1) *
            h;
        const float reach = 0.45f * scale * pitch;
        return findSolidMark(grey, marks[0], sized, predicted - mapPoint(sized, first),
                             {reach, reach, reach, MarkChoice::nearest});
    }

    // The dashes seen from `from` on, `step` apart at first: (steps taken, where). Under a photo's
    // perspective the dashes grow or shrink along the track with their pitch.
    std::vector<std::pair<std::size_t, cv::Point2f>> walk(cv::Point2f from, cv::Point2f step,
                                                          std::size_t steps, int maxMissed) const {
        std::vector<std::pair<std::size_t, cv::Point2f>> seen;
        std::size_t lastK = 0;
        int missed = 0;
        for (std::size_t k = 1; k <= steps && missed < maxMissed; ++k) {
            const float gap = static_cast<float>(k - lastK);
            const auto at = dashAt(from + step * gap, static_cast<float>(cv::norm(step)) / pitch);
            if (!at) {
                ++missed;
                continue;
            }
            missed = 0;
            step = 0.5f * step + 0.5f * (*at - from) / gap;
            seen.emplace_back(k, *at);
            from = *at;
            lastK = k;
        }
        return seen;
    }

    const cv::Mat& grey;
    const std::vector<cv::Rect2f>& marks;
    const PageMapping& h;
    cv::Point2f first;
    cv::Point2f down;
    float pitch;
};

struct TrackSeed {
    cv::Point2f at;
    float scale = 1;
};

// The first dash is far from the QR code on some forms, and the guess of its place poor: every
// dash-sized blob in a wide window around it is tried, and the one that starts the longest run of
// dashes a pitch apart is taken (a letter or a bubble beside the track starts none). The topmost
// dash of the track starts the longest run down it. None when no run of kSeedRun dashes starts.
std::optional<TrackSeed> findTrackSeed(const TrackWalker& track, const PointPairs& qr) {
    const float pitch = track.pitch;
    const cv::Point2f guess = mapPoint(track.h, track.first);
    const float reach = 0.6f * pitch + kGuessGrowth * distanceToKnown(track.h, track.first, qr);
    const float cell = 0.8f * pitch;
    const int cells = std::min(kMaxSeedCells, static_cast<int>(std::ceil(reach / cell)));
    std::optional<cv::Point2f> seed;
    std::size_t bestRun = 0;
    float bestDistance = std::numeric_limits<float>::max();
    float seedScale = 1;
    std::vector<cv::Point2f> tried;
    // Far from the QR code, the track may show at quite another size than the code's scale gives.
    for (const float scale : {1.0f, 0.7f, 1.4f}) {
        for (int gy = -cells; gy <= cells; ++gy) {
            for (int gx = -cells; gx <= cells; ++gx) {
                const cv::Point2f offset(static_cast<float>(gx) * cell, static_cast<float>(gy) * cell);
                const auto at = track.dashAt(guess + offset, scale);
                if (!at || std::any_of(tried.begin(), tried.end(),
                                       [&](cv::Point2f p) { return cv::norm(p - *at) < 0.3 * pitch; })) {
                    continue;
                }
                tried.push_back(*at);
                std::size_t run = track.walk(*at, track.down * scale, kSeedRun - 1, 1).size();
                // Other rows of blobs a pitch apart (a row of filled bubbles) run shorter than the
                // track, which runs down the whole page.
                if (run + 1 == kSeedRun) {
                    run = std::max(
                        run,
                        track.walk(*at, track.down * scale, track.marks.size() - 1, kMaxMissedDashes).size());
                }
                const float distance = static_cast<float>(cv::norm(*at - guess));
                if (run > bestRun || (run == bestRun && run > 0 && distance < bestDistance)) {
                    bestRun = run;
                    bestDistance = distance;
                    seed = at;
                    seedScale = scale;
                }
            }
        }
    }
    if (!seed || bestRun + 1 < kSeedRun) {
        return std::nullopt;
    }
    return TrackSeed{*seed, seedScale};
}

// The timing track: the dash that starts the longest run of dashes near where the first one should
// be, then dash by dash up (the guess may have fallen a few dashes down the track) and down, each one
// looked for a step on from the last one seen, the step learnt from the dashes seen, so that the track
// is followed through a photo's perspective and bend. The topmost dash seen is taken for the first.
PointPairs followTimingTrack(const cv::Mat& grey, const identity::PrintedForm& form, const PointPairs& qr,
                             const PageMapping& h) {
    const auto& marks = form.timingMarks;
    if (marks.size() < kMinDashes) {
        return {};
    }
    const TrackWalker track(grey, form, h);
    const auto seed = findTrackSeed(track, qr);
    if (!seed) {
        return {};
    }
    const auto above = track.walk(seed->at, -track.down * seed->scale, kMaxDashesAbove, 1);
    const std::size_t seedIndex = above.size();
    PointPairs found;
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
        found.add(centreOf(marks[seedIndex - it->first]), it->second);
    }
    found.add(centreOf(marks[seedIndex]), seed->at);
    for (const auto& [k, at] :
         track.walk(seed->at, track.down * seed->scale, marks.size() - 1 - seedIndex, kMaxMissedDashes)) {
        found.add(centreOf(marks[seedIndex + k]), at);
    }
    return found.from.size() >= kMinDashes ? found : PointPairs{};
}

// The fit made again without the marks off it (a stray blob taken for a mark).
std::optional<PageMapping> fitWithoutStrays(const PointPairs& qr, PointPairs marks, float pitch,
                                            cv::Size image) {
    std::optional<PageMapping> h;
    for (int round = 0; round < 3; ++round) {
        h = fitOn(qr, marks, image);
        if (!h) {
            return std::nullopt;
        }
        PointPairs kept;
        for (std::size_t i = 0; i < marks.from.size(); ++i) {
            const cv::Point2f next = marks.from[i] + cv::Point2f(0, pitch);
            const float limit = kMaxResidualShare * pixelDistance(*h, marks.from[i], next);
            if (cv::norm(mapPoint(*h, marks.from[i]) - marks.to[i]) <= limit) {
                kept.add(marks.from[i], marks.to[i]);
            }
        }
        if (kept.from.size() == marks.from.size()) {
            break;
        }
        marks = kept;
    }
    return h;
}

// Tilts of the far side tried, nearest first: a tilt v shows the page's far edge, about a page width
// across from the track, 1 / (1 + v) times its size under the affine guess. A photo up to 30 degrees
// off square shows the far side of an A4 sheet up to about a fifth larger or smaller than the track side.
constexpr double kFarTilts[] = {0.1, -0.1, 0.2, -0.2};

// `h` tilted by `v` about the track's line x = `trackX` while the QR code's centre `qr` stays put: the
// page is first mapped onto itself by a homography that fixes that line and that point, then by `h`.
PageMapping tiltedAbout(const PageMapping& h, float trackX, cv::Point2f qr, double v) {
    const cv::Matx33d tilt(1 + v * qr.x, 0, -v * qr.x * trackX, v * qr.y, 1, -v * qr.y * trackX, v, 0,
                           1 - v * trackX);
    return h * tilt;
}

Quad cornersOn(const PageMapping& h) {
    Quad q;
    const Quad unit = fullFrameQuad(1, 1);
    for (std::size_t i = 0; i < unit.size(); ++i) {
        q[i] = mapPoint(h, unit[i]);
    }
    return q;
}

// The page must lie mostly in the frame and be at least a small share of it.
bool plausiblePage(const Quad& corners, cv::Size image) {
    if (!isConvex(corners) || quadArea(corners) < 0.04 * image.area()) {
        return false;
    }
    const float marginX = 0.5f * static_cast<float>(image.width);
    const float marginY = 0.5f * static_cast<float>(image.height);
    return std::all_of(corners.begin(), corners.end(), [&](cv::Point2f p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && p.x > -marginX && p.y > -marginY &&
               p.x < static_cast<float>(image.width) + marginX &&
               p.y < static_cast<float>(image.height) + marginY;
    });
}

// The tilt of the far side, within the tuning's range, at which the page's outline shows the paper's
// edges best on the small copy (the far side and the far halves of the sides along it move with the
// tilt); none when no tilt shows more than the page untilted does.
std::optional<double> tiltOnEdges(const PaperWorkCopy& work, double paperLevel, const PageMapping& page,
                                  float trackX, cv::Point2f qr, const PaperTuning& tuning) {
    const auto scoreAt = [&](double v) {
        return quadEvidence(work.steps, toWorkCopy(cornersOn(tiltedAbout(page, trackX, qr, v)), work),
                            paperLevel, tuning.minEdgeStep)
            .score;
    };
    const double untilted = scoreAt(0);
    std::optional<double> best;
    double bestScore = untilted;
    const int steps = static_cast<int>(std::lround(tuning.maxFarTilt / tuning.farTiltStep));
    for (int k = -steps; k <= steps; ++k) {
        const double v = k * tuning.farTiltStep;
        if (k == 0) {
            continue;
        }
        if (const double score = scoreAt(v); score > bestScore) {
            bestScore = score;
            best = v;
        }
    }
    return best;
}

} // namespace

std::optional<FormOnImage> locateFormOnImage(const cv::Mat& grey, const identity::PrintedForm& form,
                                             const std::array<cv::Point2f, 4>& qr,
                                             const PaperTuning& tuning) {
    if (grey.empty() || grey.type() != CV_8UC1) {
        return std::nullopt;
    }
    PointPairs qrPairs;
    const auto printed = identity::cornersOf(form.qr);
    for (std::size_t i = 0; i < printed.size(); ++i) {
        qrPairs.add(printed[i], qr[i]);
    }
    // The code's four corners lie too close together to tell the perspective: an affine first guess.
    const auto rough = fitMapping(qrPairs, MappingModel::affine, grey.size());
    if (qrPairs.from.size() != 4 || !rough) {
        return std::nullopt;
    }
    PointPairs marks;
    float pitch = form.answerPitch.y > 0 ? form.answerPitch.y : 0.014f;
    if (form.cornerMarks.size() == 4) {
        marks = followCornerSquares(grey, form, qrPairs, *rough);
        // A side of the page out of the frame leaves two squares: with the QR code they fix the page
        // (affine; the code's own corners hold the swing about their edge), and the paper's edges and
        // the answer blocks' rings then place it exactly. One square alone places nothing.
        if (marks.from.size() < 2) {
            return std::nullopt;
        }
    } else if (form.timingMarks.size() >= kMinDashes) {
        marks = followTimingTrack(grey, form, qrPairs, *rough);
        pitch = form.timingMarks[1].y - form.timingMarks[0].y;
        if (marks.from.empty()) {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    const auto page = fitWithoutStrays(qrPairs, marks, pitch, grey.size());
    if (!page) {
        return std::nullopt;
    }
    FormOnImage out{*page, cornersOn(*page), {}};
    if (!plausiblePage(out.corners, grey.size())) {
        return std::nullopt;
    }
    const PaperWorkCopy work = paperWorkCopy(grey, tuning);
    if (form.cornerMarks.size() != 4) {
        float trackX = 0;
        for (const auto& m : form.timingMarks) {
            trackX += centreOf(m).x;
        }
        trackX /= static_cast<float>(form.timingMarks.size());
        const cv::Point2f qrCentre = centreOf(form.qr);
        cv::Mat unused;
        const double paperLevel =
            cv::threshold(work.blurred, unused, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
        std::vector<double> tilts(std::begin(kFarTilts), std::end(kFarTilts));
        // The tilt the paper's edges show comes first; the untilted page and the fixed tilts after it.
        if (const auto shown = tiltOnEdges(work, paperLevel, *page, trackX, qrCentre, tuning)) {
            out.page = tiltedAbout(*page, trackX, qrCentre, *shown);
            out.corners = cornersOn(out.page);
            tilts.insert(tilts.begin(), 0.0);
        }
        for (const double v : tilts) {
            const Quad guess = cornersOn(tiltedAbout(*page, trackX, qrCentre, v));
            if (plausiblePage(guess, grey.size())) {
                out.farSideGuesses.push_back(guess);
            }
        }
    }
    // Where the paper's own edges show near the page the print places, they place it to a pixel.
    const auto onEdges = [&](const Quad& corners) {
        const Quad moved = inOrderOf(sidesOnEdges(grey, work, toWorkCopy(corners, work), tuning), corners);
        return plausiblePage(moved, grey.size()) ? moved : corners;
    };
    out.corners = onEdges(out.corners);
    for (auto& guess : out.farSideGuesses) {
        guess = onEdges(guess);
    }
    return out;
}

} // namespace bubblescope
