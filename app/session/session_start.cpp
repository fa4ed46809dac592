#include "app/session/session_start.h"

#include "app/bootstrap/velumo_store.h"
#include "app/session/keychain_token_vault.h"

#include <QStandardPaths>

namespace velumo::session {

QString sessionDataDir() {
    const QString chosen = qEnvironmentVariable("VELUMO_DATA_DIR");
    return chosen.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : chosen;
}

SessionOpening::Outcome startSession(VelumoStore& store, const QString& dataDir, const SessionOpenOptions& options) {
    SessionOpening opening = openSessionDatabase(dataDir, options);
    if (opening.keeper) {
        store.attachSession(std::move(opening.keeper));
        // A second program on the same database must not change the first one's token either.
        store.attachTokenVault(std::make_unique<KeychainTokenVault>());
    }
    if (!opening.notice.isEmpty()) {
        store.raiseSessionNotice(opening.notice);
    }
    return opening.outcome;
}

} // namespace velumo::session
