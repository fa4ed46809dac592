/*
 * Shows, exports or clears the results kept in the program's session database. The whole argument
 * list is checked before the database is opened, so a mistyped call or an unconfirmed clear
 * touches nothing. Opening yields a keeper that is handed to a store, and the actions then work
 * through that store. Results go to standard output, while notices and errors go through the error
 * side of the console.
 */
#include "tools/cli/cli_session_command.h"

#include "app/bootstrap/velumo_store.h"
#include "app/session/session_opening.h"
#include "app/session/session_schema.h"
#include "omr_data/exporters/export_format.h"
#include "tools/cli/cli_environment.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kUsage =
    QStringLiteral("Kullanım: velumo-cli session info | export [--format csv|json|dat] | clear --yes\n");

QString themeWord(VelumoStore::ThemeMode mode) {
    switch (mode) {
    case VelumoStore::ThemeMode::light:
        return QStringLiteral("açık");
    case VelumoStore::ThemeMode::dark:
        return QStringLiteral("koyu");
    case VelumoStore::ThemeMode::followSystem:
        return QStringLiteral("sisteme uy");
    }
    // Reached only by a value outside the listed modes.
    return {};
}

// Counts files directly in the images folder, not those in subfolders. Megabytes are decimal: two
// files of 1250000 bytes give "2 dosya, 2.5 MB". A missing folder lists nothing and gives zero for
// both.
QString imagesSummary(const QString& dataDir) {
    qint64 bytes = 0;
    const QFileInfoList files =
        QDir(sessionImagesPath(dataDir)).entryInfoList(QDir::Files);
    for (const QFileInfo& file : files) {
        bytes += file.size();
    }
    return QStringLiteral("%1 dosya, %2 MB")
        .arg(files.size())
        .arg(static_cast<double>(bytes) / 1e6, 0, 'f', 1);
}

QString infoOf(const VelumoStore& store, const QString& dataDir) {
    const QList<OmrSheetResult> results = store.results();
    const auto synced =
        std::count_if(results.cbegin(), results.cend(), [](const OmrSheetResult& r) { return r.synced; });
    const ExamTemplate active = store.activeTemplate();
    // The store's list includes the built-in templates, so they are subtracted: 12 in the store
    // with 9 built in means 3 added.
    const qsizetype added = store.templates().size() - VelumoStore::builtInTemplates().size();
    // The last five texts go in through a single arg call, which replaces them in one pass, so a
    // percent sign with a digit in a template title is not taken for a later place marker.
    return QStringLiteral(
               "Oturum: %1\nŞema sürümü: %2\nSonuç: %3 (%4 şüpheli, %5 gönderildi)\nEklenen şablon: %6\n"
               "Etkin şablon: %7 — %8\nTema: %9\nWebhook: %10\nGörüntü: %11\n")
        .arg(store.sessionLocation())
        .arg(kSessionSchemaVersion)
        .arg(results.size())
        .arg(store.suspectCount())
        .arg(synced)
        .arg(added)
        .arg(active.templateId, active.templateTitle, themeWord(store.themeMode()),
             store.webhookUrl().isEmpty() ? QStringLiteral("yok") : store.webhookUrl(),
             imagesSummary(dataDir));
}

} // namespace

QCoro::Task<int> runSessionCommand(QStringList arguments, const CliConsole& console, QString dataDir) {
    const QString action = arguments.value(0);
    // Export writes CSV unless a format is named.
    std::optional<ExportFormat> format = ExportFormat::csv;
    bool confirmed = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (action == QStringLiteral("export") && argument.startsWith(QStringLiteral("--format"))) {
            // Accepts "--format=json" and "--format json". The second form moves i onto the name,
            // so the loop does not meet it again as an option. If the name is missing, value()
            // gives an empty string instead of reading past the end.
            const QString name = argument.contains(QLatin1Char('=')) ? argument.section(QLatin1Char('='), 1)
                                                                     : arguments.value(++i);
            format = exportFormatFromName(name);
            if (!format) {
                console.error(QStringLiteral("--format csv, json ya da dat olmalı: \"%1\"").arg(name));
                co_return kCliExitBadArguments;
            }
        } else if (action == QStringLiteral("clear") && argument == QStringLiteral("--yes")) {
            confirmed = true;
        } else {
            console.error(QStringLiteral("Bilinmeyen seçenek: %1").arg(argument));
            console.err(kUsage);
            co_return kCliExitBadArguments;
        }
    }
    // Comes after the option loop, so an unknown action followed by an option is reported by that
    // option first.
    if (action != QStringLiteral("info") && action != QStringLiteral("export") &&
        action != QStringLiteral("clear")) {
        console.error(action.isEmpty() ? QStringLiteral("Bir oturum komutu gerekli.")
                                       : QStringLiteral("Bilinmeyen oturum komutu: %1").arg(action));
        console.err(kUsage);
        co_return kCliExitBadArguments;
    }
    if (action == QStringLiteral("clear") && !confirmed) {
        console.error(
            QStringLiteral("Kayıtlı sonuçlar ve görüntüleri silinecek; onaylamak için --yes ekleyin."));
        co_return kCliExitBadArguments;
    }

    SessionOpening opening = openSessionDatabase(dataDir, SessionOpenOptions{.repair = false});
    // Having no session is a failure only for export, which has nothing to write; info and clear
    // end with success.
    if (opening.outcome == SessionOpening::Outcome::absent) {
        console.err(opening.notice + QLatin1Char('\n'));
        co_return action == QStringLiteral("export") ? kCliExitSomeFailed : kCliExitOk;
    }
    // No keeper means the database exists but could not be taken, and the notice says why.
    if (!opening.keeper) {
        console.error(opening.notice);
        co_return kCliExitSomeFailed;
    }
    VelumoStore store;
    // Ownership of the keeper moves to the store, so opening.keeper must not be used afterwards.
    // The store has to be attached before any results are read.
    store.attachSession(std::move(opening.keeper));

    if (action == QStringLiteral("info")) {
        console.out(infoOf(store, dataDir));
        co_return kCliExitOk;
    }
    if (action == QStringLiteral("export")) {
        // format holds a value here, since the loop returned on an unknown name. The temporary
        // exporter lives until the whole awaited expression is done.
        const QByteArray bytes =
            co_await makeResultExporter(*format)->exportResults(store.results(), store.activeTemplate());
        console.writeOut(bytes);
        co_return kCliExitOk;
    }
    // Taken before clearing, because the message below needs the number removed.
    const qsizetype count = store.results().size();
    store.clearResults();
    // clearResults reports nothing directly; a failure is read from the notice on the store.
    if (!store.sessionNotice().isEmpty()) {
        console.error(store.sessionNotice());
        co_return kCliExitSomeFailed;
    }
    console.err(QStringLiteral("Oturum boşaltıldı: %1 sonuç silindi.\n").arg(count));
    co_return kCliExitOk;
}
