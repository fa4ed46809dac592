/*
 * Routes one command line to the command that carries it out and hands back its exit code. A first
 * word of "session" goes to the session command before general parsing; the rest is parsed into
 * options, and help, the template listing and merge finish without choosing a template. Scan and
 * read share the last stretch: the template is chosen, its notes go out as warnings, then the
 * chosen command takes over.
 */
#include "app/bootstrap/velumo_store.h"
#include "app/session/session_start.h"
#include "tools/cli/cli_commands.h"
#include "tools/cli/cli_session_command.h"
#include "tools/cli/cli_templates.h"

QCoro::Task<int> runCli(QStringList arguments, CliEnvironment& environment) {
    const CliConsole& console = environment.console;
    if (arguments.value(0) == QStringLiteral("session")) {
        co_return co_await runSessionCommand(arguments.mid(1), console, velumo::session::sessionDataDir());
    }
    auto parsed = parseCliArguments(arguments);
    if (const auto* failure = std::get_if<CliArgumentError>(&parsed)) {
        console.error(failure->message);
        console.err(QStringLiteral("Yardım için: velumo-cli --help\n"));
        co_return kCliExitBadArguments;
    }
    const CliOptions options = std::get<CliOptions>(parsed);

    switch (options.command) {
    case CliCommand::help:
        console.out(cliUsage());
        co_return kCliExitOk;
    case CliCommand::templates:
        console.out(
            templatesListing(VelumoStore::builtInTemplates(), VelumoStore::defaultActiveTemplateId()));
        co_return kCliExitOk;
    case CliCommand::merge:
        co_return co_await runMergeCommand(options, environment);
    // Both leave the switch because they need an exam template, which the commands above do not.
    case CliCommand::scan:
    case CliCommand::read:
        break;
    }

    auto chosen = chooseCliTemplate(options, VelumoStore::builtInTemplates(),
                                    VelumoStore::defaultActiveTemplateId(), environment.nowMs());
    if (const auto* failure = std::get_if<CliArgumentError>(&chosen)) {
        console.error(failure->message);
        co_return kCliExitBadArguments;
    }
    // A reference into chosen, which lives in the coroutine frame until the awaited command has
    // finished.
    const CliTemplateChoice& choice = std::get<CliTemplateChoice>(chosen);
    for (const QString& note : choice.notes) {
        console.err(QStringLiteral("Uyarı: ") + note + QLatin1Char('\n'));
    }
    if (options.command == CliCommand::scan) {
        co_return co_await runScanCommand(options, choice.examTemplate, environment);
    }
    co_return co_await runReadCommand(options, choice.examTemplate, environment);
}
