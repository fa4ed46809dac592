/*
 * Derives counts, answer strings, labels and edited copies from scan results. Sheet-level answers
 * go through effectiveChoices, which prefers the sections over the sheet's own list, so the counts
 * and the answers map agree on which questions exist. The copyWith methods leave the original
 * untouched and change only what they are given; they recompute no totals.
 */
#include "omr_domain/entities/omr_entities.h"

#include <algorithm>
#include <iterator>

namespace {

// Counts a choice that has no letter too: a value of 5 is marked here, yet appears as "-" in the
// answers string.
int countMarked(const ChoiceList& choices) {
    return static_cast<int>(
        std::count_if(choices.cbegin(), choices.cend(), [](const Choice& c) { return c.has_value(); }));
}

QString lettersOf(const ChoiceList& choices) {
    QString letters;
    letters.reserve(choices.size());
    for (const Choice& choice : choices) {
        letters += choiceLetterOrDash(choice);
    }
    return letters;
}

// Questions are numbered from 1, as text. A blank and a choice without a letter both map to none,
// so the map cannot tell them apart.
AnswersMap answersMapOf(const ChoiceList& choices) {
    AnswersMap map;
    map.reserve(choices.size());
    for (qsizetype i = 0; i < choices.size(); ++i) {
        const Choice& choice = choices[i];
        map.append({QString::number(i + 1), choice ? choiceLetter(*choice) : std::nullopt});
    }
    return map;
}

// Readers write "-" or "?" for a field they could not read; a user may leave it empty.
bool isUnreadIdentity(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() || trimmed == QStringLiteral("-") || trimmed == QStringLiteral("?");
}

// For plain fields: an absent change keeps the old value, while a given empty string or zero
// overwrites it.
template <typename T>
void takeIfGiven(T& target, const std::optional<T>& given) {
    if (given) {
        target = *given;
    }
}

// For fields that are optional themselves: none means "not given", so a copy can set or replace
// such a value but cannot clear it.
template <typename T>
void takeIfGiven(std::optional<T>& target, const std::optional<T>& given) {
    if (given) {
        target = given;
    }
}

} // namespace

QString formFamilyCardLabel(FormFamily family) {
    switch (family) {
    case FormFamily::sekonicTiming:
        return QStringLiteral("Sekonic .FMT");
    case FormFamily::kttTiming:
        return QStringLiteral("Matbu KTT");
    case FormFamily::kttFiducial:
        return QStringLiteral("4-Köşe Fiducial");
    }
    // Reached only by a value outside the enumerators. Without a default case, compilers can warn
    // when a new family is not handled.
    return {};
}

QString formFamilyDialogLabel(FormFamily family) {
    switch (family) {
    case FormFamily::sekonicTiming:
        return QStringLiteral("Sekonic Timing");
    case FormFamily::kttTiming:
        return QStringLiteral("KTT Matbu Timing");
    case FormFamily::kttFiducial:
        return QStringLiteral("KTT 4-Köşe Fiducial");
    }
    return {};
}

QList<FormFamily> formFamilyDialogOrder() {
    return {FormFamily::sekonicTiming, FormFamily::kttFiducial, FormFamily::kttTiming};
}

QString suspectKindLabel(SuspectKind kind) {
    switch (kind) {
    case SuspectKind::doubleMark:
        return QStringLiteral("Çift İşaret");
    case SuspectKind::faintSecond:
        return QStringLiteral("Şüpheli Çift İşaret");
    case SuspectKind::ambiguous:
        return QStringLiteral("Şüpheli");
    }
    return {};
}

// Marks the strip resolved in either case. Passing none keeps the earlier resolvedChoice, so it
// cannot be used to blank an answer.
SuspectStrip SuspectStrip::copyWith(Choice newResolvedChoice) const {
    SuspectStrip copy = *this;
    if (newResolvedChoice) {
        copy.resolvedChoice = newResolvedChoice;
    }
    copy.resolved = true;
    return copy;
}

int OmrSectionResult::markedCount() const {
    return countMarked(detectedChoices);
}

int OmrSectionResult::emptyCount() const {
    return static_cast<int>(detectedChoices.size()) - markedCount();
}

QString OmrSectionResult::answersString() const {
    return lettersOf(detectedChoices);
}

AnswersMap OmrSectionResult::answersMap() const {
    return answersMapOf(detectedChoices);
}

OmrSectionResult OmrSectionResult::copyWith(ChoiceList newDetectedChoices) const {
    OmrSectionResult copy = *this;
    copy.detectedChoices = std::move(newDetectedChoices);
    return copy;
}

