#include "bubblescope/forms/block_registration.h"

#include <algorithm>
#include <cmath>

namespace bubblescope {

namespace {

// The whole block moves at most this share of a pitch: beyond half a pitch the ring pattern would
// lie as well on the neighbouring row.
constexpr float kBlockReach = 0.45f;
// Each part of the block moves at most this much more.
constexpr float kPartReach = 0.2f;
// Rows per part: a part needs enough rings to be placed on its own.
constexpr int kRowsPerPart = 6;
// The check: the median bubble's ring this many grey levels darker than the paper beside it; at least
// this share of the bubbles with a ring of a third of that; the pattern at its place this many times
// as strong as half a pitch off either way.
constexpr double kMinRingContrast = 4.0;
constexpr double kRingSeenShare = 0.35;
constexpr double kMinSeenShare = 0.8;
// ... and every column's median bubble at least this share of the block's, or, for a column a smear
// dims, at least the lower share with kMinSeenShare of its bubbles showing a ring. On a smeared photo
// the paper sampled beside a ring takes in the smear of the block's frame (its last column) or of
// the fills beside it (a column between two often marked ones), which halves a printed column's
// contrast; a column laid on the bare gap past the block shows no ring at all.
constexpr double kMinColumnShare = 0.6;
constexpr double kMinDimmedColumnShare = 0.4;
// The block's first and last rows each at least this share of the block's median: a row laid on
// the paper past the block shows no ring (under a quarter of the median on our sets), while an end
// row dimmed beside the block's frame or printed faint keeps over a third. The edge check alone lets
// through a block laid a row up whose dimmed last row is all that lies past it.
constexpr double kMinEndRowShare = 0.3;
constexpr double kMinLeadOverHalfPitch = 1.5;
// A row or column of places just past the block's edge whose rings are this strong (a share of the
// block's median) means the block was laid a row or a choice off.
constexpr double kMaxEdgeShare = 0.5;
// Where the page mapping is farther off (a bent page between its marks), the block is laid from starts
// every half pitch up to this many half pitches each way, so within less than a pitch: a block laid
// from farther off may find a place a whole row off whose edges happen to look bare.
constexpr int kFartherSteps = 1;
// ... and the places lying on rings at least this share as well as the best are its candidates.
constexpr double kFartherLead = 0.8;
// ... and its parts each move up to this share of a pitch more: between the marks a bend turns and
// stretches a long block as well as moving it.
constexpr float kFartherPartReach = 0.4f;
// ... and refined piecewise, on bands of this many rows (at most this many bands).
constexpr int kRowsPerPiece = 4;
constexpr int kMaxPieces = 8;
// ... each band looked for within this share of a pitch of the move of the band beside it.
constexpr float kChainReach = 0.3f;
// ... and the block is tried stretched down the page by these: a curled page between its marks makes
// a block's rows lie closer or farther apart than the homography of its marks does.
constexpr float kFartherStretches[] = {0.94f, 0.97f, 1.0f, 1.03f, 1.06f};

using Affine = cv::Matx23d;

cv::Point2f applyAffine(const Affine& a, cv::Point2f p) {
    return {static_cast<float>(a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2)),
            static_cast<float>(a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2))};
}

// Least squares affine from `from` to `to` (pixels); none when the points do not span both ways.
std::optional<Affine> fitAffine(const std::vector<cv::Point2f>& from, const std::vector<cv::Point2f>& to) {
    const int n = static_cast<int>(from.size());
    if (n < 3) {
        return std::nullopt;
    }
    cv::Mat A(n, 3, CV_64F), bx(n, 1, CV_64F), by(n, 1, CV_64F);
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        A.at<double>(i, 0) = from[k].x;
        A.at<double>(i, 1) = from[k].y;
        A.at<double>(i, 2) = 1;
        bx.at<double>(i) = to[k].x;
        by.at<double>(i) = to[k].y;
    }
    cv::Mat sx, sy;
    if (!cv::solve(A, bx, sx, cv::DECOMP_QR) || !cv::solve(A, by, sy, cv::DECOMP_QR)) {
        return std::nullopt;
    }
    return Affine(sx.at<double>(0), sx.at<double>(1), sx.at<double>(2), sy.at<double>(0), sy.at<double>(1),
                  sy.at<double>(2));
}

