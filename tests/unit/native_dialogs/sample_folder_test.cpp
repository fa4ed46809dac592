/*
 * Checks which sample folder findSampleFolder picks for a given program folder, using small trees
 * built in a temporary folder. The first test adds to one tree step by step, so the order of its
 * checks matters.
 */
#include "omr_data/sources/sample_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Creates the parent folders first, because opening a file does not. The file stays empty, so the
// search has to accept it without reading a picture.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}
} // namespace

TEST(SampleFolder, FoundBesideTheProgramOrInTheSourceTreeAbove) {
    QTemporaryDir root;
    const QString repo = root.filePath(QStringLiteral("repo"));
    const QString bin = repo + QStringLiteral("/build/bin");
    QDir().mkpath(bin);
    EXPECT_EQ(findSampleFolder(bin), std::nullopt);

    // An empty samples folder is no sample folder.
    QDir().mkpath(repo + QStringLiteral("/samples"));
    EXPECT_EQ(findSampleFolder(bin), std::nullopt);

    touch(repo + QStringLiteral("/samples/scan_00001.png"));
    // The program sits in repo/build/bin, so this folder is found two levels further up.
    EXPECT_EQ(findSampleFolder(bin), QDir::cleanPath(repo + QStringLiteral("/samples")));

    // One beside the program comes first.
    touch(bin + QStringLiteral("/samples/photo.jpg"));
    EXPECT_EQ(findSampleFolder(bin), QDir::cleanPath(bin + QStringLiteral("/samples")));
}

TEST(SampleFolder, AnInstalledProgramFindsTheInstalledSamples) {
    QTemporaryDir root;
    const QString bin = root.filePath(QStringLiteral("usr/bin"));
    QDir().mkpath(bin);
    // The path goes through "..", whereas the expected result is the cleaned form,
    // usr/share/velumo/samples.
    touch(bin + QStringLiteral("/../share/velumo/samples/scan_00000.jpg"));
    EXPECT_EQ(findSampleFolder(bin), QDir::cleanPath(root.filePath(QStringLiteral("usr/share/velumo/samples"))));
}
