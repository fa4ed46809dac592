#include "bubblescope/grids/question_numbers.h"

#include "bubblescope/grids/digit_glyphs.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <opencv2/imgproc.hpp>

namespace bubblescope {
namespace {

struct Glyph {
    cv::Rect box; // in the strip
    int label = 0;
};

int digitCount(int n) {
    int count = 1;
    for (; n >= 10; n /= 10) {
        ++count;
    }
    return count;
}

// Digits a blur ran together (a soft photo): a glyph far wider than a digit stands is cut where its
// ink is thinnest, into as many digits as its width holds.
std::vector<Glyph> splitRunTogether(const std::vector<Glyph>& glyphs, const cv::Mat& labels) {
    std::vector<Glyph> out;
    for (const Glyph& g : glyphs) {
        const int parts = g.box.width >= 1.7 * g.box.height ? 3 : g.box.width >= 0.95 * g.box.height ? 2 : 1;
        if (parts == 1) {
            out.push_back(g);
            continue;
        }
        std::vector<int> ink(static_cast<std::size_t>(g.box.width), 0);
        for (int y = g.box.y; y < g.box.y + g.box.height; ++y) {
            const int* row = labels.ptr<int>(y);
            for (int x = 0; x < g.box.width; ++x) {
                ink[static_cast<std::size_t>(x)] += row[g.box.x + x] == g.label ? 1 : 0;
            }
        }
        // Right to left, as the glyphs stand: each cut the thinnest column near its share of the width.
        std::vector<Glyph> pieces;
        int right = g.box.width;
        for (int k = parts - 1; k >= 1; --k) {
            const int centre = k * g.box.width / parts, reach = std::max(1, g.box.width / (3 * parts));
            int cut = std::clamp(centre, 1, std::max(1, right - 1));
            for (int x = std::max(1, centre - reach); x <= std::min(right - 1, centre + reach); ++x) {
                cut = ink[static_cast<std::size_t>(x)] < ink[static_cast<std::size_t>(cut)] ? x : cut;
            }
            if (cut >= right) {
                break; // too narrow to hold another digit
            }
            pieces.push_back({cv::Rect(g.box.x + cut, g.box.y, right - cut, g.box.height), g.label});
            right = cut;
        }
        pieces.push_back({cv::Rect(g.box.x, g.box.y, right, g.box.height), g.label});
        out.insert(out.end(), pieces.begin(), pieces.end());
    }
    return out;
}

// The glyphs of the number printed left of `row`, right to left as they stand, on `strip` (its
// labels); empty where what stands there is no short number (a word, nothing).
std::vector<Glyph> numberGlyphs(const cv::Mat& stats, int count, const cv::Size strip, float diameter,
                                const NumberTuning& tuning) {
    std::vector<Glyph> candidates;
    const float mid = 0.5f * static_cast<float>(strip.height);
    for (int i = 1; i < count; ++i) {
        const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                           stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
        const auto h = static_cast<float>(box.height);
        const bool touches = box.y == 0 || box.y + box.height >= strip.height || box.x == 0;
        const float centre = static_cast<float>(box.y) + 0.5f * h;
        if (touches || h > static_cast<float>(tuning.maxGlyphHeight) * diameter ||
            static_cast<float>(box.width) > 1.6f * diameter ||
            std::abs(centre - mid) > 0.3f * static_cast<float>(strip.height)) {
            continue;
        }
        candidates.push_back({box, i});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Glyph& a, const Glyph& b) { return a.box.x + a.box.width > b.box.x + b.box.width; });
    float tallest = 0;
    for (const Glyph& g : candidates) {
        tallest = std::max(tallest, static_cast<float>(g.box.height));
    }
    if (tallest < static_cast<float>(tuning.minGlyphHeight) * diameter) {
        return {};
    }
    std::vector<Glyph> glyphs;
    std::size_t i = 0;
    // A full stop or a bracket after the number, right next to the bubble, is no digit.
    while (i < candidates.size() && static_cast<float>(candidates[i].box.height) < 0.6f * tallest) {
        ++i;
    }
    // ... nor is a bracket: narrow, taller than the digit before it, from its top or above to below
    // its foot (round digits overshoot the line by a pixel or so, and are wider).
    if (i + 1 < candidates.size()) {
        const cv::Rect& after = candidates[i].box;
        const cv::Rect& digit = candidates[i + 1].box;
        if (after.height >= 1.1 * digit.height && after.width <= 0.45 * after.height &&
            after.y + after.height >= digit.y + digit.height + 0.1 * digit.height && after.y <= digit.y &&
            digit.x + digit.width <= after.x + 0.3 * after.width) {
            ++i;
            tallest = static_cast<float>(digit.height);
        }
    }
    for (; i < candidates.size(); ++i) {
        const Glyph& g = candidates[i];
        if (static_cast<float>(g.box.height) < 0.7f * tallest) {
            continue; // specks between the digits
        }
        if (!glyphs.empty()) {
            const cv::Rect& last = glyphs.back().box;
            const float gap = static_cast<float>(last.x - (g.box.x + g.box.width));
            const float drift =
                std::abs(static_cast<float>(g.box.y + g.box.height / 2 - (last.y + last.height / 2)));
            if (gap > 0.5f * static_cast<float>(last.height) ||
                drift > 0.25f * static_cast<float>(last.height)) {
                break; // the number ended
            }
            if (gap < -0.3f * static_cast<float>(std::min(g.box.width, last.width))) {
                return {}; // glyphs over each other: no printed number
            }
        }
        glyphs.push_back(g);
        if (glyphs.size() > 4) {
            return {}; // a word, not a question number (three digits and a bracket at most)
        }
    }
    return glyphs;
}

} // namespace

