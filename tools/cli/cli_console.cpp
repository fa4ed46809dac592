/*
 * Shows the progress of a scan on standard error, as a bar redrawn in place on a terminal and as
 * lines from describeReport elsewhere. CliConsole carries the text to two replaceable functions,
 * which process binds to the real streams. CliProgress remembers whether a bar occupies the
 * current line, so finish must run before other text follows.
 */
#include "tools/cli/cli_console.h"

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kBarWidth = 30;

void writeTo(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    // The bar ends without a line break, so it could stay in the buffer unless flushed.
    std::fflush(stream);
}

QString suspectNote(const OmrSheetResult& result) {
    // The first open strip in list order wins; a missing identity is named only when no strip is
    // open.
    for (const SuspectStrip& strip : result.suspectStrips) {
        if (strip.isOpen()) {
            return QStringLiteral("%1, Soru %2").arg(strip.kindLabel()).arg(strip.questionIndex + 1);
        }
    }
    return result.missingIdentityLabel().value_or(QString());
}

} // namespace

void CliConsole::error(const QString& text) const {
    err(QStringLiteral("HATA: ") + text + QLatin1Char('\n'));
}

CliConsole CliConsole::process() {
    return CliConsole{.writeOut = [](const QByteArray& bytes) { writeTo(stdout, bytes); },
                      .writeErr = [](const QByteArray& bytes) { writeTo(stderr, bytes); },
                      .errIsTerminal = isatty(fileno(stderr)) == 1};
}

QString describeReport(const CliFileReport& report) {
    const QString counter = QStringLiteral("[%1/%2] ").arg(report.index).arg(report.total);
    if (!report.result) {
        return counter + report.path + QStringLiteral(": HATA: ") + report.failureReason;
    }
    const QString head = counter + report.fileName + QStringLiteral(": ");
    const OmrSheetResult& result = *report.result;
    const QString figures =
        QStringLiteral("No %1, Kitapçık %2, %3 İşaretli, %4 Boş")
            .arg(result.studentNumber.isEmpty() ? QStringLiteral("-") : result.studentNumber, result.booklet)
            .arg(result.markedCount())
            .arg(result.emptyCount());
    if (result.hasSuspects()) {
        return head + QStringLiteral("şüpheli (%1) · %2").arg(suspectNote(result), figures);
    }
    return head + QStringLiteral("okundu · ") + figures;
}

void CliProgress::report(const CliFileReport& report) {
    if (!m_console.errIsTerminal) {
        m_console.err(describeReport(report) + QLatin1Char('\n'));
        return;
    }
    if (!report.result) {
        // A failure stays on the screen above the bar.
        if (m_barShown) {
            // Erases the bar first, so the message does not run on behind it.
            m_console.err(QStringLiteral("\r\x1b[2K"));
        }
        m_console.error(report.path + QStringLiteral(": ") + report.failureReason);
    }
    drawBar(report);
}

void CliProgress::drawBar(const CliFileReport& report) {
    // Avoids dividing by zero when the total is 0.
    const int total = std::max(report.total, 1);
    // Integer division rounds down: file 5 of 20 gives 150 / 20 = 7 marks and 23 dashes.
    const int filled = report.index * kBarWidth / total;
    const QString bar = QString(filled, QLatin1Char('#')) + QString(kBarWidth - filled, QLatin1Char('-'));
    // Clearing the line removes the tail of a longer previous name. The file name is filled in
    // last, so a "%1" inside it stays as it is.
    m_console.err(QStringLiteral("\r\x1b[2K[%1] %2/%3 %4")
                      .arg(bar)
                      .arg(report.index)
                      .arg(report.total)
                      .arg(report.fileName));
    m_barShown = true;
}

void CliProgress::finish() {
    if (m_barShown) {
        m_console.err(QStringLiteral("\n"));
        m_barShown = false;
    }
}
