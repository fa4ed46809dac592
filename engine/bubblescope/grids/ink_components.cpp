#include "bubblescope/grids/ink_components.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>

namespace bubblescope {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

std::uint64_t eightAt(const uchar* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Whether none of the eight bytes is zero.
bool allInk(std::uint64_t v) {
    return ((v - kOnes) & ~v & kHighs) == 0;
}

int rootOf(std::vector<int>& parent, int i) {
    while (parent[static_cast<std::size_t>(i)] != i) {
        int& p = parent[static_cast<std::size_t>(i)];
        p = parent[static_cast<std::size_t>(p)]; // halve the path on the way up
        i = p;
    }
    return i;
}

// Joins two sets under the smaller run index: every set's root is then its first run in raster order.
void unite(std::vector<int>& parent, int a, int b) {
    a = rootOf(parent, a);
    b = rootOf(parent, b);
    if (a < b) {
        parent[static_cast<std::size_t>(b)] = a;
    } else if (b < a) {
        parent[static_cast<std::size_t>(a)] = b;
    }
}

} // namespace

namespace {

// The runs, row by row; a row of paper is passed over eight bytes at a time. `rowStart[y]` is the index
// of row y's first run (`rowStart[rows]` the number of runs).
std::vector<InkRun> scanRuns(const cv::Mat& mask, std::vector<int>& rowStart) {
    std::vector<InkRun> runs;
    rowStart.assign(static_cast<std::size_t>(mask.rows) + 1, 0);
    for (int y = 0; y < mask.rows; ++y) {
        rowStart[static_cast<std::size_t>(y)] = static_cast<int>(runs.size());
        const uchar* row = mask.ptr<uchar>(y);
        const int w = mask.cols;
        int x = 0;
        while (x < w) {
            while (x + 8 <= w && eightAt(row + x) == 0) {
                x += 8;
            }
            while (x < w && row[x] == 0) {
                ++x;
            }
            if (x >= w) {
                break;
            }
            const int start = x;
            while (x + 8 <= w && allInk(eightAt(row + x))) {
                x += 8;
            }
            while (x < w && row[x] != 0) {
                ++x;
            }
            runs.push_back({y, start, x});
        }
    }
    rowStart[static_cast<std::size_t>(mask.rows)] = static_cast<int>(runs.size());
    return runs;
}

// Runs of neighbouring rows that touch, diagonally too, belong to one component: each run's parent in
// a union-find over the runs.
std::vector<int> uniteTouchingRuns(const std::vector<InkRun>& runs, const std::vector<int>& rowStart,
                                   int rows) {
    std::vector<int> parent(runs.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (int y = 1; y < rows; ++y) {
        int above = rowStart[static_cast<std::size_t>(y - 1)];
        const int aboveEnd = rowStart[static_cast<std::size_t>(y)];
        const int end = rowStart[static_cast<std::size_t>(y + 1)];
        for (int r = aboveEnd; r < end && above < aboveEnd; ++r) {
            const InkRun& run = runs[static_cast<std::size_t>(r)];
            while (above < aboveEnd && runs[static_cast<std::size_t>(above)].x1 < run.x0) {
                ++above; // ends left of this run's diagonal neighbour, and of every later run's
            }
            for (int a = above; a < aboveEnd && runs[static_cast<std::size_t>(a)].x0 <= run.x1; ++a) {
                unite(parent, a, r);
            }
        }
    }
    return parent;
}

// The components as their first runs meet them, with the sums their boxes and centroids are made of.
struct ComponentTally {
    std::vector<int> component; // of each run
    std::vector<InkComponent> found;
    std::vector<std::int64_t> sumX, sumY;
    std::vector<int> right, bottom, firstBlockX, runCount;
};

// One component per root, with its statistics. A root's parent index is smaller than any of its
// members', so one pass in index order settles every run's root.
ComponentTally tallyComponents(const std::vector<InkRun>& runs, std::vector<int>& parent) {
    ComponentTally t;
    std::vector<int>& component = t.component;
    std::vector<InkComponent>& found = t.found;
    std::vector<std::int64_t>& sumX = t.sumX;
    std::vector<std::int64_t>& sumY = t.sumY;
    std::vector<int>& right = t.right;
    std::vector<int>& bottom = t.bottom;
    std::vector<int>& firstBlockX = t.firstBlockX;
    std::vector<int>& runCount = t.runCount;
    component.assign(runs.size(), -1);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const InkRun& run = runs[i];
        const int root = parent[i] == static_cast<int>(i) ? static_cast<int>(i)
                                                          : parent[static_cast<std::size_t>(parent[i])];
        parent[i] = root;
        int c = component[static_cast<std::size_t>(root)];
        if (c < 0) {
            c = static_cast<int>(found.size());
            component[static_cast<std::size_t>(root)] = c;
            found.push_back({cv::Rect(run.x0, run.y, 0, 0), 0, {}});
            sumX.push_back(0), sumY.push_back(0);
            right.push_back(run.x1), bottom.push_back(run.y);
            firstBlockX.push_back(run.x0);
            runCount.push_back(0);
        }
        component[i] = c;
        const auto k = static_cast<std::size_t>(c);
        InkComponent& comp = found[k];
        const int len = run.x1 - run.x0;
        comp.area += len;
        comp.box.x = std::min(comp.box.x, run.x0);
        right[k] = std::max(right[k], run.x1);
        bottom[k] = run.y; // runs come in raster order
        sumX[k] += static_cast<std::int64_t>(run.x0 + run.x1 - 1) * len / 2;
        sumY[k] += static_cast<std::int64_t>(run.y) * len;
        // The first 2x2 block the component reaches, in the band of two rows its first pixel lies in.
        if (run.y / 2 == comp.box.y / 2) {
            firstBlockX[k] = std::min(firstBlockX[k], run.x0);
        }
        ++runCount[k];
    }
    return t;
}

} // namespace

InkComponents::InkComponents(const cv::Mat& mask) {
    CV_Assert(mask.empty() || mask.type() == CV_8UC1);
    std::vector<int> rowStart;
    const std::vector<InkRun> runs = scanRuns(mask, rowStart);
    std::vector<int> parent = uniteTouchingRuns(runs, rowStart, mask.rows);
    ComponentTally tally = tallyComponents(runs, parent);
    const std::vector<int>& component = tally.component;
    const std::vector<InkComponent>& found = tally.found;
    const std::vector<int>& firstBlockX = tally.firstBlockX;

    // cv::connectedComponents numbers the components in the order its block scan meets them.
    std::vector<int> order(found.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int bandA = found[static_cast<std::size_t>(a)].box.y / 2,
                  bandB = found[static_cast<std::size_t>(b)].box.y / 2;
        if (bandA != bandB) {
            return bandA < bandB;
        }
        return firstBlockX[static_cast<std::size_t>(a)] / 2 < firstBlockX[static_cast<std::size_t>(b)] / 2;
    });
    std::vector<int> rank(found.size());
    components_.resize(found.size());
    firstRun_.assign(found.size() + 1, 0);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto k = static_cast<std::size_t>(order[i]);
        rank[k] = static_cast<int>(i);
        InkComponent comp = found[k];
        comp.box.width = tally.right[k] - comp.box.x;
        comp.box.height = tally.bottom[k] - comp.box.y + 1;
        comp.centroid = cv::Point2d(static_cast<double>(tally.sumX[k]) / comp.area,
                                    static_cast<double>(tally.sumY[k]) / comp.area);
        components_[i] = comp;
        firstRun_[i + 1] = firstRun_[i] + tally.runCount[k];
    }
    // The runs grouped by component, each group kept in raster order.
    runs_.resize(runs.size());
    std::vector<int> next(firstRun_.begin(), firstRun_.end() - 1);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const auto c = static_cast<std::size_t>(rank[static_cast<std::size_t>(component[i])]);
        runs_[static_cast<std::size_t>(next[c]++)] = runs[i];
    }
}

cv::Mat InkComponents::mask(int i, int type, int value) const {
    CV_Assert(i >= 0 && i < size() && (type == CV_8UC1 || type == CV_32SC1));
    const cv::Rect box = components_[static_cast<std::size_t>(i)].box;
    cv::Mat out = cv::Mat::zeros(box.size(), type);
    for (int r = firstRun_[static_cast<std::size_t>(i)]; r < firstRun_[static_cast<std::size_t>(i) + 1]; ++r) {
        const Run& run = runs_[static_cast<std::size_t>(r)];
        const int y = run.y - box.y, x0 = run.x0 - box.x, x1 = run.x1 - box.x;
        if (type == CV_8UC1) {
            std::memset(out.ptr<uchar>(y) + x0, value, static_cast<std::size_t>(x1 - x0));
        } else {
            std::fill(out.ptr<int>(y) + x0, out.ptr<int>(y) + x1, value);
        }
    }
    return out;
}

} // namespace bubblescope
