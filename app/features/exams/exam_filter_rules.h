#pragma once
// Which exam templates the exams screen lists under each filter segment, and what their cards say.

#include "omr_domain/entities/omr_entities.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velumo::exams {

// The segments in order: "Tümü", "Sekonic", "KTT".
enum class ExamFilter { all, sekonic, ktt };
QString examFilterLabel(ExamFilter filter);

// all keeps every family; sekonic the Sekonic timing forms; ktt both KTT families.
bool passesExamFilter(ExamFilter filter, FormFamily family);
// The templates that pass, in the store's order.
QList<ExamTemplate> filteredTemplates(const QList<ExamTemplate>& templates, ExamFilter filter);

// The card's chips: the paper, "40 Soru · 5 Şık", "Düzen: <file name>" when the exam has a layout
// file and, on the active template only, "Seçili ✓".
QStringList cardChips(const ExamTemplate& examTemplate, bool active);

} // namespace velumo::exams
