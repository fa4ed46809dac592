/*
 * Covers the texts that describe the device and the recognition engine, first as plain rules and
 * then through EngineStatus over a fake program folder. The status is looked up against that
 * folder and keeps its answer until refresh is called.
 */
#include "engine_status.h"
#include "engine_status_rules.h"
#include "tests/fakes/fake_engine/fake_engine_layout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

using namespace velumo::app;

namespace {

// An unknown architecture is shown as given after the system name, and an unknown system with no
// architecture is shown alone, without a trailing space.
TEST(EngineStatusRules, PlatformLabels) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"linux", "x86_64", "Linux x64"},
        {"winnt", "x86_64", "Windows x64"},
        {"winnt", "arm64", "Windows ARM64"},
        {"darwin", "arm64", "macOS ARM64"},
        {"linux", "i386", "Linux x86"},
        {"linux", "riscv64", "Linux riscv64"},
        {"haiku", "", "haiku"},
    };
    for (const auto& [kernel, arch, label] : cases) {
        EXPECT_EQ(platformLabel(kernel, arch), QString::fromUtf8(label)) << kernel << " " << arch;
    }
    EXPECT_EQ(deviceLine(16, "Linux x64"), "16 mantıksal çekirdek · Linux x64");
}

// A packaged engine is named by its file without folder or .exe. When an interpreter runs it, the
// script in the first argument gives the name, so the user does not just see "python3".
TEST(EngineStatusRules, EngineNames) {
    EXPECT_EQ(engineDisplayName(std::nullopt), "");
    EXPECT_EQ(engineDisplayName(VisionEngineCommand{"/opt/velumo/engine/bubblescope/bubblescope", {}, true}),
              "bubblescope");
    EXPECT_EQ(engineDisplayName(VisionEngineCommand{"C:/Velumo/engine/bubblescope.exe", {}, true}), "bubblescope");
    EXPECT_EQ(engineDisplayName(
                  VisionEngineCommand{"python3", {"/src/native_core/cv_pipeline/bubblescope.py"}, false}),
              "bubblescope.py");
}

TEST(EngineStatus, SaysWhetherTheEngineIsThere) {
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    FakeEngineLayout layout;
    EngineStatus status;
    status.setExecutableDir(layout.appDir());
    status.setWorkingDir(layout.workDir());
    EXPECT_FALSE(status.found());
    EXPECT_EQ(status.engineName(), "");
    EXPECT_EQ(status.readerName(), "Cihaz içi okuyucu");
    EXPECT_EQ(status.summary(), "Motor bulunamadı · cihaz içi okuyucu kullanılıyor");
    EXPECT_EQ(status.processorCount(), QThread::idealThreadCount());
    EXPECT_TRUE(status.deviceLine().endsWith(" mantıksal çekirdek · " + status.platform()));

    // Installed while the program runs: the next look finds it.
    layout.installEngine();
    // Installing the engine changes nothing yet, because the earlier answer is kept until the
    // refresh below.
    EXPECT_FALSE(status.found());
    status.refresh();
    EXPECT_TRUE(status.found());
    EXPECT_EQ(status.engineName(), "bubblescope");
    EXPECT_EQ(status.readerName(), "bubblescope");
    EXPECT_EQ(status.summary(), "bubblescope bulundu");
}

} // namespace
