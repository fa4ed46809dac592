/*
 * Turns the command line into a filled options struct in one left-to-right pass, stopping at the
 * first bad argument. Options that carry a value look one argument ahead, check it, then move the
 * index past it so it is not read again as an option or file name. Whatever is not an option is
 * the output file, which may stand anywhere among the options and must appear exactly once.
 */
#include "screenshot_options.h"

#include <QRegularExpression>

namespace velumo::tools {

std::optional<ScreenshotOptions> parseScreenshotOptions(const QStringList& args, QString* error) {
    ScreenshotOptions options;
    // Returns `nullopt`, which converts to the function's result type, so each check can report
    // and leave in one statement. The message is dropped when the caller passed no `error`.
    auto fail = [error](const QString& message) {
        if (error) {
            *error = message;
        }
        return std::nullopt;
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Guards each look at `args[i + 1]`, which would be out of range on the last argument.
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--size")) {
            if (!hasValue) {
                return fail(QStringLiteral("--size bir değer bekliyor (ör. 1360x840)."));
            }
            static const QRegularExpression pattern(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$"));
            // The increment consumes the value, so `args[i]` in the message below is already the
            // rejected size, not `--size`.
            const auto match = pattern.match(args[++i]);
            if (!match.hasMatch()) {
                return fail(
                    QStringLiteral("Geçersiz boyut: %1 (GENİŞLİKxYÜKSEKLİK bekleniyor).").arg(args[i]));
            }
            options.size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
        } else if (arg == QLatin1String("--theme")) {
            if (!hasValue ||
                (args[i + 1] != QLatin1String("light") && args[i + 1] != QLatin1String("dark"))) {
                return fail(QStringLiteral("--theme yalnızca light ya da dark olabilir."));
            }
            options.dark = args[++i] == QLatin1String("dark");
        } else if (arg == QLatin1String("--section")) {
            bool ok = false;
            // `ok` stays false both when the value is missing and when it is not a number, so the
            // one test below covers both cases.
            const int section = hasValue ? args[i + 1].toInt(&ok) : -1;
            if (!ok || section < 0 || section > 3) {
                return fail(QStringLiteral("--section 0 ile 3 arasında bir sayı olmalı."));
            }
            options.section = section;
            ++i;
        } else if (arg == QLatin1String("--open") || arg == QLatin1String("--image") ||
                   arg == QLatin1String("--folder") || arg == QLatin1String("--tab")) {
            if (!hasValue || args[i + 1].isEmpty()) {
                return fail(QStringLiteral("%1 bir değer bekliyor.").arg(arg));
            }
            // Binds to the field for this option. The last case can only be `--tab`, because the
            // branch admits just four names.
            QString& target = arg == QLatin1String("--open")    ? options.open
                              : arg == QLatin1String("--image") ? options.image
                              : arg == QLatin1String("--folder") ? options.folder
                                                                 : options.tab;
            target = args[++i];
        } else if (arg == QLatin1String("--read")) {
            options.read = true;
        } else if (arg == QLatin1String("--index")) {
            bool ok = false;
            const int index = hasValue ? args[i + 1].toInt(&ok) : -1;
            if (!ok || index < 0) {
                return fail(QStringLiteral("--index 0 ya da daha büyük bir sayı olmalı."));
            }
            options.index = index;
            ++i;
        } else if (arg.startsWith(QLatin1String("--"))) {
            // Has to come before the file branches, or a mistyped option would be taken as the
            // output file.
            return fail(QStringLiteral("Bilinmeyen seçenek: %1").arg(arg));
        } else if (options.file.isEmpty()) {
            options.file = arg;
        } else {
            return fail(QStringLiteral("Yalnızca bir çıktı dosyası verilebilir."));
        }
    }
    if (options.file.isEmpty()) {
        return fail(QStringLiteral(
            "Kullanım: velumo-screenshot DOSYA [--size GxY] [--theme light|dark] [--section N] "
            "[--open AD] [--image YOL] [--folder KLASÖR] [--read] [--index N] [--tab AD]"));
    }
    return options;
}

} // namespace velumo::tools
