/*
 * Puts the scan controller's outside steps behind an abstract interface of coroutine tasks. The
 * concrete port holds a scan source and shared dialogs and passes calls straight to them, adding
 * no checks or state. Corners travel as an optional list, so a caller can leave them out.
 */
#pragma once
// What the single-image controller needs from the outside: the image picker, paper detection and the
// read. The default goes to the native dialogs and SingleImageScanSource; tests give their own.

#include "omr_data/sources/engine_bridge/single_image_scan_source.h"
#include "omr_data/sources/native_dialogs/native_dialogs.h"

#include <memory>

class ISingleImageScanPort {
public:
    virtual ~ISingleImageScanPort() = default;
    virtual QCoro::Task<std::optional<QString>> pickImageFile() = 0;
    // Arguments come by value because a suspended task can outlast the caller's variables, and a
    // reference would then dangle.
    virtual QCoro::Task<PaperDetection> detectPaper(QString imagePath,
                                                    std::optional<QList<PaperCorner>> corners) = 0;
    virtual QCoro::Task<OmrSheetResult> readSheet(std::optional<QList<PaperCorner>> corners, QString imagePath,
                                                  QString studentNumber, ExamTemplate examTemplate) = 0;
};

class SourceScanPort final : public ISingleImageScanPort {
public:
    // The port keeps its own source but shares the dialogs, which must not be null because
    // pickImageFile dereferences them directly.
    SourceScanPort(SingleImageScanSource source, std::shared_ptr<INativeDialogs> dialogs)
        : m_source(std::move(source)), m_dialogs(std::move(dialogs)) {}

    QCoro::Task<std::optional<QString>> pickImageFile() override { return m_dialogs->pickImageFile(); }
    // Not a coroutine itself: it returns the source's task as it is.
    QCoro::Task<PaperDetection> detectPaper(QString imagePath, std::optional<QList<PaperCorner>> corners) override {
        return m_source.detectPaper(std::move(imagePath), std::move(corners));
    }
    QCoro::Task<OmrSheetResult> readSheet(std::optional<QList<PaperCorner>> corners, QString imagePath,
                                          QString studentNumber, ExamTemplate examTemplate) override {
        return m_source.readSheet(std::move(corners), std::move(imagePath), std::move(studentNumber),
                                  std::move(examTemplate));
    }

private:
    SingleImageScanSource m_source;
    std::shared_ptr<INativeDialogs> m_dialogs;
};
