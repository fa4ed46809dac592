#include "bubblescope/grids/bubble_candidates.h"
#include "bubblescope/grids/bubble_grid.h"
#include "drawn_sheet.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

using namespace bubblescope;

namespace {

std::vector<BubbleGrid> gridsOf(const cv::Mat& grey) {
    const EngineOptions o;
    auto grids = groupIntoGrids(findBubbleCandidates(grey, o.candidates, o.grid.maxCandidates), o.grid);
    // One centre per cell, whatever was repaired: a short row would shift every later row's columns.
    for (const auto& g : grids) {
        EXPECT_EQ(g.centres.size(), static_cast<std::size_t>(g.rows * g.cols));
        EXPECT_EQ(g.observed.size(), g.centres.size());
    }
    return grids;
}

const BubbleGrid* gridWith(const std::vector<BubbleGrid>& grids, int rows, int cols) {
    const auto it = std::find_if(grids.begin(), grids.end(),
                                 [&](const BubbleGrid& g) { return g.rows == rows && g.cols == cols; });
    return it == grids.end() ? nullptr : &*it;
}

std::string describe(const std::vector<BubbleGrid>& grids) {
    std::string out;
    for (const auto& g : grids) {
        out += std::to_string(g.rows) + "x" + std::to_string(g.cols) + "@" +
               std::to_string(static_cast<int>(g.bounds().x)) + "," +
               std::to_string(static_cast<int>(g.bounds().y)) + " ";
    }
    return out;
}

} // namespace

// Two answer blocks side by side and a digit grid of ten columns beside them stay three separate grids:
// different column counts, and a spacing jump between blocks of one row.
TEST(BubbleGrid, SeparatesBlocksAndKeepsEveryGrid) {
    auto sheet = drawn::drawSheet({900, 700}, {{{80, 80}, 12, 5, 34, 36}, {{330, 80}, 12, 5, 34, 36}},
                                  {{1, 0, 0, 0, 0}, {0, 0, 1, 0, 0}});
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 10; ++c) {
            drawn::drawBubble(sheet.grey, {560 + 30 * c, 80 + 34 * r}, drawn::kRadius, r == c ? 1.0 : 0.0);
        }
    }
    const auto grids = gridsOf(sheet.grey);
    ASSERT_EQ(grids.size(), 3u) << describe(grids);
    const BubbleGrid* digits = gridWith(grids, 10, 10);
    ASSERT_NE(digits, nullptr);
    EXPECT_NEAR(digits->colPitch, 30, 1.0);
    EXPECT_NEAR(digits->rowPitch, 34, 1.0);
    const BubbleGrid* first = nullptr;
    for (const auto& g : grids) {
        if (g.rows == 12 && g.cols == 5 && (first == nullptr || g.at(0, 0).x < first->at(0, 0).x)) {
            first = &g;
        }
    }
    ASSERT_NE(first, nullptr) << describe(grids);
    // Centres sit on the drawn bubbles (filled or empty alike).
    EXPECT_NEAR(first->at(0, 0).x, sheet.centres[0][0].x, 1.0);
    EXPECT_NEAR(first->at(11, 4).y, sheet.centres[11][4].y, 1.0);
}

// A row whose bubbles were partly lost (a smear joins two rings) is rebuilt from the lattice, in the
// middle of a block as well as at its bottom edge.
TEST(BubbleGrid, RebuildsRowsWithLostBubbles) {
    auto sheet = drawn::drawSheet({500, 600}, {{{80, 60}, 12, 5, 34, 36}}, {});
    // Join bubbles 2 and 3 of row 5 and bubbles 1 and 2 of the last row with a thick stroke.
    cv::line(sheet.grey, sheet.centres[5][1], sheet.centres[5][2], cv::Scalar(30), 9);
    cv::line(sheet.grey, sheet.centres[11][0], sheet.centres[11][1], cv::Scalar(30), 9);
    const auto grids = gridsOf(sheet.grey);
    const BubbleGrid* block = gridWith(grids, 12, 5);
    ASSERT_NE(block, nullptr) << describe(grids);
    for (int r : {5, 11}) {
        for (int c = 0; c < 5; ++c) {
            EXPECT_LT(cv::norm(block->at(r, c) - cv::Point2f(sheet.centres[r][c])), 2.5) << r << "," << c;
        }
    }
}

