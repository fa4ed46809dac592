#pragma once
// The data package: the exam's header and every sheet's mark JSON, indented by two spaces, no line
// break after the final "}". It is also the body of the webhook request.
//
//   { "templateId", "templateTitle", "questionCount", "choiceCount", "exportedAt", "sheets": [...] }
//
// Every sheet carries the id and title of the template given here, whatever template it was read
// with: the package describes one exam.

#include "omr_domain/ports/omr_ports.h"

#include <QtGlobal>
#include <functional>

class JsonResultExporter final : public IResultExporter {
public:
    // Microseconds since the Unix epoch (UTC).
    using Clock = std::function<qint64()>;

    // Reads the system clock.
    JsonResultExporter();
    // For tests and reproducible output: the clock is read once per export.
    explicit JsonResultExporter(Clock clock);

    QCoro::Task<QByteArray> exportResults(QList<OmrSheetResult> results,
                                          ExamTemplate examTemplate) const override;

    // The same bytes, built synchronously.
    QByteArray render(const QList<OmrSheetResult>& results, const ExamTemplate& examTemplate) const;

    static qint64 systemClockMicros();

private:
    Clock m_clock;
};

// Local date and time without a zone: 2026-03-14T09:26:53.589, or 2026-03-14T09:26:53.589793 when
// the microseconds within the millisecond are not zero.
QString formatExportedAt(qint64 microsSinceEpoch);
