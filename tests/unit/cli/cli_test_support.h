/*
 * Lets command line code be tested without an engine or a real terminal. A test fills
 * ScriptedBackend with files and reports, runs the code on it, and then reads back which template,
 * corners and student number it was asked for. CapturedConsole gathers both output streams as
 * bytes, and the free functions build the sheets and reports to play back.
 * QtApplicationEnvironment holds the application object between its SetUp and TearDown.
 */
#pragma once
// A scan backend that plays back prepared reports, and a console that keeps what was written.

#include "tools/cli/cli_environment.h"

#include <QByteArray>
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace clitest {

class ScriptedBackend final : public CliScanBackend {
public:
    QStringList files;
    QList<CliFileReport> reports;
    // Throw after this many reports (a file that vanished mid-scan).
    std::optional<int> breakAfter;
    // End the stream cleanly after this many reports (a scan stopped by an interrupt).
    std::optional<int> endAfter;
    std::optional<OmrSheetResult> readResult;
    QString readFailure;
    // What readImage was asked.
    std::optional<QList<PaperCorner>> seenCorners;
    QString seenStudentNumber;
    QString seenTemplateId;

    QStringList discoverFiles(const QString&) override { return files; }

    // The parameters are taken by value because a coroutine outlives the call that created it;
    // references could dangle between two reports.
    QCoro::AsyncGenerator<CliFileReport> scanFolder(QString, ExamTemplate examTemplate) override {
        seenTemplateId = examTemplate.templateId;
        int given = 0;
        for (const CliFileReport& report : reports) {
            // Checked before a report is handed out, so breakAfter = 2 gives two reports and
            // throws when the third is asked for. If there are only two reports, the loop ends
            // first and nothing is thrown. When both limits are equal, the throw wins.
            if (breakAfter && given == *breakAfter) {
                throw std::runtime_error("dosya okunamadı: silinmiş.jpg");
            }
            if (endAfter && given == *endAfter) {
                co_return;
            }
            ++given;
            CliFileReport copy = report;
            co_yield copy;
        }
    }

    QCoro::Task<OmrSheetResult> readImage(QString, std::optional<QList<PaperCorner>> corners,
                                          ExamTemplate examTemplate, QString studentNumber) override {
        // Recorded before the failure check, so a test can inspect the request even when the read
        // fails.
        seenCorners = corners;
        seenStudentNumber = studentNumber;
        seenTemplateId = examTemplate.templateId;
        if (!readResult) {
            throw CliScanError(readFailure);
        }
        co_return *readResult;
    }
};

struct CapturedConsole {
    QByteArray out;
    QByteArray err;

    // The lambdas keep a pointer to this object, so it must stay in place for as long as the
    // console is used.
    CliConsole console(bool terminal = false) {
        return CliConsole{.writeOut = [this](const QByteArray& b) { out += b; },
                          .writeErr = [this](const QByteArray& b) { err += b; },
                          .errIsTerminal = terminal};
    }
    QString errText() const { return QString::fromUtf8(err); }
};

inline OmrSheetResult sheet(const QString& number, const QString& name, const QString& booklet,
                            ChoiceList choices) {
    OmrSheetResult r;
    r.id = name;
    r.studentNumber = number;
    r.studentName = name;
    r.booklet = booklet;
    r.detectedChoices = std::move(choices);
    r.processingMs = 10;
    return r;
}

inline CliFileReport readReport(int index, int total, const QString& fileName, OmrSheetResult result) {
    return CliFileReport{.path = QStringLiteral("/sinav/") + fileName,
                         .fileName = fileName,
                         .index = index,
                         .total = total,
                         .result = std::move(result)};
}

inline CliFileReport failedReport(int index, int total, const QString& fileName, const QString& reason) {
    return CliFileReport{.path = QStringLiteral("/sinav/") + fileName,
                         .fileName = fileName,
                         .index = index,
                         .total = total,
                         .failureReason = reason};
}

class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { m_app = std::make_unique<QCoreApplication>(m_argc, m_argv); }
    void TearDown() override { m_app.reset(); }

private:
    // QCoreApplication keeps references to argc and argv, so they are members that live as long as
    // it does. m_app is declared last and is therefore destroyed first.
    int m_argc = 1;
    char m_name[10] = "cli_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_app;
};

} // namespace clitest
