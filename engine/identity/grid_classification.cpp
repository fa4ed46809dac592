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

std::vector<GridRole> classifyGrids(const ClassifyInput& input) {
    std::vector<GridRole> roles;
    if (input.grids == nullptr) {
        return roles;
    }
    const auto& grids = *input.grids;
    std::vector<std::optional<Alphabet>> alphabets;
    std::vector<cv::Rect2f> boxes;
    for (const auto& g : grids) {
        const bool usable = g.valid() && !insideAnswers(g, input.answerBoxes);
        alphabets.push_back(usable ? alphabetOf(g) : std::nullopt);
        boxes.push_back(g.box);
    }
    std::vector<bool> taken(grids.size(), false);
    bool claimed[4] = {false, false, false, false};
    bool nameHinted = false;
    auto assign = [&](int g, IdentityKind kind) {
        roles.push_back({g, kind, *alphabets[static_cast<std::size_t>(g)]});
        taken[static_cast<std::size_t>(g)] = true;
        if (kind != IdentityKind::studentName) {
            claimed[static_cast<int>(kind)] = true;
        }
    };

    for (const auto& hint : input.hints) {
        int best = -1;
        float bestOverlap = kMinHintOverlap;
        for (std::size_t g = 0; g < grids.size(); ++g) {
            if (taken[g] || !alphabets[g] || !fits(hint.kind, *alphabets[g]) ||
                (hint.rows > 0 && grids[g].rows != hint.rows) ||
                (hint.cols > 0 && grids[g].cols != hint.cols)) {
                continue;
            }
            const float o = overlap(asFractions(grids[g].box, input.sheet), hint.box);
            if (o >= bestOverlap) {
                bestOverlap = o;
                best = static_cast<int>(g);
            }
        }
        if (best >= 0) {
            assign(best, hint.kind);
            nameHinted = nameHinted || hint.kind == IdentityKind::studentName;
        }
    }

    const std::vector<int> order = readingOrder(boxes);
    if (input.hintsOnly) {
        return inReadingOrder(std::move(roles), order, grids.size());
    }
    for (int g : order) {
        const auto gi = static_cast<std::size_t>(g);
        if (!taken[gi] && alphabets[gi] == Alphabet::digits && grids[gi].cols == kTcColumns &&
            !claimed[static_cast<int>(IdentityKind::tcKimlikNo)]) {
            assign(g, IdentityKind::tcKimlikNo);
        }
    }
    for (int g : order) {
        const auto gi = static_cast<std::size_t>(g);
        if (taken[gi] || !alphabets[gi]) {
            continue;
        }
        switch (*alphabets[gi]) {
        case Alphabet::digits:
            break; // chosen below, among all candidates
        case Alphabet::turkish:
        case Alphabet::latin:
            // Where the layout names the name grids, other letter grids are something else (a class).
            if (!nameHinted) {
                assign(g, IdentityKind::studentName);
            }
            break;
        case Alphabet::booklet:
            break; // chosen below, among all candidates
        }
    }
    if (!claimed[static_cast<int>(IdentityKind::studentNumber)]) {
        // Forms often print a second number grid (course, class or exam code) beside the student's;
        // the first one in reading order that carries a mark is the student number, else the first.
        int first = -1;
        int firstMarked = -1;
        for (int g : order) {
            const auto gi = static_cast<std::size_t>(g);
            if (taken[gi] || alphabets[gi] != Alphabet::digits) {
                continue;
            }
            first = first < 0 ? g : first;
            const bool marked = std::find(grids[gi].marks.begin(), grids[gi].marks.end(), CellMark::marked) !=
                                grids[gi].marks.end();
            if (marked) {
                firstMarked = g;
                break;
            }
        }
        if (first >= 0) {
            assign(firstMarked >= 0 ? firstMarked : first, IdentityKind::studentNumber);
        }
    }
    if (!claimed[static_cast<int>(IdentityKind::booklet)]) {
        // Rows of five also turn up among the write-in boxes above the grids (handwriting inside reads
        // as faint marks). The booklet is the candidate with one clear mark, else any candidate with
        // a clear mark, else the first.
        int best = -1;
        int bestScore = -1;
        for (int g : order) {
            const auto gi = static_cast<std::size_t>(g);
            if (taken[gi] || alphabets[gi] != Alphabet::booklet ||
                besideAnswers(grids[gi], input.answerBoxes)) {
                continue;
            }
            const auto clear = std::count(grids[gi].marks.begin(), grids[gi].marks.end(), CellMark::marked);
            const int score = clear == 1 ? 2 : clear > 1 ? 1 : 0;
            if (score > bestScore) {
                best = g;
                bestScore = score;
            }
        }
        if (best >= 0) {
            assign(best, IdentityKind::booklet);
        }
    }

    return inReadingOrder(std::move(roles), order, grids.size());
}

} // namespace bubblescope::identity
