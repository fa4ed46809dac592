/*
 * Checks how a folder is divided among several machines and how the command line options for that
 * are read. A text such as 2/3 becomes an index and a count, shardPositions turns these into file
 * positions, and shareOf applies parsed options to a list of names. Refused input comes back as a
 * CliArgumentError in the same variant as a good value, so the tests check which of the two it
 * holds before reading it.
 */
#include "tools/cli/cli_arguments.h"
#include "tools/cli/cli_shard.h"

#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>

namespace {

TEST(CliShard, TheShareTextIsParsedOrRefusedInTurkish) {
    struct Case {
        const char* text;
        int index; // 0 = refused
        int count;
    };
    // The index counts from 1 and may not exceed the count, so 3/3 passes while 0/3 and 4/3 are
    // refused. Spaces around the numbers are allowed; a third part, as in 1/3/5, is not.
    const Case cases[] = {{"1/1", 1, 1}, {"2/3", 2, 3},  {" 3 / 3 ", 3, 3}, {"10/12", 10, 12},
                          {"0/3", 0, 0}, {"4/3", 0, 0},  {"1/0", 0, 0},     {"3", 0, 0},
                          {"a/b", 0, 0}, {"-1/3", 0, 0}, {"1/3/5", 0, 0},   {"", 0, 0}};
    for (const Case& c : cases) {
        const auto parsed = parseShard(QString::fromUtf8(c.text));
        if (c.index == 0) {
            ASSERT_TRUE(std::holds_alternative<CliArgumentError>(parsed)) << c.text;
            EXPECT_TRUE(std::get<CliArgumentError>(parsed).message.contains(QStringLiteral("--shard")))
                << c.text;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<CliShard>(parsed)) << c.text;
        EXPECT_EQ(std::get<CliShard>(parsed).index, c.index) << c.text;
        EXPECT_EQ(std::get<CliShard>(parsed).count, c.count) << c.text;
    }
}

TEST(CliShard, TheSharesOfAFolderReadEveryFileExactlyOnce) {
    // The sizes include an empty folder and fewer files than shares: one file in nine shares
    // leaves eight of them empty.
    for (const int files : {0, 1, 2, 7, 400}) {
        for (const int count : {1, 2, 3, 8, 9}) {
            QList<int> seen;
            for (int index = 1; index <= count; ++index) {
                const QList<int> share = shardPositions(files, CliShard{.index = index, .count = count});
                EXPECT_TRUE(std::is_sorted(share.cbegin(), share.cend()));
                // Even shares: no machine gets more than one file above another.
                EXPECT_LE(share.size(), (files + count - 1) / count)
                    << files << " files, " << index << "/" << count;
                // With 7 files in 3 shares the bounds are 2 and 3, and the shares hold 3, 2 and 2
                // files.
                EXPECT_GE(share.size(), files / count) << files << " files, " << index << "/" << count;
                seen.append(share);
            }
            // Joined and sorted, the shares equal 0 to files - 1 only if no position is missing
            // and none is taken twice.
            std::sort(seen.begin(), seen.end());
            QList<int> all(files);
            std::iota(all.begin(), all.end(), 0);
            EXPECT_EQ(seen, all) << files << " files in " << count << " shares";
        }
    }
    // Files are dealt out in turn: share 2 of 3 starts at position 1 and steps by 3. The next
    // position, 7, is past the last file, 6.
    EXPECT_EQ(shardPositions(7, CliShard{.index = 2, .count = 3}), (QList<int>{1, 4}));
}

QStringList split(const char* line) {
    return QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

TEST(CliShard, ScaleOptionsAreParsedForScanAndMerge) {
    auto parsed =
        parseCliArguments(split("scan sinav --shard 2/5 --jobs 8 --format jsonl --resume p2.jsonl"));
    ASSERT_TRUE(std::holds_alternative<CliOptions>(parsed))
        << std::get<CliArgumentError>(parsed).message.toStdString();
    const CliOptions scan = std::get<CliOptions>(parsed);
    EXPECT_TRUE(scan.jsonLines);
    EXPECT_EQ(scan.shardIndex, 2);
    EXPECT_EQ(scan.shardCount, 5);
    EXPECT_EQ(scan.jobs, 8);
    EXPECT_EQ(scan.resumePath, QStringLiteral("p2.jsonl"));
    // Share 2 of 5 takes positions 1 and 6, which are b and g.
    EXPECT_EQ(shareOf({"a", "b", "c", "d", "e", "f", "g"}, scan), (QStringList{"b", "g"}));

    parsed = parseCliArguments(split("merge p1.jsonl p2.jsonl p3.jsonl --format dat --out sonuc.dat"));
    ASSERT_TRUE(std::holds_alternative<CliOptions>(parsed))
        << std::get<CliArgumentError>(parsed).message.toStdString();
    const CliOptions merge = std::get<CliOptions>(parsed);
    EXPECT_EQ(merge.command, CliCommand::merge);
    EXPECT_EQ(merge.partPaths, (QStringList{"p1.jsonl", "p2.jsonl", "p3.jsonl"}));
    EXPECT_EQ(merge.format, ExportFormat::dat);
    EXPECT_EQ(merge.outPath, QStringLiteral("sonuc.dat"));
}

TEST(CliShard, ScaleOptionMistakesAreNamed) {
    struct Case {
        const char* line;
        const char* named;
    };
    // The second text must appear in the message. It is not always the option that was typed:
    // --resume without JSON lines has to point to --format jsonl.
    const Case cases[] = {
        {"scan sinav --jobs 0", "--jobs"},
        {"scan sinav --jobs dört", "--jobs"},
        {"scan sinav --jobs 100000", "--jobs"},
        {"scan sinav --shard 4/3", "--shard"},
        {"scan sinav --resume p.jsonl", "--format jsonl"},
        {"scan sinav --format jsonl --resume -", "--resume"},
        {"scan sinav --format jsonl --webhook https://x.example/h", "merge"},
        {"merge", "parça"},
        {"merge p.jsonl --format jsonl", "merge için --format"},
        {"merge p.jsonl --shard 1/2", "--shard"},
        {"read a.jpg --jobs 2", "--jobs"},
    };
    for (const Case& c : cases) {
        const auto parsed = parseCliArguments(split(c.line));
        ASSERT_TRUE(std::holds_alternative<CliArgumentError>(parsed)) << c.line;
        EXPECT_TRUE(std::get<CliArgumentError>(parsed).message.contains(QString::fromUtf8(c.named)))
            << c.line << ": " << std::get<CliArgumentError>(parsed).message.toStdString();
    }
}

} // namespace
