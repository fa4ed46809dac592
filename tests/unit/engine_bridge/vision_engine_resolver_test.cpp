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

TEST(VisionEngineResolver, NothingInTheWorkingFolderOrAboveIsEverRun) {
    const QString script = QStringLiteral("native_core/cv_pipeline/bubblescope.py");
    FakeEngineLayout layout;
    const QString work = mkdir(layout.workDir(), QStringLiteral("exam/sheets"));
    // Planted where a user may run the program from: the working folder, its parents, the root of
    // the layout (a parent of the program's folder too).
    for (const QString& folder : {work, QFileInfo(work).path(), layout.workDir(), layout.root()}) {
        touch(folder, script);
        touch(folder, kExe);
        touch(folder, QStringLiteral("engine/bubblescope/") + kExe);
    }
    EXPECT_FALSE(VisionEngineResolver(layout.appDir(), work).resolve().has_value());
}

TEST(VisionEngineResolver, ScriptBesideTheProgramComesAfterEveryExecutable) {
    FakeEngineLayout layout;
    const QString script = touch(layout.appDir(), QStringLiteral("native_core/cv_pipeline/bubblescope.py"));
    const VisionEngineResolver resolver(layout.appDir(), layout.workDir());
    ASSERT_TRUE(resolver.resolve().has_value());
    EXPECT_EQ(resolver.resolve()->executable, VisionEngineResolver::pythonProgram());
    EXPECT_EQ(resolver.resolve()->arguments, QStringList{script});
    EXPECT_FALSE(resolver.resolve()->isStandalone);

    const QString exe = touch(layout.appDir(), QStringLiteral("data/engine/bubblescope/") + kExe);
    EXPECT_EQ(resolver.resolve()->executable, exe);
}

TEST(VisionEngineResolver, AnEngineNamedInTheEnvironmentWins) {
    FakeEngineLayout layout;
    touch(layout.appDir(), QStringLiteral("engine/bubblescope/") + kExe);
    const VisionEngineResolver resolver(layout.appDir(), layout.workDir());
    const QString mine = touch(layout.root(), QStringLiteral("tools/my-engine"));
    const QString myScript = touch(layout.root(), QStringLiteral("tools/engine.py"));
    const QString missing = native(layout.root() + QStringLiteral("/none/engine"));
    struct Case {
        QString named;
        VisionEngineCommand command;
    };
    const Case cases[] = {
        {mine, {mine, {}, true}},
        {myScript, {VisionEngineResolver::pythonProgram(), {myScript}, false}},
        // Named but missing: it is still the one to run, so the scan says it cannot start it.
        {missing, {missing, {}, true}},
    };
    for (const Case& c : cases) {
        qputenv(VisionEngineResolver::kEngineVariable, c.named.toLocal8Bit());
        const auto command = resolver.resolve();
        qunsetenv(VisionEngineResolver::kEngineVariable);
        ASSERT_TRUE(command.has_value()) << c.named.toStdString();
        EXPECT_EQ(command->executable, c.command.executable);
        EXPECT_EQ(command->arguments, c.command.arguments);
        EXPECT_EQ(command->isStandalone, c.command.isStandalone);
    }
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
