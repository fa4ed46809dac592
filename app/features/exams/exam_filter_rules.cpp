/*
 * Decides which templates a filter segment lets through and which chips a card carries.
 * `filteredTemplates` applies `passesExamFilter` to each template's form family; the functions
 * keep no state, so the caller supplies the filter and says whether a card is active.
 */
#include "exam_filter_rules.h"

#include <QFileInfo>

namespace velumo::exams {

QString examFilterLabel(ExamFilter filter) {
    switch (filter) {
    case ExamFilter::all:
        return QStringLiteral("Tümü");
    case ExamFilter::sekonic:
        return QStringLiteral("Sekonic");
    case ExamFilter::ktt:
        // Leaves the switch for the return below it, which also gives the function a result on
        // every path.
        break;
    }
    return QStringLiteral("KTT");
}

bool passesExamFilter(ExamFilter filter, FormFamily family) {
    switch (filter) {
    case ExamFilter::all:
        return true;
    case ExamFilter::sekonic:
        return family == FormFamily::sekonicTiming;
    case ExamFilter::ktt:
        return family == FormFamily::kttFiducial || family == FormFamily::kttTiming;
    }
    // Reached only by a value outside the enum, which lets nothing through.
    return false;
}

// Returns copies in their original order; the list passed in is not altered.
QList<ExamTemplate> filteredTemplates(const QList<ExamTemplate>& templates, ExamFilter filter) {
    QList<ExamTemplate> kept;
    for (const ExamTemplate& t : templates) {
        if (passesExamFilter(filter, t.formFamily)) {
            kept.append(t);
        }
    }
    return kept;
}

// The first two chips are always present, and the layout and selection chips follow in that order
// when they apply.
QStringList cardChips(const ExamTemplate& examTemplate, bool active) {
    QStringList chips{examTemplate.paperLabel, QStringLiteral("%1 Soru · %2 Şık")
                                                   .arg(examTemplate.questionCount)
                                                   .arg(examTemplate.choiceCount)};
    // An exam read with a layout file says which, so that the teacher sees the form is known.
    if (!examTemplate.layoutPath.isEmpty()) {
        chips.append(QStringLiteral("Düzen: ") + QFileInfo(examTemplate.layoutPath).fileName());
    }
    if (active) {
        chips.append(QStringLiteral("Seçili ✓"));
    }
    return chips;
}

} // namespace velumo::exams
