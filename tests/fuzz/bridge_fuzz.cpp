// Any engine output into the bridge: judged, read into a sheet and put through every exporter. A
// malformed answer may be refused (OmrJsonTypeError), never crash or be taken for a reading.
#include "omr_data/exporters/csv_result_exporter.h"
#include "omr_data/exporters/json_result_exporter.h"
#include "omr_data/exporters/sekonic_dat_result_exporter.h"
#include "omr_data/sources/engine_bridge/batch_folder_scanner_source.h"
#include "omr_data/sources/engine_bridge/vision_engine_call.h"
#include "omr_domain/entities/omr_json.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    VisionProcessRun run;
    run.started = true;
    run.standardOutput = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ExamTemplate exam{.templateId = QStringLiteral("fuzz"),
                            .templateTitle = QStringLiteral("Fuzz"),
                            .questionCount = 20,
                            .choiceCount = 5,
                            .answerKey = QList<Choice>(20, Choice(1)),
                            .wrongsPerPenalty = 4.0};
    try {
        const VisionEngineOutcome outcome = judgeVisionRun(run);
        (void)visionFailureMessage(outcome, VisionEngineCommand{});
        if (outcome.kind != VisionEngineOutcome::Kind::ok) {
            return 0;
        }
        const auto parsed = BatchFolderScannerSource::_parseVisionResult(outcome.object, exam);
        OmrSheetResult result = sheetFromVisionReading(parsed.reading, parsed.outcome, exam);
        result.studentNumber = parsed.reading.studentNumber.value_or(QString());
        const QList<OmrSheetResult> results{result};
        (void)CsvResultExporter::render(results);
        (void)SekonicDatResultExporter::render(results);
        (void)JsonResultExporter([] { return qint64(1); }).render(results, exam);
        (void)result.toMarkJson(exam.templateId, exam.templateTitle).dump();
    } catch (const OmrJsonTypeError&) {
        // A malformed answer: refused with a sentence, as the scan reports it.
    }
    return 0;
}
