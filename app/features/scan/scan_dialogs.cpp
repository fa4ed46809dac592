/*
 * Hands out preset paths through the same INativeDialogs interface as the platform's dialogs, so a
 * caller needs no second code path. An empty preset comes back as nullopt, and a file or folder
 * request is counted and announced before its path is read.
 */
#include "scan_dialogs.h"

#include <QDir>
#include <QPointer>

namespace {

class PresetAnswers final : public INativeDialogs {
public:
    explicit PresetAnswers(PresetDialogs* owner) : m_owner(owner) {}

    QCoro::Task<std::optional<QString>> pickImageFile() override {
        co_return answer(&PresetDialogs::m_imagePath, &PresetDialogs::m_imagePicks);
    }
    QCoro::Task<std::optional<QString>> pickFolder() override {
        co_return answer(&PresetDialogs::m_folderPath, &PresetDialogs::m_folderPicks);
    }
    QCoro::Task<std::optional<QString>> chooseSavePath(QString extension, QString suggestedName) override {
        if (!m_owner || m_owner->m_saveFolder.isEmpty()) {
            co_return std::nullopt;
        }
        QDir().mkpath(m_owner->m_saveFolder);
        co_return QDir(m_owner->m_saveFolder).filePath(suggestedName + u'.' + extension);
    }

private:
    std::optional<QString> answer(QString PresetDialogs::*path, int PresetDialogs::*count) {
        if (!m_owner) {
            return std::nullopt;
        }
        // Because the signal goes out before the path is read, a directly connected slot can still
        // set the answer for this very request.
        ++(m_owner->*count);
        emit m_owner->presetsChanged();
        const QString value = m_owner->*path;
        return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    }
    // The shared answers object can outlive its owner; the pointer then turns null and requests
    // yield nullopt.
    QPointer<PresetDialogs> m_owner;
};

} // namespace

PresetDialogs::PresetDialogs(QObject* parent)
    : QObject(parent), m_dialogs(std::make_shared<PresetAnswers>(this)) {}

std::shared_ptr<INativeDialogs> dialogsOrPlatform(const PresetDialogs* preset) {
    return preset ? preset->dialogs() : makePlatformNativeDialogs();
}