cv::Point2f meanOf(const std::vector<cv::Point2f>& points) {
    cv::Point2f sum(0, 0);
    for (const auto& p : points) {
        sum += p;
    }
    return points.empty() ? sum : sum * (1.0f / static_cast<float>(points.size()));
}

double medianOf(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The minimum ring contrast is for a ring of a few pixels' stroke on well-lit paper. A ring of a small
// photo is drawn with a stroke thinner than a pixel (0.22 mm at 3 to 5 pixels per mm), so the lens
// and the resampling spread its darkness and it shows proportionally less contrast: the minimum falls
// with the ring's radius below kSmallRingRadius pixels. And a ring's contrast in grey levels is the
// light on the paper times the ink's absorption, so in a shadow (paper at half its grey) it is
// halved: the minimum falls with the paper's grey below kLitPaperGrey. Neither goes below
// kMinRingContrastShare of the minimum; the pattern checks that follow it (every column, the ends,
// half a pitch off, the edges) compare the block's rings with each other and with the paper beside
// them, not with a level, and still hold the block to its place.
constexpr float kSmallRingRadius = 5.0f;
constexpr double kLitPaperGrey = 200.0;
constexpr double kMinRingContrastShare = 0.4;

// The paper's grey around a block's bubbles: the median of the paper sampled beside each ring (as far
// out as ringContrast samples it).
double paperGreyAround(const RingImage& rings, const std::vector<cv::Point2f>& centres, float radius) {
    std::vector<double> grey;
    grey.reserve(centres.size());
    const float out = 1.3f * radius;
    for (const auto& c : centres) {
        double dark = 0;
        for (const cv::Point2f d :
             {cv::Point2f(out, 0), cv::Point2f(-out, 0), cv::Point2f(0, out), cv::Point2f(0, -out)}) {
            dark += rings.at(c + d);
        }
        grey.push_back(255.0 - dark / 4);
    }
    return medianOf(std::move(grey));
}

double minRingContrast(const RingImage& rings, const std::vector<cv::Point2f>& centres, float radius) {
    const double small = std::min(1.0, static_cast<double>(radius) / kSmallRingRadius);
    const double light = std::min(1.0, paperGreyAround(rings, centres, radius) / kLitPaperGrey);
    return kMinRingContrast * std::max(kMinRingContrastShare, small * light);
}

double medianRingContrast(const RingImage& rings, const std::vector<cv::Point2f>& centres, float radius) {
    std::vector<double> contrast;
    contrast.reserve(centres.size());
    for (const auto& c : centres) {
        contrast.push_back(ringContrast(rings, c, radius));
    }
    return medianOf(std::move(contrast));
}

// The block's rings seen where it is laid: most bubbles and every column show a ring, the pattern lies
// clearly worse half a pitch off, and just past the block's first and last rows and its last column
// there are no rings, so it is not laid a whole row or choice off (the block's ends are printed as a
// frame, not as more rings). Left of the first choice the question numbers stand, which a blurred
// photo smears into something like a ring, so that side is not looked at: a block laid a choice to the
// right puts its last column on the empty gap beside it, which the column check refuses.
bool ringsSeen(const RingImage& rings, const std::vector<cv::Point2f>& centres, int rows, int cols,
               float radius, cv::Point2f pitch) {
    std::vector<double> contrast;
    contrast.reserve(centres.size());
    for (const auto& c : centres) {
        contrast.push_back(ringContrast(rings, c, radius));
    }
    const double median = medianOf(contrast);
    if (median < kMinRingContrast && median < minRingContrast(rings, centres, radius)) {
        return false;
    }
    const auto seen = std::count_if(contrast.begin(), contrast.end(),
                                    [&](double c) { return c >= kRingSeenShare * median; });
    if (static_cast<double>(seen) < kMinSeenShare * static_cast<double>(contrast.size())) {
        return false;
    }
    // A single row's bubbles are each a column of their own: every one shows its ring, or the row
    // laid a choice off (its end bubble on the bare paper past it) would pass with the rest.
    for (int c = 0; c < cols; ++c) {
        std::vector<double> column;
        for (int r = 0; r < rows; ++r) {
            column.push_back(contrast[static_cast<std::size_t>(r * cols + c)]);
        }
        const auto withRing = std::count_if(column.begin(), column.end(),
                                            [&](double v) { return v >= kRingSeenShare * median; });
        const double level = medianOf(std::move(column));
        const bool clear = level >= kMinColumnShare * median;
        const bool dimmed = level >= kMinDimmedColumnShare * median &&
                            static_cast<double>(withRing) >= kMinSeenShare * static_cast<double>(rows);
        if (!clear && !dimmed) {
            return false;
        }
    }
    for (const int r : {0, rows - 1}) {
        if (rows > 1 &&
            medianOf(std::vector<double>(contrast.begin() + r * cols, contrast.begin() + (r + 1) * cols)) <
                kMinEndRowShare * median) {
            return false;
        }
    }
    const double here = meanRingContrast(rings, centres, radius, {0, 0});
    double halfOff = 0;
    for (const cv::Point2f off : {cv::Point2f(0.5f * pitch.x, 0), cv::Point2f(-0.5f * pitch.x, 0),
                                  cv::Point2f(0, 0.5f * pitch.y), cv::Point2f(0, -0.5f * pitch.y)}) {
        halfOff = std::max(halfOff, meanRingContrast(rings, centres, radius, off));
    }
    if (here <= 0 || here < kMinLeadOverHalfPitch * halfOff) {
        return false;
    }
    const auto at = [&](int r, int c) { return centres[static_cast<std::size_t>(r * cols + c)]; };
    // One step past the edge, along the block's own rows and columns.
    std::vector<cv::Point2f> above, below, right;
    for (int c = 0; c < cols; ++c) {
        const cv::Point2f down = rows > 1 ? at(1, c) - at(0, c) : cv::Point2f(0, pitch.y);
        above.push_back(at(0, c) - down);
        const cv::Point2f up = rows > 1 ? at(rows - 1, c) - at(rows - 2, c) : cv::Point2f(0, pitch.y);
        below.push_back(at(rows - 1, c) + up);
    }
    for (int r = 0; r < rows; ++r) {
        const cv::Point2f back = cols > 1 ? at(r, cols - 1) - at(r, cols - 2) : cv::Point2f(pitch.x, 0);
        right.push_back(at(r, cols - 1) + back);
    }
    for (const auto* edge : {&above, &below, &right}) {
        if (medianRingContrast(rings, *edge, radius) > kMaxEdgeShare * median) {
            return false;
        }
    }
    return true;
}

// A block where the page mapping puts it: its centres row by row, its ring radius, pitch and the
// search's step, in pixels.
struct Laid {
    std::vector<cv::Point2f> mapped;
    float radius = 0;
    cv::Point2f pitch;
    float step = 0;
};

std::optional<Laid> laidByPage(const std::vector<std::vector<cv::Point2f>>& printed, float radius,
                               cv::Point2f pitch, const PageMapping& page) {
    if (printed.empty() || printed.front().empty()) {
        return std::nullopt;
    }
    Laid out;
    for (const auto& row : printed) {
        for (const auto& c : row) {
            out.mapped.push_back(mapPoint(page, c));
        }
    }
    const cv::Point2f first = printed.front().front();
    const auto pixels = [&](cv::Point2f d) {
        return static_cast<float>(cv::norm(mapPoint(page, first + d) - mapPoint(page, first)));
    };
    out.radius = pixels({radius, 0});
    out.pitch = cv::Point2f(pitch.x > 0 ? pixels({pitch.x, 0}) : 4 * out.radius,
                            pitch.y > 0 ? pixels({0, pitch.y}) : 4 * out.radius);
    if (out.radius < 2) {
        return std::nullopt;
    }
    out.step = std::max(0.3f, 0.1f * std::min(out.pitch.x, out.pitch.y));
    return out;
}

// The move of less than half a pitch that lays the whole block best on its rings.
cv::Point2f wholeBlockShift(const RingImage& rings, const Laid& laid) {
    return bestRingShift(rings, laid.mapped, laid.radius, kBlockReach * laid.pitch, laid.step);
}

std::vector<cv::Point2f> startedAt(const std::vector<cv::Point2f>& mapped, cv::Point2f start) {
    std::vector<cv::Point2f> out;
    out.reserve(mapped.size());
    for (const auto& p : mapped) {
        out.push_back(p + start);
    }
    return out;
}

// Two placings of a block on the same rings: their first and last bubbles within a quarter pitch.
bool sameBlockPlace(const std::vector<cv::Point2f>& a, const std::vector<cv::Point2f>& b, cv::Point2f pitch) {
    const auto near = [&](cv::Point2f p, cv::Point2f q) {
        return std::abs(p.x - q.x) < 0.25f * pitch.x && std::abs(p.y - q.y) < 0.25f * pitch.y;
    };
    return near(a.front(), b.front()) && near(a.back(), b.back());
}

} // namespace

