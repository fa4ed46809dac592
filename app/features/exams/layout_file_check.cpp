/*
 * Runs a chosen layout file through the engine's loader and reports either its problem text or its
 * question count. `layoutFileProblem` is a shortcut over the same check, and `layoutKeyMismatch`
 * compares that count with the length of the answer key.
 */
#include "layout_file_check.h"

#include "bubblescope/layout/layout_file.h"

#include <QFile>
#include <QFileInfo>
#include <variant>

namespace velumo::exams {

LayoutFileCheck checkLayoutFile(const QString& path) {
    if (path.trimmed().isEmpty()) {
        return {QStringLiteral("Form düzeni dosyası seçilmedi."), -1};
    }
    // The engine's own reader, so that what passes here is exactly what a scan will accept.
    const auto loaded = bubblescope::loadLayoutFile(QFile::encodeName(path).toStdString());
    // The loader returns either an error text or a layout, so once the text is ruled out the
    // `std::get` below cannot throw.
    if (const auto* problem = std::get_if<std::string>(&loaded)) {
        return {QString::fromStdString(*problem), -1};
    }
    return {QString(), std::get<bubblescope::SheetLayout>(loaded).questionCount()};
}

QString layoutFileProblem(const QString& path) {
    return checkLayoutFile(path).problem;
}

QString layoutKeyMismatch(int layoutQuestions, int keyQuestions) {
    // With 40 questions printed, a key of 40 gives no warning and a key of 41 does. A count of -1
    // means there is no layout to compare with.
    if (layoutQuestions < 0 || keyQuestions <= layoutQuestions) {
        return {};
    }
    return QStringLiteral("Cevap anahtarında %1 soru var, form düzeninde %2: fazlası her kağıtta boş "
                          "ve şüpheli okunur.")
        .arg(keyQuestions)
        .arg(layoutQuestions);
}

QString layoutFileDisplayName(const QString& path) {
    return path.isEmpty() ? QString() : QFileInfo(path).fileName();
}

} // namespace velumo::exams
