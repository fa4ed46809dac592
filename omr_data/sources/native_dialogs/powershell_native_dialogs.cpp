/*
 * Answers each dialog request by building a script, running it in a separate PowerShell process
 * and reading the chosen path from its output. Exit code 0 without output means the user
 * cancelled. A PowerShell that cannot be started raises NativeDialogError through every method
 * here.
 */
#include "powershell_native_dialogs.h"

#include "powershell_runner.h"
#include "powershell_scripts.h"

using namespace native_dialogs;

PowerShellNativeDialogs::PowerShellNativeDialogs(std::function<std::optional<QString>()> sampleFolder,
                                                 QString program)
    : m_sampleFolder(std::move(sampleFolder)), m_program(std::move(program)) {}

// A failed script looks like a cancel to the caller: a non-zero exit, or the -1 given for a crash,
// answers none.
QCoro::Task<std::optional<QString>> PowerShellNativeDialogs::answerOf(QString script) {
    QCoro::Task<PowerShellAnswer> running = runPowerShellScript(script, m_program);
    const PowerShellAnswer run = co_await running;
    if (run.exitCode != 0) {
        co_return std::nullopt;
    }
    co_return run.answer;
}

QCoro::Task<std::optional<QString>> PowerShellNativeDialogs::pickImageFile() {
    const QString folder = m_sampleFolder ? m_sampleFolder().value_or(QString()) : QString();
    QCoro::Task<std::optional<QString>> asking = answerOf(imagePickerScript(folder));
    co_return co_await asking;
}

QCoro::Task<std::optional<QString>> PowerShellNativeDialogs::pickFolder() {
    const QString folder = m_sampleFolder ? m_sampleFolder().value_or(QString()) : QString();
    QCoro::Task<PowerShellAnswer> modern = runPowerShellScript(modernFolderPickerScript(folder), m_program);
    const PowerShellAnswer first = co_await modern;
    if (first.exitCode == 0) {
        co_return first.answer;
    }
    // The classic browser takes no starting folder, so the sample folder is lost on this path.
    QCoro::Task<std::optional<QString>> classic = answerOf(classicFolderPickerScript());
    co_return co_await classic;
}

QCoro::Task<std::optional<QString>> PowerShellNativeDialogs::chooseSavePath(QString extension,
                                                                           QString suggestedName) {
    // The extension loses its dot here because the script adds one; the name is cleaned inside
    // saveDialogScript.
    QCoro::Task<std::optional<QString>> asking =
        answerOf(saveDialogScript(normalizedExtension(extension), suggestedName));
    co_return co_await asking;
}
