#pragma once

#include "app/bootstrap/velumo_store.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

// Puts sheet results into a real store for the section screens' tests (QML cannot build them).
class SectionsFixture : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Adds `count` results one after another, so the last one added is the newest: result i (from 0)
    // is "r<i>", named names[i] (or "Öğrenci <i>"), booklet "A", 10 questions of which i % 10 are
    // marked, 100 + 10 × i ms; the last (newest) `suspects` of them have no student number (a suspect
    // sheet) and every `syncedEvery`-th one from r0 (when above 0) is synced.
    Q_INVOKABLE void addResults(VelumoStore* store, int count, int suspects, const QStringList& names = {},
                                int syncedEvery = 0) const;
    // Writes `text` (UTF-8) to a file `name` in a folder of the fixture's own; its path, empty when
    // it could not be written.
    Q_INVOKABLE QString writeTextFile(const QString& name, const QString& text);

private:
    QTemporaryDir m_dir;
};
