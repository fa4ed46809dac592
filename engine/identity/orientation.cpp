#include "identity/orientation.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace bubblescope::identity {

int turnDegrees(Turn turn) {
    return 90 * static_cast<int>(turn);
}

cv::Mat turnUpright(const cv::Mat& image, Turn turn) {
    cv::Mat out;
    switch (turn) {
    case Turn::none:
        return image.clone();
    case Turn::quarter:
        cv::rotate(image, out, cv::ROTATE_90_COUNTERCLOCKWISE);
        break;
    case Turn::half:
        cv::rotate(image, out, cv::ROTATE_180);
        break;
    case Turn::threeQuarters:
        cv::rotate(image, out, cv::ROTATE_90_CLOCKWISE);
        break;
    }
    return out;
}

cv::Point2f uprightPoint(cv::Point2f p, cv::Size size, Turn turn) {
    // Pixel centres: an image of width w spans 0 .. w-1, so a point mirrors onto (w-1) - x.
    const float w = static_cast<float>(size.width - 1);
    const float h = static_cast<float>(size.height - 1);
    switch (turn) {
    case Turn::none:
        break;
    case Turn::quarter:
        return {p.y, w - p.x};
    case Turn::half:
        return {w - p.x, h - p.y};
    case Turn::threeQuarters:
        return {h - p.y, p.x};
    }
    return p;
}

Turn turnFromQrCorners(const std::array<cv::Point2f, 4>& corners) {
    // The top and the bottom edge both point along the code's "right"; their sum is steadier than
    // either under perspective.
    const cv::Point2f right = (corners[1] - corners[0]) + (corners[2] - corners[3]);
    const double angle = std::atan2(right.y, right.x) * 180.0 / CV_PI; // image y grows downwards
    const int quarter = static_cast<int>(std::lround(angle / 90.0));   // -2 .. 2
    return static_cast<Turn>(((quarter % 4) + 4) % 4);
}

Turn turnFromCorners(Corner printed, Corner found) {
    return static_cast<Turn>(((static_cast<int>(found) - static_cast<int>(printed)) % 4 + 4) % 4);
}

Corner nearestCorner(cv::Point2f p, cv::Size size) {
    const bool right = p.x >= size.width / 2.0f;
    const bool bottom = p.y >= size.height / 2.0f;
    if (bottom) {
        return right ? Corner::bottomRight : Corner::bottomLeft;
    }
    return right ? Corner::topRight : Corner::topLeft;
}

std::optional<Turn> turnFromCornerMarks(const std::array<double, 4>& inkBeside, Corner printed) {
    // The bar covers about a third of the sampled box; paper, grain and a stray pencil line stay
    // well below that. The strongest corner must also clearly beat the second.
    constexpr double kMinInk = 0.12;
    constexpr double kMinLead = 2.0;
    std::array<int, 4> order = {0, 1, 2, 3};
    std::sort(order.begin(), order.end(), [&](int a, int b) { return inkBeside[a] > inkBeside[b]; });
    const double best = inkBeside[order[0]];
    const double second = std::max(0.0, inkBeside[order[1]]);
    if (best < kMinInk || best < kMinLead * second) {
        return std::nullopt;
    }
    return turnFromCorners(printed, static_cast<Corner>(order[0]));
}

std::array<double, 4> inkBesideCornerMarks(const cv::Mat& grey, const std::array<cv::Rect2f, 4>& marks) {
    std::array<double, 4> ink = {0, 0, 0, 0};
    const cv::Rect bounds(0, 0, grey.cols, grey.rows);
    for (int i = 0; i < 4; ++i) {
        const cv::Rect2f& m = marks[static_cast<std::size_t>(i)];
        const float gap = 0.1f * std::max(m.width, m.height);
        cv::Rect2f beside = m;
        switch (static_cast<Corner>(i)) {
        case Corner::topLeft: // towards the top right
            beside.x = m.x + m.width + gap;
            break;
        case Corner::topRight: // towards the bottom right
            beside.y = m.y + m.height + gap;
            break;
        case Corner::bottomRight: // towards the bottom left
            beside.x = m.x - m.width - gap;
            break;
        case Corner::bottomLeft: // towards the top left
            beside.y = m.y - m.height - gap;
            break;
        }
        const cv::Rect box = cv::Rect(beside) & bounds;
        if (box.area() > 0) {
            ink[static_cast<std::size_t>(i)] = 1.0 - cv::mean(grey(box))[0] / 255.0;
        }
    }
    return ink;
}

namespace {

bool symbolRun(int n) {
    return n == 10 || n == 26 || n == 29;
}

} // namespace

std::optional<Turn> turnFromGrids(const std::vector<GridShape>& grids, cv::Size sheet, int answerChoices) {
    // Votes for "upright or half turn" (positive) against "quarter turns" (negative), by bubble count.
    double vertical = 0;
    cv::Point2f identity(0, 0), answers(0, 0);
    double identityWeight = 0, answerWeight = 0;
    for (const auto& g : grids) {
        const double cells = static_cast<double>(g.rows) * g.cols;
        const cv::Point2f centre(g.box.x + g.box.width / 2, g.box.y + g.box.height / 2);
        const bool down = symbolRun(g.rows) && g.cols >= 3;
        const bool across = symbolRun(g.cols) && g.rows >= 3;
        if (down || across) {
            if (down != across) {
                vertical += down ? cells : -cells;
            }
            identity += centre * static_cast<float>(cells);
            identityWeight += cells;
            continue;
        }
        const bool answerDown = answerChoices >= 2 && g.cols == answerChoices && g.rows > g.cols;
        const bool answerAcross = answerChoices >= 2 && g.rows == answerChoices && g.cols > g.rows;
        if (answerDown || answerAcross) {
            vertical += answerDown ? cells : -cells;
            answers += centre * static_cast<float>(cells);
            answerWeight += cells;
        }
    }
    if (identityWeight == 0 || vertical == 0) {
        return std::nullopt;
    }
    identity *= static_cast<float>(1.0 / identityWeight);
    const cv::Point2f reference = answerWeight > 0 ? answers * static_cast<float>(1.0 / answerWeight)
                                                   : cv::Point2f(sheet.width / 2.0f, sheet.height / 2.0f);
    const cv::Point2f towardsTop = identity - reference;
    if (vertical > 0) {
        if (towardsTop.y == 0) {
            return std::nullopt;
        }
        return towardsTop.y < 0 ? Turn::none : Turn::half;
    }
    if (towardsTop.x == 0) {
        return std::nullopt;
    }
    // A quarter turn clockwise carries the top of the sheet to the right.
    return towardsTop.x > 0 ? Turn::quarter : Turn::threeQuarters;
}

} // namespace bubblescope::identity
