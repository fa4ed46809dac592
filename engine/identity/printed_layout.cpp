#include "identity/printed_layout.h"

#include "forms/form_layout.h"
#include "identity/seen_lattice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

namespace bubblescope::identity {

namespace {

std::optional<int> layoutVersionOf(const std::string& text) {
    const auto at = text.find(";v=");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    int version = 0;
    std::size_t i = at + 3;
    if (i >= text.size() || text[i] < '0' || text[i] > '9') {
        return std::nullopt;
    }
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && version < 100000; ++i) {
        version = version * 10 + (text[i] - '0');
    }
    return version;
}

std::optional<std::pair<IdentityKind, Alphabet>> kindOf(forms::GridKind kind) {
    switch (kind) {
    case forms::GridKind::studentNumber:
        return std::pair{IdentityKind::studentNumber, Alphabet::digits};
    case forms::GridKind::tcKimlikNo:
        return std::pair{IdentityKind::tcKimlikNo, Alphabet::digits};
    case forms::GridKind::studentName:
        return std::pair{IdentityKind::studentName, Alphabet::turkish};
    case forms::GridKind::booklet:
        return std::pair{IdentityKind::booklet, Alphabet::booklet};
    }
    return std::nullopt;
}

// One identity grid of the layout as the identity reading takes it: row by row, in fractions of the
// page. The booklet's single column of choices is read as one row.
PrintedGrid printedGrid(const forms::IdentityGrid& g, std::pair<IdentityKind, Alphabet> kind, float pw,
                        float ph) {
    PrintedGrid p;
    p.kind = kind.first;
    p.alphabet = kind.second;
    const bool booklet = p.kind == IdentityKind::booklet;
    // The layout lists bubbles by column, then row; a GridReading runs row by row.
    const int columns = static_cast<int>(g.bubbles.size());
    const int rows = static_cast<int>(g.bubbles.front().size());
    p.rows = booklet ? 1 : rows;
    p.cols = booklet ? rows : columns;
    float left = std::numeric_limits<float>::max(), top = left, right = -left, bottom = -left;
    for (int r = 0; r < p.rows; ++r) {
        for (int c = 0; c < p.cols; ++c) {
            const forms::Bubble& b =
                booklet ? g.bubbles[0][static_cast<std::size_t>(c)]
                        : g.bubbles[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            p.centres.emplace_back(static_cast<float>(b.x) / pw, static_cast<float>(b.y) / ph);
            p.diameter = static_cast<float>(2 * b.r) / pw;
            left = std::min(left, static_cast<float>(b.x - b.r));
            right = std::max(right, static_cast<float>(b.x + b.r));
            top = std::min(top, static_cast<float>(b.y - b.r));
            bottom = std::max(bottom, static_cast<float>(b.y + b.r));
        }
    }
    p.box = {left / pw, top / ph, (right - left) / pw, (bottom - top) / ph};
    return p;
}

// The answer bubbles, question by question, with the blocks they stand in and the pitches between
// choices and between rows.
void addAnswers(PrintedForm& form, const forms::FormLayout& layout, float pw, float ph) {
    form.choiceCount = layout.definition.choiceCount;
    for (const auto& q : layout.questions) {
        PrintedQuestion printed;
        for (const auto& b : q.bubbles) {
            printed.centres.emplace_back(static_cast<float>(b.x) / pw, static_cast<float>(b.y) / ph);
            form.answerDiameter = static_cast<float>(2 * b.r) / pw;
        }
        form.questions.push_back(std::move(printed));
    }
    for (const auto& b : layout.blocks) {
        form.blocks.push_back({b.firstQuestion, b.rows});
        if (b.rows > 1 && form.answerPitch.y == 0) {
            const auto& q0 = form.questions[static_cast<std::size_t>(b.firstQuestion)].centres;
            const auto& q1 = form.questions[static_cast<std::size_t>(b.firstQuestion + 1)].centres;
            form.answerPitch.y = q1[0].y - q0[0].y;
        }
    }
    if (!form.questions.empty() && form.questions.front().centres.size() > 1) {
        const auto& c = form.questions.front().centres;
        form.answerPitch.x = c[1].x - c[0].x;
    }
}

} // namespace

std::optional<PrintedForm> printedFormFromQr(const std::string& qrText) {
    if (layoutVersionOf(qrText) != forms::kLayoutVersion) {
        return std::nullopt;
    }
    const auto definition = forms::definitionFromQrText(qrText);
    if (!definition) {
        return std::nullopt;
    }
    const forms::LayoutResult computed = forms::computeFormLayout(*definition);
    if (!computed.layout) {
        return std::nullopt;
    }
    const forms::FormLayout& layout = *computed.layout;
    const auto pw = static_cast<float>(layout.pageWidthMm);
    const auto ph = static_cast<float>(layout.pageHeightMm);
    PrintedForm form;
    form.pageWidthMm = pw;
    form.qr = {static_cast<float>(layout.qr.x) / pw, static_cast<float>(layout.qr.y) / ph,
               static_cast<float>(layout.qr.w) / pw, static_cast<float>(layout.qr.h) / ph};
    auto& grids = form.grids;
    for (const auto& g : layout.grids) {
        const auto kind = kindOf(g.kind);
        if (!kind || g.bubbles.empty() || g.bubbles.front().empty()) {
            continue;
        }
        grids.push_back(printedGrid(g, *kind, pw, ph));
    }
    addAnswers(form, layout, pw, ph);
    for (const auto& s : layout.sections) {
        form.sections.push_back({s.name, s.firstQuestion, s.questionCount});
    }
    for (const auto& m : layout.cornerMarks) {
        form.cornerMarks.emplace_back(static_cast<float>(m.x) / pw, static_cast<float>(m.y) / ph,
                                      static_cast<float>(m.w) / pw, static_cast<float>(m.h) / ph);
    }
    for (const auto& m : layout.timingMarks) {
        form.timingMarks.emplace_back(static_cast<float>(m.x) / pw, static_cast<float>(m.y) / ph,
                                      static_cast<float>(m.w) / pw, static_cast<float>(m.h) / ph);
    }
    return form;
}

std::vector<PrintedForm> plainFormsFor(int questionCount, int choiceCount) {
    std::vector<PrintedForm> out;
    for (const auto family :
         {forms::FormFamily::kttFiducial, forms::FormFamily::kttTiming, forms::FormFamily::sekonicTiming}) {
        forms::FormDefinition definition;
        definition.templateId = "plain"; // printed as text only: the places do not depend on it
        definition.family = family;
        definition.questionCount = questionCount;
        definition.choiceCount = choiceCount;
        if (auto form = printedFormFromQr(forms::qrTextFor(definition))) {
            out.push_back(std::move(*form));
        }
    }
    return out;
}

std::vector<LayoutHint> hintsFor(const std::vector<PrintedGrid>& printed) {
    std::vector<LayoutHint> hints;
    for (const auto& p : printed) {
        hints.push_back({p.kind, p.box, p.rows, p.cols});
    }
    return hints;
}

PageToSheet pageScale(cv::Size sheet) {
    return {static_cast<float>(sheet.width), 0, 0, 0, static_cast<float>(sheet.height), 0};
}

namespace {

cv::Point2f apply(const PageToSheet& m, cv::Point2f p) {
    return {m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2), m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2)};
}

} // namespace