TEST(BubbleGrid, FollowsASlightlyRotatedSheet) {
    auto sheet = drawn::drawSheet({600, 700}, {{{100, 80}, 15, 5, 34, 36}}, {{0, 1, 0, 0, 0}});
    cv::Mat rotated;
    cv::warpAffine(sheet.grey, rotated, cv::getRotationMatrix2D({300, 350}, 2.5, 1.0), sheet.grey.size(),
                   cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(235));
    const auto grids = gridsOf(rotated);
    EXPECT_NE(gridWith(grids, 15, 5), nullptr);
}

TEST(BubbleCandidates, IgnoresTextLinesAndTinyDots) {
    cv::Mat grey(400, 600, CV_8UC1, cv::Scalar(235));
    cv::putText(grey, "CEVAP KAGIDI 2026", {40, 100}, cv::FONT_HERSHEY_SIMPLEX, 1.2, cv::Scalar(20), 3);
    cv::line(grey, {40, 200}, {560, 200}, cv::Scalar(20), 3);
    cv::circle(grey, {300, 300}, 2, cv::Scalar(20), cv::FILLED);
    drawn::drawBubble(grey, {100, 300}, drawn::kRadius, 0.0);
    const auto found = findBubbleCandidates(grey, CandidateTuning{}, 1000);
    // Only the ring survives; an "O" or "D" of the text may pass the shape test, but the ring must be there.
    const auto ring = std::find_if(found.begin(), found.end(), [](const Bubble& b) {
        return cv::norm(b.centre - cv::Point2f(100, 300)) < 2;
    });
    EXPECT_NE(ring, found.end());
    for (const auto& b : found) {
        EXPECT_FALSE(b.centre.y > 190 && b.centre.y < 210) << "the rule line is no bubble";
        EXPECT_GT(b.diameter(), 5.0f);
    }
}

// The shape test on single blobs: round and square marks and rings pass, a solid shape that is
// compact in its box but not convex (an L, a T) does not, however well it fills the box.
TEST(BubbleCandidates, KeepsConvexBlobsOnly) {
    struct Case {
        const char* name;
        bool bubble;
        std::function<void(cv::Mat&, cv::Point)> draw;
    };
    const std::vector<Case> cases = {
        {"filled disc", true,
         [](cv::Mat& g, cv::Point c) { cv::circle(g, c, 12, cv::Scalar(20), cv::FILLED); }},
        {"ring", true, [](cv::Mat& g, cv::Point c) { cv::circle(g, c, 12, cv::Scalar(20), 2); }},
        {"filled square", true,
         [](cv::Mat& g, cv::Point c) {
             cv::rectangle(g, c - cv::Point(11, 11), c + cv::Point(11, 11), cv::Scalar(20), cv::FILLED);
         }},
        {"filled ellipse", true,
         [](cv::Mat& g, cv::Point c) {
             cv::ellipse(g, c, {14, 11}, 30, 0, 360, cv::Scalar(20), cv::FILLED);
         }},
        {"thick L", false,
         [](cv::Mat& g, cv::Point c) {
             cv::rectangle(g, c - cv::Point(12, 12), c + cv::Point(-3, 12), cv::Scalar(20), cv::FILLED);
             cv::rectangle(g, c + cv::Point(-12, 3), c + cv::Point(12, 12), cv::Scalar(20), cv::FILLED);
         }},
        {"thick T", false,
         [](cv::Mat& g, cv::Point c) {
             cv::rectangle(g, c - cv::Point(12, 12), c + cv::Point(12, -4), cv::Scalar(20), cv::FILLED);
             cv::rectangle(g, c + cv::Point(-4, -4), c + cv::Point(4, 12), cv::Scalar(20), cv::FILLED);
         }},
    };
    for (const Case& c : cases) {
        cv::Mat grey(300, 600, CV_8UC1, cv::Scalar(235));
        const cv::Point at(300, 150);
        c.draw(grey, at);
        const auto found = findBubbleCandidates(grey, CandidateTuning{}, 1000);
        const bool hit = std::any_of(found.begin(), found.end(), [&](const Bubble& b) {
            return cv::norm(b.centre - cv::Point2f(at)) < 8;
        });
        EXPECT_EQ(hit, c.bubble) << c.name;
    }
}

