#pragma once
// The command line of velumo-cli, parsed into one value. Every mistake gives a Turkish sentence that
// names the option or value at fault; the program then exits with status 2.
//
//   velumo-cli scan FOLDER [--template ID] [--format csv|json|dat] [--out FILE]
//                          [--webhook URL [--token T]] [--shard K/N] [--jobs J]
//                          [--format jsonl [--resume FILE]]
//   velumo-cli merge PART.jsonl... [--format csv|json|dat] [--out FILE]
//   velumo-cli read IMAGE [--template ID] [--corners x0,y0,x1,y1,x2,y2,x3,y3]
//   scan and read: [--layout FILE] reads the form where its layout file puts the bubbles
//   velumo-cli templates
//   an ad-hoc exam instead of --template: --key ABCDE... [--choices 3|4|5] [--penalty P] [--title T]
// Options take their value as the next argument or after "=" (--format=json).

#include "omr_data/exporters/export_format.h"
#include "omr_domain/entities/omr_entities.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

enum class CliCommand { scan, read, templates, merge, help };

// An exam defined on the command line, the way the exams screen builds one from a typed key.
struct CliAnswerKey {
    QString keyText;
    int choiceCount = 5;
    double wrongsPerPenalty = 4.0;
    // Empty gives the screen's default title.
    QString title;
};

struct CliOptions {
    CliCommand command = CliCommand::help;
    // The folder of scan, the image of read.
    QString target;
    std::optional<QString> templateId;
    std::optional<CliAnswerKey> answerKey;
    ExportFormat format = ExportFormat::csv;
    std::optional<QString> outPath;
    std::optional<QString> webhookUrl;
    QString webhookToken;
    std::optional<QList<PaperCorner>> corners;
    // scan, read: the form's layout file (absolute), given to the engine with the template.
    std::optional<QString> layoutPath;
    // scan: one JSON line per sheet, flushed as it is read, instead of an export (--format jsonl).
    bool jsonLines = false;
    // scan: "K/N", the K-th of N shares of the folder's sorted files.
    std::optional<int> shardIndex;
    std::optional<int> shardCount;
    // scan: engine processes at once; none = the processor count.
    std::optional<int> jobs;
    // scan --format jsonl: the part file whose sheets are already read.
    std::optional<QString> resumePath;
    // merge: the part files, in the order given.
    QStringList partPaths;
};

struct CliArgumentError {
    QString message;
};

// arguments without the program name.
std::variant<CliOptions, CliArgumentError> parseCliArguments(const QStringList& arguments);

// The help text (Turkish), ending with a line break.
QString cliUsage();