RowNumberReading readRowNumber(const cv::Mat& grey, const BubbleGrid& grid, int row,
                               const NumberTuning& tuning) {
    RowNumberReading out;
    const float d = grid.diameter;
    const cv::Point2f first = grid.at(row, 0);
    const float step = grid.rowPitch > 0 ? std::min(grid.rowPitch, 1.6f * d) : 1.6f * d;
    const float right = first.x - 0.62f * d;
    const float left = right - static_cast<float>(tuning.stripDiameters) * d;
    const cv::Rect wanted(static_cast<int>(std::floor(left)),
                          static_cast<int>(std::floor(first.y - 0.5f * step)),
                          static_cast<int>(std::ceil(right - left)), static_cast<int>(std::ceil(step)));
    const cv::Rect box = wanted & cv::Rect(0, 0, grey.cols, grey.rows);
    if (box.width < d || box.height < 0.8f * d) {
        return out;
    }
    // A fine scan's digits are read at a fraction of its resolution: a bubble of about
    // `readDiameter` pixels leaves a number's digits a dozen pixels tall, as legible and far cheaper.
    cv::Mat strip = grey(box);
    float scaledD = d;
    if (d > static_cast<float>(tuning.readDiameter)) {
        const double scale = tuning.readDiameter / d;
        cv::resize(strip, strip, cv::Size(), scale, scale, cv::INTER_AREA);
        scaledD = static_cast<float>(tuning.readDiameter);
    }
    // The darkest ink and the paper (the grey nine pixels in ten are darker than or equal to).
    std::vector<uchar> levels(strip.total());
    strip.copyTo(cv::Mat(strip.size(), CV_8UC1, levels.data()));
    const auto tenth = levels.begin() + static_cast<std::ptrdiff_t>(9 * (levels.size() - 1) / 10);
    std::nth_element(levels.begin(), tenth, levels.end());
    const double paper = *tenth;
    const double ink = *std::min_element(levels.begin(), tenth + 1);
    if (paper - ink < tuning.minInkContrast) {
        return out;
    }
    cv::Mat mask, labels, stats, centroids;
    cv::compare(strip, 0.5 * (paper + ink), mask, cv::CMP_LT);
    const int count = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
    std::vector<Glyph> glyphs =
        splitRunTogether(numberGlyphs(stats, count, strip.size(), scaledD, tuning), labels);
    if (glyphs.size() > 3) {
        return out; // no question number has more digits
    }
    // Right to left: each glyph's digit, and whether it reads clearly.
    std::vector<int> digits;
    std::vector<char> clear;
    for (const Glyph& glyph : glyphs) {
        if (glyph.box.area() <= 0) {
            return out;
        }
        cv::Mat own;
        cv::compare(labels(glyph.box), glyph.label, own, cv::CMP_EQ);
        const std::array<double, 10> scores = digitScores(own);
        std::array<double, 10> ranked = scores;
        std::sort(ranked.begin(), ranked.end(), std::greater<>());
        digits.push_back(static_cast<int>(std::max_element(scores.begin(), scores.end()) - scores.begin()));
        clear.push_back(
            ranked[0] >= tuning.minDigitScore && ranked[0] - ranked[1] >= tuning.minDigitLead ? 1 : 0);
    }
    out.glyphs = static_cast<int>(glyphs.size());
    if (glyphs.empty() || std::find(clear.begin(), clear.end(), 0) != clear.end()) {
        return out;
    }
    int number = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        number = 10 * number + *it;
    }
    out.number = number;
    return out;
}

