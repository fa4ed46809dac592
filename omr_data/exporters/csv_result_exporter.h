#pragma once
// A comma-separated table, one line per result:
//   No,Ogrenci,Kitapcik,Isaretli,Bos,Cevaplar,SureMs
// UTF-8 without a byte-order mark, LF after every line (the last one too).
//
// Quoting follows RFC 4180 so that a name such as `Yılmaz, "Ali"` cannot break a row: the name and
// answers columns are always quoted (also when empty) with every inner double quote doubled; the
// number and booklet columns are written bare unless they hold a comma, a double quote or a line
// break, and are then quoted the same way. Ordinary values come out exactly as before quoting rules
// existed, so spreadsheets and scripts that read the old files read the new ones unchanged.
// Number, name and booklet cells that start like a spreadsheet formula get a leading apostrophe.

#include "omr_domain/ports/omr_ports.h"

class CsvResultExporter final : public IResultExporter {
public:
    QCoro::Task<QByteArray> exportResults(QList<OmrSheetResult> results,
                                          ExamTemplate examTemplate) const override;

    // The same bytes, built synchronously. The template is not used by this format.
    static QByteArray render(const QList<OmrSheetResult>& results);
};

// One CSV field that is always quoted: `"` + value with `"` doubled + `"`.
QString csvQuoted(const QString& value);
// One CSV field that is quoted only when it must be (comma, double quote, CR or LF inside).
QString csvField(const QString& value);
// A text cell made safe for spreadsheets: a value starting with "=", "+", "@", a tab or a carriage
// return gets a leading "'" so that it is shown, not run. Others are returned unchanged.
QString csvTextCell(const QString& value);
