#include "bubblescope/printed_answers.h"

#include "bubblescope/answer_decisions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <opencv2/imgproc.hpp>

namespace bubblescope {

namespace {

using identity::PrintedForm;

// A found bubble counts as the printed one when it lies within this share of the smaller pitch.
constexpr double kMatchShare = 0.3;
// Of the bubbles the search found among the printed answers, at least this share must sit on
// printed places.
constexpr double kMinLinedUp = 0.9;
// Each corner square found stands for this many bubble pairs in the fit: four points far apart
// fix the page's perspective, which the bubbles of one or two blocks cannot.
constexpr int kCornerWeight = 12;

cv::Point2f mapPoint(const PageMapping& h, cv::Point2f p) {
    const double x = h(0, 0) * p.x + h(0, 1) * p.y + h(0, 2);
    const double y = h(1, 0) * p.x + h(1, 1) * p.y + h(1, 2);
    const double w = h(2, 0) * p.x + h(2, 1) * p.y + h(2, 2);
    if (std::abs(w) < 1e-9) {
        return {-1e6f, -1e6f};
    }
    return {static_cast<float>(x / w), static_cast<float>(y / w)};
}

// Printed places moved by `by` (page fractions) before the mapping.
PageMapping translation(cv::Point2f by) {
    return {1, 0, by.x, 0, 1, by.y, 0, 0, 1};
}

PageMapping fromAffine(const identity::PageToSheet& a) {
    return {a(0, 0), a(0, 1), a(0, 2), a(1, 0), a(1, 1), a(1, 2), 0, 0, 1};
}

struct Pairs {
    std::vector<cv::Point2f> from; // page fractions
    std::vector<cv::Point2f> to;   // sheet pixels
};

// Least squares: affine (six unknowns) or projective (eight, the last entry fixed at 1). Pixels are
// scaled down first so that both sides of the system are of similar size.
std::optional<PageMapping> fitMapping(const Pairs& pairs, bool projective, double pixelScale) {
    const int unknowns = projective ? 8 : 6;
    const int n = static_cast<int>(pairs.from.size());
    if (n < unknowns) {
        return std::nullopt;
    }
    cv::Mat A = cv::Mat::zeros(2 * n, unknowns, CV_64F), b(2 * n, 1, CV_64F);
    for (int i = 0; i < n; ++i) {
        const double x = pairs.from[static_cast<std::size_t>(i)].x,
                     y = pairs.from[static_cast<std::size_t>(i)].y;
        const double X = pairs.to[static_cast<std::size_t>(i)].x * pixelScale;
        const double Y = pairs.to[static_cast<std::size_t>(i)].y * pixelScale;
        double* rx = A.ptr<double>(2 * i);
        double* ry = A.ptr<double>(2 * i + 1);
        rx[0] = x, rx[1] = y, rx[2] = 1;
        ry[3] = x, ry[4] = y, ry[5] = 1;
        if (projective) {
            rx[6] = -x * X, rx[7] = -y * X;
            ry[6] = -x * Y, ry[7] = -y * Y;
        }
        b.at<double>(2 * i) = X;
        b.at<double>(2 * i + 1) = Y;
    }
    cv::Mat h;
    if (!cv::solve(A, b, h, cv::DECOMP_SVD)) {
        return std::nullopt;
    }
    const auto v = [&](int k) { return h.at<double>(k); };
    PageMapping m(v(0) / pixelScale, v(1) / pixelScale, v(2) / pixelScale, v(3) / pixelScale,
                  v(4) / pixelScale, v(5) / pixelScale, projective ? v(6) : 0, projective ? v(7) : 0, 1);
    // A fit that mirrors the page is not a registration.
    if (m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0) <= 0) {
        return std::nullopt;
    }
    return m;
}

// The printed places of every answer bubble of the form, one list per question.
std::vector<std::vector<cv::Point2f>> mapped(const PrintedForm& form, const PageMapping& h,
                                             cv::Point2f shift) {
    std::vector<std::vector<cv::Point2f>> out(form.questions.size());
    for (std::size_t q = 0; q < form.questions.size(); ++q) {
        for (const auto& c : form.questions[q].centres) {
            out[q].push_back(mapPoint(h, c + shift));
        }
    }
    return out;
}

float pitchPixels(const PrintedForm& form, const PageMapping& h) {
    const cv::Point2f at = form.questions.front().centres.front();
    const double dx = cv::norm(mapPoint(h, at + cv::Point2f(form.answerPitch.x, 0)) - mapPoint(h, at));
    const double dy = cv::norm(mapPoint(h, at + cv::Point2f(0, form.answerPitch.y)) - mapPoint(h, at));
    return static_cast<float>(dy > 0 ? std::min(dx, dy) : dx);
}

// The printed answer area's extent, fractions of the page.
cv::Rect2f answerArea(const PrintedForm& form) {
    float x0 = 1, y0 = 1, x1 = 0, y1 = 0;
    for (const auto& q : form.questions) {
        for (const auto& c : q.centres) {
            x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
            y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
        }
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

struct Found {
    std::vector<cv::Point2f> points; // observed bubbles of every grid, answer blocks first
};

Found foundBubbles(const AnswerReading& searched) {
    Found found;
    auto take = [&](const BubbleGrid& g) {
        for (std::size_t i = 0; i < g.centres.size(); ++i) {
            if (i >= g.observed.size() || g.observed[i]) {
                found.points.push_back(g.centres[i]);
            }
        }
    };
    for (int b : searched.layout.blocks) {
        take(searched.grids[static_cast<std::size_t>(b)]);
    }
    // Every other grid's bubbles too: pieces of blocks whose rows lost bubbles to heavy marks merged
    // with their neighbours; bubbles of the identity grids lie far from every printed answer place.
    for (std::size_t g = 0; g < searched.grids.size(); ++g) {
        const bool block = std::find(searched.layout.blocks.begin(), searched.layout.blocks.end(),
                                     static_cast<int>(g)) != searched.layout.blocks.end();
        if (!block) {
            take(searched.grids[g]);
        }
    }
    return found;
}

struct Match {
    Pairs pairs;
    std::size_t inArea = 0;        // found bubbles inside the printed answer area (a pitch around it)
    std::size_t inAreaMatched = 0; // ... of them on a printed place
};

Match matchFound(const Found& found, const PrintedForm& form, const PageMapping& h, cv::Point2f shift,
                 float tolerance) {
    const auto places = mapped(form, h, shift);
    const cv::Rect2f printedArea = answerArea(form);
    const cv::Point2f margin = form.answerPitch;
    std::vector<cv::Point2f> outline;
    for (const auto& corner :
         {printedArea.tl() - margin, cv::Point2f(printedArea.br().x + margin.x, printedArea.y - margin.y),
          printedArea.br() + margin, cv::Point2f(printedArea.x - margin.x, printedArea.br().y + margin.y)}) {
        outline.push_back(mapPoint(h, corner));
    }
    // The printed places sorted top to bottom, so that each found bubble looks only at the places
    // within the tolerance of its height: a 120-question form has 600 of them.
    struct Place {
        cv::Point2f at;
        cv::Point2f printed;
    };
    std::vector<Place> sorted;
    for (std::size_t q = 0; q < places.size(); ++q) {
        for (std::size_t c = 0; c < places[q].size(); ++c) {
            sorted.push_back({places[q][c], form.questions[q].centres[c] + shift});
        }
    }
    std::sort(sorted.begin(), sorted.end(), [](const Place& a, const Place& b) { return a.at.y < b.at.y; });
    Match m;
    for (const cv::Point2f p : found.points) {
        const bool inArea = cv::pointPolygonTest(outline, p, false) >= 0;
        m.inArea += inArea ? 1 : 0;
        double best = tolerance;
        std::optional<cv::Point2f> printed;
        auto it = std::lower_bound(sorted.begin(), sorted.end(), p.y - tolerance,
                                   [](const Place& a, float y) { return a.at.y < y; });
        for (; it != sorted.end() && it->at.y <= p.y + tolerance; ++it) {
            const double d = cv::norm(it->at - p);
            if (d < best) {
                best = d;
                printed = it->printed;
            }
        }
        if (printed) {
            m.pairs.from.push_back(*printed);
            m.pairs.to.push_back(p);
            m.inAreaMatched += inArea ? 1 : 0;
        }
    }
    return m;
}

// A printed corner square seen near its predicted place: the centre of the dark blob of about its
// size there.
std::optional<cv::Point2f> findCornerMark(const cv::Mat& grey, const cv::Rect2f& printed,
                                          const PageMapping& h) {
    const cv::Point2f centre = mapPoint(h, {printed.x + printed.width / 2, printed.y + printed.height / 2});
    const double side = cv::norm(mapPoint(h, printed.br()) - mapPoint(h, printed.tl())) / std::sqrt(2.0);
    if (side < 4) {
        return std::nullopt;
    }
    const int half = static_cast<int>(std::ceil(1.5 * side));
    const cv::Rect window = cv::Rect(cvRound(centre.x) - half, cvRound(centre.y) - half, 2 * half, 2 * half) &
                            cv::Rect(0, 0, grey.cols, grey.rows);
    if (window.width < side || window.height < side) {
        return std::nullopt;
    }
    cv::Mat ink;
    cv::threshold(grey(window), ink, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(ink, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    const double area = side * side;
    std::optional<cv::Point2f> best;
    double bestDistance = 0.5 * side;
    for (const auto& c : contours) {
        const cv::Moments m = cv::moments(c);
        const cv::Rect box = cv::boundingRect(c);
        if (m.m00 < 0.6 * area || m.m00 > 1.5 * area || box.width > 1.4 * side || box.height > 1.4 * side) {
            continue;
        }
        const cv::Point2f at(static_cast<float>(m.m10 / m.m00) + static_cast<float>(window.x),
                             static_cast<float>(m.m01 / m.m00) + static_cast<float>(window.y));
        const double d = cv::norm(at - centre);
        if (d < bestDistance) {
            bestDistance = d;
            best = at;
        }
    }
    return best;
}

bool spansArea(const std::vector<cv::Point2f>& from, const cv::Rect2f& area, float share) {
    float x0 = 1, y0 = 1, x1 = 0, y1 = 0;
    for (const auto& p : from) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return x1 - x0 >= share * area.width && y1 - y0 >= share * area.height;
}

std::optional<PageMapping> refit(const Pairs& bubbles, const Pairs& corners, const cv::Rect2f& area,
                                 double pixelScale) {
    Pairs all = bubbles;
    for (int k = 0; k < kCornerWeight; ++k) {
        all.from.insert(all.from.end(), corners.from.begin(), corners.from.end());
        all.to.insert(all.to.end(), corners.to.begin(), corners.to.end());
    }
    // Perspective only where the points span the answers (or the four corners are seen); a narrow
    // spread would let it swing the far blocks.
    const bool projective = corners.from.size() == 4 || spansArea(bubbles.from, area, 0.8f);
    if (projective) {
        if (auto h = fitMapping(all, true, pixelScale)) {
            return h;
        }
    }
    return fitMapping(all, false, pixelScale);
}

} // namespace

std::optional<PageMapping> registerAnswers(const cv::Mat& flatGrey, const AnswerReading& searched,
                                           const PrintedForm& form,
                                           const identity::PageToSheet& registration) {
    if (form.questions.empty() || form.questions.front().centres.empty()) {
        return std::nullopt;
    }
    const Found found = foundBubbles(searched);
    const auto choices = form.questions.front().centres.size();
    const double pixelScale = 1.0 / std::max(1, flatGrey.cols);
    const cv::Rect2f area = answerArea(form);
    PageMapping h = fromAffine(registration);
    // The registration comes from the identity grids at the top of the page; further down a photo's
    // bend can move the answers by part of a pitch. The nearest alignment of the lattice within half
    // a pitch each way starts the fit.
    {
        const float tolerance = static_cast<float>(kMatchShare * pitchPixels(form, h));
        std::size_t best = 0;
        cv::Point2f bestOffset(0, 0);
        for (int i = -2; i <= 2; ++i) {
            for (int j = -2; j <= 2; ++j) {
                const cv::Point2f offset(0.25f * static_cast<float>(i) * form.answerPitch.x,
                                         0.25f * static_cast<float>(j) * form.answerPitch.y);
                const std::size_t count = matchFound(found, form, h, offset, tolerance).pairs.from.size();
                // Ties go to the smaller move.
                if (count > best || (count == best && cv::norm(offset) < cv::norm(bestOffset))) {
                    best = count;
                    bestOffset = offset;
                }
            }
        }
        h = h * translation(bestOffset);
    }
    Pairs corners;
    for (int round = 0; round < 3; ++round) {
        const float tolerance = static_cast<float>(kMatchShare * pitchPixels(form, h));
        const Match m = matchFound(found, form, h, {0, 0}, round == 0 ? 1.5f * tolerance : tolerance);
        if (round == 1) {
            // The bubbles have pulled the mapping close; now the corner squares are looked for
            // where it puts them.
            for (const auto& mark : form.cornerMarks) {
                if (const auto at = findCornerMark(flatGrey, mark, h)) {
                    corners.from.push_back({mark.x + mark.width / 2, mark.y + mark.height / 2});
                    corners.to.push_back(*at);
                }
            }
            if (corners.from.size() != 4) {
                corners = {}; // a partial set says too little about perspective and may be a smudge
            }
        }
        // Too little found on the answers to register them on.
        if (m.pairs.from.size() < 2 * choices) {
            return std::nullopt;
        }
        const auto next = refit(m.pairs, corners, area, pixelScale);
        if (!next) {
            return std::nullopt;
        }
        h = *next;
    }
    const float tolerance = static_cast<float>(kMatchShare * pitchPixels(form, h));
    const Match final = matchFound(found, form, h, {0, 0}, tolerance);
    if (static_cast<double>(final.inAreaMatched) < kMinLinedUp * static_cast<double>(final.inArea)) {
        return std::nullopt;
    }
    // The lattice alone cannot tell one row from the next: the ends of the blocks found do. The fit
    // one row or one choice over must line up clearly worse; where one of those lines up clearly
    // better (the registration was a row off), the mapping moves there and is checked again.
    for (int step = 0; step < 3; ++step) {
        const Match here = matchFound(found, form, h, {0, 0}, tolerance);
        std::size_t bestCount = here.pairs.from.size(), runnerUp = 0;
        cv::Point2f bestShift(0, 0);
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dc = -1; dc <= 1; ++dc) {
                if (dr == 0 && dc == 0) {
                    continue;
                }
                const cv::Point2f shift(static_cast<float>(dc) * form.answerPitch.x,
                                        static_cast<float>(dr) * form.answerPitch.y);
                const std::size_t count = matchFound(found, form, h, shift, tolerance).pairs.from.size();
                if (count > bestCount) {
                    runnerUp = bestCount;
                    bestCount = count;
                    bestShift = shift;
                } else {
                    runnerUp = std::max(runnerUp, count);
                }
            }
        }
        if (bestCount <= runnerUp) {
            return std::nullopt;
        }
        if (bestShift == cv::Point2f(0, 0)) {
            return h;
        }
        h = h * translation(bestShift);
    }
    return std::nullopt;
}

std::optional<AnswerReading> readPrintedAnswers(const cv::Mat& flatGrey, const AnswerReading& searched,
                                                const PrintedForm& form,
                                                const identity::PageToSheet& registration, int questionCount,
                                                int choiceCount, const EngineOptions& options) {
    if (form.choiceCount != choiceCount || questionCount < 1) {
        return std::nullopt;
    }
    const auto mapping = registerAnswers(flatGrey, searched, form, registration);
    if (!mapping) {
        return std::nullopt;
    }
    const PageMapping& h = *mapping;
    const auto places = mapped(form, h, {0, 0});
    // The size the search measured (the ring's outer edge, as the layout-free reading samples it)
    // where it found the blocks; the printed size through the mapping otherwise.
    float diameter = 0;
    for (int b : searched.layout.blocks) {
        diameter = std::max(diameter, searched.grids[static_cast<std::size_t>(b)].diameter);
    }
    if (diameter <= 0) {
        const cv::Point2f first = form.questions.front().centres.front();
        diameter = static_cast<float>(
            cv::norm(mapPoint(h, first + cv::Point2f(form.answerDiameter, 0)) - mapPoint(h, first)));
    }
    const PaperLevel paper(flatGrey, diameter);

    AnswerReading r;
    // The search's other grids stay for the overlay; its answer blocks give way to the printed ones.
    for (std::size_t g = 0; g < searched.grids.size(); ++g) {
        if (std::find(searched.layout.blocks.begin(), searched.layout.blocks.end(), static_cast<int>(g)) ==
            searched.layout.blocks.end()) {
            r.grids.push_back(searched.grids[g]);
        }
    }
    const auto read =
        static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(questionCount), places.size()));
    r.layout.questions.assign(static_cast<std::size_t>(questionCount), QuestionSlot{});
    for (const auto& block : form.blocks) {
        const int rows = std::min(block.rows, read - block.firstQuestion);
        if (rows <= 0) {
            continue;
        }
        BubbleGrid grid;
        grid.rows = rows;
        grid.cols = choiceCount;
        for (int row = 0; row < rows; ++row) {
            const auto& q = places[static_cast<std::size_t>(block.firstQuestion + row)];
            grid.centres.insert(grid.centres.end(), q.begin(), q.end());
        }
        grid.observed.assign(grid.centres.size(), 1);
        grid.diameter = diameter;
        grid.colPitch = choiceCount > 1 ? static_cast<float>(cv::norm(grid.centres[1] - grid.centres[0])) : 0;
        grid.rowPitch = rows > 1 ? static_cast<float>(cv::norm(grid.at(1, 0) - grid.at(0, 0))) : 0;
        r.grids.push_back(std::move(grid));
        const int index = static_cast<int>(r.grids.size()) - 1;
        r.layout.blocks.push_back(index);
        r.layout.blockQuestionCounts.push_back(rows);
        for (int row = 0; row < rows; ++row) {
            r.layout.questions[static_cast<std::size_t>(block.firstQuestion + row)] = {index, row};
        }
    }
    std::vector<std::vector<double>> darkness(static_cast<std::size_t>(questionCount));
    std::vector<std::vector<double>> peaks(static_cast<std::size_t>(questionCount));
    for (int q = 0; q < read; ++q) {
        for (const auto& centre : places[static_cast<std::size_t>(q)]) {
            darkness[static_cast<std::size_t>(q)].push_back(
                bubbleDarkness(flatGrey, paper, centre, diameter, options.marks));
            peaks[static_cast<std::size_t>(q)].push_back(
                bubblePeakDarkness(flatGrey, paper, centre, diameter, options.marks));
        }
    }
    decideAnswers(r, darkness, peaks, choiceCount, false, options.marks);
    r.sections = printedSections(form, r.detectedChoices, questionCount, choiceCount);
    return r;
}

