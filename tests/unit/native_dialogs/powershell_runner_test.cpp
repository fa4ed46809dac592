#include "omr_data/sources/native_dialogs/powershell_native_dialogs.h"
#include "omr_data/sources/native_dialogs/powershell_runner.h"
#include "omr_data/sources/native_dialogs/powershell_scripts.h"
#include "tests/support/await_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A stand-in `powershell` first on PATH. Its n-th run records its arguments in argsN, prints outN
// (bytes as given) and exits with exitN (0 when missing).
class StandInPowerShell : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::ensureCoreApplication();
        ASSERT_TRUE(dir.isValid());
        const QString script = dir.filePath(QStringLiteral("powershell"));
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The state lives in files beside the script, found through $0. A missing count file reads
        // as 0, which makes the first run number 1. Arguments are written one per line, the form
        // arguments() splits on.
        file.write("#!/bin/sh\n"
                   "d=$(dirname \"$0\")\n"
                   "n=$(( $(cat \"$d/count\" 2>/dev/null || echo 0) + 1 ))\n"
                   "echo $n > \"$d/count\"\n"
                   "printf '%s\\n' \"$@\" > \"$d/args$n\"\n"
                   "[ -f \"$d/out$n\" ] && cat \"$d/out$n\"\n"
                   "exit $(cat \"$d/exit$n\" 2>/dev/null || echo 0)\n");
        file.close();
        // Without the execute bit a PATH lookup would pass over this file. It is closed first
        // because buffered text must be on disk, and Linux refuses to execute a file still open
        // for writing.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        oldPath = qgetenv("PATH");
        qputenv("PATH", dir.path().toUtf8() + ':' + oldPath);
    }
    void TearDown() override { qputenv("PATH", oldPath); }

    // Both files are flushed and closed by their destructors on return, before a dialog starts the
    // process. A failing ASSERT leaves just this helper; the calling test goes on.
    void script(int run, const QByteArray& out, int exitCode = 0) {
        QFile o(dir.filePath(QStringLiteral("out%1").arg(run)));
        ASSERT_TRUE(o.open(QIODevice::WriteOnly));
        o.write(out);
        QFile e(dir.filePath(QStringLiteral("exit%1").arg(run)));
        ASSERT_TRUE(e.open(QIODevice::WriteOnly));
        e.write(QByteArray::number(exitCode));
    }
    // No count file means nothing was started yet, which reads as 0.
    int runs() const {
        QFile f(dir.filePath(QStringLiteral("count")));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
    }
    // The script the n-th run was given, decoded from its -EncodedCommand argument.
    QStringList arguments(int run) const {
        QFile f(dir.filePath(QStringLiteral("args%1").arg(run)));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                           : QStringList();
    }
    // Gives an empty string unless there are exactly four arguments, so a contains() check fails
    // instead of reading past the list. Two bytes make one QChar, low byte first, which matches
    // the memory layout of a little-endian host.
    QString scriptOf(int run) const {
        const QStringList args = arguments(run);
        if (args.size() != 4) {
            return {};
        }
        const QByteArray bytes = QByteArray::fromBase64(args[3].toLatin1());
        return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    }

    // The sample is captured by value, so the callback stays valid after this method returns.
    PowerShellNativeDialogs dialogs(std::optional<QString> sample = std::nullopt) {
        return PowerShellNativeDialogs([sample] { return sample; });
    }

    QTemporaryDir dir;
    QByteArray oldPath;
};

} // namespace

