#include "identity/grid_classification.h"

#include <algorithm>
#include <optional>

namespace bubblescope::identity {

namespace {

constexpr int kDigitRows = 10;
constexpr int kTcColumns = 11;
constexpr int kMinNumberColumns = 3;
constexpr int kMinNameColumns = 3;
constexpr int kTurkishRows = 29;
constexpr int kLatinRows = 26;
constexpr int kBookletSize = 5;
// A hint claims a grid when their boxes overlap at least this much (intersection over union): photos
// and flattening shift grids by a few millimetres, not by half a grid.
constexpr float kMinHintOverlap = 0.3f;

bool isBookletShape(const GridReading& g) {
    return (g.rows == 1 && g.cols == kBookletSize) || (g.rows == kBookletSize && g.cols == 1);
}

std::optional<Alphabet> alphabetOf(const GridReading& g) {
    if (g.rows == kDigitRows && g.cols >= kMinNumberColumns) {
        return Alphabet::digits;
    }
    if (g.rows == kTurkishRows && g.cols >= kMinNameColumns) {
        return Alphabet::turkish;
    }
    if (g.rows == kLatinRows && g.cols >= kMinNameColumns) {
        return Alphabet::latin;
    }
    if (isBookletShape(g)) {
        return Alphabet::booklet;
    }
    return std::nullopt;
}

bool fits(IdentityKind kind, Alphabet alphabet) {
    switch (kind) {
    case IdentityKind::studentNumber:
    case IdentityKind::tcKimlikNo:
        return alphabet == Alphabet::digits;
    case IdentityKind::studentName:
        return alphabet == Alphabet::turkish || alphabet == Alphabet::latin;
    case IdentityKind::booklet:
        return alphabet == Alphabet::booklet;
    }
    return false;
}

float overlap(const cv::Rect2f& a, const cv::Rect2f& b) {
    const float inter = (a & b).area();
    const float uni = a.area() + b.area() - inter;
    return uni > 0 ? inter / uni : 0.0f;
}

cv::Rect2f asFractions(const cv::Rect2f& box, cv::Size sheet) {
    const float w = static_cast<float>(std::max(1, sheet.width));
    const float h = static_cast<float>(std::max(1, sheet.height));
    return {box.x / w, box.y / h, box.width / w, box.height / h};
}

float area(const cv::Rect2f& r) {
    return std::max(0.0f, r.width) * std::max(0.0f, r.height);
}

// A row of five that touches an answer block is a broken-off answer row, not a booklet.
bool besideAnswers(const GridReading& g, const std::vector<cv::Rect2f>& answers) {
    const float pitch = std::max(g.box.width, g.box.height) / (kBookletSize - 1);
    for (const auto& a : answers) {
        const cv::Rect2f grown(a.x - pitch, a.y - pitch, a.width + 2 * pitch, a.height + 2 * pitch);
        if (area(grown & g.box) > 0) {
            return true;
        }
    }
    return false;
}

bool insideAnswers(const GridReading& g, const std::vector<cv::Rect2f>& answers) {
    for (const auto& a : answers) {
        if (area(a & g.box) > 0.5f * area(g.box)) {
            return true;
        }
    }
    return false;
}

std::vector<GridRole> inReadingOrder(std::vector<GridRole> roles, const std::vector<int>& order,
                                     std::size_t count) {
    std::vector<int> rank(count, 0);
    for (std::size_t i = 0; i < order.size(); ++i) {
        rank[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
    }
    std::sort(roles.begin(), roles.end(), [&](const GridRole& a, const GridRole& b) {
        return rank[static_cast<std::size_t>(a.grid)] < rank[static_cast<std::size_t>(b.grid)];
    });
    return roles;
}

} // namespace

std::vector<int> readingOrder(const std::vector<cv::Rect2f>& boxes) {
    std::vector<int> byTop(boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        byTop[i] = static_cast<int>(i);
    }
    std::stable_sort(byTop.begin(), byTop.end(), [&](int a, int b) { return boxes[a].y < boxes[b].y; });
    std::vector<int> order;
    std::size_t start = 0;
    while (start < byTop.size()) {
        const cv::Rect2f& first = boxes[byTop[start]];
        std::size_t end = start + 1;
        // Measured against the smaller of the two boxes, so that a tall name grid does not pull the
        // small booklet row beside it into its band.
        while (end < byTop.size()) {
            const cv::Rect2f& next = boxes[byTop[end]];
            if (next.y >= first.y + std::min(first.height, next.height) / 2) {
                break;
            }
            ++end;
        }
        std::stable_sort(byTop.begin() + static_cast<long>(start), byTop.begin() + static_cast<long>(end),
                         [&](int a, int b) { return boxes[a].x < boxes[b].x; });
        order.insert(order.end(), byTop.begin() + static_cast<long>(start),
                     byTop.begin() + static_cast<long>(end));
        start = end;
    }
    return order;
}

namespace {

// The grids' roles as they are handed out: each grid takes at most one, and each kind but the name
// (a name spans several letter grids) is given once.
struct Classification {
    explicit Classification(const ClassifyInput& in) : input(in), grids(*in.grids) {
        for (const auto& g : grids) {
            const bool usable = g.valid() && !insideAnswers(g, input.answerBoxes);
            alphabets.push_back(usable ? alphabetOf(g) : std::nullopt);
            boxes.push_back(g.box);
        }
        taken.assign(grids.size(), false);
    }

