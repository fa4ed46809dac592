#include "bubblescope/grids/bubble_candidates.h"

#include "bubblescope/grids/ink_components.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace bubblescope {

cv::Mat inkMask(const cv::Mat& grey, const CandidateTuning& tuning) {
    int window = static_cast<int>(std::lround(grey.cols * tuning.thresholdWindowFraction)) | 1;
    window = std::max(window, 11);
    // cv::adaptiveThreshold's mean threshold (ink: at least the offset, rounded down, darker than the
    // rounded local mean), taken as two vector passes instead of its per-pixel table look-up.
    cv::Mat mean;
    cv::boxFilter(grey, mean, grey.type(), cv::Size(window, window), cv::Point(-1, -1), true,
                  cv::BORDER_REPLICATE | cv::BORDER_ISOLATED);
    const int offset = static_cast<int>(std::floor(tuning.thresholdOffset));
    cv::Mat mask;
    if (offset <= 0) {
        // Every pixel no brighter than its mean plus -offset: the darkening saturates at zero, so the
        // comparison is taken the other way round.
        cv::subtract(grey, mean, mask);
        cv::threshold(mask, mask, -offset, 255, cv::THRESH_BINARY_INV);
        return mask;
    }
    cv::subtract(mean, grey, mask); // how much darker than its surroundings, saturated at zero
    cv::threshold(mask, mask, offset - 1, 255, cv::THRESH_BINARY);
    return mask;
}

namespace {

struct SizeLimits {
    float minD = 0, maxD = 0;
};

bool bubbleSized(float w, float h, const SizeLimits& limits, const CandidateTuning& tuning) {
    return w >= limits.minD && h >= limits.minD && w <= limits.maxD && h <= limits.maxD &&
           std::max(w, h) / std::min(w, h) <= tuning.maxAspect;
}

// The area of the octagon bounded by the outline's extremes across, down and along both diagonals, or
// a negative value where its corner cuts overlap (a thin diagonal shape). The convex hull lies inside
// it, so its area bounds the hull's from above.
double octagonArea(const std::vector<cv::Point>& outline) {
    int x0 = INT_MAX, x1 = INT_MIN, y0 = INT_MAX, y1 = INT_MIN;
    int s0 = INT_MAX, s1 = INT_MIN, d0 = INT_MAX, d1 = INT_MIN; // x + y and x - y
    for (const cv::Point& p : outline) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        s0 = std::min(s0, p.x + p.y), s1 = std::max(s1, p.x + p.y);
        d0 = std::min(d0, p.x - p.y), d1 = std::max(d1, p.x - p.y);
    }
    // The legs of the four corner triangles the diagonals cut off the box.
    const double topLeft = s0 - (x0 + y0), bottomRight = (x1 + y1) - s1;
    const double bottomLeft = d0 - (x0 - y1), topRight = (x1 - y0) - d1;
    const double w = x1 - x0, h = y1 - y0;
    if (topLeft + topRight > w || bottomLeft + bottomRight > w || topLeft + bottomLeft > h ||
        topRight + bottomRight > h) {
        return -1;
    }
    return w * h - 0.5 * (topLeft * topLeft + topRight * topRight + bottomLeft * bottomLeft +
                          bottomRight * bottomRight);
}

// Whether an outline is a bubble's: compact and convex.
bool outlineShaped(const std::vector<cv::Point>& outline, const CandidateTuning& tuning) {
    const cv::Rect box = cv::boundingRect(outline);
    const double area = cv::contourArea(outline);
    if (area < tuning.minExtent * box.width * box.height) {
        return false;
    }
    // Most rings and fills fill their bounding octagon well enough that their hull cannot fall short:
    // the hull (the costliest step here) is only taken for the doubtful ones.
    if (const double octagon = octagonArea(outline); octagon > 0 && area >= tuning.minSolidity * octagon) {
        return true;
    }
    std::vector<cv::Point> hull;
    cv::convexHull(outline, hull);
    const double hullArea = cv::contourArea(hull);
    return hullArea > 0 && area / hullArea >= tuning.minSolidity;
}

