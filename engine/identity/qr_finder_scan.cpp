#include "identity/qr_finder_scan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <opencv2/core/hal/intrin.hpp>
#include <optional>
#include <vector>

namespace bubblescope::identity {

namespace {

// Column sums, minima and maxima of `count` rows from `y0`, sixteen columns at a time.
void bandColumns(const cv::Mat& grey, int y0, int count, std::vector<std::uint16_t>& sum,
                 std::vector<std::uint8_t>& lo, std::vector<std::uint8_t>& hi) {
    const int w = grey.cols;
    std::uint16_t* s = sum.data();
    std::uint8_t* mn = lo.data();
    std::uint8_t* mx = hi.data();
    const uchar* first = grey.ptr<uchar>(y0);
    int x = 0;
#if CV_SIMD128
    for (; x + 16 <= w; x += 16) {
        cv::v_uint8x16 l = cv::v_load(first + x), h = l;
        cv::v_uint16x8 s0, s1;
        cv::v_expand(l, s0, s1);
        for (int y = y0 + 1; y < y0 + count; ++y) {
            const cv::v_uint8x16 v = cv::v_load(grey.ptr<uchar>(y) + x);
            l = cv::v_min(l, v);
            h = cv::v_max(h, v);
            cv::v_uint16x8 e0, e1;
            cv::v_expand(v, e0, e1);
            s0 = s0 + e0;
            s1 = s1 + e1;
        }
        cv::v_store(mn + x, l);
        cv::v_store(mx + x, h);
        cv::v_store(s + x, s0);
        cv::v_store(s + x + 8, s1);
    }
#endif
    for (; x < w; ++x) {
        int total = 0, a = 255, b = 0;
        for (int y = y0; y < y0 + count; ++y) {
            const int v = grey.ptr<uchar>(y)[x];
            total += v, a = std::min(a, v), b = std::max(b, v);
        }
        s[x] = static_cast<std::uint16_t>(total);
        mn[x] = static_cast<std::uint8_t>(a);
        mx[x] = static_cast<std::uint8_t>(b);
    }
}

// The threshold of every pixel's block as zxing's hybrid binarizer takes it: a black point per block
// (its mean, or where the block is flat its minimum halved or its neighbours' black point), averaged
// over the 5 x 5 blocks around it. The last block of a row or column is moved back to end at the
// image's edge, overlapping the one before it, and thresholds the pixels it covers. Block rows are
// taken as the scan reaches them: a scan that finds a code near the top stops early.
class BlockThresholds {
public:
    BlockThresholds(const cv::Mat& grey, const FinderScanTuning& t)
        : grey_(grey), block_(t.block), minRange_(t.minRange) {
        const int b = block_;
        cols_ = (grey.cols + b - 1) / b;
        rows_ = (grey.rows + b - 1) / b;
        lastX_ = std::min((cols_ - 1) * b, grey.cols - b);
        lastY_ = std::min((rows_ - 1) * b, grey.rows - b);
        black_.resize(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_));
        threshold_.resize(black_.size());
        ready_.assign(static_cast<std::size_t>(rows_), 0);
        sum_.resize(static_cast<std::size_t>(grey.cols));
        lo_.resize(sum_.size());
        hi_.resize(sum_.size());
        around_.resize(static_cast<std::size_t>(cols_));
    }

    int blockRow(int y) const { return y >= lastY_ ? rows_ - 1 : y / block_; }
    int blockColumn(int x) const { return x >= lastX_ ? cols_ - 1 : x / block_; }
    std::uint8_t at(int x, int y) { return row(blockRow(y))[blockColumn(x)]; }

    // Every pixel's threshold along a row of block row `by`.
    void expandRow(int by, std::vector<std::uint8_t>& out) {
        out.resize(static_cast<std::size_t>(grey_.cols));
        const std::uint8_t* t = row(by);
        for (int bx = 0; bx + 1 < cols_; ++bx) {
            std::fill(out.begin() + bx * block_, out.begin() + std::min((bx + 1) * block_, lastX_), t[bx]);
        }
        std::fill(out.begin() + lastX_, out.end(), t[cols_ - 1]);
    }

private:
    int& blackAt(int bx, int by) {
        return black_[static_cast<std::size_t>(by) * static_cast<std::size_t>(cols_) +
                      static_cast<std::size_t>(bx)];
    }