std::array<cv::Point2f, 4> cornersOf(const cv::Rect2f& r) {
    return {r.tl(), cv::Point2f(r.x + r.width, r.y), r.br(), cv::Point2f(r.x, r.y + r.height)};
}

std::vector<std::vector<cv::Point2f>> blockCentres(const PrintedForm& form, const PrintedBlock& block) {
    std::vector<std::vector<cv::Point2f>> centres;
    for (int r = 0; r < block.rows; ++r) {
        centres.push_back(form.questions[static_cast<std::size_t>(block.firstQuestion + r)].centres);
    }
    return centres;
}

namespace {

struct Pairs {
    std::vector<cv::Point2f> from; // page fractions
    std::vector<cv::Point2f> to;   // sheet pixels
    std::vector<int> group;        // which grid (or the QR code) a pair comes from
    void add(cv::Point2f a, cv::Point2f b, int g) {
        // A measured place that is not a number (a degenerate grid's centre) would poison the fit.
        if (!std::isfinite(b.x) || !std::isfinite(b.y)) {
            return;
        }
        from.push_back(a);
        to.push_back(b);
        group.push_back(g);
    }
    Pairs without(int g) const {
        Pairs out;
        for (std::size_t i = 0; i < from.size(); ++i) {
            if (group[i] != g) {
                out.add(from[i], to[i], group[i]);
            }
        }
        return out;
    }
};

std::optional<PageToSheet> fit(const Pairs& pairs) {
    if (pairs.from.size() < 3) {
        return std::nullopt;
    }
    // x' = a x + b y + c and y' = d x + e y + f, solved in the least-squares sense.
    const int n = static_cast<int>(pairs.from.size());
    cv::Mat A(n, 3, CV_64F), bx(n, 1, CV_64F), by(n, 1, CV_64F);
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        A.at<double>(i, 0) = pairs.from[k].x;
        A.at<double>(i, 1) = pairs.from[k].y;
        A.at<double>(i, 2) = 1.0;
        bx.at<double>(i) = pairs.to[k].x;
        by.at<double>(i) = pairs.to[k].y;
    }
    cv::Mat sx, sy;
    if (!cv::solve(A, bx, sx, cv::DECOMP_SVD) || !cv::solve(A, by, sy, cv::DECOMP_SVD)) {
        return std::nullopt;
    }
    const PageToSheet fitted(static_cast<float>(sx.at<double>(0)), static_cast<float>(sx.at<double>(1)),
                             static_cast<float>(sx.at<double>(2)), static_cast<float>(sy.at<double>(0)),
                             static_cast<float>(sy.at<double>(1)), static_cast<float>(sy.at<double>(2)));
    // Points all on a line (a single row) leave the fit free across it: the printed points must
    // spread over a few millimetres both ways, and the mapping must not mirror the page.
    cv::Mat points(n, 2, CV_64F);
    for (int i = 0; i < n; ++i) {
        points.at<double>(i, 0) = pairs.from[static_cast<std::size_t>(i)].x;
        points.at<double>(i, 1) = pairs.from[static_cast<std::size_t>(i)].y;
    }
    cv::Mat covariance, mean, eigen;
    cv::calcCovarMatrix(points, covariance, mean, cv::COVAR_NORMAL | cv::COVAR_ROWS | cv::COVAR_SCALE);
    cv::eigen(covariance, eigen);
    constexpr double kMinSpread = 0.01; // of the page, about 2-3 mm
    const double det =
        static_cast<double>(fitted(0, 0)) * fitted(1, 1) - static_cast<double>(fitted(0, 1)) * fitted(1, 0);
    if (eigen.at<double>(1) < kMinSpread * kMinSpread || !(det > 0) || !std::isfinite(det) ||
        !std::isfinite(fitted(0, 2)) || !std::isfinite(fitted(1, 2))) {
        return std::nullopt;
    }
    return fitted;
}

