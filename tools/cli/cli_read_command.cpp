/*
 * Reads one image with the backend and prints its marks as indented JSON on standard output. The
 * path is checked first, and a bad one ends with the bad-arguments status; a failure during the
 * read gives the some-failed status and a message that starts with the path.
 */
#include "omr_domain/entities/omr_json.h"
#include "tools/cli/cli_commands.h"

#include <QFileInfo>

QCoro::Task<int> runReadCommand(CliOptions options, ExamTemplate examTemplate, CliEnvironment& environment) {
    const CliConsole& console = environment.console;
    const QFileInfo image(options.target);
    if (!image.exists()) {
        console.error(QStringLiteral("Görüntü dosyası bulunamadı: %1").arg(options.target));
        co_return kCliExitBadArguments;
    }
    // A folder passes the exists() check above, so it needs its own message.
    if (!image.isFile()) {
        console.error(QStringLiteral("Bir dosya değil: %1").arg(options.target));
        co_return kCliExitBadArguments;
    }

    QString failure;
    try {
        // The single-image screen numbers an unnumbered sheet after the results it already holds
        // (count + 10001); a one-off read holds none.
        const OmrSheetResult result = co_await environment.backend->readImage(
            options.target, options.corners, examTemplate, QStringLiteral("10001"));
        // With the replace handler, invalid UTF-8 in a text becomes U+FFFD; the default handler
        // would throw and lose the whole result.
        const std::string json = result.toMarkJson(examTemplate.templateId, examTemplate.templateTitle)
                                     .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        environment.console.writeOut(QByteArray::fromStdString(json) + '\n');
        co_return kCliExitOk;
    } catch (const CliScanError& scanError) {
        failure = scanError.message();
    } catch (const std::exception& unexpected) {
        failure = QStringLiteral("Beklenmeyen hata: ") + QString::fromUtf8(unexpected.what());
    }
    console.error(options.target + QStringLiteral(": ") + failure);
    co_return kCliExitSomeFailed;
}
