#pragma once
// A share of a folder for one of several machines: "--shard K/N" takes every N-th file of the
// folder's sorted list, starting with the K-th. The split depends only on the sorted list, never on
// the machine (its core count, its clock), so N machines over the same folder read every file
// exactly once between them. Taking every N-th file rather than a block keeps the shares even when
// heavy files (PDFs, large photos) sit together in the listing.

#include "tools/cli/cli_arguments.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <variant>

struct CliShard {
    // 1-based: 1 .. count.
    int index = 1;
    int count = 1;

    QString text() const { return QStringLiteral("%1/%2").arg(index).arg(count); }
};

// "K/N" with 1 <= K <= N; anything else is an argument error (Turkish).
std::variant<CliShard, CliArgumentError> parseShard(const QString& text);

// The 0-based positions in files that belong to the shard, in order.
QList<int> shardPositions(int fileCount, const CliShard& shard);

// The shard the options ask for (--shard), or the whole folder as "1/1".
CliShard shardOf(const CliOptions& options);
// The files of that shard, in order.
QStringList shareOf(const QStringList& files, const CliOptions& options);