// The outer border of the pixels of `labels` (of element type T) equal to `label`: Suzuki and Abe's
// border following, as cv::findContours does it.
template <typename T>
std::vector<cv::Point> traceOuterBorder(const cv::Mat& labels, T label) {
    const auto inside = [&](cv::Point p) {
        return p.x >= 0 && p.y >= 0 && p.x < labels.cols && p.y < labels.rows && labels.at<T>(p) == label;
    };
    cv::Point start(-1, -1);
    for (int y = 0; y < labels.rows && start.x < 0; ++y) {
        const T* row = labels.ptr<T>(y);
        for (int x = 0; x < labels.cols; ++x) {
            if (row[x] == label) {
                start = {x, y};
                break;
            }
        }
    }
    if (start.x < 0) {
        return {};
    }
    // The eight neighbours, turning counterclockwise on the screen from east (y grows downwards), and
    // the direction of each step (dx + 1, dy + 1) back.
    static const cv::Point kStep[8] = {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    static const int kDirection[3][3] = {{3, 4, 5}, {2, 0, 6}, {1, 0, 7}}; // [dx + 1][dy + 1]
    const auto direction = [](cv::Point d) { return kDirection[d.x + 1][d.y + 1]; };
    // The first neighbour clockwise from the west (the start is the component's first pixel in raster
    // order) ...
    cv::Point first(-1, -1);
    for (int k = 0; k < 8; ++k) {
        const cv::Point q = start + kStep[(4 - k + 8) % 8];
        if (inside(q)) {
            first = q;
            break;
        }
    }
    if (first.x < 0) {
        return {start}; // a single pixel
    }
    // ... then around each border pixel counterclockwise from the one before it, until the walk comes
    // back to the start heading for the first neighbour again.
    std::vector<cv::Point> border;
    cv::Point previous = first, current = start;
    for (;;) {
        const int from = direction(previous - current);
        cv::Point next = previous;
        for (int k = 1; k <= 8; ++k) {
            const cv::Point q = current + kStep[(from + k) & 7];
            if (inside(q)) {
                next = q;
                break;
            }
        }
        border.push_back(current);
        if (next == start && current == first) {
            break;
        }
        previous = current;
        current = next;
    }
    return border;
}

} // namespace

std::vector<cv::Point> outerBorder(const cv::Mat& labels, int label) {
    return traceOuterBorder<int>(labels, label);
}

