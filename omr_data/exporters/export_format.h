#pragma once
// The three export formats by their file extension, for the command line and the export sheet.

#include "omr_domain/ports/omr_ports.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

enum class ExportFormat { csv, json, dat };

// "csv", "json", "dat" (compared without regard to case); none for anything else.
std::optional<ExportFormat> exportFormatFromName(const QString& name);
// The lower-case extension without a dot: "csv", "json", "dat".
QString exportFormatExtension(ExportFormat format);
QStringList exportFormatNames();
// A new exporter for the format (the JSON one reads the system clock).
std::unique_ptr<IResultExporter> makeResultExporter(ExportFormat format);
