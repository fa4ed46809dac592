/*
 * Finds the data folder, opens its session and connects the result to the store. A keeper and the
 * token vault are attached together or not at all, while a notice is raised in either case.
 */
#include "app/session/session_start.h"

#include "app/bootstrap/velumo_store.h"
#include "app/session/keychain_token_vault.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace velumo::session {

QString sessionDataDir() {
    const QString chosen = qEnvironmentVariable("VELUMO_DATA_DIR");
    if (!chosen.isEmpty()) {
        return chosen;
    }
    // The folder is named after the program, also when velumo-cli asks: both must find one database.
    const QString ownName = QCoreApplication::applicationName();
    // Qt builds AppDataLocation from the application name, so the name is swapped for this one
    // lookup and put back right after.
    QCoreApplication::setApplicationName(QStringLiteral("Velumo"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCoreApplication::setApplicationName(ownName);
    return folder;
}

SessionOpening::Outcome startSession(VelumoStore& store, const QString& dataDir,
                                     const SessionOpenOptions& options,
                                     std::unique_ptr<IWebhookTokenVault> vault) {
    SessionOpening opening = openSessionDatabase(dataDir, options);
    // Without a keeper the vault is simply destroyed on return, and the store never sees it.
    if (opening.keeper) {
        store.attachSession(std::move(opening.keeper));
        store.attachTokenVault(std::move(vault));
    }
    if (!opening.notice.isEmpty()) {
        store.raiseSessionNotice(opening.notice);
    }
    return opening.outcome;
}

// Default options mean that repair is on, so a damaged file is set aside here.
SessionOpening::Outcome startUserSession(VelumoStore& store) {
    return startSession(store, sessionDataDir(), {}, std::make_unique<KeychainTokenVault>());
}

} // namespace velumo::session
