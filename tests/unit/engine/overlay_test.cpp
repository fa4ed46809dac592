/*
 * Checks the result overlay from drawing to JPEG, the stamping of its rings and the message for a
 * failed write. The overlay tests draw a sheet with known marks, read it with readAnswers, draw
 * the overlay from that reading, then encode and decode it and look for ring colours beside the
 * known bubble centres. The ring test compares pixels directly with cv::circle, without JPEG in
 * between.
 */
#include "bubblescope/output/output_images.h"
#include "bubblescope/output/overlay.h"
#include "bubblescope/sheet/sheet_reader.h"
#include "drawn_sheet.h"
#include "imageio/image_io.h"

#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

using namespace bubblescope;

namespace {

// A failed decode is recorded and gives an empty matrix, so the callers assert the size before
// they touch a pixel.
cv::Mat throughJpeg(const std::vector<std::uint8_t>& bytes) {
    const auto decoded = imageio::decodeMemory(bytes);
    EXPECT_TRUE(decoded);
    return decoded ? decoded.image->pixels : cv::Mat();
}

// Looks along the row to the right of `c`, both ends included, and one green pixel is enough, so
// the ring's exact radius and JPEG smearing matter little. Nothing is clipped: the whole span must
// lie inside the picture.
bool greenNear(const cv::Mat& bgr, cv::Point c, int from, int to) {
    for (int dx = from; dx <= to; ++dx) {
        const cv::Vec3b p = bgr.at<cv::Vec3b>(c.y, c.x + dx);
        if (p[1] > 130 && p[0] < 120 && p[2] < 120) {
            return true;
        }
    }
    return false;
}

// The overlay drawn on the JPEG's own planes shows what the BGR overlay shows, on sheets of odd and even
// sides (the luma plane is padded to whole chroma blocks).
TEST(OverlayPlanes, EncodeToTheSamePictureAsTheBgrOverlay) {
    drawn::Fills fills(12, std::vector<double>(4, 0.0));
    for (int q = 0; q < 12; ++q) {
        fills[static_cast<std::size_t>(q)][static_cast<std::size_t>(q % 4)] = 1.0;
    }
    // Replaces the single mark the loop put on D of question 4 with marks on A and C.
    fills[3] = {1.0, 0, 1.0, 0}; // a double mark, ringed red
    // Odd height alone, both sides odd, then odd width alone.
    for (const cv::Size size : {cv::Size(620, 877), cv::Size(621, 877), cv::Size(621, 876)}) {
        const drawn::Sheet s = drawn::drawSheet(size, {{{110, 120}, 12, 4, 34, 38}}, fills);
        const AnswerReading r = readAnswers(s.grey, 12, 4, EngineOptions{});
        ASSERT_EQ(r.detectedChoices.size(), 12u);

        std::vector<std::uint8_t> viaPlanes, viaBgr;
        ASSERT_TRUE(imageio::encodeJpeg(drawOverlayPlanes(s.grey, r), 92, viaPlanes));
        ASSERT_TRUE(imageio::encodeJpeg(drawOverlay(s.grey, r), 92, viaBgr));
        const cv::Mat planes = throughJpeg(viaPlanes), bgr = throughJpeg(viaBgr);
        ASSERT_EQ(planes.size(), size);
        ASSERT_EQ(planes.type(), CV_8UC3);
        cv::Mat diff;
        cv::absdiff(planes, bgr, diff);
        // The sum over three channels, so about one grey level each. A mean over the whole page
        // hardly notices one wrong ring, which is why single rings are probed below.
        EXPECT_LT(cv::mean(diff)[0] + cv::mean(diff)[1] + cv::mean(diff)[2], 3.0) << size;

        EXPECT_TRUE(greenNear(planes, s.centres[0][0], 11, 18)) << size; // question 1, A chosen
        const cv::Point dbl = s.centres[3][0];
        bool red = false;
        for (int dx = 11; dx <= 18 && !red; ++dx) {
            const cv::Vec3b p = planes.at<cv::Vec3b>(dbl.y, dbl.x + dx);
            red = p[2] > 150 && p[1] < 110 && p[0] < 110;
        }
        EXPECT_TRUE(red) << size;
        // Paper away from every mark stays neutral grey.
        const cv::Vec3b paper = planes.at<cv::Vec3b>(size.height - 20, size.width - 20);
        // Neutral grey has equal blue and red; the small allowance is for JPEG rounding.
        EXPECT_LE(std::abs(paper[0] - paper[2]), 3) << size;
    }
}

// A bounded overlay keeps the sheet's proportion and draws each ring where its bubble lies on it.
TEST(OverlayPlanes, ReducedToTheLongSideWithTheMarksInPlace) {
    drawn::Fills fills(10, std::vector<double>(4, 0.0));
    for (int q = 0; q < 10; ++q) {
        fills[static_cast<std::size_t>(q)][static_cast<std::size_t>(q % 4)] = 1.0;
    }
    const drawn::Sheet s = drawn::drawSheet({1240, 1754}, {{{300, 400}, 10, 4, 60, 64}}, fills);
    const AnswerReading r = readAnswers(s.grey, 10, 4, EngineOptions{});
    std::vector<std::uint8_t> bytes;
    // 877 is half the long side of 1754, so the width of 1240 becomes 620.
    ASSERT_TRUE(imageio::encodeJpeg(drawOverlayPlanes(s.grey, r, 877), 88, bytes));
    const cv::Mat small = throughJpeg(bytes);
    ASSERT_EQ(small.size(), cv::Size(620, 877));
    for (int q : {0, 5, 9}) {
        // Centres are known at full size and halve with the picture; the search span beside them
        // is shorter for the same reason.
        const cv::Point centre = s.centres[static_cast<std::size_t>(q)][static_cast<std::size_t>(q % 4)] / 2;
        EXPECT_TRUE(greenNear(small, centre, 5, 10)) << "question " << q + 1;
    }
}

} // namespace

