#pragma once
// The velumo-cli commands. Each returns the process exit status.

#include "tools/cli/cli_arguments.h"
#include "tools/cli/cli_environment.h"

#include <QCoro/QCoroTask>
#include <QStringList>

// Parses the arguments (without the program name) and runs the command.
QCoro::Task<int> runCli(QStringList arguments, CliEnvironment& environment);

// Reads the folder, writes the export (and posts it when asked), prints the summary.
QCoro::Task<int> runScanCommand(CliOptions options, ExamTemplate examTemplate, CliEnvironment& environment);
// Reads the options' share of the folder's files (allFiles, sorted) into a part file, one JSON line
// per sheet, skipping the sheets of --resume.
QCoro::Task<int> runJsonlScan(CliOptions options, ExamTemplate examTemplate, QStringList allFiles,
                              CliEnvironment& environment);
// Merges part files into one export, in the folder's order.
QCoro::Task<int> runMergeCommand(CliOptions options, CliEnvironment& environment);
// Reads one image and prints its sheet JSON on standard output.
QCoro::Task<int> runReadCommand(CliOptions options, ExamTemplate examTemplate, CliEnvironment& environment);

// "velumo_<template id>.<extension>", the name the export sheet proposes.
QString defaultExportFileName(const ExamTemplate& examTemplate, ExportFormat format);
