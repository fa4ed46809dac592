#pragma once
// A fixed-width text file in the record layout used with Sekonic optical readers, one line per
// result, no header or trailer:
//
//   columns  1-10  student number   padded right with blanks, cut to 10
//   columns 11-34  student name     padded right with blanks, cut to 24
//   columns 35-36  booklet          padded right with blanks, cut to 2
//   columns 37-    answers string   unchanged ("|" between sections)
//
// Widths count UTF-16 code units, not bytes: a name with ç or ş still takes 24 positions but more
// than 24 bytes of the UTF-8 file.

#include "omr_domain/ports/omr_ports.h"

class SekonicDatResultExporter final : public IResultExporter {
public:
    QCoro::Task<QByteArray> exportResults(QList<OmrSheetResult> results,
                                          ExamTemplate examTemplate) const override;

    // The same bytes, built synchronously. The template is not used by this format.
    static QByteArray render(const QList<OmrSheetResult>& results);
};

// value padded on the right with blanks to width, then cut to the first width code units. A line
// break inside the value becomes a blank (it would split the record), and a cut that would leave
// half of a surrogate pair puts a blank in its place, so that the file stays valid UTF-8 and the
// width stays exact.
QString datFixedField(const QString& value, int width);
