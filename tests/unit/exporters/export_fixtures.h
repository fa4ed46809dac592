/*
 * Builds the sheet results that the CSV and JSON exporter tests feed in, and turns exported bytes
 * into comparable text. sectionSheet starts from plainSheet and fills in sections, so both kinds
 * share the same basic fields.
 */
#pragma once
// Small results for the exporter tests: a plain single-grid sheet and a two-section sheet.

#include "omr_domain/entities/omr_entities.h"

#include <QByteArray>
#include <QString>
#include <string>

namespace exportfixtures {

inline OmrSheetResult plainSheet(QString number, QString name, QString booklet, ChoiceList choices,
                                 int processingMs = 120) {
    OmrSheetResult result;
    // Must come before number is moved from on the next line, or the id could lose its number.
    result.id = QStringLiteral("r-") + number;
    result.studentNumber = std::move(number);
    result.studentName = std::move(name);
    result.booklet = std::move(booklet);
    result.detectedChoices = std::move(choices);
    result.processingMs = processingMs;
    result.choiceCount = 5;
    return result;
}

// Two sections: "Türkçe" [A, blank, C] and "Matematik" [E, B].
inline OmrSheetResult sectionSheet() {
    // The flat choice list stays empty, so this sheet's answers exist just in its sections.
    OmrSheetResult result =
        plainSheet(QStringLiteral("2002"), QStringLiteral("Ayşe Kaya"), QStringLiteral("B"), {});
    result.sections = {
        OmrSectionResult{.sectionIndex = 0,
                         .name = QStringLiteral("Türkçe"),
                         .questionCount = 3,
                         .choiceCount = 5,
                         .detectedChoices = {0, std::nullopt, 2}},
        OmrSectionResult{.sectionIndex = 1,
                         .name = QStringLiteral("Matematik"),
                         .questionCount = 2,
                         .choiceCount = 5,
                         .detectedChoices = {4, 1}},
    };
    return result;
}

// Keeps the full length, embedded zero bytes included, and lets GoogleTest show a readable
// difference.
inline std::string text(const QByteArray& bytes) {
    return bytes.toStdString();
}

} // namespace exportfixtures
