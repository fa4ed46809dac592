// The printed form itself: its QR code decodes to the layout's text, and the bubbles are drawn
// where the layout says (dark ring, light centre).

#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

// Must come before the ZXing headers: it makes text() return a UTF-8 std::string, which can be
// compared with qrText directly.
#define ZX_USE_UTF8 1
#include "forms/form_layout.h"
#include "form_renderer.h"

#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>

using namespace forms;

namespace {

// Qt allows one application object per process, so an existing one is reused. The offscreen
// platform lets the test run without a display, unless the environment already chose one.
void ensureApp() {
    if (QGuiApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps references to argc and argv for the application's lifetime, so they have to be
    // static.
    static int argc = 1;
    static char name[] = "form_render_test";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

// An inch is 25.4 mm, so at 150 dpi a point 50.8 mm across falls in pixel column 300.
int greyAt(const QImage& image, double xMm, double yMm, double dpi) {
    return qGray(image.pixel(int(xMm * dpi / 25.4), int(yMm * dpi / 25.4)));
}

} // namespace

TEST(FormRender, QrDecodesAndBubblesSitWhereTheLayoutSays) {
    ensureApp();
    for (auto family : {FormFamily::kttFiducial, FormFamily::kttTiming, FormFamily::sekonicTiming}) {
        SCOPED_TRACE(familyName(family));
        const FormDefinition definition{
            "tyt-120",
            "TYT Deneme",
            family,
            120,
            5,
            {{"Türkçe", 40}, {"Sosyal Bilimler", 20}, {"Temel Matematik", 40}, {"Fen Bilimleri", 20}}};
        const auto layout = *computeFormLayout(definition).layout;
        // 150 dpi: the QR must still read on a coarse scan of the printed page.
        const double dpi = 150;
        const QImage image = renderFormImage(layout, dpi).convertToFormat(QImage::Format_Grayscale8);
        ASSERT_EQ(image.width(), int(std::lround(210 * dpi / 25.4)));
        // The view does not copy the pixels, so image must outlive it; bytesPerLine is passed
        // because QImage may pad its rows.
        const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                    image.bytesPerLine());
        const auto result =
            ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
        ASSERT_TRUE(result.isValid());
        EXPECT_EQ(result.text(), layout.qrText);

        for (const auto* q : {&layout.questions.front(), &layout.questions[57], &layout.questions.back()})
            for (const auto& b : q->bubbles) {
                // The sample sits exactly on the radius, at the ring's rightmost point.
                EXPECT_LT(greyAt(image, b.x + b.r, b.y, dpi), 200) << "ring of question " << q->index + 1;
                // Equal steps of 0.55 r land about 0.78 r from the centre, still inside the ring.
                EXPECT_GT(greyAt(image, b.x + b.r * 0.55, b.y + b.r * 0.55, dpi), 200)
                    << "inside of " << q->index + 1;
            }
        for (const auto& mark : layout.cornerMarks)
            EXPECT_LT(greyAt(image, mark.x + mark.w / 2, mark.y + mark.h / 2, dpi), 40);
        for (const auto& mark : layout.timingMarks)
            EXPECT_LT(greyAt(image, mark.x + mark.w / 2, mark.y + mark.h / 2, dpi), 40);
    }
}
