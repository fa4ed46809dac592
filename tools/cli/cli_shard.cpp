/*
 * Parses the K/N text and picks the matching files out of a listing. The shard steps through
 * positions by its count, so shards with the same count and listing never overlap and together
 * cover it.
 */
#include "tools/cli/cli_shard.h"

#include <QRegularExpression>

std::variant<CliShard, CliArgumentError> parseShard(const QString& text) {
    // At most six digits per number, so toInt cannot overflow. Blanks are allowed around the
    // numbers and the slash.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,6})\\s*/\\s*(\\d{1,6})\\s*$"));
    const QRegularExpressionMatch match = form.match(text);
    const CliArgumentError wrongForm{
        QStringLiteral("--shard K/N biçiminde olmalı (N parçanın K'ıncısı, ör. 2/5): \"%1\"").arg(text)};
    if (!match.hasMatch()) {
        return wrongForm;
    }
    const int index = match.captured(1).toInt();
    const int count = match.captured(2).toInt();
    if (count < 1 || index < 1 || index > count) {
        return CliArgumentError{
            QStringLiteral("--shard içinde K 1 ile N arasında olmalı (N en az 1): \"%1\"").arg(text)};
    }
    return CliShard{.index = index, .count = count};
}

QList<int> shardPositions(int fileCount, const CliShard& shard) {
    QList<int> positions;
    // For 10 files, 2/3 gives positions 1, 4 and 7; for 3 files, 5/5 gives none. The count must be
    // at least 1, or the loop would not advance.
    for (int i = shard.index - 1; i < fileCount; i += shard.count) {
        positions.append(i);
    }
    return positions;
}

CliShard shardOf(const CliOptions& options) {
    return CliShard{.index = options.shardIndex.value_or(1), .count = options.shardCount.value_or(1)};
}

QStringList shareOf(const QStringList& files, const CliOptions& options) {
    QStringList share;
    for (const int position : shardPositions(static_cast<int>(files.size()), shardOf(options))) {
        share.append(files[position]);
    }
    return share;
}
