/*
 * Picks the file to open from the command line and hands it to the root object's openSingleImage,
 * which is looked up by name at run time through the meta-object.
 */
#include "open_file_argument.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaMethod>
#include <QObject>
#include <QUrl>
#include <QVariant>

namespace velumo::host {

std::optional<QString> fileToOpen(const QStringList& arguments, const QString& workingDir) {
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        if (argument.isEmpty() || (!optionsEnded && argument.startsWith(QLatin1Char('-')))) {
            continue;
        }
        QString path = argument;
        if (argument.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
            const QUrl url(argument);
            // A file on another machine (file://server/...) is not one we can read as a path.
            const bool remote = !url.host().isEmpty() && url.host() != QStringLiteral("localhost");
            if (!url.isValid() || !url.isLocalFile() || remote) {
                // A URL that cannot be used is passed over, and a later argument may still be
                // chosen.
                continue;
            }
            path = url.toLocalFile();
        }
        // An absolute path ignores workingDir; cleanPath then resolves "." and ".." as text.
        // Whether the file exists is not checked.
        return QDir::cleanPath(QDir(workingDir).absoluteFilePath(path));
    }
    return std::nullopt;
}

bool openFileInRoot(QObject* root, const QString& path) {
    if (!root) {
        return false;
    }
    const QMetaObject* meta = root->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() != "openSingleImage" || method.parameterCount() != 1) {
            continue;
        }
        // A QML function takes a QVariant, or a QString when its parameter is typed as a string.
        if (method.parameterMetaType(0) == QMetaType::fromType<QString>()) {
            // The argument type has to match the declared parameter or invoke fails; the direct
            // connection runs the function before this returns.
            return method.invoke(root, Qt::DirectConnection, Q_ARG(QString, path));
        }
        return method.invoke(root, Qt::DirectConnection, Q_ARG(QVariant, QVariant(path)));
    }
    return false;
}

} // namespace velumo::host
