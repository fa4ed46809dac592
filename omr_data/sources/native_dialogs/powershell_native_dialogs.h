#pragma once
// Windows' own dialogs through short PowerShell scripts: no native code of our own.

#include "native_dialogs.h"

#include <functional>

class PowerShellNativeDialogs final : public INativeDialogs {
public:
    // sampleFolder gives the folder the open dialogs start in (none: Documents); program is the
    // PowerShell to start (tests put a stand-in first on PATH).
    explicit PowerShellNativeDialogs(std::function<std::optional<QString>()> sampleFolder,
                                     QString program = QStringLiteral("powershell"));

    QCoro::Task<std::optional<QString>> pickImageFile() override;
    // The modern picker first; only when it cannot run (non-zero exit) the classic browser. A cancel
    // in the modern picker is final.
    QCoro::Task<std::optional<QString>> pickFolder() override;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString extension, QString suggestedName) override;

private:
    QCoro::Task<std::optional<QString>> answerOf(QString script);
    std::function<std::optional<QString>()> m_sampleFolder;
    QString m_program;
};
