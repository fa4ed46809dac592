#include "powershell_runner.h"

#include "native_dialogs.h"
#include "omr_data/sources/engine_bridge/vision_engine_call.h"
#include "powershell_scripts.h"

#include <QDir>

namespace native_dialogs {

std::optional<QString> answerFromOutput(const QString& standardOutput) {
    QString text = standardOutput;
    // Windows PowerShell may put a byte-order mark before UTF-8 output, and CR LF after it.
    text.remove(QChar(0xFEFF));
    text = text.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

QCoro::Task<PowerShellAnswer> runPowerShellScript(QString script, QString program) {
    const QStringList arguments = {QStringLiteral("-NoProfile"), QStringLiteral("-STA"),
                                   QStringLiteral("-EncodedCommand"), _encodeUtf16LeBase64(script)};
    // The engine's process runner is reused: direct start, no time limit (a dialog waits for the
    // user), output decoded as UTF-8.
    QCoro::Task<VisionProcessRun> running = runVisionProcess(program, arguments, QDir::currentPath());
    const VisionProcessRun run = co_await running;
    if (!run.started) {
        throw NativeDialogError(QStringLiteral("PowerShell başlatılamadı: ") + program);
    }
    PowerShellAnswer out;
    out.exitCode = run.crashed ? -1 : run.exitCode;
    out.answer = answerFromOutput(run.standardOutput);
    co_return out;
}

} // namespace native_dialogs
