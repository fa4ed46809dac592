/*
 * Arranges loose bubble candidates into regular grids of rows and columns. The candidates are
 * sorted by x, linked into row segments, and the segments are taken from top to bottom: each joins
 * the nearest grid above whose columns and pitch it matches, or starts a new one. Grids of two or
 * more rows then claim leftover bubbles where their lattice expects further rows, and one-row
 * pieces that lost a bubble this way are dropped. Indices throughout refer to the x-sorted copy
 * made in groupIntoGrids, so its order must not change once segments exist.
 */
#include "bubblescope/bubble_grid.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace bubblescope {
namespace {

// Takes a copy because nth_element reorders it. An even count gives the upper middle value, 3 for
// {1, 2, 3, 4}, and an empty list gives 0.
float median(std::vector<float> v) {
    if (v.empty()) {
        return 0;
    }
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

bool similarSize(const Bubble& a, const Bubble& b, double tolerance) {
    const float da = a.diameter(), db = b.diameter();
    return std::max(da, db) <= tolerance * std::min(da, db);
}

// Best neighbour on the right (forward) or on the left of each bubble, or -1. `b` is sorted by x.
std::vector<int> neighbours(const std::vector<Bubble>& b, const GridTuning& t, bool forward) {
    const int n = static_cast<int>(b.size());
    std::vector<int> best(static_cast<std::size_t>(n), -1);
    for (int i = 0; i < n; ++i) {
        const float d = b[i].diameter();
        float bestScore = 0;
        for (int j = forward ? i + 1 : i - 1; j >= 0 && j < n; j += forward ? 1 : -1) {
            const float dx = std::abs(b[j].centre.x - b[i].centre.x);
            // The walk moves outward in x order, so dx cannot shrink again and the search can end
            // here.
            if (dx > t.maxNeighbourGap * d) {
                break;
            }
            const float dy = std::abs(b[j].centre.y - b[i].centre.y);
            // A bubble less than half a diameter away in x belongs to a row above or below, or
            // overlaps this one, so it is no row neighbour.
            if (dx < 0.5f * d || dy > t.rowDyTolerance * d ||
                !similarSize(b[i], b[j], t.sizeRatioTolerance)) {
                continue;
            }
            // Vertical offset counts double, so a level bubble beats a nearer one off the line: 40
            // away and level scores 40, 30 away and 8 lower scores 46.
            const float score = dx + 2 * dy;
            if (best[i] < 0 || score < bestScore) {
                best[i] = j;
                bestScore = score;
            }
        }
    }
    return best;
}

// A run of bubbles in one row. The members are candidate indices from left to right; y is their
// mean height, x0 and x1 the end centres, pitch the mean spacing and d the median diameter.
struct Segment {
    std::vector<int> members;
    float y = 0, x0 = 0, x1 = 0, pitch = 0, d = 0;
};

Segment makeSegment(const std::vector<Bubble>& b, std::vector<int> members) {
    Segment s;
    s.members = std::move(members);
    std::vector<float> ds;
    for (int m : s.members) {
        s.y += b[m].centre.y;
        ds.push_back(b[m].diameter());
    }
    s.y /= static_cast<float>(s.members.size());
    s.x0 = b[s.members.front()].centre.x;
    s.x1 = b[s.members.back()].centre.x;
    s.pitch = (s.x1 - s.x0) / static_cast<float>(std::max<std::size_t>(1, s.members.size() - 1));
    s.d = median(ds);
    return s;
}

// Rows: chains of mutual nearest neighbours, cut where the spacing jumps (a gap between two grids).
std::vector<Segment> rowSegments(const std::vector<Bubble>& b, const GridTuning& t) {
    const auto right = neighbours(b, t, true);
    const auto left = neighbours(b, t, false);
    const int n = static_cast<int>(b.size());
    std::vector<int> next(static_cast<std::size_t>(n), -1);
    std::vector<char> hasPrev(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        // Only links that both sides choose are kept. Each bubble then has at most one predecessor
        // and one successor, so chains cannot branch or share a bubble.
        if (right[i] >= 0 && left[right[i]] == i) {
            next[i] = right[i];
            hasPrev[right[i]] = 1;
        }
    }
    std::vector<Segment> out;
    for (int i = 0; i < n; ++i) {
        if (hasPrev[i]) {
            continue;
        }
        std::vector<int> chain;
        for (int k = i; k >= 0 && chain.size() <= static_cast<std::size_t>(n); k = next[k]) {
            chain.push_back(k);
        }
        if (chain.size() < 2) {
            continue;
        }
        std::vector<float> pitches;
        for (std::size_t k = 1; k < chain.size(); ++k) {
            pitches.push_back(b[chain[k]].centre.x - b[chain[k - 1]].centre.x);
        }
        // The median keeps a single wide gap from shifting the reference. Spacings of 30, 30, 60,
        // 30 give 30, and with a factor of 1.45 the 60 exceeds 43.5, which cuts the chain into
        // pieces of three and two bubbles.
        const float typical = median(pitches);
        std::vector<int> piece{chain[0]};
        // One pass beyond the last bubble flushes the final piece. There `end` must be tested
        // first, since pitches has no entry for that k.
        for (std::size_t k = 1; k <= chain.size(); ++k) {
            const bool end = k == chain.size();
            if (end || pitches[k - 1] > t.gapSplitFactor * typical ||
                pitches[k - 1] * t.gapSplitFactor < typical) {
                // A single bubble forms no segment, but it stays among the candidates, where
                // extendWithLoose can still pick it up.
                if (piece.size() >= 2) {
                    out.push_back(makeSegment(b, piece));
                }
                piece.clear();
            }
            if (!end) {
                piece.push_back(chain[k]);
            }
        }
    }
    // Grids grow only downward while segments are assigned, so the segments have to arrive from
    // top to bottom.
    std::sort(out.begin(), out.end(), [](const Segment& a, const Segment& c) { return a.y < c.y; });
    return out;
}

// A grid under construction. rows, observed and rowY run in parallel, one entry per row from top
// to bottom, and every row has the same number of columns. observed is 0 where a position was
// computed rather than found.
struct GridBuild {
    std::vector<std::vector<cv::Point2f>> rows;
    std::vector<std::vector<char>> observed;
    std::vector<float> rowY;
    float colPitch = 0, d = 0;
    float x0 = 0, x1 = 0;     // of the last row
    std::vector<int> members; // candidate indices taken into the grid

    // The median spacing of consecutive rows, filled-in ones included; 0 while there is only one
    // row.
    float rowPitch() const {
        std::vector<float> diffs;
        for (std::size_t i = 1; i < rowY.size(); ++i) {
            diffs.push_back(rowY[i] - rowY[i - 1]);
        }
        return median(diffs);
    }
    int cols() const { return static_cast<int>(rows.front().size()); }
};

std::vector<cv::Point2f> centresOf(const std::vector<Bubble>& b, const Segment& s) {
    std::vector<cv::Point2f> out;
    for (int m : s.members) {
        out.push_back(b[m].centre);
    }
    return out;
}

// How many rows (1 = the next one) the segment lies below the grid's last row; 0 when it does not fit.
// The part of a row segment that lines up with the grid's columns: the whole segment, or, when a stray
// mark next to the row (a question number's dot, a tick) made it longer, the run of `cols` bubbles that
// starts and ends on the grid's first and last column.
std::optional<Segment> alignedPart(const GridBuild& g, const Segment& s, const std::vector<Bubble>& b,
                                   const GridTuning& t) {
    const std::size_t cols = static_cast<std::size_t>(g.cols());
    // One stray at most, and never for narrow grids: a two-bubble fragment of a broken row must not
    // swallow the full rows below it.
    if (s.members.size() < cols || s.members.size() > cols + 1 || (s.members.size() > cols && cols < 3)) {
        return std::nullopt;
    }
    for (std::size_t first = 0; first + cols <= s.members.size(); ++first) {
        const float x0 = b[s.members[first]].centre.x, x1 = b[s.members[first + cols - 1]].centre.x;
        // The ends are compared with the grid's last row, not its first, so columns that drift
        // sideways down a tilted sheet are still followed.
        if (std::abs(x0 - g.x0) <= t.columnTolerance * g.colPitch &&
            std::abs(x1 - g.x1) <= t.columnTolerance * g.colPitch) {
            if (cols == s.members.size()) {
                return s;
            }
            // Height, pitch and diameter are measured again without the stray, which would
            // otherwise distort the checks in rowsBelow.
            return makeSegment(
                b, std::vector<int>(s.members.begin() + static_cast<std::ptrdiff_t>(first),
                                    s.members.begin() + static_cast<std::ptrdiff_t>(first + cols)));
        }
    }
    return std::nullopt;
}

// How many rows (1 = the next one) the segment lies below the grid's last row; 0 when it does not fit.
int rowsBelow(const GridBuild& g, const Segment& s, const GridTuning& t) {
    if (std::abs(s.pitch / g.colPitch - 1) > t.pitchTolerance ||
        std::max(s.d, g.d) > t.sizeRatioTolerance * std::min(s.d, g.d)) {
        return 0;
    }
    const float dy = s.y - g.rowY.back();
    // Less than 0.6 of a diameter down, or above, means the segment lies beside the last row
    // rather than under it.
    if (dy < 0.6f * g.d) {
        return 0;
    }
    // One row gives no row pitch yet, so the distance is judged by the column pitch, and the
    // segment can only be the very next row.
    if (g.rows.size() == 1) {
        return dy <= t.firstRowGap * std::max(g.colPitch, g.d) ? 1 : 0;
    }
    const float pitch = g.rowPitch();
    // With a pitch of 40, a segment 118 lower rounds to k = 3 and is 2 off, within the 10 allowed
    // at a tolerance of 0.25, so two rows are missing between. At 100 lower it also rounds to 3
    // but is 20 off and is refused.
    const int k = static_cast<int>(std::lround(dy / pitch));
    if (k < 1 || k > t.maxMissingRows + 1 ||
        std::abs(dy - static_cast<float>(k) * pitch) > t.rowPitchTolerance * pitch) {
        return 0;
    }
    return k;
}

// Adds a row k steps below the last one, filling the k - 1 rows between by interpolating each
// column. The row must have as many columns as the grid, which alignedPart ensures.
void appendRow(GridBuild& g, std::vector<cv::Point2f> row, int k) {
    // A copy, because the loop below appends to g.rows: a reference could dangle, and every filled
    // row has to be measured from the original last row. For k = 3 they lie at 1/3 and 2/3 of the
    // way.
    const std::vector<cv::Point2f> last = g.rows.empty() ? row : g.rows.back();
    for (int missing = 1; missing < k && !g.rows.empty(); ++missing) {
        std::vector<cv::Point2f> filled;
        const float f = static_cast<float>(missing) / static_cast<float>(k);
        for (std::size_t c = 0; c < row.size(); ++c) {
            filled.push_back(last[c] + (row[c] - last[c]) * f);
        }
        g.rowY.push_back(g.rowY.back() + (row[0].y - last[0].y) / static_cast<float>(k));
        g.rows.push_back(filled);
        g.observed.emplace_back(row.size(), 0);
    }
    float y = 0;
    for (const auto& p : row) {
        y += p.y;
    }
    g.rowY.push_back(y / static_cast<float>(row.size()));
    g.x0 = row.front().x;
    g.x1 = row.back().x;
    // The row is moved away here, so its mean height and end positions have to be read before
    // this.
    g.rows.push_back(std::move(row));
    g.observed.emplace_back(g.rows.back().size(), 1);
}

// Rebuilds rows just above or below a grid whose bubbles were only partly found (a smudged mark breaks
// the row into pieces): the lattice predicts each position and at least half must be seen there.
void extendWithLoose(GridBuild& g, const std::vector<Bubble>& b, std::vector<char>& used,
                     const GridTuning& t) {
    // Extrapolation needs the difference between two rows.
    if (g.rows.size() < 2) {
        return;
    }
    const std::size_t cols = g.rows.front().size();
    // Half the columns, rounded up, but at least two: 2 of 4, 3 of 5, and both of 2.
    const std::size_t needed = std::max<std::size_t>(2, (cols + 1) / 2);
    for (int direction : {-1, 1}) {
        for (int step = 0; step < t.maxExtensionRows; ++step) {
            // Chosen anew at each step, so a row added in the last step becomes the edge from
            // which the next is predicted.
            const auto& edge = direction < 0 ? g.rows.front() : g.rows.back();
            const auto& inner = direction < 0 ? g.rows[1] : g.rows[g.rows.size() - 2];
            std::vector<cv::Point2f> predicted, row;
            std::vector<char> seen;
            std::vector<int> taken;
            for (std::size_t c = 0; c < cols; ++c) {
                // Each column continues its own last step, so tilt and skew carry on: an edge at
                // (100, 200) with its inner neighbour at (100, 160) predicts (100, 240).
                const cv::Point2f p = edge[c] + (edge[c] - inner[c]);
                int hit = -1;
                for (std::size_t i = 0; i < b.size(); ++i) {
                    // The first match in x order is taken, not the closest. Only unclaimed bubbles
                    // of the grid's size count.
                    if (!used[i] && cv::norm(b[i].centre - p) <= t.columnTolerance * g.colPitch &&
                        std::max(b[i].diameter(), g.d) <=
                            t.sizeRatioTolerance * std::min(b[i].diameter(), g.d)) {
                        hit = static_cast<int>(i);
                        break;
                    }
                }
                row.push_back(hit >= 0 ? b[hit].centre : p);
                seen.push_back(hit >= 0 ? 1 : 0);
                if (hit >= 0) {
                    taken.push_back(hit);
                }
            }
            // Too little evidence ends this direction. Nothing has been marked as used yet, so the
            // bubbles stay free for other grids.
            if (taken.size() < needed) {
                break;
            }
            for (int i : taken) {
                used[i] = 1;
            }
            float y = 0;
            for (const auto& p : row) {
                y += p.y;
            }
            y /= static_cast<float>(cols);
            if (direction < 0) {
                g.rows.insert(g.rows.begin(), row);
                g.observed.insert(g.observed.begin(), seen);
                g.rowY.insert(g.rowY.begin(), y);
            } else {
                g.rows.push_back(row);
                g.observed.push_back(seen);
                g.rowY.push_back(y);
                g.x0 = row.front().x;
                g.x1 = row.back().x;
            }
        }
    }
}

} // namespace

// Covers all centres, computed ones included, widened by half a diameter on each side; an empty
// grid gives an empty rectangle.
cv::Rect2f BubbleGrid::bounds() const {
    if (centres.empty()) {
        return {};
    }
    float x0 = centres[0].x, x1 = x0, y0 = centres[0].y, y1 = y0;
    for (const auto& p : centres) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    const float r = 0.5f * diameter;
    return {x0 - r, y0 - r, x1 - x0 + 2 * r, y1 - y0 + 2 * r};
}

std::vector<BubbleGrid> groupIntoGrids(const std::vector<Bubble>& input, const GridTuning& t) {
    // The cap keeps the first candidates in the caller's order, before sorting, and so bounds the
    // work of the searches below.
    std::vector<Bubble> b(input.begin(),
                          input.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                              input.size(), static_cast<std::size_t>(t.maxCandidates))));
    std::sort(b.begin(), b.end(), [](const Bubble& x, const Bubble& y) { return x.centre.x < y.centre.x; });
    const auto segments = rowSegments(b, t);

    std::vector<GridBuild> builds;
    std::vector<char> used(b.size(), 0);
    for (const auto& whole : segments) {
        int bestGrid = -1, bestK = 0;
        float bestDy = 0;
        std::optional<Segment> bestPart;
        for (std::size_t gi = 0; gi < builds.size(); ++gi) {
            const auto part = alignedPart(builds[gi], whole, b, t);
            const int k = part ? rowsBelow(builds[gi], *part, t) : 0;
            const float dy = whole.y - builds[gi].rowY.back();
            // Where several grids fit, the one whose last row is closest above wins.
            if (k > 0 && (bestGrid < 0 || dy < bestDy)) {
                bestGrid = static_cast<int>(gi);
                bestK = k;
                bestDy = dy;
                bestPart = part;
            }
        }
        const Segment& s = bestPart ? *bestPart : whole;
        if (bestGrid < 0) {
            // Column pitch and diameter are fixed by the first row and are not updated later;
            // appendRow sets the end positions.
            GridBuild g;
            g.colPitch = s.pitch;
            g.d = s.d;
            builds.push_back(std::move(g));
            bestGrid = static_cast<int>(builds.size() - 1);
            bestK = 1;
        }
        appendRow(builds[bestGrid], centresOf(b, s), bestK);
        // Only the aligned part is recorded, so a stray mark cut off the segment remains free.
        builds[bestGrid].members.insert(builds[bestGrid].members.end(), s.members.begin(), s.members.end());
    }
    // Pieces of a broken row form one-row grids of their own; taller grids may claim them back when
    // they sit exactly where the lattice expects its next row.
    for (const auto& g : builds) {
        if (g.rows.size() >= 2) {
            for (int m : g.members) {
                used[m] = 1;
            }
        }
    }
    // Runs only after every taller grid has marked its own bubbles, so none can take a bubble from
    // another. Among leftovers, earlier grids choose first.
    for (auto& g : builds) {
        extendWithLoose(g, b, used, t);
    }
    // The members of one-row grids were not marked above, so a used one here was claimed by a
    // taller grid, and keeping the piece would report that bubble twice.
    std::erase_if(builds, [&](const GridBuild& g) {
        return g.rows.size() == 1 &&
               std::any_of(g.members.begin(), g.members.end(), [&](int m) { return used[m] != 0; });
    });

    std::vector<BubbleGrid> grids;
    for (const auto& g : builds) {
        BubbleGrid grid;
        grid.rows = static_cast<int>(g.rows.size());
        grid.cols = g.cols();
        for (std::size_t r = 0; r < g.rows.size(); ++r) {
            // Flattened row by row: column c of row r lands at r * cols + c, in centres and
            // observed alike.
            grid.centres.insert(grid.centres.end(), g.rows[r].begin(), g.rows[r].end());
            grid.observed.insert(grid.observed.end(), g.observed[r].begin(), g.observed[r].end());
        }
        grid.diameter = g.d;
        grid.colPitch = g.colPitch;
        grid.rowPitch = grid.rows > 1 ? g.rowPitch() : 0;
        grids.push_back(std::move(grid));
    }
    return grids;
}

} // namespace bubblescope
