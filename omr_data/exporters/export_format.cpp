/*
 * Links each export format to its extension and to a new exporter object; finding a format by name
 * reuses the extension switch, so both directions agree on the spelling.
 */
#include "omr_data/exporters/export_format.h"

#include "omr_data/exporters/csv_result_exporter.h"
#include "omr_data/exporters/json_result_exporter.h"
#include "omr_data/exporters/sekonic_dat_result_exporter.h"

std::optional<ExportFormat> exportFormatFromName(const QString& name) {
    const QString lower = name.trimmed().toLower();
    // The candidates are listed by hand: a new enumerator is not found by name until it is added
    // here.
    for (const ExportFormat format : {ExportFormat::csv, ExportFormat::json, ExportFormat::dat}) {
        if (lower == exportFormatExtension(format)) {
            return format;
        }
    }
    return std::nullopt;
}

QString exportFormatExtension(ExportFormat format) {
    switch (format) {
    case ExportFormat::csv:
        return QStringLiteral("csv");
    case ExportFormat::json:
        return QStringLiteral("json");
    case ExportFormat::dat:
        return QStringLiteral("dat");
    }
    return {};
}

QStringList exportFormatNames() {
    return {QStringLiteral("csv"), QStringLiteral("json"), QStringLiteral("dat")};
}

std::unique_ptr<IResultExporter> makeResultExporter(ExportFormat format) {
    switch (format) {
    case ExportFormat::csv:
        return std::make_unique<CsvResultExporter>();
    case ExportFormat::json:
        return std::make_unique<JsonResultExporter>();
    case ExportFormat::dat:
        return std::make_unique<SekonicDatResultExporter>();
    }
    // Reached only with a value outside the enumerators, such as a cast integer; the caller then
    // gets a null pointer.
    return nullptr;
}
