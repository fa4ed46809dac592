#include "bubblescope/grids/column_glyphs.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace bubblescope {
namespace {

constexpr int kPatch = 16; // cells are compared at this size, whatever their size on the sheet
// The middle of the cell, where its letter or number stands, is compared.
constexpr float kGlyphShare = 0.6f;
// A cell this much darker than its column's lightest is filled in.
constexpr double kFilledShare = 0.85;

std::optional<cv::Mat> patchAt(const cv::Mat& grey, cv::Point2f centre, float side) {
    const int s = std::max(4, static_cast<int>(std::lround(side)));
    const cv::Rect box(static_cast<int>(std::lround(centre.x - 0.5f * static_cast<float>(s))),
                       static_cast<int>(std::lround(centre.y - 0.5f * static_cast<float>(s))), s, s);
    if ((box & cv::Rect(0, 0, grey.cols, grey.rows)) != box) {
        return std::nullopt;
    }
    cv::Mat patch;
    cv::resize(grey(box), patch, cv::Size(kPatch, kPatch), 0, 0, cv::INTER_AREA);
    return patch;
}

// The shape of what is printed, not its shading: ink against paper, split halfway between them, as a
// vector of zero mean and unit length (all zero where the cell shows nothing but paper), so that two
// cells' normalised correlation is their dot product.
cv::Mat shapeOf(const cv::Mat& patch) {
    double lo = 0, hi = 0;
    cv::minMaxLoc(patch, &lo, &hi);
    cv::Mat shape;
    cv::threshold(patch, shape, 0.5 * (lo + hi), 1, cv::THRESH_BINARY);
    shape.convertTo(shape, CV_32F);
    shape -= cv::mean(shape)[0];
    const double length = cv::norm(shape);
    if (length > 1e-6) {
        shape /= length;
    } else {
        shape.setTo(0);
    }
    return shape;
}

double correlation(const cv::Mat& a, const cv::Mat& b) {
    return a.dot(b);
}

} // namespace

namespace {

// The cells of column `col`, row by row; none where the cell is filled in (it hides what is printed
// in it: far darker than the column's lightest cell) or lies off the sheet.
std::vector<std::optional<cv::Mat>> unmarkedCells(const cv::Mat& grey, const BubbleGrid& grid, int col) {
    std::vector<std::optional<cv::Mat>> cells;
    std::vector<double> means;
    double lightest = 0;
    for (int r = 0; r < grid.rows; ++r) {
        cells.push_back(patchAt(grey, grid.at(r, col), kGlyphShare * grid.diameter));
        means.push_back(cells.back() ? cv::mean(*cells.back())[0] : 0.0);
        lightest = std::max(lightest, means.back());
    }
    for (std::size_t r = 0; r < cells.size(); ++r) {
        if (means[r] < kFilledShare * lightest) {
            cells[r].reset();
        } else if (cells[r]) {
            cells[r] = shapeOf(*cells[r]);
        }
    }
    return cells;
}

double medianOf(std::vector<double> v, double none) {
    if (v.empty()) {
        return none;
    }
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

} // namespace

namespace {

// The median correlation over every pair of the cells present, or `none` without a pair.
double medianPairScore(const std::vector<std::optional<cv::Mat>>& cells, double none) {
    std::vector<double> scores;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        for (std::size_t j = i + 1; j < cells.size(); ++j) {
            if (cells[i] && cells[j]) {
                scores.push_back(correlation(*cells[i], *cells[j]));
            }
        }
    }
    return medianOf(std::move(scores), none);
}

} // namespace

double columnLikeness(const cv::Mat& grey, const BubbleGrid& grid, int col) {
    return medianPairScore(unmarkedCells(grey, grid, col), 1);
}

