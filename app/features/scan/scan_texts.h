#pragma once
// The texts the scan screens show for a result, a detection and a batch row: pure functions of the
// values, so that every label is tested once here and the QML only places it.

#include "omr_domain/entities/omr_entities.h"

#include <QString>
#include <QVariantMap>

namespace scan_texts {

// "Okundu: 3 grid · 120 işaret · 850 ms", or the no-mark sentence when nothing was marked.
QString readSnackText(const OmrSheetResult& result);
// "Türkçe: AB·C…": one letter per question, "·" for a blank, "?" for a choice without a letter.
QString sectionLine(const OmrSectionResult& section);
// "⚠ Soru 12: Çift İşaret (B/D)"; the letters of the strip's choices below 5.
QString suspectLine(const SuspectStrip& strip);
// "1234.00"-style figure with two decimals.
QString twoDecimals(double value);
// The last piece of a path split at "\" or "/".
QString fileNameOf(const QString& path);
// The answers string, cut to its first 14 characters and "..." when longer.
QString cutAnswers(const QString& answers);

// The detection's pill in the side panel: "Kağıt Otomatik Bulundu", "Elle Köşe", "Kağıt Bulunamadı".
QString sidePanelSourceLabel(const QString& cornersSource);
// The dock's pill for a detection: "Kağıt Algılandı", "Elle Köşe", "Köşeleri Ayarlayın".
QString dockSourceLabel(const QString& cornersSource);

// What ScanResultCard shows: id, msLabel, marked, empty, correct, net, sectionLines (texts),
// suspectLines ({text, kind} with kind "doubleMark", "faintSecond" or "ambiguous"), noGrid.
QVariantMap resultCard(const OmrSheetResult& result);

// A batch row's subtitle: "[n Ders/Grid · ]Kitapçık B · 38 İşaretli · 2 Boş · Cevaplar: ...".
QString batchSubtitle(const OmrSheetResult& result);
// "12 / 40 Form[ · 2 Hata]".
QString batchCountLine(int processed, int total, int failed);
// "3.21 sn (80.3 ms/kağıt)".
QString batchTimeLine(qint64 elapsedMs, int processed);
// "0.0" below one sheet, otherwise elapsedMs / processed with one decimal.
QString msPerSheet(qint64 elapsedMs, int processed);

} // namespace scan_texts
