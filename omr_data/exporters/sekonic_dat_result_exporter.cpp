/*
 * Builds each record by fitting three text fields to their widths and appending the answers at
 * their own length, then encodes the whole text as UTF-8 once at the end.
 */
#include "omr_data/exporters/sekonic_dat_result_exporter.h"

namespace {

constexpr int kNumberWidth = 10;
constexpr int kNameWidth = 24;
constexpr int kBookletWidth = 2;

const QChar kBlank = QLatin1Char(' ');

} // namespace

QString datFixedField(const QString& value, int width) {
    // The last argument makes leftJustified cut as well as pad: at width 2, "A" becomes "A " and
    // "ABC" becomes "AB".
    QString field = value.leftJustified(width, kBlank, true);
    for (QChar& c : field) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            c = kBlank;
        }
    }
    if (!field.isEmpty() && field.back().isHighSurrogate()) {
        field.back() = kBlank;
    }
    return field;
}

QByteArray SekonicDatResultExporter::render(const QList<OmrSheetResult>& results) {
    QString text;
    // An estimate of 10 + 24 + 2 + 64 = 100 code units per record; longer answers only make the
    // string grow.
    text.reserve(results.size() * (kNumberWidth + kNameWidth + kBookletWidth + 64));
    for (const OmrSheetResult& result : results) {
        text += datFixedField(result.studentNumber, kNumberWidth);
        text += datFixedField(result.studentName, kNameWidth);
        text += datFixedField(result.booklet, kBookletWidth);
        text += result.answersString();
        text += QLatin1Char('\n');
    }
    return text.toUtf8();
}

QCoro::Task<QByteArray> SekonicDatResultExporter::exportResults(QList<OmrSheetResult> results,
                                                                ExamTemplate /*examTemplate*/) const {
    co_return render(results);
}