namespace {

// The whole block's best move within less than half a pitch of `start`.
cv::Point2f blockShiftFrom(const RingImage& rings, const Laid& laid, cv::Point2f start) {
    return start + bestRingShift(rings, startedAt(laid.mapped, start), laid.radius, kBlockReach * laid.pitch,
                                 laid.step);
}

// How a block laid as a whole is refined part by part: `affine`, up to three bands of rows (each
// split into its left and right choices) whose moves make one affine for the block; `piecewise`,
// bands of a few rows each whose moves are interpolated from band to band (and from the left choices
// to the right ones), which follows a bend that turns and stretches a long block unevenly.
enum class Refinement { affine, piecewise };

// One part's move, at the middle of its rows and choices (indices into the block).
struct PartMove {
    float row = 0, col = 0;
    cv::Point2f move;
};

// Linear in t between (or past) the two nearest of `at` (ascending), with values `v`.
cv::Point2f interpolated(const std::vector<float>& at, const std::vector<cv::Point2f>& v, float t) {
    if (at.size() == 1) {
        return v.front();
    }
    std::size_t i = 0;
    while (i + 2 < at.size() && t > at[i + 1]) {
        ++i;
    }
    const float w = (t - at[i]) / (at[i + 1] - at[i]);
    return v[i] + w * (v[i + 1] - v[i]);
}

// Each bubble's move, bilinear over the parts' moves: `bands` rows of `halves` parts each.
std::vector<cv::Point2f> piecewiseMoves(const std::vector<PartMove>& parts, int bands, int halves, int rows,
                                        int cols) {
    std::vector<float> bandRows, halfCols;
    for (int b = 0; b < bands; ++b) {
        bandRows.push_back(parts[static_cast<std::size_t>(b * halves)].row);
    }
    for (int h = 0; h < halves; ++h) {
        halfCols.push_back(parts[static_cast<std::size_t>(h)].col);
    }
    std::vector<cv::Point2f> moves;
    moves.reserve(static_cast<std::size_t>(rows * cols));
    for (int r = 0; r < rows; ++r) {
        std::vector<cv::Point2f> alongHalves;
        for (int h = 0; h < halves; ++h) {
            std::vector<cv::Point2f> v;
            for (int b = 0; b < bands; ++b) {
                v.push_back(parts[static_cast<std::size_t>(b * halves + h)].move);
            }
            alongHalves.push_back(interpolated(bandRows, v, static_cast<float>(r)));
        }
        for (int c = 0; c < cols; ++c) {
            moves.push_back(interpolated(halfCols, alongHalves, static_cast<float>(c)));
        }
    }
    return moves;
}

// The block laid from `laid` moved by `shift` (the whole block's move), then each part's move within
// `partReach` of a pitch, refined as `refinement` says. The places, not yet checked.
std::vector<cv::Point2f> laidOnRings(const RingImage& rings, const Laid& laid, int rows, int cols,
                                     cv::Point2f shift, float partReach, Refinement refinement) {
    const std::vector<cv::Point2f>& mapped = laid.mapped;
    const float radiusPx = laid.radius;
    const cv::Point2f pitchPx = laid.pitch;
    const float step = laid.step;
    const bool piecewise = refinement == Refinement::piecewise;

    const int bands =
        piecewise ? std::clamp(rows / kRowsPerPiece, 1, kMaxPieces) : std::clamp(rows / kRowsPerPart, 1, 3);
    const int halves = cols >= 4 ? 2 : 1;
    // Part (b, h)'s bubbles moved by `move`.
    const auto partAt = [&](int b, int h, cv::Point2f move) {
        std::vector<cv::Point2f> part;
        for (int r = b * rows / bands; r < (b + 1) * rows / bands; ++r) {
            for (int c = h * cols / halves; c < (h + 1) * cols / halves; ++c) {
                part.push_back(mapped[static_cast<std::size_t>(r * cols + c)] + move);
            }
        }
        return part;
    };
    std::vector<cv::Point2f> from, to;
    std::vector<PartMove> parts;
    for (int b = 0; b < bands; ++b) {
        for (int h = 0; h < halves; ++h) {
            const std::vector<cv::Point2f> part = partAt(b, h, shift);
            // From the block's move a part's rings lie within a few hundredths of a pitch of their
            // peak: climbed to, not looked for over the whole window, where a few rings lying partly
            // on their neighbours could outscore it on a small part.
            const cv::Point2f more = nearRingShift(rings, part, radiusPx, partReach * pitchPx, step / 2);
            from.push_back(meanOf(part) - shift);
            to.push_back(meanOf(part) + more);
            const int r0 = b * rows / bands, r1 = (b + 1) * rows / bands;
            const int c0 = h * cols / halves, c1 = (h + 1) * cols / halves;
            parts.push_back({0.5f * static_cast<float>(r0 + r1 - 1), 0.5f * static_cast<float>(c0 + c1 - 1),
                             shift + more});
        }
    }
    if (piecewise && bands > 2) {
        // A bowed block drifts from its move as a whole more the farther a band lies from where it
        // fits best: from the band lying best on its rings, each next band up and down is looked for
        // from the move of the band beside it.
        const auto bandScore = [&](int b) {
            double sum = 0;
            for (int h = 0; h < halves; ++h) {
                sum += meanRingContrast(rings, partAt(b, h, {0, 0}), radiusPx,
                                        parts[static_cast<std::size_t>(b * halves + h)].move);
            }
            return sum;
        };
        int anchor = 0;
        for (int b = 1; b < bands; ++b) {
            anchor = bandScore(b) > bandScore(anchor) ? b : anchor;
        }
        const auto followFrom = [&](int b, int beside) {
            for (int h = 0; h < halves; ++h) {
                const cv::Point2f start = parts[static_cast<std::size_t>(beside * halves + h)].move;
                const cv::Point2f more =
                    nearRingShift(rings, partAt(b, h, start), radiusPx, kChainReach * pitchPx, step / 2);
                parts[static_cast<std::size_t>(b * halves + h)].move = start + more;
            }
        };
        for (int b = anchor + 1; b < bands; ++b) {
            followFrom(b, b - 1);
        }
        for (int b = anchor - 1; b >= 0; --b) {
            followFrom(b, b + 1);
        }
    }
    std::vector<cv::Point2f> placed;
    placed.reserve(mapped.size());
    if (piecewise) {
        const std::vector<cv::Point2f> moves = piecewiseMoves(parts, bands, halves, rows, cols);
        for (std::size_t i = 0; i < mapped.size(); ++i) {
            placed.push_back(mapped[i] + moves[i]);
        }
        return placed;
    }
    Affine bend(1, 0, shift.x, 0, 1, shift.y);
    if (bands >= 2 && halves == 2) {
        if (const auto fitted = fitAffine(from, to)) {
            bend = *fitted;
        }
    } else {
        cv::Point2f mean(0, 0);
        for (std::size_t i = 0; i < from.size(); ++i) {
            mean += to[i] - from[i];
        }
        mean *= 1.0f / static_cast<float>(from.size());
        bend = Affine(1, 0, mean.x, 0, 1, mean.y);
    }
    for (const auto& p : mapped) {
        placed.push_back(applyAffine(bend, p));
    }
    return placed;
}

std::vector<std::vector<cv::Point2f>> byRows(const std::vector<cv::Point2f>& placed, int rows, int cols) {
    std::vector<std::vector<cv::Point2f>> out(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        out[static_cast<std::size_t>(r)].assign(placed.begin() + r * cols, placed.begin() + (r + 1) * cols);
    }
    return out;
}

} // namespace