    // The black points of the next block row.
    void addBlackRow() {
        const int b = block_, by = blackRows_++;
        bandColumns(grey_, std::min(by * b, lastY_), b, sum_, lo_, hi_);
        for (int bx = 0; bx < cols_; ++bx) {
            const int x0 = std::min(bx * b, lastX_);
            int s = 0, mn = 255, mx = 0;
            for (int x = x0; x < x0 + b; ++x) {
                s += sum_[static_cast<std::size_t>(x)];
                mn = std::min<int>(mn, lo_[static_cast<std::size_t>(x)]);
                mx = std::max<int>(mx, hi_[static_cast<std::size_t>(x)]);
            }
            int point = s / (b * b);
            if (mx - mn <= minRange_) {
                point = mn / 2;
                if (by > 0 && bx > 0) {
                    const int around =
                        (blackAt(bx, by - 1) + 2 * blackAt(bx - 1, by) + blackAt(bx - 1, by - 1)) / 4;
                    if (mn < around) {
                        point = around;
                    }
                }
            }
            blackAt(bx, by) = point;
        }
    }

    // The thresholds of block row `by`: the black points of the 5 x 5 blocks around each, summed
    // down the five block rows and then along them.
    const std::uint8_t* row(int by) {
        std::uint8_t* out =
            threshold_.data() + static_cast<std::size_t>(by) * static_cast<std::size_t>(cols_);
        if (ready_[static_cast<std::size_t>(by)]) {
            return out;
        }
        const int cy = std::clamp(by, 2, rows_ - 3);
        while (blackRows_ <= cy + 2) {
            addBlackRow();
        }
        for (int bx = 0; bx < cols_; ++bx) {
            int s = 0;
            for (int dy = -2; dy <= 2; ++dy) {
                s += blackAt(bx, cy + dy);
            }
            around_[static_cast<std::size_t>(bx)] = s;
        }
        for (int bx = 0; bx < cols_; ++bx) {
            const int cx = std::clamp(bx, 2, cols_ - 3);
            int s = 0;
            for (int dx = -2; dx <= 2; ++dx) {
                s += around_[static_cast<std::size_t>(cx + dx)];
            }
            out[bx] = static_cast<std::uint8_t>(s / 25);
        }
        ready_[static_cast<std::size_t>(by)] = 1;
        return out;
    }

