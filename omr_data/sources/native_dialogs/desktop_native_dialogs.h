#pragma once
// The desktop's own file dialogs (QFileDialog, which goes through the desktop portal where there is
// one), with the titles, filters and starting folders of the Windows dialogs.

#include "native_dialogs.h"

#include <QStringList>
#include <functional>

// The desktop's dialog for one existing file: `title`, name `filters`, starting in `folder`. Raises
// NativeDialogError where no dialog can be shown (no widget application).
QCoro::Task<std::optional<QString>> openExistingFile(QString title, QStringList filters, QString folder);

class DesktopNativeDialogs final : public INativeDialogs {
public:
    explicit DesktopNativeDialogs(std::function<std::optional<QString>()> sampleFolder);

    QCoro::Task<std::optional<QString>> pickImageFile() override;
    QCoro::Task<std::optional<QString>> pickFolder() override;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString extension, QString suggestedName) override;

    // The sample folder when it exists, else the user's Documents folder.
    static QString startFolder(const std::optional<QString>& sampleFolder);

private:
    std::function<std::optional<QString>()> m_sampleFolder;
};
