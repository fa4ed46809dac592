/*
 * Checks that writing an export replaces the target file whole or leaves the old one untouched,
 * and that failures come back as Turkish sentences. Real files are written in a temporary folder,
 * with a lowered process file size limit to force write errors. The message texts are also checked
 * directly from errno values, without touching a file.
 */
#include "omr_data/exporters/export_file_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// The marker text keeps a missing file distinct from an empty one in comparisons.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

// Lowers this process's file size limit for the scope: writes past it fail as they do on a full
// disk (EFBIG instead of ENOSPC), without needing a small file system. SIGXFSZ would end the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // Ignored before the limit is lowered, so that an oversized write returns EFBIG instead of
        // raising a fatal signal.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        // Just the soft limit changes; the hard limit stays, since a process without privileges
        // could not raise it again in the destructor.
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        // The limit goes back up before the old handler returns, so the default action is not in
        // force while the low limit still holds.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

} // namespace

TEST(ExportFileWriter, WritesAndReplacesTheWholeFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.csv"));
    // An empty optional means success; a value is the failure text.
    EXPECT_EQ(writeFileReplacing(path, "OLD\n"), std::nullopt);
    EXPECT_EQ(contents(path), QByteArray("OLD\n"));
    EXPECT_EQ(writeFileReplacing(path, "NEW\n"), std::nullopt);
    EXPECT_EQ(contents(path), QByteArray("NEW\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.csv")});
}

TEST(ExportFileWriter, AFailedWriteKeepsThePreviousFileAndSaysWhy) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.csv"));
    ASSERT_EQ(writeFileReplacing(path, "OLD\n"), std::nullopt);
    // Small exports stay in QSaveFile's buffer until the end: the failure comes at the final flush.
    for (const qsizetype size : {qsizetype(4000), qsizetype(200'000)}) {
        // Declared outside the block so that the limit is lifted before the checks run; both sizes
        // are well past its 1024 bytes.
        std::optional<QString> failure;
        {
            const FileSizeLimit limit(1024);
            failure = writeFileReplacing(path, QByteArray(size, 'x'));
        }
        ASSERT_TRUE(failure.has_value()) << size;
        EXPECT_TRUE(failure->startsWith(QStringLiteral("Dosya yazılamadı: ") + QDir::toNativeSeparators(path)))
            << failure->toStdString();
        EXPECT_EQ(contents(path), QByteArray("OLD\n")) << size;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.csv")})
            << "no temporary file is left behind";
    }

    // The folder "yok" is not created, so the write fails and the message ends with the reason for
    // a missing path.
    const QString nowhere = dir.filePath(QStringLiteral("yok/a.csv"));
    EXPECT_EQ(writeFileReplacing(nowhere, "x"),
              QStringLiteral("Dosya yazılamadı: %1: dosya ya da klasör bulunamadı").arg(QDir::toNativeSeparators(nowhere)));
}

TEST(ExportFileWriter, SystemErrorsBecomeTurkishSentences) {
    const QString path = QStringLiteral("/d/a.csv");
    // A full disk and an exceeded quota share one sentence; the others add their reason after the
    // path.
    const std::pair<int, QString> cases[] = {
        {ENOSPC, QStringLiteral("Diskte yer kalmadı: /d/a.csv")},
        {EDQUOT, QStringLiteral("Diskte yer kalmadı: /d/a.csv")},
        {EACCES, QStringLiteral("Dosya yazılamadı: /d/a.csv: izin yok")},
        {EROFS, QStringLiteral("Dosya yazılamadı: /d/a.csv: yalnızca okunabilir bir konum")},
        {EFBIG, QStringLiteral("Dosya yazılamadı: /d/a.csv: dosya boyutu sınırı aşıldı")},
    };
    for (const auto& [errorNumber, message] : cases) {
        EXPECT_EQ(fileWriteFailureMessage(path, errorNumber), QDir::toNativeSeparators(message)) << errorNumber;
    }
}