std::vector<cv::Point2f> rowAfterRow(const std::vector<std::vector<cv::Point2f>>& rows) {
    std::vector<cv::Point2f> out;
    for (const auto& row : rows) {
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

std::optional<std::vector<std::vector<cv::Point2f>>>
placeBlock(const RingImage& rings, const std::vector<std::vector<cv::Point2f>>& printed, float radius,
           cv::Point2f pitch, const PageMapping& page) {
    const auto laid = laidByPage(printed, radius, pitch, page);
    if (!laid) {
        return std::nullopt;
    }
    const int rows = static_cast<int>(printed.size());
    const int cols = static_cast<int>(printed.front().size());
    const std::vector<cv::Point2f> placed = laidOnRings(
        rings, *laid, rows, cols, blockShiftFrom(rings, *laid, {0, 0}), kPartReach, Refinement::affine);
    if (!ringsSeen(rings, placed, rows, cols, laid->radius, laid->pitch)) {
        return std::nullopt;
    }
    return byRows(placed, rows, cols);
}

std::optional<std::vector<std::vector<cv::Point2f>>>
placeBlockFarther(const RingImage& rings, const std::vector<std::vector<cv::Point2f>>& printed, float radius,
                  cv::Point2f pitch, const PageMapping& page, cv::Point2f around) {
    const auto laid = laidByPage(printed, radius, pitch, page);
    if (!laid) {
        return std::nullopt;
    }
    const int rows = static_cast<int>(printed.size());
    const int cols = static_cast<int>(printed.front().size());
    struct Found {
        std::vector<cv::Point2f> placed;
        double score = 0;
        bool seen = false;
    };
    std::vector<Found> found;
    const cv::Point2f middle = meanOf(laid->mapped);
    for (const float sy : kFartherStretches) {
        // The block stretched about its middle, as a bend between the marks stretches it.
        Laid stretched = *laid;
        for (auto& p : stretched.mapped) {
            p = middle + cv::Point2f(p.x - middle.x, sy * (p.y - middle.y));
        }
        stretched.pitch.y *= sy;
        // Several starts climb to the same move of the whole block: its parts are laid once.
        std::vector<cv::Point2f> shifts;
        for (int j = -kFartherSteps; j <= kFartherSteps; ++j) {
            for (int i = -kFartherSteps; i <= kFartherSteps; ++i) {
                const cv::Point2f start = around + cv::Point2f(0.5f * static_cast<float>(i) * laid->pitch.x,
                                                               0.5f * static_cast<float>(j) * laid->pitch.y);
                const cv::Point2f shift = blockShiftFrom(rings, stretched, start);
                if (std::none_of(shifts.begin(), shifts.end(), [&](cv::Point2f s) {
                        return std::abs(s.x - shift.x) < 0.25f * laid->pitch.x &&
                               std::abs(s.y - shift.y) < 0.25f * laid->pitch.y;
                    })) {
                    shifts.push_back(shift);
                }
            }
        }
        for (const cv::Point2f shift : shifts) {
            std::vector<cv::Point2f> placed =
                laidOnRings(rings, stretched, rows, cols, shift, kFartherPartReach, Refinement::piecewise);
            const double score = meanRingContrast(rings, placed, laid->radius, {0, 0});
            // Placings on the same rings from other stretches: the one lying best stands for them.
            const auto same = std::find_if(found.begin(), found.end(), [&](const Found& f) {
                return sameBlockPlace(f.placed, placed, laid->pitch);
            });
            if (same != found.end() && same->score >= score) {
                continue;
            }
            const bool seen = ringsSeen(rings, placed, rows, cols, laid->radius, laid->pitch);
            if (same != found.end()) {
                *same = {std::move(placed), score, seen};
            } else {
                found.push_back({std::move(placed), score, seen});
            }
        }
    }
    // Of the places lying on rings nearly as well as the best, one alone may pass the check, and it
    // must be the one lying best: a place a row or a choice off shares most of its rings with the true
    // one, and must not stand in for it where the true one failed its check (a block laid a choice
    // left puts its first column on the question numbers, which the check does not look at). A place
    // lying clearly worse (between the rings, where a pattern half a pitch off both ways still shows a
    // ring's edge at every bubble) is no candidate.
    if (found.empty()) {
        return std::nullopt;
    }
    const double bestScore = std::max_element(found.begin(), found.end(), [](const Found& a, const Found& b) {
                                 return a.score < b.score;
                             })->score;
    const auto plausiblePass = [&](const Found& f) { return f.seen && f.score >= kFartherLead * bestScore; };
    const auto taken = std::find_if(found.begin(), found.end(), plausiblePass);
    if (bestScore <= 0 || std::count_if(found.begin(), found.end(), plausiblePass) != 1 ||
        taken->score < bestScore) {
        return std::nullopt;
    }
    return byRows(taken->placed, rows, cols);
}

std::optional<int> ringRowsSeen(const RingImage& rings, const std::vector<std::vector<cv::Point2f>>& printed,
                                float radius, cv::Point2f pitch, const PageMapping& page) {
    const auto laid = laidByPage(printed, radius, pitch, page);
    if (!laid) {
        return std::nullopt;
    }
    const cv::Point2f shift = wholeBlockShift(rings, *laid);
    const std::size_t rows = printed.size(), cols = printed.front().size();
    // A row's score is its middle bubble's ring contrast: a filled bubble scores far above a bare
    // ring (most so on a blurred photo), and a row's one mark must not set it apart from a row left
    // blank.
    std::vector<double> score;
    for (std::size_t r = 0; r < rows; ++r) {
        std::vector<double> row;
        for (std::size_t c = 0; c < cols; ++c) {
            row.push_back(ringContrast(rings, laid->mapped[r * cols + c] + shift, laid->radius));
        }
        score.push_back(medianOf(std::move(row)));
    }
    // The split into printed rows above and bare paper below that leaves the least absolute spread
    // about each side's median: a row of two marks scores far above the rest, and must not pull the
    // split off a faint last row.
    const auto scoresOf = [&](std::size_t a, std::size_t b) {
        return std::vector<double>(score.begin() + static_cast<std::ptrdiff_t>(a),
                                   score.begin() + static_cast<std::ptrdiff_t>(b));
    };
    const auto spread = [&](std::size_t a, std::size_t b) {
        const double middle = medianOf(scoresOf(a, b));
        double sum = 0;
        for (std::size_t r = a; r < b; ++r) {
            sum += std::abs(score[r] - middle);
        }
        return sum;
    };
    std::size_t seen = rows;
    double least = spread(0, rows);
    for (std::size_t r = 1; r < rows; ++r) {
        if (const double d = spread(0, r) + spread(r, rows); d < least) {
            least = d;
            seen = r;
        }
    }
    const double printedLevel = medianOf(scoresOf(0, seen));
    if (printedLevel < kMinRingContrast) {
        return std::nullopt;
    }
    if (seen < rows) {
        const double bare = medianOf(scoresOf(seen, rows));
        if (std::max(bare, score[seen]) > kMaxEdgeShare * printedLevel) {
            return std::nullopt;
        }
    }
    return static_cast<int>(seen);
}

} // namespace bubblescope