// Sections are joined in list order, which fixes the question numbers: after a first section of 20
// questions, the second one starts at 21. Once there are sections, the sheet's own detectedChoices
// are ignored.
ChoiceList OmrSheetResult::effectiveChoices() const {
    if (sections.isEmpty()) {
        return detectedChoices;
    }
    ChoiceList all;
    for (const OmrSectionResult& section : sections) {
        all += section.detectedChoices;
    }
    return all;
}

// Without any choices the stored scores stand in: 12 correct and 5 wrong give 17 marked. This also
// covers a sheet whose sections are all empty.
int OmrSheetResult::markedCount() const {
    const ChoiceList choices = effectiveChoices();
    return choices.isEmpty() ? correctCount + wrongCount : countMarked(choices);
}

int OmrSheetResult::emptyCount() const {
    const ChoiceList choices = effectiveChoices();
    return choices.isEmpty() ? blankCount : static_cast<int>(choices.size()) - countMarked(choices);
}

// Sections stay separated by a bar: A and a blank, then C, gives "A-|C". The string can thus be
// longer than the number of questions, and a position in it is not a question index.
QString OmrSheetResult::answersString() const {
    if (sections.isEmpty()) {
        return lettersOf(detectedChoices);
    }
    QStringList pieces;
    pieces.reserve(sections.size());
    for (const OmrSectionResult& section : sections) {
        pieces.append(section.answersString());
    }
    return pieces.join(u'|');
}

AnswersMap OmrSheetResult::answersMap() const {
    return answersMapOf(effectiveChoices());
}

// Blank text, "-" and "?" all count as missing, with surrounding spaces ignored.
bool OmrSheetResult::isMissingStudentNumber() const {
    return isUnreadIdentity(studentNumber);
}

bool OmrSheetResult::isMissingBooklet() const {
    return isUnreadIdentity(booklet);
}

QList<SuspectStrip> OmrSheetResult::openSuspectStrips() const {
    QList<SuspectStrip> open;
    std::copy_if(suspectStrips.cbegin(), suspectStrips.cend(), std::back_inserter(open),
                 [](const SuspectStrip& s) { return s.isOpen(); });
    return open;
}

// A missing identity is enough to flag the sheet, so this can be true while openSuspectStrips is
// empty.
bool OmrSheetResult::hasSuspects() const {
    return hasMissingIdentity() || std::any_of(suspectStrips.cbegin(), suspectStrips.cend(),
                                               [](const SuspectStrip& s) { return s.isOpen(); });
}

std::optional<QString> OmrSheetResult::missingIdentityLabel() const {
    const bool number = isMissingStudentNumber();
    const bool booklet = isMissingBooklet();
    // The combined case must be tested first, or a sheet lacking both would report only the
    // number.
    if (number && booklet) {
        return QStringLiteral("Şüpheli (No ve Kitapçık Yok)");
    }
    if (number) {
        return QStringLiteral("Şüpheli (No Okunamadı)");
    }
    if (booklet) {
        return QStringLiteral("Şüpheli (Kitapçık Yok)");
    }
    return std::nullopt;
}

// Changing choices or sections leaves correctCount, wrongCount, blankCount and netScore as they
// were, so a caller that edits answers has to pass the new scores in the same Changes. On a sheet
// with sections, new answers must go in through sections, because effectiveChoices does not look
// at detectedChoices there.
OmrSheetResult OmrSheetResult::copyWith(const Changes& changes) const {
    OmrSheetResult copy = *this;
    takeIfGiven(copy.studentNumber, changes.studentNumber);
    takeIfGiven(copy.studentName, changes.studentName);
    takeIfGiven(copy.booklet, changes.booklet);
    takeIfGiven(copy.correctCount, changes.correctCount);
    takeIfGiven(copy.wrongCount, changes.wrongCount);
    takeIfGiven(copy.blankCount, changes.blankCount);
    takeIfGiven(copy.netScore, changes.netScore);
    takeIfGiven(copy.processingMs, changes.processingMs);
    takeIfGiven(copy.suspectStrips, changes.suspectStrips);
    takeIfGiven(copy.synced, changes.synced);
    takeIfGiven(copy.flatImagePath, changes.flatImagePath);
    takeIfGiven(copy.overlayImagePath, changes.overlayImagePath);
    takeIfGiven(copy.sections, changes.sections);
    takeIfGiven(copy.detectedChoices, changes.detectedChoices);
    takeIfGiven(copy.engineNote, changes.engineNote);
    takeIfGiven(copy.paperCorners, changes.paperCorners);
    takeIfGiven(copy.cornersSource, changes.cornersSource);
    takeIfGiven(copy.tcKimlikNo, changes.tcKimlikNo);
    takeIfGiven(copy.qrCode, changes.qrCode);
    takeIfGiven(copy.detectedFields, changes.detectedFields);
    return copy;
}
