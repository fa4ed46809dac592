#include "bubblescope/grids/bubble_grid.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace bubblescope {
namespace {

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
            if (dx > t.maxNeighbourGap * d) {
                break;
            }
            const float dy = std::abs(b[j].centre.y - b[i].centre.y);
            if (dx < 0.5f * d || dy > t.rowDyTolerance * d ||
                !similarSize(b[i], b[j], t.sizeRatioTolerance)) {
                continue;
            }
            const float score = dx + 2 * dy;
            if (best[i] < 0 || score < bestScore) {
                best[i] = j;
                bestScore = score;
            }
        }
    }
    return best;
}

struct Segment {
    std::vector<int> members;
    float y = 0, x0 = 0, x1 = 0, pitch = 0, d = 0;
    // A row missing its first or last bubble (a heavy mark merged with the block's frame) carries the
    // lost position, predicted one pitch beyond its end.
    bool padFront = false, padBack = false;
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
        const float typical = median(pitches);
        std::vector<int> piece{chain[0]};
        for (std::size_t k = 1; k <= chain.size(); ++k) {
            const bool end = k == chain.size();
            if (end || pitches[k - 1] > t.gapSplitFactor * typical ||
                pitches[k - 1] * t.gapSplitFactor < typical) {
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
    std::sort(out.begin(), out.end(), [](const Segment& a, const Segment& c) { return a.y < c.y; });
    return out;
}

struct GridBuild {
    std::vector<std::vector<cv::Point2f>> rows;
    std::vector<std::vector<char>> observed;
    std::vector<float> rowY;
    float colPitch = 0, d = 0;
    float x0 = 0, x1 = 0;     // of the last row
    std::vector<int> members; // candidate indices taken into the grid
    bool tookPieces = false;  // rows rebuilt from a narrower grid's bubbles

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
    if (out.size() >= 2 && (s.padFront || s.padBack)) {
        const cv::Point2f step = (out.back() - out.front()) / static_cast<float>(out.size() - 1);
        if (s.padFront) {
            out.insert(out.begin(), out.front() - step);
        }
        if (s.padBack) {
            out.push_back(out.back() + step);
        }
    }
    return out;
}

// The part of a row segment that lines up with a stack's columns, and how well: 0 the whole segment;
// 1 a segment one bubble short at either end (the lost one is predicted); 2 a segment one longer, when
// the extra one is a stray (a question number's dot in line with the row).
std::optional<std::pair<Segment, int>> alignedPart(std::size_t cols, float gx0, float gx1, float pitch,
                                                   const Segment& s, const std::vector<Bubble>& b,
                                                   const GridTuning& t) {
    const float tol = static_cast<float>(t.columnTolerance) * pitch;
    const std::size_t n = s.members.size();
    if (n == cols) {
        if (std::abs(s.x0 - gx0) <= tol && std::abs(s.x1 - gx1) <= tol) {
            return std::pair{s, 0};
        }
        return std::nullopt;
    }
    if (n + 1 == cols && n >= 2) {
        Segment padded = s;
        if (std::abs(s.x0 - gx0) <= tol && std::abs(s.x1 + s.pitch - gx1) <= tol) {
            padded.padBack = true;
            padded.x1 = s.x1 + s.pitch;
            return std::pair{padded, 1};
        }
        if (std::abs(s.x1 - gx1) <= tol && std::abs(s.x0 - s.pitch - gx0) <= tol) {
            padded.padFront = true;
            padded.x0 = s.x0 - s.pitch;
            return std::pair{padded, 1};
        }
        return std::nullopt;
    }
    if (n == cols + 1 && cols >= 3) {
        for (std::size_t first : {std::size_t{0}, std::size_t{1}}) {
            const int stray = s.members[first == 0 ? n - 1 : 0];
            const float x0 = b[s.members[first]].centre.x, x1 = b[s.members[first + cols - 1]].centre.x;
            // Question numbers stand left of their row, so a stray there is common; one on the right is
            // taken for a stray only when it is not of the row's own size (else the row is simply wider).
            const bool strayDiffers =
                std::max(b[stray].diameter(), s.d) > 1.12f * std::min(b[stray].diameter(), s.d);
            if ((first == 1 || strayDiffers) && std::abs(x0 - gx0) <= tol && std::abs(x1 - gx1) <= tol) {
                return std::pair{
                    makeSegment(
                        b, std::vector<int>(s.members.begin() + static_cast<std::ptrdiff_t>(first),
                                            s.members.begin() + static_cast<std::ptrdiff_t>(first + cols))),
                    2};
            }
        }
    }
    return std::nullopt;
}

// Candidates lying within the tolerance of `p` (not yet claimed by a taller grid).
int candidateNear(const std::vector<Bubble>& b, const std::vector<char>& used, cv::Point2f p, float reach,
                  float diameter, double sizeTolerance) {
    // `b` is sorted by x: a binary search bounds the scan to the bubbles near p.x.
    auto it = std::lower_bound(b.begin(), b.end(), p.x - reach,
                               [](const Bubble& x, float v) { return x.centre.x < v; });
    for (; it != b.end() && it->centre.x <= p.x + reach; ++it) {
        const auto i = static_cast<std::size_t>(it - b.begin());
        if (!used[i] && cv::norm(it->centre - p) <= reach &&
            std::max(it->diameter(), diameter) <= sizeTolerance * std::min(it->diameter(), diameter)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The vertical spacing of a stack's rows, measured on every candidate in its columns. Complete rows
// alone can be sparse (on a sheet where nearly every row carries a mark that merged with its ring's
// neighbours), but the columns of rings still show the true pitch.
float columnPitch(const std::vector<Segment>& rows, const std::vector<Bubble>& b, const GridTuning& t) {
    const Segment& top = rows.front();
    const Segment& bottom = rows.back();
    const float tol = static_cast<float>(t.columnTolerance) * top.pitch;
    std::vector<float> steps;
    for (std::size_t c = 0; c < top.members.size(); ++c) {
        const cv::Point2f a = b[top.members[c]].centre;
        const cv::Point2f z = b[bottom.members[std::min(c, bottom.members.size() - 1)]].centre;
        std::vector<float> ys;
        for (const auto& bubble : b) {
            if (bubble.centre.y < a.y - top.d || bubble.centre.y > z.y + top.d) {
                continue;
            }
            const float f = z.y > a.y ? (bubble.centre.y - a.y) / (z.y - a.y) : 0.0f;
            if (std::abs(bubble.centre.x - (a.x + f * (z.x - a.x))) <= tol) {
                ys.push_back(bubble.centre.y);
            }
        }
        std::sort(ys.begin(), ys.end());
        for (std::size_t i = 1; i < ys.size(); ++i) {
            if (ys[i] - ys[i - 1] >= 0.6f * top.d) {
                steps.push_back(ys[i] - ys[i - 1]);
            }
        }
    }
    return median(steps);
}

void appendRow(GridBuild& g, std::vector<cv::Point2f> row, int k) {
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
    g.rows.push_back(std::move(row));
    g.observed.emplace_back(g.rows.back().size(), 1);
}

// Rebuilds rows just above or below a grid whose bubbles were only partly found (a smudged mark breaks
// the row into pieces): the lattice predicts each position and at least half must be seen there.
// `claimable(i)` says whether candidate i may still be taken: not yet in a grid, or in a smaller piece
// of one that this grid may swallow; `take(i)` records it.
template <typename Claimable, typename Take>
void extendWithLoose(GridBuild& g, const std::vector<Bubble>& b, Claimable claimable, Take take,
                     const GridTuning& t) {
    if (g.rows.size() < 2) {
        return;
    }
    const std::size_t cols = g.rows.front().size();
    const std::size_t needed = std::max<std::size_t>(2, (cols + 1) / 2);
    for (int direction : {-1, 1}) {
        for (int step = 0; step < t.maxExtensionRows; ++step) {
            const auto& edge = direction < 0 ? g.rows.front() : g.rows.back();
            const auto& inner = direction < 0 ? g.rows[1] : g.rows[g.rows.size() - 2];
            std::vector<cv::Point2f> predicted, row;
            std::vector<char> seen;
            std::vector<int> taken;
            for (std::size_t c = 0; c < cols; ++c) {
                const cv::Point2f p = edge[c] + (edge[c] - inner[c]);
                int hit = -1;
                for (std::size_t i = 0; i < b.size(); ++i) {
                    if (claimable(i) && cv::norm(b[i].centre - p) <= t.columnTolerance * g.colPitch &&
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
            if (taken.size() < needed) {
                break;
            }
            for (int i : taken) {
                take(i);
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

// Whether every bubble of `piece` sits on one of `grid`'s lattice places.
bool liesOnLattice(const GridBuild& piece, const GridBuild& grid, const GridTuning& t) {
    const float reach = static_cast<float>(t.columnTolerance) * std::max(grid.colPitch, grid.d);
    for (const auto& row : piece.rows) {
        for (const cv::Point2f& p : row) {
            const bool onPlace = std::any_of(grid.rows.begin(), grid.rows.end(), [&](const auto& gridRow) {
                return std::any_of(gridRow.begin(), gridRow.end(),
                                   [&](const cv::Point2f& q) { return cv::norm(p - q) <= reach; });
            });
            if (!onPlace) {
                return false;
            }
        }
    }
    return true;
}

// A block's rows filled in between two found rows (their bubbles partly lost to faint print or marks)
// do not claim the candidates seen there, and those can stack into a narrower grid of their own right
// on the block's places. Such a piece is the block itself, read twice: it is dropped, where it would
// otherwise stand for a second lattice over the block or for rows the block lost.
void dropPiecesOnLattice(std::vector<GridBuild>& builds, const GridTuning& t) {
    std::vector<char> drop(builds.size(), 0);
    for (std::size_t p = 0; p < builds.size(); ++p) {
        const GridBuild& piece = builds[p];
        for (std::size_t g = 0; g < builds.size() && !drop[p]; ++g) {
            const GridBuild& grid = builds[g];
            if (g == p || drop[g] || grid.rows.size() < 2 || grid.cols() <= piece.cols() ||
                grid.rows.size() < piece.rows.size() ||
                std::max(piece.d, grid.d) > t.sizeRatioTolerance * std::min(piece.d, grid.d)) {
                continue;
            }
            drop[p] = liesOnLattice(piece, grid, t) ? 1 : 0;
        }
    }
    std::vector<GridBuild> kept;
    for (std::size_t i = 0; i < builds.size(); ++i) {
        if (!drop[i]) {
            kept.push_back(std::move(builds[i]));
        }
    }
    builds = std::move(kept);
}

} // namespace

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

namespace {

// Stacks: rows that share their bubble count, first and last column and pitch, top to bottom,
// whatever lies between them. Following the last row lets a slightly rotated page drift.
struct Stack {
    std::vector<Segment> rows;
    std::size_t cols = 0;
    float x0 = 0, x1 = 0, pitch = 0, d = 0; // of the last row, lost bubbles included
    void add(const Segment& row) {
        rows.push_back(row);
        cols = row.members.size() + (row.padFront ? 1 : 0) + (row.padBack ? 1 : 0);
        x0 = row.x0;
        x1 = row.x1;
        pitch = row.pitch;
        d = row.d;
    }
};

// Each row segment, top to bottom, joins the nearest stack it lines up with, or starts one.
std::vector<Stack> stackRows(const std::vector<Segment>& segments, const std::vector<Bubble>& b,
                             const GridTuning& t) {
    std::vector<Stack> stacks;
    for (const auto& whole : segments) {
        int best = -1;
        float bestDy = 0;
        std::optional<Segment> bestPart;
        for (std::size_t si = 0; si < stacks.size(); ++si) {
            const Stack& st = stacks[si];
            if (std::abs(whole.pitch / st.pitch - 1) > t.pitchTolerance ||
                std::max(whole.d, st.d) > t.sizeRatioTolerance * std::min(whole.d, st.d)) {
                continue;
            }
            const auto part = alignedPart(st.cols, st.x0, st.x1, st.pitch, whole, b, t);
            const float dy = whole.y - st.rows.back().y;
            if (!part || dy < 0.5f * st.d) {
                continue;
            }
            // A row is repaired to a stack's columns (a lost end bubble predicted, a stray dropped) only
            // right below the stack's last row. Further down it belongs to a grid of its own: an
            // 11-digit T.C. number printed under a 10-digit student number, or an answer block far
            // below a row of write-in boxes that happens to line up with its last four columns.
            if (part->second > 0 && dy > t.firstRowGap * std::max(st.pitch, st.d)) {
                continue;
            }
            // The nearest stack wins; at equal distance a whole-row match beats a repaired one.
            const float score = dy + 0.3f * st.pitch * static_cast<float>(part->second);
            if (best < 0 || score < bestDy) {
                best = static_cast<int>(si);
                bestDy = score;
                bestPart = part->first;
            }
        }
        if (best < 0) {
            stacks.emplace_back();
            stacks.back().add(whole);
        } else {
            stacks[best].add(*bestPart);
        }
    }
    return stacks;
}

// A stack that began on a row missing its first or last bubble is one column narrower than the rest
// of its block; it joins the wider stack whose columns contain its own, when it sits right above or
// below it.
void joinNarrowStacks(std::vector<Stack>& stacks, const GridTuning& t) {
    for (std::size_t a = 0; a < stacks.size(); ++a) {
        for (std::size_t w = 0; w < stacks.size() && !stacks[a].rows.empty(); ++w) {
            Stack& narrow = stacks[a];
            Stack& wide = stacks[w];
            if (a == w || wide.rows.empty() || wide.cols != narrow.cols + 1 || narrow.cols < 3 ||
                std::abs(narrow.pitch / wide.pitch - 1) > t.pitchTolerance ||
                std::max(narrow.d, wide.d) > t.sizeRatioTolerance * std::min(narrow.d, wide.d)) {
                continue;
            }
            const float tol = static_cast<float>(t.columnTolerance) * wide.pitch;
            const bool sameStart =
                std::abs(narrow.x0 - wide.x0) <= tol && std::abs(narrow.x1 + wide.pitch - wide.x1) <= tol;
            const bool sameEnd =
                std::abs(narrow.x1 - wide.x1) <= tol && std::abs(narrow.x0 - wide.pitch - wide.x0) <= tol;
            const float gapAbove = wide.rows.front().y - narrow.rows.back().y;
            const float gapBelow = narrow.rows.front().y - wide.rows.back().y;
            // Only right above or below: a grid one column narrower further away is a grid of its own
            // (a 10-digit number printed over an 11-digit one).
            const float reach = t.firstRowGap * std::max(wide.pitch, wide.d);
            const bool adjacent = (gapAbove > 0 && gapAbove <= reach) || (gapBelow > 0 && gapBelow <= reach);
            if (!(sameStart || sameEnd) || !adjacent) {
                continue;
            }
            std::vector<Segment> rows = wide.rows;
            for (Segment row : narrow.rows) {
                (sameStart ? row.padBack : row.padFront) = true;
                rows.push_back(row);
            }
            std::sort(rows.begin(), rows.end(), [](const Segment& x, const Segment& y) { return x.y < y.y; });
            const Stack keep = wide;
            wide.rows = rows;
            wide.cols = keep.cols;
            wide.x0 = keep.x0;
            wide.x1 = keep.x1;
            wide.pitch = keep.pitch;
            wide.d = keep.d;
            narrow.rows.clear();
        }
    }
    std::erase_if(stacks, [](const Stack& st) { return st.rows.empty(); });
}

// A column that most rows of a stack lack is no column of bubbles at all (question numbers' dots in
// line with the first rows): it is dropped again, and the rows that had something there lose it.
void dropSparseEndColumns(std::vector<Stack>& stacks, const std::vector<Bubble>& b) {
    for (auto& st : stacks) {
        std::size_t front = 0, back = 0;
        for (const auto& row : st.rows) {
            front += row.padFront ? 1 : 0;
            back += row.padBack ? 1 : 0;
        }
        for (const bool atFront : {true, false}) {
            if (2 * (atFront ? front : back) <= st.rows.size() || st.cols < 3) {
                continue;
            }
            for (auto& row : st.rows) {
                bool& pad = atFront ? row.padFront : row.padBack;
                if (pad) {
                    pad = false;
                } else if (row.members.size() >= 3) {
                    std::vector<int> kept = row.members;
                    kept.erase(atFront ? kept.begin() : kept.end() - 1);
                    const bool otherPad = atFront ? row.padBack : row.padFront;
                    row = makeSegment(b, kept);
                    (atFront ? row.padBack : row.padFront) = otherPad;
                }
            }
            st.cols -= 1;
        }
    }
}

// Each stack becomes one or more grids: rows follow at the stack's typical row pitch, a row or two
// lost to a smudge is filled in, and a wider gap (a heading between two blocks) starts a new grid.
std::vector<GridBuild> gridsFromStacks(const std::vector<Stack>& stacks, const std::vector<Bubble>& b,
                                       const std::vector<char>& used, const GridTuning& t) {
    std::vector<GridBuild> builds;
    for (const auto& stack : stacks) {
        std::vector<float> gaps;
        for (std::size_t i = 1; i < stack.rows.size(); ++i) {
            gaps.push_back(stack.rows[i].y - stack.rows[i - 1].y);
        }
        const Segment& first = stack.rows.front();
        float typical = gaps.empty() ? 0.0f : columnPitch(stack.rows, b, t);
        if (typical <= 0) {
            typical = gaps.empty() ? 0.0f : median(gaps);
        }
        const bool regular = !gaps.empty() && typical <= t.firstRowGap * std::max(first.pitch, first.d);
        GridBuild* current = nullptr;
        for (std::size_t i = 0; i < stack.rows.size(); ++i) {
            const Segment& row = stack.rows[i];
            // Every row of a grid holds one centre per column: a row joined with a bubble missing
            // inside it (its ends padded to the stack's width) would shift every later row by one.
            if (centresOf(b, row).size() != stack.cols) {
                continue;
            }
            int k = 0;
            if (current != nullptr && regular) {
                const float gap = row.y - current->rowY.back();
                k = static_cast<int>(std::lround(gap / typical));
                if (k < 1 || k > t.maxMissingRows + 1 ||
                    std::abs(gap - static_cast<float>(k) * typical) > t.rowPitchTolerance * typical) {
                    k = 0;
                }
                // Rows in between are filled in only where the sheet shows them: each needs some of its
                // bubbles at the places the two rows around it predict.
                const std::vector<cv::Point2f>& above =
                    current != nullptr ? current->rows.back() : centresOf(b, row);
                const std::vector<cv::Point2f> below = centresOf(b, row);
                for (int j = 1; j < k; ++j) {
                    std::size_t seen = 0;
                    const float f = static_cast<float>(j) / static_cast<float>(k);
                    for (std::size_t c = 0; c < below.size(); ++c) {
                        const cv::Point2f p = above[c] + (below[c] - above[c]) * f;
                        seen += candidateNear(b, used, p, static_cast<float>(t.columnTolerance) * row.pitch,
                                              row.d, t.sizeRatioTolerance) >= 0
                                    ? 1
                                    : 0;
                    }
                    if (seen * 2 < below.size()) {
                        k = 0;
                        break;
                    }
                }
            }
            if (k == 0) {
                GridBuild g;
                g.colPitch = row.pitch;
                g.d = row.d;
                builds.push_back(std::move(g));
                current = &builds.back();
                k = 1;
            }
            appendRow(*current, centresOf(b, row), k);
            current->members.insert(current->members.end(), row.members.begin(), row.members.end());
        }
    }
    return builds;
}

// Pieces of a broken row form one-row grids of their own; taller grids may claim them back when
// they sit exactly where the lattice expects its next row.
// Heavy marks that merged with their neighbours can also leave the first or last rows of a block as
// a narrower piece of a few rows (the rings beside the marks, stacked): the block claims those back
// too, and the piece is gone.
void claimLoosePieces(std::vector<GridBuild>& builds, const std::vector<Bubble>& b, std::vector<char>& used,
                      const GridTuning& t) {
    std::vector<int> owner(b.size(), -1);
    for (std::size_t gi = 0; gi < builds.size(); ++gi) {
        if (builds[gi].rows.size() >= 2) {
            for (int m : builds[gi].members) {
                used[m] = 1;
                owner[m] = static_cast<int>(gi);
            }
        }
    }
    std::vector<int> swallowed(builds.size(), -1); // by which grid
    for (std::size_t gi = 0; gi < builds.size(); ++gi) {
        GridBuild& g = builds[gi];
        if (swallowed[gi] >= 0 || g.rows.size() < 2) {
            continue;
        }
        const auto claimable = [&](std::size_t i) {
            if (!used[i]) {
                return true;
            }
            const int o = owner[i];
            // A piece this grid already took from is still open to it (its next row up or down).
            return o >= 0 && o != static_cast<int>(gi) &&
                   (swallowed[o] < 0 || swallowed[o] == static_cast<int>(gi)) &&
                   builds[o].cols() < g.cols() &&
                   static_cast<int>(builds[o].rows.size()) <= t.maxExtensionRows;
        };
        const auto take = [&](int i) {
            const int o = owner[static_cast<std::size_t>(i)];
            if (o >= 0 && o != static_cast<int>(gi)) {
                swallowed[o] = static_cast<int>(gi);
                g.tookPieces = true;
            }
            used[i] = 1;
            owner[static_cast<std::size_t>(i)] = static_cast<int>(gi);
        };
        extendWithLoose(g, b, claimable, take, t);
    }
    std::vector<GridBuild> kept;
    for (std::size_t gi = 0; gi < builds.size(); ++gi) {
        const GridBuild& g = builds[gi];
        const bool claimedOneRow = g.rows.size() == 1 && std::any_of(g.members.begin(), g.members.end(),
                                                                     [&](int m) { return used[m] != 0; });
        if (swallowed[gi] < 0 && !claimedOneRow) {
            kept.push_back(g);
        }
    }
    builds = std::move(kept);
}

std::vector<BubbleGrid> toBubbleGrids(const std::vector<GridBuild>& builds) {
    std::vector<BubbleGrid> grids;
    for (const auto& g : builds) {
        BubbleGrid grid;
        grid.rows = static_cast<int>(g.rows.size());
        grid.cols = g.cols();
        for (std::size_t r = 0; r < g.rows.size(); ++r) {
            grid.centres.insert(grid.centres.end(), g.rows[r].begin(), g.rows[r].end());
            grid.observed.insert(grid.observed.end(), g.observed[r].begin(), g.observed[r].end());
        }
        grid.diameter = g.d;
        grid.colPitch = g.colPitch;
        grid.rowPitch = grid.rows > 1 ? g.rowPitch() : 0;
        grid.tookPieces = g.tookPieces;
        grids.push_back(std::move(grid));
    }
    return grids;
}

} // namespace

std::vector<BubbleGrid> groupIntoGrids(const std::vector<Bubble>& input, const GridTuning& t) {
    std::vector<Bubble> b(input.begin(),
                          input.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                              input.size(), static_cast<std::size_t>(t.maxCandidates))));
    std::sort(b.begin(), b.end(), [](const Bubble& x, const Bubble& y) { return x.centre.x < y.centre.x; });
    std::vector<Stack> stacks = stackRows(rowSegments(b, t), b, t);
    joinNarrowStacks(stacks, t);
    dropSparseEndColumns(stacks, b);
    std::vector<char> used(b.size(), 0);
    std::vector<GridBuild> builds = gridsFromStacks(stacks, b, used, t);
    claimLoosePieces(builds, b, used, t);
    if (t.dropPiecesOnBlockPlaces) {
        dropPiecesOnLattice(builds, t);
    }
    return toBubbleGrids(builds);
}

} // namespace bubblescope
