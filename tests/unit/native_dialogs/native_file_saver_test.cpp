#include "omr_data/exporters/native_file_saver.h"
#include "tests/support/await_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

// Answers every save dialog with one path and records what it was asked.
class FixedDialogs final : public INativeDialogs {
public:
    // Left empty, it plays the user cancelling the dialog.
    std::optional<QString> answer;
    QString extension, name;
    QCoro::Task<std::optional<QString>> pickImageFile() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> pickFolder() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> chooseSavePath(QString ext, QString suggested) override {
        extension = ext;
        name = suggested;
        co_return answer;
    }
};

QByteArray contentOf(const QString& path) {
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class NativeFileSaverTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::ensureCoreApplication(); }
    QTemporaryDir dir;
    std::shared_ptr<FixedDialogs> dialogs = std::make_shared<FixedDialogs>();
    // Must stay below dialogs: members are initialised in the order of declaration, and the saver
    // is built from that pointer.
    NativeFileSaver saver{dialogs};
};

} // namespace

TEST_F(NativeFileSaverTest, SavesWholeOverAnOldFileAndNothingWhenCancelled) {
    const QString target = dir.filePath(QStringLiteral("velumo_fizik.csv"));
    // The old file is far longer than the new five bytes, so any remainder of it would show.
    NativeFileSaver::writeWhole(target, QByteArray(5000, 'o'));
    dialogs->answer = target;
    EXPECT_EQ(test_support::awaitTask(saver.saveFile("kisa\n", QStringLiteral(".csv"), QStringLiteral("velumo_fizik"))),
              target);
    // The caller passed ".csv", so the leading dot must be gone before the dialog is asked.
    EXPECT_EQ(dialogs->extension, QStringLiteral("csv"));
    EXPECT_EQ(dialogs->name, QStringLiteral("velumo_fizik"));
    EXPECT_EQ(contentOf(target), QByteArray("kisa\n"));

    dialogs->answer = std::nullopt;
    EXPECT_EQ(test_support::awaitTask(saver.saveFile("yeni", QStringLiteral("csv"), QStringLiteral("x"))), std::nullopt);
    EXPECT_EQ(contentOf(target), QByteArray("kisa\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("velumo_fizik.csv")});
}

TEST_F(NativeFileSaverTest, AnUnwritablePlaceRaisesAndReturnsNoPath) {
    // The parent folders do not exist, so the write cannot begin.
    dialogs->answer = dir.filePath(QStringLiteral("yok/klasor/velumo.json"));
    EXPECT_THROW(test_support::awaitTask(saver.saveFile("{}", QStringLiteral("json"), QStringLiteral("velumo"))),
                 FileSaveError);
}

#ifdef Q_OS_LINUX
// A write that runs out of room half-way (here the process's file-size limit, which holds for root
// too) must leave the old export exactly as it was and no temporary file behind.
TEST_F(NativeFileSaverTest, AWriteFailingHalfWayLeavesTheOldFileAsItWas) {
    const QString target = dir.filePath(QStringLiteral("velumo.dat"));
    NativeFileSaver::writeWhole(target, "eski icerik");
    // By default this signal ends the process; ignored, it lets the write fail with an error
    // instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit drops, so it can be raised again without privileges. 4096 bytes is well
    // below the 64 KiB written.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        NativeFileSaver::writeWhole(target, QByteArray(64 * 1024, 'n'));
    } catch (const FileSaveError& error) {
        threw = true;
        EXPECT_TRUE(error.message().contains(target));
    }
    // The limit covers the whole process, so it is lifted before anything else writes a file.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_TRUE(threw);
    EXPECT_EQ(contentOf(target), QByteArray("eski icerik"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("velumo.dat")});
}
#endif
