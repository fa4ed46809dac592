// velumo-cli: headless grading with the same sources, scoring and exporters as the screens.

#include "tools/cli/cli_commands.h"
#include "tools/cli/engine_bridge_backend.h"

#include <QCoreApplication>
#include <QDateTime>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velumo-cli"));

    EngineBridgeBackend backend;
    CliEnvironment environment{.console = CliConsole::process(), .backend = &backend, .nowMs = [] {
                                   return QDateTime::currentMSecsSinceEpoch();
                               }};
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return QCoro::waitFor(runCli(arguments, environment));
}