// On tightly printed forms a heavy mark touches the rings above and below it; it is still a bubble,
// and so is a row carrying a stray dot in line with its bubbles.
TEST(BubbleGrid, MarksTouchingTheirNeighboursAndStrayDots) {
    cv::Mat grey(400, 400, CV_8UC1, cv::Scalar(235));
    std::vector<std::vector<cv::Point>> centres;
    for (int r = 0; r < 12; ++r) {
        std::vector<cv::Point> row;
        for (int c = 0; c < 4; ++c) {
            const cv::Point p(120 + 34 * c, 60 + 27 * r);
            drawn::drawBubble(grey, p, drawn::kRadius, 0.0);
            row.push_back(p);
        }
        centres.push_back(row);
    }
    for (int r : {2, 3, 7}) {
        cv::circle(grey, centres[static_cast<std::size_t>(r)][1], drawn::kRadius + 4, cv::Scalar(25),
                   cv::FILLED);
    }
    cv::circle(grey, {120 - 34, 60 + 27 * 5}, 6, cv::Scalar(25), cv::FILLED); // a dot one pitch left of row 5
    const auto grids = gridsOf(grey);
    const BubbleGrid* block = gridWith(grids, 12, 4);
    ASSERT_NE(block, nullptr) << describe(grids);
    for (int r : {2, 3, 5, 7}) {
        EXPECT_LT(cv::norm(block->at(r, 1) - cv::Point2f(centres[static_cast<std::size_t>(r)][1])), 2.0) << r;
        EXPECT_LT(cv::norm(block->at(r, 0) - cv::Point2f(centres[static_cast<std::size_t>(r)][0])), 2.0) << r;
    }
}

// Rows are repaired to another grid's columns (a lost end bubble, a stray dot) only right below it.
// Further down, a row that lines up with part of a grid above starts a grid of its own: an 11-digit
// T.C. number under a 10-digit student number (its last column printed a little larger, as where the
// frame touches it), and an answer block far below a row of four write-in boxes over its last columns.
TEST(BubbleGrid, RowsFarBelowAGridOfOtherWidthStayTheirOwnGrid) {
    struct Case {
        const char* name;
        int topCols, topRows, topFirstCol; // the grid above, its columns starting at this column below
        int bottomCols, gapRows;           // the grid below, this many row pitches under the top one
    };
    for (const Case& c : {Case{"digits above T.C.", 10, 10, 0, 11, 4},
                          Case{"write-in boxes above answers", 4, 1, 1, 5, 12}}) {
        cv::Mat grey(900, 700, CV_8UC1, cv::Scalar(235));
        const int x0 = 120, y0 = 60, pitch = 30;
        for (int r = 0; r < c.topRows; ++r) {
            for (int k = 0; k < c.topCols; ++k) {
                drawn::drawBubble(grey, {x0 + pitch * (c.topFirstCol + k), y0 + pitch * r}, drawn::kRadius,
                                  r == k ? 1.0 : 0.0);
            }
        }
        const int below = y0 + pitch * (c.topRows - 1 + c.gapRows);
        for (int r = 0; r < 10; ++r) {
            for (int k = 0; k < c.bottomCols; ++k) {
                const int radius = k == 10 ? drawn::kRadius + 2 : drawn::kRadius;
                drawn::drawBubble(grey, {x0 + pitch * k, below + pitch * r}, radius,
                                  (r + k) % 7 == 0 ? 1.0 : 0.0);
            }
        }
        const auto grids = gridsOf(grey);
        EXPECT_NE(gridWith(grids, 10, c.bottomCols), nullptr) << c.name << ": " << describe(grids);
        EXPECT_NE(gridWith(grids, c.topRows, c.topCols), nullptr) << c.name << ": " << describe(grids);
    }
}

// Heavy marks smeared over the last two choices of the first two rows leave those rows' other bubbles
// as a narrower piece of their own; the block takes them back (and says so, for the answers to be
// checked), instead of starting two rows late.
TEST(BubbleGrid, TakesBackRowsBrokenOffAsANarrowerPiece) {
    auto sheet = drawn::drawSheet({500, 600}, {{{80, 60}, 12, 5, 34, 36}}, {});
    cv::rectangle(sheet.grey,
                  cv::Rect(sheet.centres[0][3] - cv::Point(14, 14), sheet.centres[1][4] + cv::Point(14, 14)),
                  cv::Scalar(30), cv::FILLED);
    const auto grids = gridsOf(sheet.grey);
    const BubbleGrid* block = gridWith(grids, 12, 5);
    ASSERT_NE(block, nullptr) << describe(grids);
    EXPECT_TRUE(block->tookPieces);
    for (int c = 0; c < 3; ++c) {
        EXPECT_LT(cv::norm(block->at(0, c) - cv::Point2f(sheet.centres[0][c])), 2.5) << c;
    }
    EXPECT_EQ(gridWith(grids, 2, 3), nullptr) << describe(grids);
}

