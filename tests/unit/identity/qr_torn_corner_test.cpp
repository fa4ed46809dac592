#include "identity/orientation.h"
#include "identity/qr_reading.h"
#include "identity/qr_torn_corner.h"
#include "qr_test_code.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace {

using namespace bubblescope::identity;

const std::string kText = "VELUMO;v=1;t=ktt-t-80;f=kttTiming;q=80;c=4;s=40,40";

// An upright scan of a sheet's top (4 px a module), our code near the top right corner, and the
// corner torn off along a diagonal that takes the code's top right finder pattern with it.
struct TornSheet {
    cv::Mat image;
    cv::Point2f codeCentre;
};

TornSheet tornSheet(bool torn) {
    cv::Mat sheet(700, 700, CV_8UC1, cv::Scalar(225));
    cv::Mat code;
    cv::resize(qrModules(kText), code, {}, 4, 4, cv::INTER_NEAREST);
    const cv::Rect at(700 - 60 - code.cols, 40, code.cols, code.rows);
    code.copyTo(sheet(at));
    for (int i = 0; i < 30; ++i) { // rings and strokes below, as a form prints them
        cv::circle(sheet, {40 + 20 * i, 400}, 7, cv::Scalar(90), 1, cv::LINE_AA);
    }
    if (torn) {
        // The tear: paper gone (the scanner's white lid) along a diagonal through the top right finder
        // pattern's inner corner, seven modules in from the code's corner.
        const int c = at.x + at.width - at.y - 56; // x - y on the inner corner
        const cv::Point pts[] = {{c, 0}, {700, 0}, {700, 700 - c}};
        cv::fillConvexPoly(sheet, pts, 3, cv::Scalar(255), cv::LINE_AA);
    }
    return {sheet, cv::Point2f(at.x + at.width / 2.0f, at.y + at.height / 2.0f)};
}

TEST(QrTornCorner, ACodeMissingOneFinderPatternIsReadOnEveryTurnOfTheSheet) {
    for (const auto& t : kSheetTurns) {
        SCOPED_TRACE(testing::Message() << "turn " << turnDegrees(t.turn));
        const cv::Mat image = lyingAs(tornSheet(true).image, t);
        EXPECT_FALSE(readQrCode(image).has_value());
        const auto found = readTornQrCode(image);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->text, kText);
        // The corners say which way the sheet lies, as they do for a whole code.
        EXPECT_EQ(turnFromQrCorners(found->corners), t.turn);
        const cv::Point2f back = uprightPoint(found->centre(), image.size(), t.turn);
        EXPECT_NEAR(back.x, tornSheet(true).codeCentre.x, 6);
        EXPECT_NEAR(back.y, tornSheet(true).codeCentre.y, 6);
    }
}

TEST(QrTornCorner, NothingIsReadWhereThereIsNoCode) {
    // Two lone finder-like squares (a form's corner marks drawn as patterns) and no code between them.
    cv::Mat sheet(600, 600, CV_8UC1, cv::Scalar(225));
    for (const cv::Point at : {cv::Point(380, 40), cv::Point(380, 200)}) {
        cv::rectangle(sheet, cv::Rect(at, cv::Size(28, 28)), cv::Scalar(40), cv::FILLED);
        cv::rectangle(sheet, cv::Rect(at + cv::Point(4, 4), cv::Size(20, 20)), cv::Scalar(225), cv::FILLED);
        cv::rectangle(sheet, cv::Rect(at + cv::Point(8, 8), cv::Size(12, 12)), cv::Scalar(40), cv::FILLED);
    }
    EXPECT_FALSE(readTornQrCode(sheet).has_value());
    EXPECT_FALSE(readTornQrCode(cv::Mat()).has_value());
    // A code seen in a mirror (printed through, photographed from the back) would turn the sheet
    // wrong: it is not taken.
    cv::Mat mirrored;
    cv::flip(tornSheet(true).image, mirrored, 1);
    EXPECT_FALSE(readTornQrCode(mirrored).has_value());
    EXPECT_FALSE(readTornQrCode(tornSheet(false).image(cv::Rect(0, 300, 700, 400))).has_value());
}

} // namespace