namespace {

using CellColumns = std::vector<std::vector<std::optional<cv::Mat>>>; // [column][row]

CellColumns cellColumns(const cv::Mat& grey, const BubbleGrid& grid) {
    CellColumns columns;
    for (int c = 0; c < grid.cols; ++c) {
        columns.push_back(unmarkedCells(grey, grid, c));
    }
    return columns;
}

double rowLikenessIn(const CellColumns& columns, int row) {
    std::vector<double> perColumn;
    for (const auto& cells : columns) {
        const auto& own = cells[static_cast<std::size_t>(row)];
        if (!own) {
            continue;
        }
        std::vector<double> scores;
        for (std::size_t r = 0; r < cells.size(); ++r) {
            if (static_cast<int>(r) != row && cells[r]) {
                scores.push_back(correlation(*own, *cells[r]));
            }
        }
        if (!scores.empty()) {
            perColumn.push_back(medianOf(std::move(scores), 1));
        }
    }
    return medianOf(std::move(perColumn), 1);
}

} // namespace

double rowLikeness(const cv::Mat& grey, const BubbleGrid& grid, int row) {
    return rowLikenessIn(cellColumns(grey, grid), row);
}

bool printsAlikeAcrossRows(const cv::Mat& grey, const BubbleGrid& grid, const GridTuning& tuning) {
    if (grid.rows < tuning.minDigitGridRows || grid.cols < 2) {
        return false;
    }
    // Neighbours are compared, across and down, on up to kSampledRows rows spread over the grid: as
    // telling as every pair of every row, at a small fixed cost (this runs on every sheet's blocks).
    constexpr int kSampledRows = 8;
    BubbleGrid sampled = grid;
    if (grid.rows > kSampledRows) {
        sampled.rows = kSampledRows;
        sampled.centres.clear();
        sampled.observed.clear();
        for (int i = 0; i < kSampledRows; ++i) {
            const int r = (i * (grid.rows - 1) + (kSampledRows - 1) / 2) / (kSampledRows - 1);
            for (int c = 0; c < grid.cols; ++c) {
                sampled.centres.push_back(grid.at(r, c));
                sampled.observed.push_back(grid.observed[static_cast<std::size_t>(r * grid.cols + c)]);
            }
        }
    }
    const CellColumns columns = cellColumns(grey, sampled);
    std::vector<double> across, down;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        for (std::size_t r = 0; r < columns[c].size(); ++r) {
            const auto& own = columns[c][r];
            if (!own) {
                continue;
            }
            if (c + 1 < columns.size() && columns[c + 1][r]) {
                across.push_back(correlation(*own, *columns[c + 1][r]));
            }
            if (r + 1 < columns[c].size() && columns[c][r + 1]) {
                down.push_back(correlation(*own, *columns[c][r + 1]));
            }
        }
    }
    if (across.empty() || down.empty()) {
        return false;
    }
    const double alikeAcross = medianOf(std::move(across), 1), alikeDown = medianOf(std::move(down), 1);
    return alikeAcross >= tuning.minChoiceColumnLikeness && alikeAcross >= alikeDown + tuning.minColumnLikenessLead;
}

void dropUnlikeEndRows(const cv::Mat& grey, std::vector<BubbleGrid>& grids, int choiceCount,
                       const GridTuning& tuning) {
    for (BubbleGrid& grid : grids) {
        if (grid.cols < std::max(2, choiceCount) || grid.cols > choiceCount + tuning.maxExtraColumns) {
            continue; // no answer block, with or without extra columns
        }
        for (const bool top : {true, false}) {
            if (grid.rows < 3) {
                continue;
            }
            const CellColumns columns = cellColumns(grey, grid);
            const int edge = top ? 0 : grid.rows - 1;
            const int inner = top ? 1 : grid.rows - 2;
            const double edgeScore = rowLikenessIn(columns, edge);
            if (edgeScore > rowLikenessIn(columns, inner) - tuning.minColumnLikenessLead ||
                edgeScore >= tuning.minChoiceColumnLikeness) {
                continue;
            }
            const auto from = grid.centres.begin() + (top ? 0 : edge * grid.cols);
            grid.centres.erase(from, from + grid.cols);
            const auto seen = grid.observed.begin() + (top ? 0 : edge * grid.cols);
            grid.observed.erase(seen, seen + grid.cols);
            grid.rows -= 1;
        }
    }
}

