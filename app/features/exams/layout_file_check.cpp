#include "layout_file_check.h"

#include "bubblescope/layout/layout_file.h"

#include <QFileInfo>
#include <variant>

namespace velumo::exams {

QString layoutFileProblem(const QString& path) {
    if (path.trimmed().isEmpty()) {
        return QStringLiteral("Form düzeni dosyası seçilmedi.");
    }
    // The engine's own reader, so that what passes here is exactly what a scan will accept.
    const auto loaded = bubblescope::loadLayoutFile(QFile::encodeName(path).toStdString());
    if (const auto* problem = std::get_if<std::string>(&loaded)) {
        return QString::fromStdString(*problem);
    }
    return {};
}

QString layoutFileDisplayName(const QString& path) {
    return path.isEmpty() ? QString() : QFileInfo(path).fileName();
}

} // namespace velumo::exams
