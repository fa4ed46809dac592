#pragma once
// What the mark view shows of one result: the section in view (the requested index held to the
// sheet's sections), its questions, the open strip of each question, the five filters with their
// counts, and the section chips with the number of open strips each holds.

#include "omr_domain/entities/omr_entities.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace MarkSheetRules {

enum class MarkFilter { all, marked, blank, doubleMark, suspect };

struct SectionChip {
    QString label;
    // Open strips (not questions) whose question lies in the section.
    int badge = 0;
    bool selected = false;
};

struct MarkSheetView {
    bool hasSections = false;
    // The index shown after clamping, and that section's own sectionIndex (none without sections).
    int currentIndex = 0;
    std::optional<int> sectionIndexField;
    ChoiceList choices;
    QStringList letters;
    int offset = 0;
    // Question index within the section → its last open strip.
    QMap<int, SuspectStrip> suspects;
    int markedCount = 0;
    int blankCount = 0;
    int doubleCount = 0;
    int suspectCount = 0;
    QList<int> shown;
    QList<SectionChip> chips;
};

MarkSheetView build(const OmrSheetResult& result, int requestedSection, MarkFilter filter);
// "Tümü (n)", "İşaretli (n)", "Boş (n)", "Çift (n)", "Şüpheli (n)", in filter order.
QStringList filterLabels(const MarkSheetView& view);
// "S1", "S2", …
QString questionLabel(int localIndex);

} // namespace MarkSheetRules