TEST_F(StandInPowerShell, AnswersAreTrimmedOfBomAndLineEndsAndKeepTurkishLetters) {
    const QString path = QStringLiteral("C:\\Sınav\\Öğrenci Çalışmaları\\İlk ğüş.jpg");
    // The exit code outranks the output: the last row prints a usable path but exits with 1 and
    // gives nothing. Empty and whitespace-only output count as no answer even with exit code 0.
    const struct {
        QByteArray out;
        int exitCode;
        std::optional<QString> expected;
    } cases[] = {
        {"\xEF\xBB\xBF" + path.toUtf8() + "\r\n", 0, path},
        {"  " + path.toUtf8() + "\n\n", 0, path},
        {"", 0, std::nullopt},
        {" \r\n\t", 0, std::nullopt},
        {path.toUtf8(), 1, std::nullopt},
    };
    int run = 0;
    for (const auto& c : cases) {
        script(++run, c.out, c.exitCode);
        // The dialogs object is a temporary that lives to the end of this statement, so the task
        // has to be finished inside it.
        const auto picked = test_support::awaitTask(dialogs().pickImageFile());
        EXPECT_EQ(picked, c.expected) << "run " << run;
    }
    // One process per pick, the failing one included: the image picker has no second attempt.
    EXPECT_EQ(runs(), run);
    const QStringList args = arguments(1);
    ASSERT_EQ(args.size(), 4);
    // Windows Forms dialogs need a single-threaded apartment, hence -STA. The fourth argument is
    // the encoded script, which scriptOf() decodes.
    EXPECT_EQ(args.mid(0, 3), (QStringList{"-NoProfile", "-STA", "-EncodedCommand"}));
    EXPECT_TRUE(scriptOf(1).contains(QStringLiteral("OpenFileDialog")));
}

TEST_F(StandInPowerShell, TheSampleFolderReachesTheScriptQuoted) {
    script(1, "");
    // The empty answer does not matter here, just the script text. In a single-quoted PowerShell
    // string a lone quote would end the text, so ayşe'nin must arrive as ayşe''nin.
    test_support::awaitTask(dialogs(QStringLiteral("/home/ayşe'nin/örnekler")).pickImageFile());
    EXPECT_TRUE(scriptOf(1).contains(QStringLiteral("$initial = '/home/ayşe''nin/örnekler'")));
}

TEST_F(StandInPowerShell, TheClassicFolderBrowserRunsOnlyWhenTheModernPickerFails) {
    // The modern picker cannot be compiled: the classic browser answers.
    script(1, "Add-Type failed", 1);
    script(2, "D:\\Optik Formlar\n");
    // Run 1 exits with 1, so its printed text is not mistaken for a folder and run 2 supplies the
    // answer.
    EXPECT_EQ(test_support::awaitTask(dialogs().pickFolder()), QStringLiteral("D:\\Optik Formlar"));
    EXPECT_EQ(runs(), 2);
    EXPECT_TRUE(scriptOf(1).contains(QStringLiteral("ModernFolderPicker")));
    EXPECT_TRUE(scriptOf(2).contains(QStringLiteral("FolderBrowserDialog")));

    // A cancel in the modern picker is final; a failing fallback gives none too.
    script(3, "");
    EXPECT_EQ(test_support::awaitTask(dialogs().pickFolder()), std::nullopt);
    // The count goes from 2 to 3, not 4: empty output with exit code 0 does not start the classic
    // browser.
    EXPECT_EQ(runs(), 3);
    script(4, "", 1);
    script(5, "D:\\x", 2);
    EXPECT_EQ(test_support::awaitTask(dialogs().pickFolder()), std::nullopt);
    // Runs 4 and 5 both took place. The path printed by run 5 is dropped because it exits with 2.
    EXPECT_EQ(runs(), 5);
}

TEST_F(StandInPowerShell, TheSaveDialogGetsTheCleanedNameAndExtension) {
    script(1, "C:\\out\\velumo_fizik.json\r\n");
    // Both the straight double quote and the typographic ’ are removed from the name, and the
    // extension loses its dot before the two are joined with one.
    EXPECT_EQ(test_support::awaitTask(dialogs().chooseSavePath(QStringLiteral(".json"), QStringLiteral("velumo_\"fizik’"))),
              QStringLiteral("C:\\out\\velumo_fizik.json"));
    EXPECT_TRUE(scriptOf(1).contains(QStringLiteral("$dialog.FileName = 'velumo_fizik.json'")));
}

TEST(PowerShellMissing, AProgramThatCannotStartRaisesItsError) {
    test_support::ensureCoreApplication();
    // A program that cannot start throws, unlike a non-zero exit, which gives nullopt. No fixture
    // is used here, so the application object has to be ensured by the test itself.
    PowerShellNativeDialogs dialogs([] { return std::nullopt; }, QStringLiteral("velumo-no-such-powershell"));
    EXPECT_THROW(test_support::awaitTask(dialogs.pickImageFile()), NativeDialogError);
}