std::optional<int> printedFirstNumber(const cv::Mat& grey, const BubbleGrid& grid,
                                      const NumberTuning& tuning) {
    if (grey.empty() || grid.rows < 1 || grid.cols < 1) {
        return std::nullopt;
    }
    const int sampled = std::min(grid.rows, std::max(1, tuning.sampledRows));
    std::vector<int> rows;
    for (int i = 0; i < sampled; ++i) {
        rows.push_back(sampled == 1 ? 0 : (i * (grid.rows - 1) + (sampled - 1) / 2) / (sampled - 1));
    }
    std::vector<RowNumberReading> readings;
    std::map<int, int> votes;
    // Rows are read in an order spread over the block (first, last, middle, ...), and the reading
    // stops once enough of them agree with none against: most blocks are settled by a few rows.
    std::vector<int> order;
    for (int stride = std::max(1, static_cast<int>(rows.size()) - 1); stride >= 1; stride /= 2) {
        for (std::size_t i = 0; i < rows.size(); i += static_cast<std::size_t>(stride)) {
            if (std::find(order.begin(), order.end(), rows[i]) == order.end()) {
                order.push_back(rows[i]);
            }
        }
        if (stride == 1) {
            break;
        }
    }
    rows = order;
    for (const int r : rows) {
        readings.push_back(readRowNumber(grey, grid, r, tuning));
        if (readings.back().number && *readings.back().number - r >= 1) {
            ++votes[*readings.back().number - r];
        }
        if (votes.size() == 1 && votes.begin()->second >= tuning.settledRows) {
            rows.resize(readings.size());
            break;
        }
    }
    int best = 0, bestVotes = 0, runnerUp = 0;
    for (const auto& [start, n] : votes) {
        if (n > bestVotes) {
            runnerUp = bestVotes;
            best = start;
            bestVotes = n;
        } else {
            runnerUp = std::max(runnerUp, n);
        }
    }
    const int needed = std::min(tuning.minAgreeingRows, std::max(1, (grid.rows + 1) / 2));
    if (bestVotes < needed || bestVotes < 2 * runnerUp) {
        return std::nullopt;
    }
    int showing = 0, fitting = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (readings[i].glyphs > 0) {
            ++showing;
            fitting += readings[i].glyphs == digitCount(best + rows[i]) ? 1 : 0;
        }
    }
    if (static_cast<double>(fitting) < tuning.minGlyphCountShare * showing) {
        return std::nullopt;
    }
    return best;
}

} // namespace bubblescope
