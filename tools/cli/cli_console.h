#pragma once
// Standard output and standard error of velumo-cli, and the per-file progress on standard error:
// a redrawn bar when standard error is a terminal, one plain line per file otherwise (logs, CI).

#include "tools/cli/cli_backend.h"

#include <QByteArray>
#include <QString>
#include <functional>

struct CliConsole {
    std::function<void(const QByteArray&)> writeOut;
    std::function<void(const QByteArray&)> writeErr;
    bool errIsTerminal = false;

    void out(const QString& text) const { writeOut(text.toUtf8()); }
    void err(const QString& text) const { writeErr(text.toUtf8()); }
    // "HATA: <text>" on its own line.
    void error(const QString& text) const;

    // The process's own streams (unbuffered writes, flushed at once).
    static CliConsole process();
};

class CliProgress {
public:
    explicit CliProgress(const CliConsole& console) : m_console(console) {}

    void report(const CliFileReport& report);
    // Ends the bar's line, so that what follows starts on a fresh one.
    void finish();

private:
    void drawBar(const CliFileReport& report);

    const CliConsole& m_console;
    bool m_barShown = false;
};

// "dosya.jpg: okundu", "... şüpheli (Çift İşaret, Soru 3)", "... HATA: <reason>", for the plain lines.
QString describeReport(const CliFileReport& report);
