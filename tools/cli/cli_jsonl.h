#pragma once
// Part files: one JSON line per read sheet (or per file that gave none), written and flushed as
// each sheet is done, so that a run that is killed keeps every finished sheet, can be resumed, and
// the parts of many machines can be merged into the export one run would have written.
//
// A line: {"file": 3, "files": 400, "name": "a.jpg", "page": null, "pages": 0, "shard": "1/4",
//          "template": {...}, "sheet": {...every field of the result...}}
// or "failure": "<Turkish reason>" in place of "sheet". "file" is the 1-based place in the folder's
// sorted list, "page" the 1-based page of a PDF.

#include "omr_domain/entities/omr_entities.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

struct CliSheetRecord {
    // 1-based place of the file in the folder's sorted list, and that list's length.
    int fileNumber = 0;
    int fileCount = 0;
    // The file's name within the folder (the same on every machine, whatever the mount point).
    QString fileName;
    // A PDF page (1-based) and the PDF's page count; none and 0 for an image.
    std::optional<int> page;
    int pageCount = 0;
    QString shard;
    ExamTemplate examTemplate;
    std::optional<OmrSheetResult> result;
    // Why the file gave no result; empty when result is set.
    QString failureReason;

    // One sheet of the exam: its file and page.
    QString sheetKey() const;
};

// The record as one line of JSON ending in "\n".
QByteArray sheetRecordLine(const CliSheetRecord& record);
// Throws OmrJsonTypeError (Turkish) for text that is no record.
CliSheetRecord sheetRecordFromLine(const QByteArray& line);

struct CliPartFile {
    QList<CliSheetRecord> records;
    // The bytes up to the end of the last whole line.
    qint64 completeBytes = 0;
    // The file ends in a line without its line break: the run was stopped while writing it.
    bool tornTail = false;
};

// Reads a part file. Throws CliScanError (Turkish, naming the file and the line) when the file
// cannot be read or a whole line is not a record; a torn last line is only reported.
CliPartFile readPartFile(const QString& path);

// Whether two parts were read against the same exam: the same counts, key, penalty and title, and
// the same template id unless both are typed keys (whose ids carry the moment they were built).
bool sameExam(const ExamTemplate& a, const ExamTemplate& b);
