#pragma once
// Local file paths as image sources for the scan screens' QML.

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class ScanFiles : public QObject {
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
