#include "omr_data/sources/engine_bridge/vision_engine_resolver.h"
#include "tests/fakes/fake_engine/fake_engine_layout.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QString native(const QString& path) {
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

// Makes an empty file (or folder) below root.
QString touch(const QString& root, const QString& relative) {
    const QString path = QDir(root).filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return native(path);
}

QString mkdir(const QString& root, const QString& relative) {
    const QString path = QDir(root).filePath(relative);
    QDir().mkpath(path);
    return native(path);
}

const QString kExe = VisionEngineResolver::engineFileName();

} // namespace

// Places each file in turn, from the last place to the first; each new one must win.
void expectEachPlaceWins(const QStringList& places) {
    FakeEngineLayout layout;
    const VisionEngineResolver resolver(layout.appDir(), layout.workDir());
    EXPECT_FALSE(resolver.resolve().has_value());
    for (const QString& place : places) {
        const QString path = touch(layout.appDir(), place);
        const auto command = resolver.resolve();
        ASSERT_TRUE(command.has_value()) << place.toStdString();
        EXPECT_EQ(command->executable, path);
        EXPECT_TRUE(command->arguments.isEmpty());
        EXPECT_TRUE(command->isStandalone);
    }
}

TEST(VisionEngineResolver, ExecutablePlacesAreTriedInOrder) {
    // The installed place (lib/velumo beside the program's bin folder) comes after all the others.
    expectEachPlaceWins({QStringLiteral("../lib/velumo/") + kExe,
                         QStringLiteral("data/engine/bubblescope/") + kExe, kExe,
                         QStringLiteral("engine/bubblescope/") + kExe});
    // Off Windows "engine/bubblescope" cannot be a file and the first place's folder at once.
    expectEachPlaceWins({kExe, QStringLiteral("engine/") + kExe});
}

TEST(VisionEngineResolver, FolderNamedLikeTheEngineIsNotTheEngine) {
    FakeEngineLayout layout;
    // Off Windows "engine/bubblescope" is both the second place's file name and the first place's folder.
    mkdir(layout.appDir(), QStringLiteral("engine/bubblescope/other"));
    EXPECT_FALSE(VisionEngineResolver(layout.appDir(), layout.workDir()).resolve().has_value());
}

TEST(VisionEngineResolver, ExecutablePathHasDotSegmentsResolved) {
    FakeEngineLayout layout;
    const QString path = touch(layout.appDir(), QStringLiteral("engine/bubblescope/") + kExe);
    const VisionEngineResolver resolver(layout.appDir() + QStringLiteral("/sub/.."), layout.workDir());
    ASSERT_TRUE(resolver.resolve().has_value());
    EXPECT_EQ(resolver.resolve()->executable, path);
}

TEST(VisionEngineResolver, ScriptIsFoundWithinSevenFoldersOfTheStartFolder) {
    const QString script = QStringLiteral("native_core/cv_pipeline/bubblescope.py");
    struct Case {
        const char* name;
        int levelsAbove; // how many parents above the working folder hold the script
        bool found;
    };
    const Case cases[] = {{"in the folder itself", 0, true},
                          {"two folders above", 2, true},
                          {"six folders above (the seventh folder tested)", 6, true},
                          {"seven folders above", 7, false}};
    for (const Case& c : cases) {
        FakeEngineLayout layout;
        // The executable folder lies deeper than the layout's root, so its own search cannot reach it.
        QString app = layout.root();
        for (int i = 0; i < 9; ++i) {
            app += QStringLiteral("/a%1").arg(i);
        }
        QDir().mkpath(app);
        QString work = layout.root();
        for (int i = 0; i < 7; ++i) {
            work += QStringLiteral("/w%1").arg(i);
        }
        QDir().mkpath(work);
        QString holder = work;
        for (int i = 0; i < c.levelsAbove; ++i) {
            holder = QFileInfo(holder).path();
        }
        const QString scriptPath = touch(holder, script);
        const auto command = VisionEngineResolver(app, work).resolve();
        ASSERT_EQ(command.has_value(), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(command->executable, VisionEngineResolver::pythonProgram()) << c.name;
            EXPECT_EQ(command->arguments, QStringList{scriptPath}) << c.name;
            EXPECT_FALSE(command->isStandalone) << c.name;
        }
    }
}

TEST(VisionEngineResolver, ScriptSearchStartsFromTheWorkingFolderThenTheExecutableFolder) {
    FakeEngineLayout layout;
    const QString script = QStringLiteral("native_core/cv_pipeline/bubblescope.py");
    const QString besideApp = touch(layout.appDir(), script);
    const VisionEngineResolver resolver(layout.appDir(), layout.workDir());
    ASSERT_TRUE(resolver.resolve().has_value());
    EXPECT_EQ(resolver.resolve()->arguments, QStringList{besideApp});

    const QString besideWork = touch(layout.workDir(), script);
    EXPECT_EQ(resolver.resolve()->arguments, QStringList{besideWork});

    // The stand-alone executable wins over any script.
    const QString exe = touch(layout.appDir(), kExe);
    EXPECT_EQ(resolver.resolve()->executable, exe);
}

TEST(VisionEngineResolver, SampleFolderCandidatesInOrder) {
    FakeEngineLayout layout;
    // app/bin stands for the executable folder, so that "..\Resources" stays inside the layout.
    const QString x = mkdir(layout.appDir(), QStringLiteral("bin"));
    const QString work = mkdir(layout.root(), QStringLiteral("a/b/work"));
    const VisionEngineResolver resolver(x, work);
    EXPECT_FALSE(resolver.resolveSampleFolder().has_value());

    // Created from the last candidate to the first: each new one must win.
    const std::pair<QString, const char*> candidates[] = {
        {layout.root(), "a/b/docs/test"}, // ..\docs\test from the working folder
        {layout.root(), "a/docs/test"},   // ..\..\docs\test
        {work, "docs/test"},
        {work, "samples"},
        {x, "data/samples"},
        {x, "samples"},
        {layout.appDir(), "Resources/samples"}, // ..\Resources\samples from the executable folder
    };
    for (const auto& [base, relative] : candidates) {
        const QString expected = mkdir(base, QString::fromUtf8(relative));
        EXPECT_EQ(resolver.resolveSampleFolder(), expected) << relative;
    }
}

TEST(VisionEngineResolver, SampleFolderWalkUpStopsAfterSixFolders) {
    FakeEngineLayout layout;
    QString x = layout.root();
    for (int i = 0; i < 7; ++i) {
        x += QStringLiteral("/x%1").arg(i);
    }
    QDir().mkpath(x);
    const QString work = mkdir(layout.root(), QStringLiteral("elsewhere/deep/work"));

    // x6 is the first folder tested, x1 the sixth and x0 the seventh.
    const QString tooFar = mkdir(layout.root() + QStringLiteral("/x0"), QStringLiteral("docs/test"));
    EXPECT_FALSE(VisionEngineResolver(x, work).resolveSampleFolder().has_value()) << tooFar.toStdString();

    const QString sixth = mkdir(layout.root() + QStringLiteral("/x0/x1"), QStringLiteral("docs/test"));
    EXPECT_EQ(VisionEngineResolver(x, work).resolveSampleFolder(), sixth);
}
