#pragma once
// Everything a velumo-cli command talks to, so that tests can put their own in place.

#include "omr_domain/ports/omr_ports.h"
#include "tools/cli/cli_backend.h"
#include "tools/cli/cli_console.h"

#include <QtGlobal>
#include <functional>
#include <memory>

struct CliEnvironment {
    CliConsole console;
    CliScanBackend* backend = nullptr;
    // Makes the webhook connector for (url, token); by default a RestWebhookConnector.
    std::function<std::unique_ptr<IRemoteServiceConnector>(const QString& url, const QString& token)>
        connectorFor;
    // Milliseconds since the epoch, for the id of an ad-hoc template.
    std::function<qint64()> nowMs;
    // True once the user asked the scan to stop (Ctrl-C); none = never.
    std::function<bool()> interrupted;
};

// Exit statuses.
inline constexpr int kCliExitOk = 0;
inline constexpr int kCliExitSomeFailed = 1;
inline constexpr int kCliExitBadArguments = 2;
