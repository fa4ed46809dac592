// velumo-cli: headless grading with the same sources, scoring and exporters as the screens.

#include "tools/cli/cli_commands.h"
#include "tools/cli/cli_interrupt.h"
#include "tools/cli/engine_bridge_backend.h"

#include <QCoreApplication>
#include <QDateTime>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velumo-cli"));

    // Installed before any work starts; the backend and the command environment then poll the same
    // cliInterruptRequested, so one interrupt reaches both.
    installCliInterruptHandlers();
    EngineBridgeBackend backend(cliInterruptRequested);
    CliEnvironment environment{.console = CliConsole::process(),
                               .backend = &backend,
                               .nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); },
                               .interrupted = cliInterruptRequested};
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    // waitFor blocks until runCli finishes, which keeps the backend on this stack frame alive for
    // as long as the environment points to it.
    return QCoro::waitFor(runCli(arguments, environment));
}
