/*
 * Narrows a folder scan to the wanted files by filtering scanFolder's reports, so scan order
 * holds, the job count has no effect and kept reports are renumbered from 1.
 */
#include "tools/cli/cli_backend.h"

#include <QSet>

QCoro::AsyncGenerator<CliFileReport>
CliScanBackend::scanFiles(QString folder, QStringList files, ExamTemplate examTemplate, std::optional<int>) {
    const QSet<QString> wanted(files.cbegin(), files.cend());
    int given = 0;
    QCORO_FOREACH(CliFileReport & report, scanFolder(folder, examTemplate)) {
        if (!wanted.contains(report.path)) {
            continue;
        }
        report.index = ++given;
        report.total = static_cast<int>(files.size());
        co_yield report;
    }
}