// Rings printed so close that they touch (and a frame drawn round them) form one component: each ring
// is still found, from the paper inside it, letter and all, at its own centre and about its own size.
TEST(BubbleCandidates, TouchingRingsAreFoundFromTheirHoles) {
    struct Case {
        const char* what;
        int pitch;  // centre to centre, px
        bool frame; // a block frame drawn round the row, touching it
        bool letters;
    };
    for (const Case c : {Case{"touching", 2 * drawn::kRadius, false, false},
                         Case{"overlapping, with letters", 2 * drawn::kRadius - 2, false, true},
                         Case{"touching a frame", 2 * drawn::kRadius, true, true}}) {
        cv::Mat grey(300, 600, CV_8UC1, cv::Scalar(235));
        std::vector<cv::Point> centres;
        for (int i = 0; i < 5; ++i) {
            const cv::Point p(150 + c.pitch * i, 150);
            drawn::drawBubble(grey, p, drawn::kRadius, 0.0);
            if (c.letters) {
                cv::putText(grey, std::string(1, static_cast<char>('A' + i)), p + cv::Point(-4, 5),
                            cv::FONT_HERSHEY_PLAIN, 0.9, cv::Scalar(60), 1);
            }
            centres.push_back(p);
        }
        if (c.frame) {
            cv::rectangle(grey, cv::Point(150 - drawn::kRadius - 1, 150 - drawn::kRadius - 1),
                          cv::Point(150 + 4 * c.pitch + drawn::kRadius + 1, 150 + drawn::kRadius + 1),
                          cv::Scalar(20), 2);
        }
        const auto found = findBubbleCandidates(grey, CandidateTuning{}, 1000);
        for (const cv::Point& p : centres) {
            const auto it = std::find_if(found.begin(), found.end(), [&](const Bubble& b) {
                return cv::norm(b.centre - cv::Point2f(p)) < 2.0;
            });
            ASSERT_NE(it, found.end()) << c.what << " at " << p;
            EXPECT_NEAR(it->diameter(), 2.0f * drawn::kRadius, 0.3f * drawn::kRadius) << c.what;
        }
    }
}