    const cv::Mat& grey_;
    int block_, minRange_, cols_ = 0, rows_ = 0, lastX_ = 0, lastY_ = 0, blackRows_ = 0;
    std::vector<int> black_, around_;
    std::vector<std::uint8_t> threshold_;
    std::vector<char> ready_;
    std::vector<std::uint16_t> sum_;
    std::vector<std::uint8_t> lo_, hi_;
};

using Runs = std::array<int, 5>; // ink, paper, ink, paper, ink

int totalOf(const Runs& r) {
    return r[0] + r[1] + r[2] + r[3] + r[4];
}

// The finder-pattern test of five runs (see FinderScanTuning). Across a row it is zxing's own first test,
// as zxing makes it there, and the pairs of neighbouring runs. Down a column the outer runs are left
// out (blur or a neighbouring module may join them to more ink): the centre run is no shorter than the
// paper runs beside it, give or take slackPixels, and the two pairs it makes with them are alike.
bool finderLike(const Runs& r, const FinderScanTuning& t, bool acrossRow) {
    if (!acrossRow) {
        const double m = (r[1] + r[2] + r[3]) / 5.0, off = t.pairTolerance * m + t.slackPixels;
        return r[2] + t.slackPixels >= std::max(r[1], r[3]) && std::abs(r[1] + r[2] - 4 * m) <= off &&
               std::abs(r[2] + r[3] - 4 * m) <= off;
    }
    const int total = totalOf(r);
    if (total < std::max(7, t.minPatternPixels)) {
        return false; // less than a pixel a module, or smaller than the code looked for
    }
    if (r[2] < 2 * std::max(r[0], r[4]) || r[2] < std::max(r[1], r[3])) {
        return false;
    }
    // The ink runs measured on the module the three of them give, the paper runs on theirs.
    const double bar = (r[0] + r[2] + r[4]) / 5.0, space = (r[1] + r[3]) / 2.0;
    const double barOff = t.barTolerance * bar + 0.5 + t.slackPixels;
    if (std::abs(r[0] - bar) > barOff || std::abs(r[2] - 3 * bar) > barOff || std::abs(r[4] - bar) > barOff ||
        std::abs(r[1] - r[3]) > space + 1 + 2 * t.slackPixels) {
        return false;
    }
    const double m = total / 7.0, off = t.pairTolerance * m + t.slackPixels;
    return std::abs(r[0] + r[1] - 2 * m) <= off && std::abs(r[1] + r[2] - 4 * m) <= off &&
           std::abs(r[2] + r[3] - 4 * m) <= off && std::abs(r[3] + r[4] - 2 * m) <= off;
}

// The five runs along direction `step` through the ink pixel `p`, the centre run holding it; none where
// a run other than the outer ones leaves the image or any is longer than `reach`.
bool runsAlong(const cv::Mat& grey, BlockThresholds& th, cv::Point p, cv::Point step, int reach, Runs& r,
               int* centreFrom = nullptr) {
    const auto inside = [&](cv::Point q) {
        return q.x >= 0 && q.y >= 0 && q.x < grey.cols && q.y < grey.rows;
    };
    const auto ink = [&](cv::Point q) { return grey.ptr<uchar>(q.y)[q.x] <= th.at(q.x, q.y); };
    std::array<int, 3> back{}, ahead{};
    for (const int dir : {-1, 1}) {
        std::array<int, 3>& part = dir < 0 ? back : ahead;
        cv::Point q = dir < 0 ? p : p + step;
        for (int k = 0; k < 3; ++k) {
            const bool wantInk = k != 1;
            int n = 0;
            while (inside(q) && ink(q) == wantInk && n <= reach) {
                ++n;
                q += dir * step;
            }
            if (n > reach || (!inside(q) && k < 2) || (k > 0 && n == 0)) {
                return false;
            }
            part[static_cast<std::size_t>(k)] = n;
        }
    }
    r = {back[2], back[1], back[0] + ahead[0], ahead[1], ahead[2]};
    if (centreFrom) {
        *centreFrom = 1 - back[0]; // where the centre run starts, in steps from p
    }
    return true;
}

struct Pattern {
    cv::Point2f centre;
    float size; // its width in pixels, about seven modules
};

// Whether three patterns could be one code's: of about one size, at the corner and the two ends of
// two legs of about one length, at about a right angle, each leg at least two patterns long less the
// slack of a turned or tilted code.
bool codeLike(const Pattern& corner, const Pattern& a, const Pattern& b, const FinderScanTuning& t) {
    const float big = std::max({corner.size, a.size, b.size}),
                small = std::min({corner.size, a.size, b.size});
    if (big > t.tripleSizeRatio * small) {
        return false;
    }
    const cv::Point2f u = a.centre - corner.centre, v = b.centre - corner.centre;
    const double lu = std::hypot(u.x, u.y), lv = std::hypot(v.x, v.y);
    if (std::min(lu, lv) < t.tripleMinLeg * small || std::max(lu, lv) > t.tripleLegRatio * std::min(lu, lv)) {
        return false;
    }
    return std::abs(u.dot(v)) <= t.tripleMaxCos * lu * lv;
}

bool anyCode(const std::vector<Pattern>& found, const FinderScanTuning& t) {
    const std::size_t n = found.size(), last = n - 1; // the newest pattern takes part in a new triple
    for (std::size_t i = 0; i + 1 < n; ++i) {
        for (std::size_t j = i + 1; j < last; ++j) {
            const Pattern& p = found[i];
            const Pattern& q = found[j];
            const Pattern& r = found[last];
            if (codeLike(p, q, r, t) || codeLike(q, p, r, t) || codeLike(r, p, q, t)) {
                return true;
            }
        }
    }
    return false;
}

// The runs of one row against its thresholds `lim`, starting with paper (of length zero where the row
// starts in ink).
void rowRuns(const uchar* px, const std::uint8_t* lim, int cols, std::vector<int>& runs) {
    runs.clear();
    bool inInk = false;
    int from = 0;
    int x = 0;
    while (x < cols) {
#if CV_SIMD128
        // Sixteen pixels on the side of the threshold the row is on are passed over at once.
        if (x + 16 <= cols) {
            const cv::v_uint8x16 ink = cv::v_load(px + x) <= cv::v_load(lim + x);
            if (inInk ? cv::v_check_all(ink) : !cv::v_check_any(ink)) {
                x += 16;
                continue;
            }
        }
#endif
        const int end = std::min(cols, x + 16);
        for (; x < end; ++x) {
            if ((px[x] <= lim[x]) != inInk) {
                runs.push_back(x - from);
                from = x;
                inInk = !inInk;
            }
        }
    }
    runs.push_back(cols - from);
}

// The finder pattern whose five runs `across` start at `here` on row `y`, measured again through its
// centre; none where it does not centre, is one of `found` already, or does not hold up.
std::optional<Pattern> confirmedPattern(const cv::Mat& grey, BlockThresholds& th, const Runs& across,
                                        int here, int y, const std::vector<Pattern>& found,
                                        const FinderScanTuning& t) {
    const int total = totalOf(across);
    // The middle of the centre run down the column, then across the row through it: the
    // pattern's centre, through which it is measured again (zxing centres it so too).
    cv::Point centre(here + across[0] + across[1] + across[2] / 2, y);
    const int reach = static_cast<int>(t.maxAspect * total);
    bool centred = true;
    for (const cv::Point step : {cv::Point(0, 1), cv::Point(1, 0)}) {
        Runs line;
        int centreFrom = 0;
        centred = centred && runsAlong(grey, th, centre, step, reach, line, &centreFrom);
        if (centred) {
            centre += step * (centreFrom + line[2] / 2);
        }
    }
    if (!centred) {
        return std::nullopt;
    }
    const auto size = static_cast<float>(total);
    const bool known = std::any_of(found.begin(), found.end(), [&](const Pattern& f) {
        const float near = 0.5f * std::max(f.size, size);
        return std::abs(f.centre.x - static_cast<float>(centre.x)) < near &&
               std::abs(f.centre.y - static_cast<float>(centre.y)) < near;
    });
    if (known) {
        return std::nullopt;
    }
    // Through the centre, across and down, it must be a pattern of about the same size; and
    // concentric squares, however turned, measure alike along perpendicular lines through
    // their centre, where a letter or digit printed in a ring mostly does not. (The diagonals
    // are left out: a threshold that breaks a large pattern's centre by a pixel there, zxing
    // reads past.)
    std::array<Runs, 2> lines;
    bool confirmed = true;
    for (std::size_t d = 0; d < 2 && confirmed; ++d) {
        confirmed =
            runsAlong(grey, th, centre, d == 0 ? cv::Point(1, 0) : cv::Point(0, 1), reach, lines[d]) &&
            finderLike(lines[d], t, false);
    }
    const auto alike = [&](int a, int b) {
        return std::max(a, b) <= t.perpendicularRatio * std::min(a, b) + t.slackPixels;
    };
    const auto inner = [](const Runs& r) { return r[1] + r[2] + r[3]; };
    if (!confirmed || !alike(lines[0][2], lines[1][2]) || !alike(inner(lines[0]), inner(lines[1]))) {
        return std::nullopt;
    }
    return Pattern{cv::Point2f(centre), size};
}

// Every confirmed finder pattern of `grey`, row by row; with `untilCode`, only until three of them
// lie as a code's do (true then).
bool scanPatterns(const cv::Mat& grey, const FinderScanTuning& t, std::vector<Pattern>& found,
                  bool untilCode) {
    BlockThresholds th(grey, t);
    std::vector<std::uint8_t> limit;
    std::vector<int> runs;
    int expanded = -1;
    for (int y = t.rowStep - 1; y < grey.rows; y += t.rowStep) {
        if (th.blockRow(y) != expanded) {
            expanded = th.blockRow(y);
            th.expandRow(expanded, limit);
        }
        rowRuns(grey.ptr<uchar>(y), limit.data(), grey.cols, runs);
        // Every ink run that starts five runs of ink, paper, ink, paper, ink.
        int start = runs[0];
        for (std::size_t i = 1; i + 5 <= runs.size(); i += 2) {
            const Runs across = {runs[i], runs[i + 1], runs[i + 2], runs[i + 3], runs[i + 4]};
            const int here = start;
            start += runs[i] + runs[i + 1];
            if (!finderLike(across, t, true)) {
                continue;
            }
            const auto pattern = confirmedPattern(grey, th, across, here, y, found, t);
            if (!pattern) {
                continue;
            }
            found.push_back(*pattern);
            if (untilCode && found.size() >= 3 && anyCode(found, t)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool mayHoldQrCode(const cv::Mat& grey, const FinderScanTuning& t) {
    CV_Assert(grey.type() == CV_8UC1);
    if (grey.cols < 5 * t.block || grey.rows < 5 * t.block) {
        return true; // zxing takes a global threshold on an image this small
    }
    std::vector<Pattern> found;
    return scanPatterns(grey, t, found, true);
}

std::vector<FinderPattern> findFinderPatterns(const cv::Mat& grey, const FinderScanTuning& t) {
    CV_Assert(grey.type() == CV_8UC1);
    std::vector<Pattern> found;
    if (grey.cols >= 5 * t.block && grey.rows >= 5 * t.block) {
        scanPatterns(grey, t, found, false);
    }
    std::vector<FinderPattern> out;
    for (const auto& p : found) {
        out.push_back({p.centre, p.size});
    }
    return out;
}

} // namespace bubblescope::identity
