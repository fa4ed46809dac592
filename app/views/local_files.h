#pragma once
// Local file paths as image sources for QML: a path with "#", "?" or "%" in a name, or a Windows drive
// path, is no URL when only "file:" is put in front of it.

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class LocalFiles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // A file URL for a local path (Windows or Unix form); empty for an empty path.
    Q_INVOKABLE QUrl fileUrl(const QString& path) const {
        return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
    }
};
