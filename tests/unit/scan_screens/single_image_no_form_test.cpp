// The single-image screen's controller over the real engine, on a picture with no answer form in it:
// the read says so in the controller's message, adds no result, and leaves no image of the read behind.

#include "app/features/scan/single_image_scan_controller.h"
#include "await_void.h"

#include "omr_data/sources/engine_bridge/vision_cache.h"
#include "omr_data/sources/native_dialogs/native_dialogs.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The engine where the program would find it beside itself, the cache in a folder of the test's own.
class NoFormRead : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::ensureCoreApplication();
        savedCache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
        const QString engineDir = dir.filePath(QStringLiteral("app/engine/bubblescope"));
        ASSERT_TRUE(QDir().mkpath(engineDir));
        ASSERT_TRUE(QFile::link(QStringLiteral(BUBBLESCOPE_PROGRAM), engineDir + QStringLiteral("/bubblescope")));
        const SingleImageScanSource source(VisionEngineResolver(dir.filePath(QStringLiteral("app")), dir.path()));
        controller.setStore(&store);
        controller.setPort(std::make_shared<SourceScanPort>(source, std::shared_ptr<INativeDialogs>()));
    }
    void TearDown() override { qputenv("XDG_CACHE_HOME", savedCache); }

    QStringList cached(const QString& prefix) const {
        return QDir(visionCacheDir()).entryList({prefix + QStringLiteral("*")}, QDir::Files);
    }

    QTemporaryDir dir;
    QByteArray savedCache;
    VelumoStore store;
    SingleImageScanController controller;
};

} // namespace

TEST_F(NoFormRead, AWhitePictureIsSaidToHoldNoFormAndAddsNoResult) {
    const QString white = dir.filePath(QStringLiteral("white.png"));
    QImage image(1000, 1400, QImage::Format_Grayscale8);
    image.fill(255);
    ASSERT_TRUE(image.save(white));

    scan_tests::awaitVoid(controller.loadImage(white));
    ASSERT_TRUE(controller.hasCorners()) << controller.message().toStdString();
    const QStringList detected = cached(QStringLiteral("bubblescope_"));
    EXPECT_EQ(detected.size(), 2) << "the detection's preview and flat sheet, which the screen shows";

    EXPECT_EQ(test_support::awaitTask(controller.readSheet()), std::nullopt);
    EXPECT_EQ(controller.message(), QStringLiteral("Görselde cevap formu bulunamadı"));
    EXPECT_TRUE(store.results().isEmpty()) << "no sheet of blank answers is invented";
    EXPECT_EQ(controller.view(), SingleImageScanController::ScanStageMode::corners);
    EXPECT_TRUE(controller.hasCorners()) << "the corners stay for the user to place by hand";
    EXPECT_FALSE(controller.busy());
    EXPECT_EQ(cached(QStringLiteral("bubblescope_")), detected) << "the read left no image behind";
}
