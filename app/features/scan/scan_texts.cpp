/*
 * Turns scan results, detections and batch counts into the Turkish labels of the scan screens.
 * Small functions build single pieces of text, and resultCard() and batchSubtitle() join such
 * pieces with figures from the result. Nothing here keeps state, and numbers are written with a
 * decimal point whatever the locale.
 */
#include "scan_texts.h"

#include <QStringList>
#include <QVariantList>

namespace scan_texts {

namespace {
// These are keys for the QML side rather than texts to read. With no default case, a compiler that
// warns about unhandled enumerators points at a kind added later; until it is handled, it ends as
// "ambiguous".
QString kindName(SuspectKind kind) {
    switch (kind) {
    case SuspectKind::doubleMark:
        return QStringLiteral("doubleMark");
    case SuspectKind::faintSecond:
        return QStringLiteral("faintSecond");
    case SuspectKind::ambiguous:
        break;
    }
    return QStringLiteral("ambiguous");
}
} // namespace

QString twoDecimals(double value) {
    return QString::number(value, 'f', 2);
}

QString readSnackText(const OmrSheetResult& result) {
    if (result.markedCount() == 0) {
        return QStringLiteral("Okundu ama işaret bulunamadı. Köşeleri kontrol edip tekrar deneyin.");
    }
    return QStringLiteral("Okundu: %1 grid · %2 işaret · %3 ms")
        .arg(result.sections.size())
        .arg(result.markedCount())
        .arg(result.processingMs);
}

QString sectionLine(const OmrSectionResult& section) {
    QString letters;
    for (const Choice& choice : section.detectedChoices) {
        if (!choice) {
            letters += QStringLiteral("·");
        } else {
            // Results carry no choice above 4; a damaged one shows as "?" rather than a wrong letter.
            letters += choiceLetter(*choice).value_or(QStringLiteral("?"));
        }
    }
    return section.name + QStringLiteral(": ") + letters;
}

QString suspectLine(const SuspectStrip& strip) {
    // questionIndex counts from 0: index 11 is shown as question 12.
    QString line = QStringLiteral("⚠ Soru %1: %2").arg(strip.questionIndex + 1).arg(suspectKindLabel(strip.kind));
    QStringList letters;
    for (int choice : strip.choices) {
        // Choices without a letter, and those from 5 up, are left out. The letter has to be tested
        // before it is dereferenced below.
        if (const auto letter = choiceLetter(choice); letter && choice < 5) {
            letters << *letter;
        }
    }
    if (!strip.choices.isEmpty()) {
        line += QStringLiteral(" (") + letters.join(u'/') + u')';
    }
    return line;
}

QString fileNameOf(const QString& path) {
    // lastIndexOf() gives -1 for a missing separator, so the larger value is the last separator of
    // either kind. For "C:\a/b.jpg" it is 4 and "b.jpg" remains; a path that ends in a separator
    // gives an empty name.
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return cut < 0 ? path : path.mid(cut + 1);
}

QString cutAnswers(const QString& answers) {
    // 14 characters stay whole; 15 become 14 plus the dots, 17 in all.
    return answers.size() <= 14 ? answers : answers.left(14) + QStringLiteral("...");
}

QString sidePanelSourceLabel(const QString& cornersSource) {
    if (cornersSource == QLatin1String("auto")) {
        return QStringLiteral("Kağıt Otomatik Bulundu");
    }
    if (cornersSource == QLatin1String("manual")) {
        return QStringLiteral("Elle Köşe");
    }
    // Whatever is neither "auto" nor "manual", such as "none", ends here.
    return QStringLiteral("Kağıt Bulunamadı");
}

QString dockSourceLabel(const QString& cornersSource) {
    if (cornersSource == QLatin1String("auto")) {
        return QStringLiteral("Kağıt Algılandı");
    }
    if (cornersSource == QLatin1String("manual")) {
        return QStringLiteral("Elle Köşe");
    }
    return QStringLiteral("Köşeleri Ayarlayın");
}

QVariantMap resultCard(const OmrSheetResult& result) {
    QVariantList sections;
    for (const OmrSectionResult& section : result.sections) {
        sections << sectionLine(section);
    }
    QVariantList suspects;
    for (const SuspectStrip& strip : result.openSuspectStrips()) {
        suspects << QVariantMap{{QStringLiteral("text"), suspectLine(strip)},
                                {QStringLiteral("kind"), kindName(strip.kind)}};
    }
    return {
        {QStringLiteral("id"), result.id},
        {QStringLiteral("msLabel"), QStringLiteral("%1 ms ✓").arg(result.processingMs)},
        {QStringLiteral("marked"), QString::number(result.markedCount())},
        {QStringLiteral("empty"), QString::number(result.emptyCount())},
        {QStringLiteral("correct"), QString::number(result.correctCount)},
        {QStringLiteral("net"), twoDecimals(result.netScore)},
        {QStringLiteral("sectionLines"), sections},
        {QStringLiteral("suspectLines"), suspects},
        {QStringLiteral("noGrid"), result.sections.isEmpty()},
    };
}

QString batchSubtitle(const OmrSheetResult& result) {
    QString subtitle;
    if (!result.sections.isEmpty()) {
        subtitle = QStringLiteral("%1 Ders/Grid · ").arg(result.sections.size());
    }
    // All four values go into one arg() call, which replaces the markers in a single pass; a
    // booklet or answer text that contains "%2" is therefore left as it is.
    return subtitle + QStringLiteral("Kitapçık %1 · %2 İşaretli · %3 Boş · Cevaplar: %4")
                          .arg(result.booklet, QString::number(result.markedCount()),
                               QString::number(result.emptyCount()), cutAnswers(result.answersString()));
}

QString batchCountLine(int processed, int total, int failed) {
    QString line = QStringLiteral("%1 / %2 Form").arg(processed).arg(total);
    if (failed >= 1) {
        line += QStringLiteral(" · %1 Hata").arg(failed);
    }
    return line;
}

QString msPerSheet(qint64 elapsedMs, int processed) {
    // Avoids dividing by zero before the first sheet is done.
    if (processed < 1) {
        return QStringLiteral("0.0");
    }
    return QString::number(static_cast<double>(elapsedMs) / processed, 'f', 1);
}

QString batchTimeLine(qint64 elapsedMs, int processed) {
    // Example: 5000 ms for 40 sheets gives "5.00 sn (125.0 ms/kağıt)".
    return QStringLiteral("%1 sn (%2 ms/kağıt)")
        .arg(QString::number(static_cast<double>(elapsedMs) / 1000.0, 'f', 2), msPerSheet(elapsedMs, processed));
}

} // namespace scan_texts