// A found piece of whole rows of a printed grid (or the whole grid, where the hints could not claim
// it on a sheet that is not quite the page): the printed row it starts at, when one fits
// clearly (mean distance under a third of the row pitch).
std::optional<int> pieceOffset(const GridReading& piece, const PrintedGrid& p, const PageToSheet& rough) {
    if (piece.cols != p.cols || piece.rows > p.rows || piece.centres.empty() ||
        piece.centres.size() != static_cast<std::size_t>(piece.rows * piece.cols)) {
        return std::nullopt;
    }
    // The row pitch; a single row (the booklet) has none, so its neighbours' spacing stands in.
    const std::size_t step = p.rows > 1 ? static_cast<std::size_t>(p.cols) : 1;
    if (p.centres.size() <= step) {
        return std::nullopt;
    }
    const float pitch =
        static_cast<float>(cv::norm(apply(rough, p.centres[step]) - apply(rough, p.centres[0])));
    std::optional<int> best;
    double bestCost = 0;
    for (int o = 0; o + piece.rows <= p.rows; ++o) {
        double cost = 0;
        for (int r = 0; r < piece.rows; ++r) {
            for (int c = 0; c < piece.cols; ++c) {
                const auto at = static_cast<std::size_t>(r * piece.cols + c);
                const auto printedAt = static_cast<std::size_t>((r + o) * p.cols + c);
                cost += cv::norm(piece.centres[at] - apply(rough, p.centres[printedAt]));
            }
        }
        cost /= static_cast<double>(piece.rows * piece.cols);
        if (!best || cost < bestCost) {
            best = o;
            bestCost = cost;
        }
    }
    if (!best || bestCost > pitch / 3.0) {
        return std::nullopt;
    }
    return best;
}

} // namespace