namespace {

// Whether component `i` has a bubble's outline: compact and convex. The outline is traced on the
// component's own pixels only (a neighbour reaching into its box is left out).
bool bubbleShaped(const InkComponents& components, int i, const CandidateTuning& tuning) {
    const std::vector<cv::Point> border = traceOuterBorder<uchar>(components.mask(i, CV_8UC1, 1), 1);
    return !border.empty() && outlineShaped(border, tuning);
}

// A filled mark on a tightly printed form often touches the rings above and below it, so its component
// is too tall for a bubble. Thinning the component by a pixel cuts the thin rings away and leaves the
// solid fill, which is then judged on its own (and given its pixel back on every side).
void splitMergedMark(const cv::Mat& own, cv::Point offset, const SizeLimits& limits,
                     const CandidateTuning& tuning, std::vector<Bubble>& out) {
    cv::Mat core;
    cv::erode(own, core, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
    const InkComponents components(core);
    for (int i = 0; i < components.size(); ++i) {
        const InkComponent& comp = components[i];
        const auto w = static_cast<float>(comp.box.width + 2), h = static_cast<float>(comp.box.height + 2);
        if (!bubbleSized(w, h, limits, tuning) || comp.area < 0.5 * (w - 2) * (h - 2)) {
            continue; // only solid blobs: what survives of a ring is a thin arc
        }
        if (!bubbleShaped(components, i, tuning)) {
            continue;
        }
        out.push_back({cv::Point2f(static_cast<float>(comp.centroid.x) + static_cast<float>(offset.x),
                                   static_cast<float>(comp.centroid.y) + static_cast<float>(offset.y)),
                       w, h});
    }
}

// Rings printed close together touch and become one wide component; the paper inside each ring stays a
// separate round hole, though. Holes of bubble size in such a component count as bubbles, their ring
// added around them (the printed line is estimated at a tenth of the hole). The holes are the
// component's inner borders: tracing them costs a scan of the box, where labelling its paper cost
// several times that on a large frame.
void addRingHoles(const cv::Mat& own, cv::Point offset, const SizeLimits& limits,
                  const CandidateTuning& tuning, std::vector<Bubble>& out) {
    std::vector<std::vector<cv::Point>> borders;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(own, borders, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
    const SizeLimits holeLimits{0.6f * limits.minD, limits.maxD};
    for (std::size_t i = 0; i < borders.size(); ++i) {
        if (hierarchy[i][3] < 0) {
            continue; // an outer border: the component itself
        }
        // An inner border runs over the ink pixels around the hole: the hole is a pixel smaller on
        // every side.
        const cv::Rect ink = cv::boundingRect(borders[i]);
        const cv::Rect box(ink.x + 1, ink.y + 1, ink.width - 2, ink.height - 2);
        const auto w = static_cast<float>(box.width), h = static_cast<float>(box.height);
        // The letter printed inside takes a bite out of the hole; the outline still has to be round.
        if (box.width <= 0 || box.height <= 0 || !bubbleSized(w, h, holeLimits, tuning) ||
            !outlineShaped(borders[i], tuning)) {
            continue;
        }
        const float ring = std::max(1.0f, 0.1f * std::max(w, h));
        out.push_back({cv::Point2f(static_cast<float>(offset.x + box.x) + 0.5f * (w - 1),
                                   static_cast<float>(offset.y + box.y) + 0.5f * (h - 1)),
                       w + 2 * ring, h + 2 * ring});
    }
}

float medianDiameter(const std::vector<Bubble>& bubbles) {
    std::vector<float> d;
    d.reserve(bubbles.size());
    for (const auto& b : bubbles) {
        d.push_back(b.diameter());
    }
    std::nth_element(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(d.size() / 2), d.end());
    return d[d.size() / 2];
}

// A filled mark that touches its neighbours' rings, the block's frame or another mark on every side
// (tight rows, blurred photos) is part of one large component and often keeps no hole either way. An
// opening with a disc about half a bubble wide removes everything thin (ring lines, frames, letters,
// timing bars) and leaves the solid fills, which are then taken as bubbles of their own.
void addSolidMarks(const cv::Mat& mask, float bubbleDiameter, const SizeLimits& limits,
                   const CandidateTuning& tuning, int maxCandidates, std::vector<Bubble>& out) {
    const int kernel =
        std::max(3, static_cast<int>(std::lround(tuning.solidKernelFraction * bubbleDiameter)) | 1);
    // A square kernel: OpenCV runs it as two cheap one-dimensional passes, where a round one of this size
    // costs as much as the rest of the candidate search. A fill's disc still holds the square whole.
    cv::Mat solid;
    cv::morphologyEx(mask, solid, cv::MORPH_OPEN,
                     cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kernel, kernel)));
    // What is left is a few dozen blobs: tracing their outlines is far cheaper than labelling the page.
    std::vector<std::vector<cv::Point>> outlines;
    cv::findContours(solid, outlines, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    // The opening takes a little off a fill's outline; what is left must still be most of a bubble.
    const SizeLimits markLimits{std::max(limits.minD, tuning.minSolidMarkShare * bubbleDiameter),
                                std::min(limits.maxD, tuning.maxSolidMarkShare * bubbleDiameter)};
    for (const auto& outline : outlines) {
        if (static_cast<int>(out.size()) >= maxCandidates) {
            break;
        }
        const cv::Rect box = cv::boundingRect(outline);
        const auto w = static_cast<float>(box.width), h = static_cast<float>(box.height);
        if (!bubbleSized(w, h, markLimits, tuning) || !outlineShaped(outline, tuning)) {
            continue;
        }
        const cv::Moments m = cv::moments(outline);
        if (m.m00 <= 0) {
            continue;
        }
        out.push_back(
            {cv::Point2f(static_cast<float>(m.m10 / m.m00), static_cast<float>(m.m01 / m.m00)), w, h});
    }
}

std::vector<Bubble> candidatesAtScale(const cv::Mat& grey, const CandidateTuning& tuning, int maxCandidates) {
    std::vector<Bubble> out;
    const cv::Mat mask = inkMask(grey, tuning);
    // Labelling first is far cheaper than tracing every outline on the page (scan noise and text give
    // tens of thousands): only components of bubble size get their outline traced, inside their box.
    const InkComponents components(mask);
    const SizeLimits limits{static_cast<float>(tuning.minDiameterFraction * grey.cols),
                            static_cast<float>(tuning.maxDiameterFraction * grey.cols)};
    for (int i = 0; i < components.size() && static_cast<int>(out.size()) < maxCandidates; ++i) {
        const InkComponent& comp = components[i];
        const cv::Rect box = comp.box;
        const auto w = static_cast<float>(box.width), h = static_cast<float>(box.height);
        if (bubbleSized(w, h, limits, tuning)) {
            if (bubbleShaped(components, i, tuning)) {
                // The ink centroid is the ring's centre to a fraction of a pixel, for rings and fills alike.
                out.push_back({cv::Point2f(static_cast<float>(comp.centroid.x), static_cast<float>(comp.centroid.y)),
                               w, h});
            }
        } else if (w >= limits.minD && h >= limits.minD && w <= 0.6f * static_cast<float>(grey.cols) &&
                   h <= 0.6f * static_cast<float>(grey.rows)) {
            // Too big for one bubble: several bubbles touching each other or a printed frame.
            const cv::Mat own = components.mask(i);
            if (w <= 4 * limits.maxD && h <= 4 * limits.maxD && comp.area >= 0.2 * w * h) {
                splitMergedMark(own, box.tl(), limits, tuning, out);
            }
            addRingHoles(own, box.tl(), limits, tuning, out);
        }
    }
    if (!out.empty()) {
        addSolidMarks(mask, medianDiameter(out), limits, tuning, maxCandidates, out);
    }
    return out;
}

// Letter-sized pieces of ink: the letters of answer cells printed without a ring (or with one too
// faint to threshold), and whatever text is of their size. Each stands for the cell around it, which
// is taken `glyphCellFactor` times the letter's height; a filled cell keeps its own size. Grouping
// into grids sorts the cells from the words around them: only rows of equal pitch stacked in columns
// make a grid.
std::vector<Bubble> glyphsAtScale(const cv::Mat& grey, const CandidateTuning& tuning, int maxCandidates) {
    struct Cell {
        Bubble bubble;
        int ink = 0;
        bool filled = false;
    };
    std::vector<Cell> cells;
    const cv::Mat mask = inkMask(grey, tuning);
    const InkComponents components(mask);
    const auto minH = static_cast<float>(tuning.minDiameterFraction * grey.cols);
    const auto maxH = static_cast<float>(tuning.maxGlyphFraction * grey.cols);
    const auto maxFill = static_cast<float>(tuning.maxDiameterFraction * grey.cols);
    std::vector<int> pieces; // every piece of ink up to a letter's height
    for (int i = 0; i < components.size() && static_cast<int>(cells.size()) < maxCandidates; ++i) {
        const InkComponent& comp = components[i];
        const auto w = static_cast<float>(comp.box.width), h = static_cast<float>(comp.box.height);
        if (h <= maxH) {
            pieces.push_back(i);
        }
        // Capital letters stand about as wide as high; a "1" or "I" and a dash are no cells.
        if (h < minH || w < tuning.minGlyphAspect * h || w > tuning.maxAspect * h ||
            comp.area < tuning.minGlyphInk * w * h) {
            continue;
        }
        const cv::Point2f centre(static_cast<float>(comp.box.x) + 0.5f * (w - 1),
                                 static_cast<float>(comp.box.y) + 0.5f * (h - 1));
        if (comp.area >= tuning.minGlyphFillInk * w * h && h <= maxFill && h >= 0.5f * maxH) {
            // A filled cell, its letter under the ink.
            cells.push_back({{centre, std::max(w, h), std::max(w, h)}, comp.area, true});
        } else if (h <= maxH) {
            const auto side = static_cast<float>(tuning.glyphCellFactor) * h;
            cells.push_back({{centre, side, side}, comp.area, false});
        }
    }
    std::sort(pieces.begin(), pieces.end(),
              [&](int a, int b) { return components[a].box.x < components[b].box.x; });
    // An answer letter stands alone in its cell, and so does a fill; a letter of a word, or a digit of
    // a question number, has its neighbours within its cell (a "1" or an "i" included). Specks, a dot
    // and the broken lines of a faint box printed round the letter (far less ink than the letter) do
    // not count.
    const float widest = maxH * static_cast<float>(tuning.maxAspect);
    const auto crowded = [&](const Cell& cell) {
        const Bubble& b = cell.bubble;
        const float reach = static_cast<float>(tuning.glyphSolitude) * b.width;
        const cv::Point own(cvRound(b.centre.x), cvRound(b.centre.y));
        auto it = std::lower_bound(pieces.begin(), pieces.end(), b.centre.x - reach - widest,
                                   [&](int p, float x) { return static_cast<float>(components[p].box.x) < x; });
        for (; it != pieces.end() && static_cast<float>(components[*it].box.x) <= b.centre.x + reach; ++it) {
            const cv::Rect& r = components[*it].box;
            if (static_cast<double>(components[*it].area) < tuning.minGlyphNeighbourShare * cell.ink ||
                r.contains(own)) {
                continue;
            }
            const float cx = static_cast<float>(r.x) + 0.5f * static_cast<float>(r.width - 1);
            const float cy = static_cast<float>(r.y) + 0.5f * static_cast<float>(r.height - 1);
            if (std::abs(cx - b.centre.x) < reach && std::abs(cy - b.centre.y) < reach) {
                return true;
            }
        }
        return false;
    };
    std::erase_if(cells, crowded);
    std::vector<Bubble> out;
    for (const Cell& c : cells) {
        if (!c.filled) {
            out.push_back(c.bubble);
        }
    }
    if (out.empty()) {
        return out;
    }
    // A fill overflows its cell, more or less with every pen: it stands for a cell of the letters' size,
    // or a row with a heavy mark would not line up with the rows around it.
    const float side = medianDiameter(out);
    for (const Cell& c : cells) {
        if (c.filled) {
            out.push_back({c.bubble.centre, side, side});
        }
    }
    return out;
}

// Runs a search on a copy no wider than searchMaxWidth and brings its bubbles back to `grey`'s pixels:
// a 300-dpi page has bubbles of 40 px and more, far more than needed to see a ring, and the labelling
// cost grows with every pixel.
template <typename Search>
std::vector<Bubble> atSearchScale(const cv::Mat& grey, const CandidateTuning& tuning, Search search) {
    if (grey.cols <= tuning.searchMaxWidth) {
        return search(grey);
    }
    const double f = static_cast<double>(tuning.searchMaxWidth) / grey.cols;
    cv::Mat small;
    // Bilinear: area averaging at a fractional factor costs more than the labelling it saves.
    cv::resize(grey, small, cv::Size(), f, f, cv::INTER_LINEAR);
    std::vector<Bubble> out = search(small);
    const auto inv = static_cast<float>(1.0 / f);
    for (auto& b : out) {
        b.centre = (b.centre + cv::Point2f(0.5f, 0.5f)) * inv - cv::Point2f(0.5f, 0.5f);
        b.width *= inv;
        b.height *= inv;
    }
    return out;
}

// Drops candidates whose centre lies inside a clearly larger one (a letter or dot inside a ring), and
// the second reading of the same ring.
std::vector<Bubble> withoutNested(std::vector<Bubble> out, float maxD) {
    std::sort(out.begin(), out.end(),
              [](const Bubble& a, const Bubble& b) { return a.centre.x < b.centre.x; });
    std::vector<char> keep(out.size(), 1);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float reach = 0.5f * maxD;
        for (std::size_t j = i + 1; j < out.size() && out[j].centre.x - out[i].centre.x <= reach; ++j) {
            for (auto [inner, outer] : {std::pair{i, j}, std::pair{j, i}}) {
                const Bubble& a = out[inner];
                const Bubble& b = out[outer];
                const bool nested = a.diameter() < 0.8f * b.diameter() &&
                                    std::abs(a.centre.x - b.centre.x) < 0.5f * b.width &&
                                    std::abs(a.centre.y - b.centre.y) < 0.5f * b.height;
                // A ring found both by its outline and by its hole: one bubble, the larger reading.
                const bool twin =
                    cv::norm(a.centre - b.centre) < 0.35f * b.diameter() &&
                    (a.diameter() < b.diameter() || (a.diameter() == b.diameter() && inner > outer));
                if (nested || twin) {
                    keep[inner] = 0;
                }
            }
        }
    }
    std::vector<Bubble> kept;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (keep[i]) {
            kept.push_back(out[i]);
        }
    }
    return kept;
}

// A search's candidates on `grey`, found at the search scale, without the nested ones.
template <typename Search>
std::vector<Bubble> searched(const cv::Mat& grey, const CandidateTuning& tuning, Search search) {
    if (grey.empty()) {
        return {};
    }
    return withoutNested(atSearchScale(grey, tuning, search),
                         static_cast<float>(tuning.maxDiameterFraction * grey.cols));
}

} // namespace

std::vector<Bubble> findBubbleCandidates(const cv::Mat& grey, const CandidateTuning& tuning,
                                         int maxCandidates) {
    return searched(grey, tuning, [&](const cv::Mat& g) { return candidatesAtScale(g, tuning, maxCandidates); });
}

std::vector<Bubble> findGlyphCandidates(const cv::Mat& grey, const CandidateTuning& tuning,
                                        int maxCandidates) {
    return searched(grey, tuning, [&](const cv::Mat& g) { return glyphsAtScale(g, tuning, maxCandidates); });
}

} // namespace bubblescope
