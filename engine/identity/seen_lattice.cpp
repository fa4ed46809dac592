#include "identity/seen_lattice.h"

#include "identity/grid_decoding.h"

#include <algorithm>

namespace bubblescope::identity {

namespace {

cv::Point2f middleOf(const std::vector<cv::Point2f>& points) {
    cv::Point2f sum(0, 0);
    for (const auto& p : points) {
        sum += p;
    }
    return points.empty() ? sum : sum * (1.0f / static_cast<float>(points.size()));
}

// The booklet may be printed as a row; it is decoded as a column.
GridReading asColumns(const GridReading& grid) {
    return grid.rows == 1 ? transposed(grid) : grid;
}

} // namespace

// Where a printed grid's rings are not found near the place the registration puts it (a bent or
// curled page, on which one mapping for the whole page is off by bubbles near the edges), the search
// may still have found the grid whole: its lattice lies on the bubbles the sheet shows. Farther off
// than the grid's own size, a lattice of that shape is another grid.
std::optional<std::vector<cv::Point2f>> seenLattice(const PrintedGrid& printed,
                                                    const std::vector<GridReading>& grids,
                                                    const std::vector<GridRole>& roles,
                                                    const PageToSheet& toSheet) {
    std::vector<cv::Point2f> mapped;
    for (const auto& c : printed.centres) {
        const cv::Vec2f m = toSheet * cv::Vec3f(c.x, c.y, 1);
        mapped.emplace_back(m[0], m[1]);
    }
    cv::Point2f lo = mapped.empty() ? cv::Point2f() : mapped.front(), hi = lo;
    for (const auto& m : mapped) {
        lo = {std::min(lo.x, m.x), std::min(lo.y, m.y)};
        hi = {std::max(hi.x, m.x), std::max(hi.y, m.y)};
    }
    const double reach = std::max(hi.x - lo.x, hi.y - lo.y);
    const cv::Point2f expected = middleOf(mapped);
    const GridReading* best = nullptr;
    double bestDistance = reach;
    for (std::size_t i = 0; i < grids.size(); ++i) {
        const bool otherRole = std::any_of(roles.begin(), roles.end(), [&](const GridRole& role) {
            return role.grid == static_cast<int>(i) && role.kind != printed.kind;
        });
        const GridReading& g = grids[i];
        if (otherRole || g.rows != printed.rows || g.cols != printed.cols ||
            g.centres.size() != printed.centres.size()) {
            continue;
        }
        const double distance = cv::norm(middleOf(g.centres) - expected);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &g;
        }
    }
    return best ? std::optional(best->centres) : std::nullopt;
}

bool anyMark(const GridReading& grid) {
    return std::any_of(grid.marks.begin(), grid.marks.end(), [](CellMark m) { return m != CellMark::empty; });
}

bool latticesApart(const std::vector<cv::Point2f>& centres, const GridReading& grid) {
    if (centres.size() != grid.centres.size() || centres.size() < 2) {
        return false;
    }
    const std::size_t next = grid.cols > 1 ? 1 : static_cast<std::size_t>(grid.cols);
    const double pitch = cv::norm(grid.centres[next] - grid.centres[0]);
    double apart = 0;
    for (std::size_t i = 0; i < centres.size(); ++i) {
        apart += cv::norm(centres[i] - grid.centres[i]);
    }
    return apart / static_cast<double>(centres.size()) >= 0.5 * pitch;
}

std::vector<int> columnsReadOtherwise(const GridReading& a, const GridReading& b) {
    const auto first = readColumns(asColumns(a));
    const auto second = readColumns(asColumns(b));
    std::vector<int> out;
    for (std::size_t c = 0; c < first.size() && c < second.size(); ++c) {
        const bool same = first[c].state == second[c].state && (first[c].state != ColumnRead::State::single ||
                                                                first[c].symbol == second[c].symbol);
        if (!same) {
            out.push_back(static_cast<int>(c));
        }
    }
    return out;
}

void addSuspectColumns(IdentityField& field, const std::vector<int>& columns) {
    auto& suspects = field.suspectColumns;
    suspects.insert(suspects.end(), columns.begin(), columns.end());
    std::sort(suspects.begin(), suspects.end());
    suspects.erase(std::unique(suspects.begin(), suspects.end()), suspects.end());
}

} // namespace bubblescope::identity
