#pragma once
// The options that spread one exam over many machines and cores: --shard, --jobs, --resume and
// "--format jsonl" of scan, and the format rules of merge.

#include "tools/cli/cli_arguments.h"

#include <QHash>
#include <QSet>
#include <optional>

// "shard", "jobs", "resume".
QSet<QString> scaleOptions();

// Checks and converts the scale options into options (values by option name, as given); the
// first mistake as a Turkish sentence.
std::optional<CliArgumentError> finishScaleOptions(CliOptions& options,
                                                   const QHash<QString, QString>& values);

// Engine processes at once when --jobs is given.
inline constexpr int kCliMaxJobs = 256;
