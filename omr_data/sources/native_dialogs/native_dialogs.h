#pragma once
// The operating system's own open, folder and save dialogs, behind one interface so that screens and
// tests can swap them. Every operation answers a path, or none when the user cancelled (or the dialog
// wrote nothing). A dialog that cannot be shown at all raises NativeDialogError.

#include "omr_domain/failures/omr_failure.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class NativeDialogError final : public OmrFailure {
public:
    explicit NativeDialogError(const QString& message) : OmrFailure(message) {}
};

class INativeDialogs {
public:
    virtual ~INativeDialogs() = default;

    // One image file to scan, starting in the sample folder (else Documents).
    virtual QCoro::Task<std::optional<QString>> pickImageFile() = 0;
    // A folder of images to scan, starting in the sample folder (else Documents).
    virtual QCoro::Task<std::optional<QString>> pickFolder() = 0;
    // Where to save an export: extension without its dot ("csv"), name without extension.
    virtual QCoro::Task<std::optional<QString>> chooseSavePath(QString extension, QString suggestedName) = 0;
};

// PowerShell's dialogs on Windows, the desktop's own (QFileDialog) elsewhere.
std::shared_ptr<INativeDialogs> makePlatformNativeDialogs();
