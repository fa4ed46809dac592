#pragma once
// Writing an export file for velumo-cli.

#include "tools/cli/cli_console.h"

#include <QByteArray>
#include <QString>

// Writes the whole file or nothing (an interrupted run never leaves half an export behind) and says
// where it went; false, with the reason on standard error, when it could not be written.
bool writeExportFile(const QString& path, const QByteArray& bytes, const CliConsole& console);
