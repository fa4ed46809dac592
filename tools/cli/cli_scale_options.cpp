/*
 * Names the options for splitting and resuming a scan, and turns their raw texts into typed fields
 * of the options. The checks run in a fixed order and the first mistake ends them, so on an error
 * earlier fields may already be filled in. The command and jsonLines are read here, so they must
 * be settled before the call.
 */
#include "tools/cli/cli_scale_options.h"

#include "tools/cli/cli_shard.h"

QSet<QString> scaleOptions() {
    return {QStringLiteral("shard"), QStringLiteral("jobs"), QStringLiteral("resume")};
}

std::optional<CliArgumentError> finishScaleOptions(CliOptions& options,
                                                   const QHash<QString, QString>& values) {
    const auto has = [&values](const char* name) { return values.contains(QLatin1String(name)); };
    const auto value = [&values](const char* name) { return values.value(QLatin1String(name)); };

    if (options.command == CliCommand::merge && has("format") && !exportFormatFromName(value("format"))) {
        return CliArgumentError{
            QStringLiteral("merge için --format csv, json ya da dat olmalı: \"%1\"").arg(value("format"))};
    }
    if (has("shard")) {
        auto shard = parseShard(value("shard"));
        if (auto* failure = std::get_if<CliArgumentError>(&shard)) {
            return *failure;
        }
        // Index and count are set as a pair: "2/5" gives 2 and 5.
        options.shardIndex = std::get<CliShard>(shard).index;
        options.shardCount = std::get<CliShard>(shard).count;
    }
    if (has("jobs")) {
        bool ok = false;
        // Surrounding blanks are dropped, so " 8 " counts as 8, while "0", "257" and "abc" are
        // refused.
        const int jobs = value("jobs").trimmed().toInt(&ok);
        if (!ok || jobs < 1 || jobs > kCliMaxJobs) {
            return CliArgumentError{QStringLiteral("--jobs 1 ile %1 arasında bir tam sayı olmalı: \"%2\"")
                                        .arg(kCliMaxJobs)
                                        .arg(value("jobs"))};
        }
        options.jobs = jobs;
    }
    if (has("resume")) {
        if (!options.jsonLines) {
            return CliArgumentError{QStringLiteral(
                "--resume yalnızca --format jsonl ile kullanılır (yarıda kalan parça dosyası).")};
        }
        // A dash cannot stand for a standard stream here, since resuming needs a part file. The
        // path itself is stored untrimmed.
        if (value("resume").trimmed().isEmpty() || value("resume") == QStringLiteral("-")) {
            return CliArgumentError{QStringLiteral("--resume bir parça dosyası ister.")};
        }
        options.resumePath = value("resume");
    }
    if (options.jsonLines && has("webhook")) {
        return CliArgumentError{QStringLiteral(
            "--webhook --format jsonl ile kullanılamaz: parçaları birleştirip (velumo-cli merge) tek "
            "dışa aktarımı gönderin.")};
    }
    return std::nullopt;
}
