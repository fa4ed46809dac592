#pragma once
// What the review screen tests need besides the screens: sample sheets read into a store by the real
// engine, a look at a stored result, and a save dialog that answers by itself.

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>

class VelumoStore;
class ResultEditController;

class ReviewTesting : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Copies the named sample files into a folder of their own and reads it into the store with the
    // same scanner the batch screen uses; the number of results added (-1 on a time-out).
    Q_INVOKABLE int readSamples(VelumoStore* store, const QStringList& names);
    // The stored result's fields the tests look at (empty when the id is gone): id, studentName,
    // booklet, tcKimlikNo, choices (null for blank, over the whole sheet), openStrips (question
    // indexes), cornersSource, paperCorners, engineNote, imagePath, overlayImagePath.
    Q_INVOKABLE QVariantMap result(VelumoStore* store, const QString& id) const;
    // The first result with at least `openStrips` open strips and as many sections as asked (-1 any).
    Q_INVOKABLE QString findResult(VelumoStore* store, int openStrips, int sections) const;
    // toMarkJson of the result with the active template, two spaces to a level.
    Q_INVOKABLE QString markJson(VelumoStore* store, const QString& id) const;
    // From now on the controller's saves go to `path` without a dialog ("" answers "cancelled").
    Q_INVOKABLE void answerSaves(ResultEditController* controller, const QString& path);
    Q_INVOKABLE QString readFile(const QString& path) const;
    Q_INVOKABLE bool writeFile(const QString& path, const QString& text) const;
    Q_INVOKABLE bool removeFile(const QString& path) const;
    // Puts a plain white page (PNG bytes, whatever the name ends in) where the file was: an image
    // that holds no answer form.
    Q_INVOKABLE bool writeBlankPage(const QString& path) const;
    Q_INVOKABLE QString tempPath(const QString& name) const;

private:
    std::unique_ptr<QTemporaryDir> m_dir = std::make_unique<QTemporaryDir>();
    int m_folders = 0;
};
