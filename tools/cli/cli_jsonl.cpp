/*
 * Turns one sheet's record into a line of JSON and back, and splits a part file into such records.
 * Reading checks each value before it is used and throws OmrJsonTypeError for a bad one;
 * readPartFile catches that and throws CliScanError with the path and line number instead. The
 * nested template and sheet objects are left to the converters of cli_result_json.h. sameExam then
 * tells callers whether two records may stand in one export.
 */
#include "tools/cli/cli_jsonl.h"

#include "omr_domain/entities/omr_json.h"
#include "tools/cli/cli_backend.h"
#include "tools/cli/cli_result_json.h"

#include <QFile>

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void fail(const std::string& message) {
    throw OmrJsonTypeError(message);
}

// The range is tested on the 64-bit value, before the cast, so 3000000000 is refused and not
// wrapped into a wrong int. A number written as 3.0 is no integer here and fails too.
int positiveInteger(const Json& object, const char* key, bool zeroAllowed) {
    if (!object.contains(key) || !object.at(key).is_number_integer()) {
        fail(std::string("\"") + key + "\" tam sayı olmalı.");
    }
    const auto value = object.at(key).get<std::int64_t>();
    if (value < (zeroAllowed ? 0 : 1) || value > 100'000'000) {
        fail(std::string("\"") + key + "\" geçersiz: " + std::to_string(value));
    }
    return static_cast<int>(value);
}

QString textOf(const Json& object, const char* key) {
    if (!object.contains(key) || !object.at(key).is_string()) {
        fail(std::string("\"") + key + "\" metin olmalı.");
    }
    return QString::fromStdString(object.at(key).get<std::string>());
}

} // namespace

// "b.pdf#2" for page 2 of a PDF, plain "a.jpg" for an image.
QString CliSheetRecord::sheetKey() const {
    return page ? QStringLiteral("%1#%2").arg(fileName).arg(*page) : fileName;
}

QByteArray sheetRecordLine(const CliSheetRecord& record) {
    Json line{{"file", record.fileNumber},
              {"files", record.fileCount},
              {"name", record.fileName.toStdString()},
              {"page", record.page ? Json(*record.page) : Json(nullptr)},
              {"pages", record.pageCount},
              {"shard", record.shard.toStdString()},
              {"template", examTemplateToJson(record.examTemplate)}};
    // A line carries either "sheet" or "failure"; the reader looks for "sheet" first and asks for
    // "failure" only without it.
    if (record.result) {
        line["sheet"] = sheetResultToJson(*record.result);
    } else {
        line["failure"] = record.failureReason.toStdString();
    }
    // dump() without indentation never writes a line break: strings escape theirs.
    return QByteArray::fromStdString(line.dump()) + '\n';
}

CliSheetRecord sheetRecordFromLine(const QByteArray& line) {
    // With exceptions off, a syntax error gives a discarded value, so broken text and valid JSON
    // that is no object end in the same error.
    const Json object = Json::parse(line.constBegin(), line.constEnd(), nullptr, false);
    if (object.is_discarded() || !object.is_object()) {
        fail("Satır bir JSON nesnesi değil.");
    }
    CliSheetRecord record;
    record.fileNumber = positiveInteger(object, "file", false);
    record.fileCount = positiveInteger(object, "files", false);
    if (record.fileNumber > record.fileCount) {
        fail("\"file\", \"files\" değerinden büyük.");
    }
    record.fileName = textOf(object, "name");
    if (object.contains("page") && !object.at("page").is_null()) {
        record.page = positiveInteger(object, "page", false);
    }
    // Zero is allowed because an image has no pages; a record with a page still needs a count at
    // least as large, by the next check.
    record.pageCount = positiveInteger(object, "pages", true);
    if (record.page && *record.page > record.pageCount) {
        fail("\"page\", \"pages\" değerinden büyük.");
    }
    record.shard = textOf(object, "shard");
    if (!object.contains("template")) {
        fail("\"template\" eksik.");
    }
    record.examTemplate = examTemplateFromJson(object.at("template"));
    if (object.contains("sheet")) {
        record.result = sheetResultFromJson(object.at("sheet"));
    } else {
        record.failureReason = textOf(object, "failure");
    }
    return record;
}

CliPartFile readPartFile(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        throw CliScanError(QStringLiteral("Parça dosyası bulunamadı: %1").arg(path));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw CliScanError(QStringLiteral("Parça dosyası okunamadı: %1: %2").arg(path, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    CliPartFile part;
    qsizetype start = 0;
    int lineNumber = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        ++lineNumber;
        // No line break is left, so the rest is a torn line: it is not parsed, and completeBytes
        // stays at the end of the line before. With one whole line of 120 bytes and 40 torn ones
        // it stays 120, where a resumed run cuts the file.
        if (end < 0) {
            part.tornTail = true;
            break;
        }
        const QByteArray line = bytes.mid(start, end - start).trimmed();
        start = end + 1;
        part.completeBytes = start;
        // Blank lines give no record but still count in lineNumber, so the number in an error
        // matches an editor's.
        if (line.isEmpty()) {
            continue;
        }
        try {
            part.records.append(sheetRecordFromLine(line));
        } catch (const OmrJsonTypeError& malformed) {
            throw CliScanError(QStringLiteral("%1, satır %2: %3")
                                   .arg(path)
                                   .arg(lineNumber)
                                   .arg(QString::fromUtf8(malformed.what())));
        }
    }
    return part;
}

// Ids "tpl-1" and "tpl-2" pass as equal when the rest agrees; any other pair must match exactly.
// layoutPath takes no part in the comparison.
bool sameExam(const ExamTemplate& a, const ExamTemplate& b) {
    const QString adHoc = QStringLiteral("tpl-");
    const bool sameId =
        a.templateId == b.templateId || (a.templateId.startsWith(adHoc) && b.templateId.startsWith(adHoc));
    return sameId && a.templateTitle == b.templateTitle && a.questionCount == b.questionCount &&
           a.choiceCount == b.choiceCount && a.answerKey == b.answerKey &&
           a.wrongsPerPenalty == b.wrongsPerPenalty;
}
