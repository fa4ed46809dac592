#pragma once
// Fills the store with real readings: every sheet of a folder read by the same scanner the batch
// screen uses (the real engine where one is installed), for pictures of screens that show results.

#include <QString>

class VelumoStore;

namespace velumo::tools {

// Reads `folder` against the store's active template and adds every sheet that read to the store in
// one batch. Returns the number added; -1 with a Turkish message in `error` when the folder holds no
// sheet or the scan could not finish within `timeoutMs`.
int fillStoreFromFolder(VelumoStore& store, const QString& folder, QString* error, int timeoutMs = 120000);

} // namespace velumo::tools
