#pragma once
// Starting a store on the kept session of a data folder: the program's start (and a test that asks
// for it) opens the database, rebuilds the store from it and tells the user what went wrong, if
// anything. Without this the store stays in memory with its defaults.

#include "app/session/session_opening.h"

#include <QString>

class VelumoStore;

namespace velumo::session {

// VELUMO_DATA_DIR when set (tests and portable installs), otherwise the per-user application data
// folder (QStandardPaths::AppDataLocation).
QString sessionDataDir();

// Opens the data folder's session, attaches it to the store and raises the opening's notice. The
// vault (none: the token stays in memory) is attached only with the session: a second program on a
// locked database must not change the first one's token either. Returns how the opening went.
SessionOpening::Outcome startSession(VelumoStore& store, const QString& dataDir,
                                     const SessionOpenOptions& options,
                                     std::unique_ptr<IWebhookTokenVault> vault);

// The program's start: the data folder of sessionDataDir(), the token in the system's key store.
SessionOpening::Outcome startUserSession(VelumoStore& store);

} // namespace velumo::session