namespace {

// A grid whose own bubbles sit off the common fit by more than this share of the identity row
// pitch was found on the wrong lattice (a column short, a row shifted): it is left out of the fit.
constexpr double kMaxGroupResidual = 0.35;
constexpr double kIdentityRowPitch = 3.9 / 297.0; // of the page height

std::optional<PageToSheet> fitWithoutOutliers(Pairs pairs) {
    for (int round = 0; round < 4; ++round) {
        const auto fitted = fit(pairs);
        if (!fitted) {
            return std::nullopt;
        }
        const double pitch =
            cv::norm(apply(*fitted, {0, static_cast<float>(kIdentityRowPitch)}) - apply(*fitted, {0, 0}));
        std::map<int, std::pair<double, int>> residual;
        for (std::size_t i = 0; i < pairs.from.size(); ++i) {
            auto& [sum, count] = residual[pairs.group[i]];
            sum += cv::norm(apply(*fitted, pairs.from[i]) - pairs.to[i]);
            ++count;
        }
        int worst = -1;
        double worstMean = kMaxGroupResidual * pitch;
        for (const auto& [g, r] : residual) {
            const double mean = r.first / r.second;
            if (mean > worstMean) {
                worst = g;
                worstMean = mean;
            }
        }
        if (worst < 0 || residual.size() < 2) {
            return fitted;
        }
        pairs = pairs.without(worst);
    }
    return fit(pairs);
}

} // namespace

std::optional<PageToSheet> registerPage(const PrintedForm& form, const std::vector<GridReading>& found,
                                        const std::vector<GridRole>& roles, const QrCorners& qr) {
    Pairs pairs;
    const int qrGroup = -1;
    std::vector<bool> used(found.size(), false);
    for (const auto& role : roles) {
        if (role.grid < 0 || static_cast<std::size_t>(role.grid) >= found.size()) {
            continue;
        }
        const GridReading& g = found[static_cast<std::size_t>(role.grid)];
        const auto p = std::find_if(form.grids.begin(), form.grids.end(), [&](const PrintedGrid& pg) {
            return pg.kind == role.kind && pg.rows == g.rows && pg.cols == g.cols;
        });
        if (p == form.grids.end()) {
            continue;
        }
        used[static_cast<std::size_t>(role.grid)] = true;
        if (g.centres.size() == p->centres.size()) {
            for (std::size_t i = 0; i < g.centres.size(); ++i) {
                pairs.add(p->centres[i], g.centres[i], role.grid);
            }
        } else {
            const auto a = cornersOf(p->box);
            const auto b = cornersOf(g.box);
            for (std::size_t i = 0; i < 4; ++i) {
                pairs.add(a[i], b[i], role.grid);
            }
        }
    }
    if (qr) {
        const auto printedCorners = cornersOf(form.qr);
        for (std::size_t i = 0; i < 4; ++i) {
            pairs.add(printedCorners[i], (*qr)[i], qrGroup);
        }
    }
    const std::optional<PageToSheet> anchored = fitWithoutOutliers(pairs);
    if (!anchored) {
        return std::nullopt;
    }
    const PageToSheet& rough = *anchored;
    for (std::size_t g = 0; g < found.size(); ++g) {
        if (used[g]) {
            continue;
        }
        for (const auto& p : form.grids) {
            if (const auto o = pieceOffset(found[g], p, rough)) {
                for (int r = 0; r < found[g].rows; ++r) {
                    for (int c = 0; c < found[g].cols; ++c) {
                        pairs.add(p.centres[static_cast<std::size_t>((r + *o) * p.cols + c)],
                                  found[g].centres[static_cast<std::size_t>(r * found[g].cols + c)],
                                  static_cast<int>(g));
                    }
                }
                break;
            }
        }
    }
    return fitWithoutOutliers(pairs).value_or(rough);
}

GridReading measurePrintedAt(const PrintedGrid& grid, std::vector<cv::Point2f> centres,
                             const PageToSheet& toSheet, const LevelAt& levelAt,
                             const MarkThresholds& thresholds) {
    // The bubble's size along the page's width, through the mapping.
    const float diameter =
        static_cast<float>(cv::norm(apply(toSheet, {grid.diameter, 0}) - apply(toSheet, {0, 0})));
    std::vector<double> levels;
    levels.reserve(centres.size());
    cv::Point2f tl = centres.empty() ? cv::Point2f() : centres.front(), br = tl;
    for (const auto& c : centres) {
        levels.push_back(levelAt(c, diameter));
        tl = {std::min(tl.x, c.x), std::min(tl.y, c.y)};
        br = {std::max(br.x, c.x), std::max(br.y, c.y)};
    }
    const cv::Point2f r(diameter / 2, diameter / 2);
    GridReading reading = gridFromLevels(grid.rows, grid.cols, std::move(levels), cv::Rect2f(tl - r, br + r),
                                         thresholds.clear, thresholds.partial);
    reading.centres = std::move(centres);
    return reading;
}

