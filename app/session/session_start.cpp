#include "app/session/session_start.h"

#include "app/bootstrap/velumo_store.h"
#include "app/session/keychain_token_vault.h"

#include <QStandardPaths>

namespace velumo::session {

QString sessionDataDir() {
    const QString chosen = qEnvironmentVariable("VELUMO_DATA_DIR");
    return chosen.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : chosen;
}

SessionOpening::Outcome startSession(VelumoStore& store, const QString& dataDir, const SessionOpenOptions& options,
                                     std::unique_ptr<IWebhookTokenVault> vault) {
    SessionOpening opening = openSessionDatabase(dataDir, options);
    if (opening.keeper) {
        store.attachSession(std::move(opening.keeper));
        store.attachTokenVault(std::move(vault));
    }
    if (!opening.notice.isEmpty()) {
        store.raiseSessionNotice(opening.notice);
    }
    return opening.outcome;
}

SessionOpening::Outcome startUserSession(VelumoStore& store) {
    return startSession(store, sessionDataDir(), {}, std::make_unique<KeychainTokenVault>());
}

} // namespace velumo::session
