/*
 * Checks how PDF pages are sized and rendered to grey pixels, using PDFs built in memory. One test
 * covers the choice of resolution as plain arithmetic, the other renders real pages under a small
 * pixel budget. Both rest on the same rule: a large page gets a lower resolution, so that its
 * pixel count stays within the limit.
 */
#include "omr_data/sources/engine_bridge/pdf_pages.h"
#include "tests/fakes/fake_engine/fake_engine_layout.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Builds the document in a byte array. The inner scope ends the painter and then the writer, which
// completes the PDF before the bytes are returned.
QByteArray pdfOfPages(QSizeF pagePoints, int pages) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(pagePoints, QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        for (int page = 0; page < pages; ++page) {
            if (page > 0) {
                writer.newPage();
            }
            painter.fillRect(QRect(0, 0, 200, 200), Qt::black);
        }
    }
    return bytes;
}

} // namespace

// Pages that fit keep 200 dpi: A4 becomes 1653 by 2339 pixels. A size that is zero, negative or
// not a number gives 0, meaning it cannot be rendered.
TEST(PdfPages, ResolutionKeepsEveryPageWithinThePixelLimit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        QSizeF points;
        double dpi;
    };
    // At 200 dpi the 5000 pt square would need about 193 million pixels, so it drops to about
    // 157.6 dpi. The factor 0.999 leaves room for rounding up: without it, each side would be
    // 10955 pixels and the product just above 120 million.
    const Case cases[] = {
        {"A4", {595, 842}, 200.0},
        {"A3", {842, 1191}, 200.0},
        {"5000 pt square", {5000, 5000}, 200.0 * std::sqrt(120e6 / std::pow(5000 / 72.0 * 200, 2)) * 0.999},
        {"14400 pt square", {14400, 14400}, 200.0 * std::sqrt(120e6 / std::pow(14400 / 72.0 * 200, 2)) * 0.999},
        {"no width", {0, 842}, 0.0},
        {"negative", {-595, 842}, 0.0},
        {"not a number", {nan, 842}, 0.0},
    };
    for (const Case& c : cases) {
        const double dpi = pdfRenderDpi(c.points, kMaxPdfPagePixels);
        EXPECT_NEAR(dpi, c.dpi, 1e-9) << c.name;
        if (dpi > 0.0) {
            const double pixels =
                std::ceil(c.points.width() / 72.0 * dpi) * std::ceil(c.points.height() / 72.0 * dpi);
            EXPECT_LE(pixels, static_cast<double>(kMaxPdfPagePixels)) << c.name;
        }
    }
}

TEST(PdfPages, AnOversizedPageIsRenderedSmallerNotAtAnySize) {
    FakeEngineLayout::ensureApplication();
    const QByteArray pdf = pdfOfPages(QSizeF(5000, 5000), 4);
    ASSERT_EQ(pdfPageCount(pdf), 4);
    constexpr std::int64_t kBudget = 2'000'000;
    for (int page = 0; page < 4; ++page) {
        QString error;
        const cv::Mat pixels = renderPdfPageGrey(pdf, page, &error, kBudget);
        ASSERT_FALSE(pixels.empty()) << error.toStdString();
        EXPECT_LE(static_cast<std::int64_t>(pixels.total()), kBudget) << page;
        // A square page fills the budget with sides near 1414 pixels, the root of two million.
        EXPECT_NEAR(pixels.cols, std::sqrt(double(kBudget)), 5.0) << page;
        EXPECT_EQ(pixels.rows, pixels.cols) << page;
    }
    QString error;
    // Pages count from zero, so 4 is one past the last page: the result is empty and the error
    // text is set.
    EXPECT_TRUE(renderPdfPageGrey(pdf, 4, &error).empty());
    EXPECT_EQ(error, QStringLiteral("PDF sayfası bulunamadı."));
}