GridReading measurePrinted(const PrintedGrid& grid, const PageToSheet& toSheet, const LevelAt& levelAt,
                           const MarkThresholds& thresholds) {
    std::vector<cv::Point2f> centres;
    centres.reserve(grid.centres.size());
    for (const auto& c : grid.centres) {
        centres.push_back(apply(toSheet, c));
    }
    return measurePrintedAt(grid, std::move(centres), toSheet, levelAt, thresholds);
}

IdentityReading readIdentityWithLayout(const ClassifyInput& found, const PrintedForm& form,
                                       const QrCorners& qr, const LevelAt& levelAt,
                                       const MarkThresholds& thresholds,
                                       std::optional<PageToSheet>* registration, const GridPlacer& placer,
                                       const std::optional<PageToSheet>& fallback) {
    const std::vector<PrintedGrid>& printed = form.grids;
    std::vector<GridReading> grids = found.grids ? *found.grids : std::vector<GridReading>{};
    ClassifyInput input = found;
    input.grids = &grids;
    input.hints = hintsFor(printed);
    input.hintsOnly = true;
    std::vector<GridRole> roles = classifyGrids(input);
    std::optional<PageToSheet> toSheet = registerPage(form, grids, roles, qr);
    if (!toSheet) {
        toSheet = fallback;
    }
    if (registration) {
        *registration = toSheet;
    }
    if (!toSheet) {
        // Nothing ties the printed page to this sheet: measuring at the bare page scale would read a
        // neighbouring row wherever the flat sheet is not exactly the paper, and say nothing. The
        // search's grids of the printed shapes at the printed places are all that is sound then.
        return readRoles(grids, std::move(roles));
    }
    // Registered, every printed field is measured at its printed place: the search's grids have done
    // their part in the fit, and one of them found on a wrong lattice (a column short, a row
    // shifted) would otherwise be read as it was found.
    std::vector<GridReading> measured;
    std::vector<GridRole> measuredRoles;
    std::vector<std::vector<int>>
        readOtherwise; // by measured grid: columns the search's lattice reads otherwise
    for (const auto& p : printed) {
        auto placed = placer ? placer(p, *toSheet) : std::nullopt;
        if (placed && placed->size() == p.centres.size()) {
            measured.push_back(measurePrintedAt(p, std::move(*placed), *toSheet, levelAt, thresholds));
        } else {
            measured.push_back(measurePrinted(p, *toSheet, levelAt, thresholds));
            // Mapped alone, the field shows no mark at all: the mapping may have put it on bare paper.
            // A lattice the search found of its shape close by, on which marks are seen, is the field.
            // (Where the mapped place shows marks it stands: a lattice found a column or a row off
            // reads marks too, of the wrong symbols.)
            if (!anyMark(measured.back())) {
                if (auto seen = seenLattice(p, grids, roles, *toSheet)) {
                    GridReading onSeen = measurePrintedAt(p, std::move(*seen), *toSheet, levelAt, thresholds);
                    if (anyMark(onSeen)) {
                        measured.back() = std::move(onSeen);
                    }
                }
            }
        }
        // Where the search found the field's lattice on other bubbles than the ones measured (a page
        // bent or tilted so that one of the two is a column or a row off), the columns the two read
        // differently cannot be told right: they are flagged for review, never passed as read.
        readOtherwise.emplace_back();
        if (auto seen = seenLattice(p, grids, roles, *toSheet);
            seen && latticesApart(*seen, measured.back())) {
            readOtherwise.back() = columnsReadOtherwise(
                measured.back(), measurePrintedAt(p, std::move(*seen), *toSheet, levelAt, thresholds));
        }
        measuredRoles.push_back({static_cast<int>(measured.size()) - 1, p.kind, p.alphabet});
    }
    IdentityReading reading = readRoles(measured, std::move(measuredRoles));
    for (std::size_t f = 0; f < reading.fields.size(); ++f) {
        addSuspectColumns(reading.fields[f], readOtherwise[static_cast<std::size_t>(reading.fieldGrids[f])]);
    }
    return reading;
}

} // namespace bubblescope::identity
