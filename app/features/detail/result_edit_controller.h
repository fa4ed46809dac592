#pragma once
// The review screens' way into the store's editing operations: choices (sheet-wide or in a
// section), identity, re-reads with corners, and copying or saving a sheet's JSON text.
// Choices and identity numbers arrive from QML as null for "none".

#include "app/bootstrap/velumo_store.h"
#include "save_path_asker.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class ResultEditController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(VelumoStore* store READ store WRITE setStore NOTIFY storeChanged)

public:
    explicit ResultEditController(QObject* parent = nullptr);

    VelumoStore* store() const { return m_store; }
    void setStore(VelumoStore* store);
    // Takes the asker (the default is the desktop's save dialog).
    void setSavePathAsker(SavePathAsker* asker);

    // Sheet-wide when sectionIndex is null, otherwise within that section; either way the sheet is
    // scored again.
    Q_INVOKABLE void setChoice(const QString& id, const QVariant& sectionIndex, int questionIndex,
                               const QVariant& choiceIndex);
    // `edited` holds studentNumber, studentName, booklet and tcKimlikNo (null keeps the stored one).
    Q_INVOKABLE void updateIdentity(const QString& id, const QVariantMap& edited);
    // The editor's answer for the four raw field texts (trimmed, booklet upper-cased).
    Q_INVOKABLE static QVariantMap editedIdentity(const QString& number, const QString& name, const QString& booklet,
                                                  const QString& tc);
    // Re-reads the sheet with eight corner numbers, or with automatic detection for null; emits
    // rescanFinished when the store answers, with the text the snack bar shows for a failure.
    Q_INVOKABLE void rescan(const QString& id, const QVariant& corners);

    Q_INVOKABLE void copyText(const QString& text);
    // Asks where to save "omr_<name>.json" and writes the text there as UTF-8 without a byte order mark.
    Q_INVOKABLE void saveJson(const QString& text, const QString& studentName);

signals:
    void storeChanged();
    void rescanFinished(const QString& id, bool ok, bool withCorners, const QString& failure);
    void copied();
    void saved(const QString& path);
    void saveFailed(const QString& message);

private:
    // The question's index over the whole sheet, or none when the section or question is not there.
    std::optional<int> sheetWideIndex(const QString& id, int sectionIndex, int questionIndex) const;

    QPointer<VelumoStore> m_store;
    SavePathAsker* m_asker = nullptr;
};