namespace {

// The mean grey of `grey` around `centre` between radii `inner` and `outer`, or none off the sheet.
std::optional<double> ringMean(const cv::Mat& grey, cv::Point2f centre, float inner, float outer) {
    const int x0 = static_cast<int>(std::floor(centre.x - outer)), x1 = static_cast<int>(std::ceil(centre.x + outer));
    const int y0 = static_cast<int>(std::floor(centre.y - outer)), y1 = static_cast<int>(std::ceil(centre.y + outer));
    if (x0 < 0 || y0 < 0 || x1 >= grey.cols || y1 >= grey.rows) {
        return std::nullopt;
    }
    double sum = 0;
    int n = 0;
    for (int y = y0; y <= y1; ++y) {
        const uchar* row = grey.ptr<uchar>(y);
        for (int x = x0; x <= x1; ++x) {
            const float d = std::hypot(static_cast<float>(x) - centre.x, static_cast<float>(y) - centre.y);
            if (d >= inner && d <= outer) {
                sum += row[x];
                ++n;
            }
        }
    }
    return n > 0 ? std::optional<double>(sum / n) : std::nullopt;
}

} // namespace

double outlineContrast(const cv::Mat& grey, const BubbleGrid& grid, int col) {
    // The outline of a cell of diameter d lies about d/2 from its centre; the paper around it beyond.
    const float d = grid.diameter;
    std::vector<double> contrasts;
    for (int r = 0; r < grid.rows; ++r) {
        const auto band = ringMean(grey, grid.at(r, col), 0.36f * d, 0.54f * d);
        const auto paper = ringMean(grey, grid.at(r, col), 0.64f * d, 0.78f * d);
        if (band && paper) {
            contrasts.push_back(*paper - *band);
        }
    }
    return medianOf(std::move(contrasts), 0);
}

std::optional<int> choiceColumnsByGlyphs(const cv::Mat& grey, const BubbleGrid& grid, int choiceCount,
                                         const GridTuning& tuning) {
    const int extra = grid.cols - choiceCount;
    if (grid.rows < 3 || choiceCount < 2 || extra < 1 || extra > tuning.maxExtraColumns) {
        return std::nullopt;
    }
    // Cells printed in the same outline as the choices (a row of rings A-E) are choices, however
    // their letters compare: a form printing five choices for a four-choice exam is no block of the
    // exam's, and taking four of its columns, the wrong four where the exam's are not the first, would
    // read sure answers on the wrong bubbles. Only cells without the choices' outline (question
    // numbers, letters standing alone) are told apart by what is printed in them.
    std::vector<double> outlines;
    for (int c = 0; c < grid.cols; ++c) {
        outlines.push_back(outlineContrast(grey, grid, c));
    }
    std::vector<double> sorted = outlines;
    std::sort(sorted.begin(), sorted.end());
    const double typicalOutline = sorted[sorted.size() / 2];
    const double weakestOutline = sorted.front();
    if (typicalOutline >= tuning.minOutlineContrast &&
        weakestOutline >= tuning.minOutlineShare * typicalOutline) {
        return std::nullopt;
    }
    std::vector<double> likeness;
    for (int c = 0; c < grid.cols; ++c) {
        likeness.push_back(columnLikeness(grey, grid, c));
    }
    std::optional<int> found;
    for (int first = 0; first <= extra; ++first) {
        std::vector<double> inside;
        double outside = -1;
        for (int c = 0; c < grid.cols; ++c) {
            if (c >= first && c < first + choiceCount) {
                inside.push_back(likeness[static_cast<std::size_t>(c)]);
            } else {
                outside = std::max(outside, likeness[static_cast<std::size_t>(c)]);
            }
        }
        // One choice column may read poorly (its letters faint, most of it filled in); the extra ones
        // must still fall below every choice column, and well below the typical one.
        const double weakest = *std::min_element(inside.begin(), inside.end());
        const double typical = medianOf(inside, 1);
        if (typical >= tuning.minChoiceColumnLikeness && outside < weakest &&
            outside <= typical - tuning.minColumnLikenessLead) {
            if (found) {
                return std::nullopt;
            }
            found = first;
        }
    }
    return found;
}

} // namespace bubblescope
