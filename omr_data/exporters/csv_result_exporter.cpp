#include "omr_data/exporters/csv_result_exporter.h"

namespace {

const QChar kQuote = QLatin1Char('"');
const QChar kComma = QLatin1Char(',');
const QChar kLf = QLatin1Char('\n');

bool needsQuoting(const QString& value) {
    for (const QChar c : value) {
        if (c == kComma || c == kQuote || c == kLf || c == QLatin1Char('\r')) {
            return true;
        }
    }
    return false;
}

} // namespace

QString csvTextCell(const QString& value) {
    // A cell that starts like a formula is run by spreadsheet programs; a leading apostrophe makes
    // it plain text there (the OWASP advice). "-" stays as it is: it is the booklet of an unread sheet.
    if (!value.isEmpty()) {
        const QChar first = value.front();
        if (first == u'=' || first == u'+' || first == u'@' || first == u'\t' || first == u'\r') {
            return QLatin1Char('\'') + value;
        }
    }
    return value;
}

QString csvQuoted(const QString& value) {
    QString escaped = value;
    escaped.replace(kQuote, QStringLiteral("\"\""));
    return kQuote + escaped + kQuote;
}

QString csvField(const QString& value) {
    return needsQuoting(value) ? csvQuoted(value) : value;
}

QByteArray CsvResultExporter::render(const QList<OmrSheetResult>& results) {
    QString text;
    // Roughly one header plus an answers string and a few short fields per line.
    text.reserve(64 + results.size() * 96);
    text += QStringLiteral("No,Ogrenci,Kitapcik,Isaretli,Bos,Cevaplar,SureMs");
    text += kLf;
    for (const OmrSheetResult& result : results) {
        // Identity comes from a file name or a person: neutralised. The answers string is ours.
        text += csvField(csvTextCell(result.studentNumber));
        text += kComma;
        text += csvQuoted(csvTextCell(result.studentName));
        text += kComma;
        text += csvField(csvTextCell(result.booklet));
        text += kComma;
        text += QString::number(result.markedCount());
        text += kComma;
        text += QString::number(result.emptyCount());
        text += kComma;
        text += csvQuoted(result.answersString());
        text += kComma;
        text += QString::number(result.processingMs);
        text += kLf;
    }
    return text.toUtf8();
}

QCoro::Task<QByteArray> CsvResultExporter::exportResults(QList<OmrSheetResult> results,
                                                         ExamTemplate /*examTemplate*/) const {
    co_return render(results);
}