    void assign(int g, IdentityKind kind) {
        roles.push_back({g, kind, *alphabets[static_cast<std::size_t>(g)]});
        taken[static_cast<std::size_t>(g)] = true;
        if (kind != IdentityKind::studentName) {
            claimed[static_cast<int>(kind)] = true;
        }
    }

    bool isClaimed(IdentityKind kind) const { return claimed[static_cast<int>(kind)]; }

    const ClassifyInput& input;
    const std::vector<GridReading>& grids;
    std::vector<std::optional<Alphabet>> alphabets; // none for a grid no role can take
    std::vector<cv::Rect2f> boxes;
    std::vector<bool> taken;
    std::vector<GridRole> roles;
    bool claimed[4] = {false, false, false, false};
    bool nameHinted = false;
};

// Each hint of the layout takes the free grid of its kind's alphabet (and its shape, where the hint
// gives one) that overlaps its box most, at least kMinHintOverlap.
void assignHinted(Classification& c) {
    for (const auto& hint : c.input.hints) {
        int best = -1;
        float bestOverlap = kMinHintOverlap;
        for (std::size_t g = 0; g < c.grids.size(); ++g) {
            if (c.taken[g] || !c.alphabets[g] || !fits(hint.kind, *c.alphabets[g]) ||
                (hint.rows > 0 && c.grids[g].rows != hint.rows) ||
                (hint.cols > 0 && c.grids[g].cols != hint.cols)) {
                continue;
            }
            const float o = overlap(asFractions(c.grids[g].box, c.input.sheet), hint.box);
            if (o >= bestOverlap) {
                bestOverlap = o;
                best = static_cast<int>(g);
            }
        }
        if (best >= 0) {
            c.assign(best, hint.kind);
            c.nameHinted = c.nameHinted || hint.kind == IdentityKind::studentName;
        }
    }
}

// Every free digit grid of the T.C. number's width, in reading order, while the number is unclaimed.
void assignTcNumber(Classification& c, const std::vector<int>& order) {
    for (int g : order) {
        const auto gi = static_cast<std::size_t>(g);
        if (!c.taken[gi] && c.alphabets[gi] == Alphabet::digits && c.grids[gi].cols == kTcColumns &&
            !c.isClaimed(IdentityKind::tcKimlikNo)) {
            c.assign(g, IdentityKind::tcKimlikNo);
        }
    }
}

// Every free letter grid is part of the name, unless the layout names the name grids: other letter
// grids are then something else (a class).
void assignNames(Classification& c, const std::vector<int>& order) {
    for (int g : order) {
        const auto gi = static_cast<std::size_t>(g);
        if (c.taken[gi] || !c.alphabets[gi]) {
            continue;
        }
        switch (*c.alphabets[gi]) {
        case Alphabet::digits:
            break; // chosen below, among all candidates
        case Alphabet::turkish:
        case Alphabet::latin:
            if (!c.nameHinted) {
                c.assign(g, IdentityKind::studentName);
            }
            break;
        case Alphabet::booklet:
            break; // chosen below, among all candidates
        }
    }
}

// Forms often print a second number grid (course, class or exam code) beside the student's; the first
// one in reading order that carries a mark is the student number, else the first.
void assignStudentNumber(Classification& c, const std::vector<int>& order) {
    if (c.isClaimed(IdentityKind::studentNumber)) {
        return;
    }
    int first = -1;
    int firstMarked = -1;
    for (int g : order) {
        const auto gi = static_cast<std::size_t>(g);
        if (c.taken[gi] || c.alphabets[gi] != Alphabet::digits) {
            continue;
        }
        first = first < 0 ? g : first;
        const bool marked = std::find(c.grids[gi].marks.begin(), c.grids[gi].marks.end(), CellMark::marked) !=
                            c.grids[gi].marks.end();
        if (marked) {
            firstMarked = g;
            break;
        }
    }
    if (first >= 0) {
        c.assign(firstMarked >= 0 ? firstMarked : first, IdentityKind::studentNumber);
    }
}

// Rows of five also turn up among the write-in boxes above the grids (handwriting inside reads as faint
// marks). The booklet is the candidate with one clear mark, else any candidate with a clear mark, else
// the first.
void assignBooklet(Classification& c, const std::vector<int>& order) {
    if (c.isClaimed(IdentityKind::booklet)) {
        return;
    }
    int best = -1;
    int bestScore = -1;
    for (int g : order) {
        const auto gi = static_cast<std::size_t>(g);
        if (c.taken[gi] || c.alphabets[gi] != Alphabet::booklet ||
            besideAnswers(c.grids[gi], c.input.answerBoxes)) {
            continue;
        }
        const auto clear = std::count(c.grids[gi].marks.begin(), c.grids[gi].marks.end(), CellMark::marked);
        const int score = clear == 1 ? 2 : clear > 1 ? 1 : 0;
        if (score > bestScore) {
            best = g;
            bestScore = score;
        }
    }
    if (best >= 0) {
        c.assign(best, IdentityKind::booklet);
    }
}

} // namespace

std::vector<GridRole> classifyGrids(const ClassifyInput& input) {
    if (input.grids == nullptr) {
        return {};
    }
    Classification c(input);
    assignHinted(c);
    const std::vector<int> order = readingOrder(c.boxes);
    if (!input.hintsOnly) {
        assignTcNumber(c, order);
        assignNames(c, order);
        assignStudentNumber(c, order);
        assignBooklet(c, order);
    }
    return inReadingOrder(std::move(c.roles), order, c.grids.size());
}

} // namespace bubblescope::identity