// A stamped ring is the ring cv::circle draws, pixel for pixel, on grey and colour pictures and where it
// runs off the picture's edge (or lies wholly outside it).
TEST(OverlayRings, StampedAsCvCircleDrawsThem) {
    struct Case {
        int radius, thickness;
        cv::Point centre;
    };
    // On the 80 x 60 picture these are two rings wholly inside, one over the left and bottom
    // edges, one over the top and right, one centred left of the picture but reaching into it, and
    // one entirely outside, which must change nothing.
    const Case cases[] = {{7, 1, {40, 30}}, {14, 2, {40, 30}}, {14, 3, {3, 57}},
                          {22, 4, {78, 2}}, {9, 2, {-5, 30}},  {9, 2, {200, 30}}};
    for (const int channels : {1, 3}) {
        for (const Case& c : cases) {
            cv::Mat expected(60, 80, CV_8UC(channels), cv::Scalar::all(200));
            // Random values from 100 up make a stray or missing pixel show, since the ring's first
            // channel, 40, never occurs in the background.
            cv::randu(expected, cv::Scalar::all(100), cv::Scalar::all(255));
            cv::Mat stamped = expected.clone();
            const cv::Scalar colour(40, 170, 60);
            cv::circle(expected, c.centre, c.radius, colour, c.thickness, cv::LINE_8);
            // Leaves room for the full stroke around the centre: radius 7 and thickness 1 give
            // half = 8 and a 17 px stamp with its centre at (8, 8).
            const int half = c.radius + c.thickness;
            cv::Mat stamp = cv::Mat::zeros(2 * half + 1, 2 * half + 1, CV_8UC1);
            cv::circle(stamp, {half, half}, c.radius, cv::Scalar(255), c.thickness, cv::LINE_8);
            drawRing(stamped, c.centre, c.radius, c.thickness, colour, stamp);
            cv::Mat diff;
            cv::absdiff(expected, stamped, diff);
            // countNonZero takes one channel only, so colour differences are first laid out as a
            // single channel three times as wide.
            EXPECT_EQ(cv::countNonZero(diff.reshape(1)), 0)
                << channels << " channels, r " << c.radius << " t " << c.thickness << " at " << c.centre;
        }
    }
}

// A used-up quota (EDQUOT) reads as a full disk, as ENOSPC does; an error number of 0, which names
// no cause, gets the same general sentence as EIO. Both sentences carry the path.
TEST(OutputImages, AFullDiskIsNamedAndEveryOtherWriteFailureSaidPlainly) {
    struct Case {
        int errorNumber;
        const char* message;
    };
    const Case cases[] = {
        {ENOSPC, "Diskte yer kalmadı: /o/bubblescope_flat_1.jpg"},
        {EDQUOT, "Diskte yer kalmadı: /o/bubblescope_flat_1.jpg"},
        {EIO, "Görsel kaydedilemedi: /o/bubblescope_flat_1.jpg"},
        {0, "Görsel kaydedilemedi: /o/bubblescope_flat_1.jpg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(imageWriteFailure("/o/bubblescope_flat_1.jpg", c.errorNumber), c.message) << c.errorNumber;
    }
}
