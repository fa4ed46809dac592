/*
 * Builds the mark view's state for one section, or for the whole sheet when it has none. Strips
 * number their questions over the whole sheet, while the view counts from the start of its
 * section, so the section's offset must be known before strips are matched to questions. The strip
 * counts and the filter then work on those matched strips.
 */
#include "mark_sheet_rules.h"

#include <algorithm>

namespace MarkSheetRules {

namespace {
// The strip is null for a question without an open one, which therefore passes neither of the last
// two filters.
bool filterKeeps(MarkFilter filter, const Choice& choice, const SuspectStrip* strip) {
    switch (filter) {
    case MarkFilter::all: return true;
    case MarkFilter::marked: return choice.has_value();
    case MarkFilter::blank: return !choice.has_value();
    case MarkFilter::doubleMark: return strip && strip->kind == SuspectKind::doubleMark;
    case MarkFilter::suspect: return strip && strip->kind != SuspectKind::doubleMark;
    }
    return true;
}
} // namespace

MarkSheetView build(const OmrSheetResult& result, int requestedSection, MarkFilter filter) {
    MarkSheetView view;
    view.hasSections = !result.sections.isEmpty();
    const QList<SuspectStrip> open = result.openSuspectStrips();
    int choiceCount = result.choiceCount;
    if (view.hasSections) {
        // With three sections, a request for 7 gives 2 and a request for -1 gives 0. The list is
        // not empty here, so the upper bound cannot fall below the lower.
        view.currentIndex = std::clamp(requestedSection, 0, static_cast<int>(result.sections.size()) - 1);
        const OmrSectionResult& section = result.sections[view.currentIndex];
        view.sectionIndexField = section.sectionIndex;
        view.choices = section.detectedChoices;
        choiceCount = section.choiceCount;
        view.markedCount = section.markedCount();
        view.blankCount = section.emptyCount();

        int start = 0;
        for (int k = 0; k < result.sections.size(); ++k) {
            // Sections lie end to end: with 20 and 15 choices, the second covers sheet-wide
            // questions 20 to 34.
            const int end = start + static_cast<int>(result.sections[k].detectedChoices.size());
            if (k == view.currentIndex) {
                view.offset = start;
            }
            SectionChip chip;
            chip.label = result.sections[k].name + QStringLiteral(" (%1)").arg(result.sections[k].questionCount);
            chip.badge = static_cast<int>(std::count_if(open.cbegin(), open.cend(), [&](const SuspectStrip& s) {
                return s.questionIndex >= start && s.questionIndex < end;
            }));
            chip.selected = k == view.currentIndex;
            view.chips.append(chip);
            start = end;
        }
    } else {
        view.choices = result.detectedChoices;
        view.markedCount = result.markedCount();
        view.blankCount = result.emptyCount();
    }
    // A choice count of 4 gives A to D; counts above 5 stop at E.
    view.letters = QStringList{"A", "B", "C", "D", "E"}.mid(0, std::clamp(choiceCount, 0, 5));

    const int n = static_cast<int>(view.choices.size());
    for (const SuspectStrip& strip : open) {
        // With an offset of 20, strip question 23 becomes 3, while question 5 becomes -15 and is
        // left out as another section's.
        const int local = strip.questionIndex - view.offset;
        if (local >= 0 && local < n) {
            view.suspects.insert(local, strip);  // a later strip of the same question replaces it
        }
    }
    // Counted from the map, not from the open strips, so a question with several strips counts
    // once.
    for (const SuspectStrip& strip : view.suspects) {
        if (strip.kind == SuspectKind::doubleMark) {
            ++view.doubleCount;
        }
    }
    view.suspectCount = static_cast<int>(view.suspects.size()) - view.doubleCount;

    for (int i = 0; i < n; ++i) {
        const auto it = view.suspects.constFind(i);
        if (filterKeeps(filter, view.choices[i], it == view.suspects.cend() ? nullptr : &it.value())) {
            view.shown.append(i);
        }
    }
    return view;
}

QStringList filterLabels(const MarkSheetView& view) {
    return {QStringLiteral("Tümü (%1)").arg(view.choices.size()),
            QStringLiteral("İşaretli (%1)").arg(view.markedCount),
            QStringLiteral("Boş (%1)").arg(view.blankCount),
            QStringLiteral("Çift (%1)").arg(view.doubleCount),
            QStringLiteral("Şüpheli (%1)").arg(view.suspectCount)};
}

QString questionLabel(int localIndex) {
    // The index is local, so numbering starts again at S1 in each section.
    return QStringLiteral("S%1").arg(localIndex + 1);
}

} // namespace MarkSheetRules
