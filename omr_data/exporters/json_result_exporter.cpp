#include "omr_data/exporters/json_result_exporter.h"

#include "omr_domain/entities/omr_json.h"

#include <QDateTime>
#include <chrono>
#include <utility>

using nlohmann::ordered_json;

QString formatExportedAt(qint64 microsSinceEpoch) {
    // Floor division, so that an instant before 1970 still splits into a valid millisecond and a
    // non-negative microsecond remainder.
    qint64 millis = microsSinceEpoch / 1000;
    qint64 micros = microsSinceEpoch % 1000;
    if (micros < 0) {
        micros += 1000;
        millis -= 1;
    }
    QString text = QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime)
                       .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    if (micros != 0) {
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    }
    return text;
}

qint64 JsonResultExporter::systemClockMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

JsonResultExporter::JsonResultExporter() : m_clock(&JsonResultExporter::systemClockMicros) {}

JsonResultExporter::JsonResultExporter(Clock clock) : m_clock(std::move(clock)) {}

QByteArray JsonResultExporter::render(const QList<OmrSheetResult>& results,
                                      const ExamTemplate& examTemplate) const {
    const QString exportedAt = formatExportedAt(m_clock());

    ordered_json sheets = ordered_json::array();
    for (const OmrSheetResult& result : results) {
        sheets.push_back(result.toMarkJson(examTemplate.templateId, examTemplate.templateTitle));
    }

    ordered_json package = ordered_json::object();
    package["templateId"] = examTemplate.templateId.toStdString();
    package["templateTitle"] = examTemplate.templateTitle.toStdString();
    package["questionCount"] = examTemplate.questionCount;
    package["choiceCount"] = examTemplate.choiceCount;
    package["exportedAt"] = exportedAt.toStdString();
    package["sheets"] = std::move(sheets);

    // Text from QString is always valid UTF-8; the replace handler only guards against a serialiser
    // exception should that ever change (an export must not fail on one odd name).
    const std::string text = package.dump(2, ' ', false, ordered_json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QCoro::Task<QByteArray> JsonResultExporter::exportResults(QList<OmrSheetResult> results,
                                                          ExamTemplate examTemplate) const {
    co_return render(results, examTemplate);
}