// The border traced on the labels encloses what cv::findContours' outer border of the same component
// encloses: the same box, area and hull, for rings, fills, letters, thin strokes, single pixels and
// components touching their box's edge or another component inside it.
TEST(BubbleCandidates, OuterBorderMatchesFindContours) {
    cv::Mat ink(240, 320, CV_8UC1, cv::Scalar(0));
    cv::circle(ink, {40, 40}, 14, cv::Scalar(255), 2);
    cv::circle(ink, {90, 40}, 12, cv::Scalar(255), cv::FILLED);
    cv::putText(ink, "CGSB8", {130, 60}, cv::FONT_HERSHEY_SIMPLEX, 1.1, cv::Scalar(255), 2);
    cv::line(ink, {10, 90}, {80, 150}, cv::Scalar(255), 1);
    cv::line(ink, {100, 90}, {100, 150}, cv::Scalar(255), 1);
    ink.at<uchar>(200, 10) = 255;
    cv::rectangle(ink, {0, 160}, {60, 239}, cv::Scalar(255), 1); // along the image's edge
    cv::RNG rng(5);
    for (int i = 0; i < 400; ++i) {
        ink.at<uchar>(rng.uniform(100, 240), rng.uniform(120, 320)) = 255; // speckle, some touching
    }
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    ASSERT_GT(count, 50);
    for (int label = 1; label < count; ++label) {
        const cv::Rect box(stats.at<int>(label, cv::CC_STAT_LEFT), stats.at<int>(label, cv::CC_STAT_TOP),
                           stats.at<int>(label, cv::CC_STAT_WIDTH), stats.at<int>(label, cv::CC_STAT_HEIGHT));
        std::vector<std::vector<cv::Point>> contours;
        cv::findContours(labels(box) == label, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
        ASSERT_EQ(contours.size(), 1u) << label;
        const std::vector<cv::Point> traced = outerBorder(labels(box), label);
        ASSERT_FALSE(traced.empty()) << label;
        EXPECT_EQ(cv::boundingRect(traced), cv::boundingRect(contours[0])) << label;
        EXPECT_DOUBLE_EQ(cv::contourArea(traced), cv::contourArea(contours[0])) << label;
        std::vector<cv::Point> hullA, hullB;
        cv::convexHull(traced, hullA);
        cv::convexHull(contours[0], hullB);
        EXPECT_DOUBLE_EQ(cv::contourArea(hullA), cv::contourArea(hullB)) << label;
        EXPECT_EQ(traced.size(), contours[0].size()) << label;
    }
    EXPECT_TRUE(outerBorder(labels(cv::Rect(0, 0, 5, 5)), 9999).empty());
}

// The ink mask is OpenCV's mean adaptive threshold taken in vector passes: the same pixels, for
// offsets above and below zero and a fractional one, on grain, shading and dark print.
TEST(BubbleCandidates, InkMaskIsTheMeanAdaptiveThreshold) {
    cv::Mat grey(240, 330, CV_8UC1);
    cv::RNG rng(3);
    rng.fill(grey, cv::RNG::UNIFORM, 0, 256);
    cv::GaussianBlur(grey, grey, {5, 5}, 1.5);
    cv::circle(grey, {100, 120}, 20, cv::Scalar(10), 3);
    cv::rectangle(grey, {200, 30}, {320, 90}, cv::Scalar(250), cv::FILLED);
    for (const double offset : {6.0, 6.5, 1.0, 0.0, -3.0, -2.5}) {
        CandidateTuning tuning;
        tuning.thresholdOffset = offset;
        const cv::Mat mask = inkMask(grey, tuning);
        const int window =
            std::max(static_cast<int>(std::lround(grey.cols * tuning.thresholdWindowFraction)) | 1, 11);
        cv::Mat expected;
        cv::adaptiveThreshold(grey, expected, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, window,
                              offset);
        EXPECT_EQ(cv::countNonZero(mask != expected), 0) << offset;
        EXPECT_GT(cv::countNonZero(mask), 0) << offset;
    }
}

// A block whose rows 4 to 6 lost their A and B rings (faint print) fills those rows in from the rows
// around them; the C and D rings seen there stack into a narrow piece of their own. Lying on the
// block's places, that piece is the block read twice and is dropped where asked (the search for faint
// rings); by default it stays, as a sign of lost bubbles. A piece between the block's places (another
// lattice over it) always stays, for the layout to notice.
TEST(BubbleGrid, APieceOnTheBlocksOwnPlacesIsDropped) {
    struct Case {
        bool abLost;       // rows 4 to 6 lost their A and B rings
        cv::Point2f piece; // where the C and D rings of rows 4 to 6 lie, from their places
        bool pieceKept;
    };
    for (const Case& c : {Case{true, {0, 0}, false}, Case{true, {1.5f, -1}, false}, Case{false, {20, 17}, true}}) {
        std::vector<Bubble> bubbles;
        for (int r = 0; r < 10; ++r) {
            for (int col = 0; col < 4; ++col) {
                const cv::Point2f place(100 + 40.0f * static_cast<float>(col), 100 + 34.0f * static_cast<float>(r));
                const bool rowWithPiece = r >= 3 && r <= 5;
                const bool inPiece = rowWithPiece && col >= 2;
                if (!(rowWithPiece && c.abLost && col < 2)) {
                    bubbles.push_back({inPiece && c.abLost ? place + c.piece : place, 20, 20});
                }
                if (inPiece && !c.abLost) {
                    bubbles.push_back({place + c.piece, 20, 20});
                }
            }
        }
        GridTuning dropping;
        dropping.dropPiecesOnBlockPlaces = true;
        const auto grids = groupIntoGrids(bubbles, dropping);
        SCOPED_TRACE(describe(grids));
        ASSERT_NE(gridWith(grids, 10, 4), nullptr);
        EXPECT_EQ(gridWith(grids, 3, 2) != nullptr, c.pieceKept);
        const auto kept = groupIntoGrids(bubbles, GridTuning{});
        EXPECT_NE(gridWith(kept, 3, 2), nullptr) << describe(kept);
    }
}
