/*
 * Decides how the results list and the suspect resolver word and colour a sheet, from plain
 * arguments and with no state between calls. A card uses the booklet, answers and status
 * functions. The resolver starts from resolverLetters(): the same letters go to choicesLine(), and
 * their number goes to one of the two preview functions, so that each bubble has its letter.
 */
#include "result_list_rules.h"

#include <algorithm>

namespace ResultListRules {

bool keeps(ResultFilter filter, const OmrSheetResult& result) {
    switch (filter) {
    case ResultFilter::all: return true;
    case ResultFilter::ok: return !result.hasSuspects();
    case ResultFilter::suspect: return result.hasSuspects();
    }
    // Reached only for a value outside the enum; the result is then kept rather than hidden.
    return true;
}

QString filterLabel(ResultFilter filter, const QList<OmrSheetResult>& results, int suspectCount) {
    switch (filter) {
    case ResultFilter::all: return QStringLiteral("Tümü (%1)").arg(results.size());
    case ResultFilter::ok:
        return QStringLiteral("Okundu (%1)")
            .arg(std::count_if(results.cbegin(), results.cend(),
                               [](const OmrSheetResult& r) { return !r.hasSuspects(); }));
    case ResultFilter::suspect: return QStringLiteral("Şüpheli (%1)").arg(suspectCount);
    }
    return QString();
}

QString bookletColorRole(const QString& booklet) {
    // Case is ignored, so "a" and "A" share a colour. Other booklets, the empty one included, fall
    // through to the muted role.
    const QString upper = booklet.toUpper();
    if (upper == QStringLiteral("A")) return QStringLiteral("accent");
    if (upper == QStringLiteral("B")) return QStringLiteral("info");
    if (upper == QStringLiteral("C")) return QStringLiteral("warning");
    if (upper == QStringLiteral("D")) return QStringLiteral("success");
    return QStringLiteral("textMuted");
}

QString bookletBadgeText(const QString& booklet) {
    return booklet.isEmpty() ? QStringLiteral("?") : booklet;
}

QString answersBoxText(const QString& answersString) {
    QString text = answersString;
    text.replace(u'-', u'*');
    // Exactly 20 characters stay as they are; 25 become the first 20 plus three dots.
    if (text.size() > 20) {
        return text.left(20) + QStringLiteral("...");
    }
    return text;
}

TrailingStatus trailingStatus(const OmrSheetResult& result) {
    // The order sets the priority: an open strip hides a missing identity, and either one hides
    // the synced or read label.
    const QList<SuspectStrip> open = result.openSuspectStrips();
    if (!open.isEmpty()) {
        const SuspectStrip& first = open.first();
        // questionIndex counts from 0, so index 4 is shown as "Soru 5".
        return {first.kindLabel() + QStringLiteral(" (Soru %1)").arg(first.questionIndex + 1), StatusTone::warn,
                true};
    }
    if (const auto missing = result.missingIdentityLabel()) {
        return {*missing, StatusTone::warn, false};
    }
    return {result.synced ? QStringLiteral("Aktarıldı ✓") : QStringLiteral("Okundu ✓"), StatusTone::ok, false};
}

QStringList resolverLetters(int choiceCount) {
    const QStringList all{"A", "B", "C", "D", "E"};
    return all.mid(0, std::clamp(choiceCount, 0, 5));
}

QString choicesLine(const SuspectStrip& strip, const QStringList& letters) {
    if (strip.choices.size() < 2) {
        return QString();
    }
    QStringList named;
    for (int choice : strip.choices) {
        // Choices are indexes into the letters, and one without a letter is left out. For a double
        // mark, choices 0 and 2 read "A + C".
        if (choice >= 0 && choice < letters.size()) {
            named.append(letters[choice]);
        }
    }
    if (strip.kind == SuspectKind::doubleMark) {
        return QStringLiteral("Birden fazla şık işaretli: ") + named.join(QStringLiteral(" + "));
    }
    return QStringLiteral("Olası çift işaret (silinmiş/hafif): ") + named.join(QStringLiteral(" / "));
}

namespace {
const QColor kInk = QColor::fromRgba(0xFF0F172A);
const QColor kRing = QColor::fromRgba(0xFF64748B);
const QColor kGreyLetter = QColor::fromRgba(0xFF475569);
} // namespace

QList<BubbleLook> levelsPreview(const QList<double>& levels, int letterCount) {
    QList<BubbleLook> looks;
    for (int i = 0; i < letterCount; ++i) {
        const double v = i < levels.size() ? std::clamp(levels[i], 0.0, 1.0) : 0.0;
        QColor fill = kInk;
        fill.setAlphaF(v);
        // The letter turns white once the fill is dark enough to hide grey; a level of exactly
        // 0.45 still keeps the grey letter.
        looks.append({fill, kRing, v > 0.45 ? QColor(Qt::white) : kGreyLetter});
    }
    return looks;
}

QList<BubbleLook> grayPatchPreview(const QByteArray& patch, int letterCount) {
    QList<BubbleLook> looks;
    for (int i = 0; i < letterCount; ++i) {
        const int at = 10 * i;
        // The cast keeps bytes from 128 up positive where char is signed. With a patch of 25
        // bytes, letters 0 to 2 read bytes 0, 10 and 20, and letter 3 falls back to 128.
        const int s = at < patch.size() ? static_cast<unsigned char>(patch[at]) : 128;
        // Tested before evenness, so 6 gives a filled bubble and not the half-tinted one. The
        // fallback 128 is even and no multiple of 3, so it is tinted.
        if (s % 3 == 0) {
            looks.append({kInk, kInk, QColor(Qt::white)});
        } else if (s % 2 == 0) {
            looks.append({QColor::fromRgba(0x66475569), kRing, kGreyLetter});
        } else {
            looks.append({QColor(Qt::transparent), kRing, kGreyLetter});
        }
    }
    return looks;
}

} // namespace ResultListRules
