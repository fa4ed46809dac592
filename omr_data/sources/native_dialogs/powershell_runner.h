#pragma once
// Runs one dialog script through Windows PowerShell and reads its answer.

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace native_dialogs {

struct PowerShellAnswer {
    int exitCode = 0;
    // The standard output, trimmed of white space and a byte-order mark; none when that is empty.
    std::optional<QString> answer;
};

// The answer text of a script's standard output (UTF-8), or none when nothing but blanks came back.
std::optional<QString> answerFromOutput(const QString& standardOutput);

// Starts `program` (found on PATH, no shell) with -NoProfile -STA -EncodedCommand <script> and waits
// for it without blocking the event loop. A program that cannot be started raises NativeDialogError.
QCoro::Task<PowerShellAnswer> runPowerShellScript(QString script,
                                                  QString program = QStringLiteral("powershell"));

} // namespace native_dialogs