std::vector<SectionResult> printedSections(const PrintedForm& form,
                                           const std::vector<std::optional<int>>& detectedChoices,
                                           int questionCount, int choiceCount) {
    std::vector<SectionResult> sections;
    for (std::size_t s = 0; s < form.sections.size(); ++s) {
        const auto& printed = form.sections[s];
        const int count = std::min(printed.questionCount, questionCount - printed.firstQuestion);
        if (count <= 0) {
            continue;
        }
        SectionResult out;
        out.index = static_cast<int>(sections.size());
        out.name = printed.name.empty() ? "Bölüm " + std::to_string(s + 1) : printed.name;
        out.questionCount = count;
        out.choiceCount = choiceCount;
        for (int q = printed.firstQuestion; q < printed.firstQuestion + count; ++q) {
            out.choices.push_back(static_cast<std::size_t>(q) < detectedChoices.size()
                                      ? detectedChoices[static_cast<std::size_t>(q)]
                                      : std::nullopt);
        }
        sections.push_back(std::move(out));
    }
    if (sections.empty()) {
        sections.push_back({0, "Bölüm 1", 0, choiceCount, {}});
    }
    // Questions the exam has past the form's last one stay with the last section, so the sections
    // add up to the exam's question count.
    int assigned = 0;
    for (const auto& s : sections) {
        assigned += s.questionCount;
    }
    for (int q = assigned; q < questionCount; ++q) {
        sections.back().questionCount += 1;
        sections.back().choices.push_back(static_cast<std::size_t>(q) < detectedChoices.size()
                                              ? detectedChoices[static_cast<std::size_t>(q)]
                                              : std::nullopt);
    }
    return sections;
}

} // namespace bubblescope
