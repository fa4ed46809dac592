#pragma once
// velumo-cli session info|export|clear: the kept session of the program, over the same database.
//
//   velumo-cli session info                        what is kept and where
//   velumo-cli session export [--format csv|json|dat]
//                                                  the kept results on standard output, with the
//                                                  active template, as the export sheet writes them
//   velumo-cli session clear --yes                 deletes the kept results and their images
// The folder is VELUMO_DATA_DIR or the program's data folder. A database held by a running Velumo is
// left alone (exit 1); a damaged one is reported and left for the program to set aside.

#include "tools/cli/cli_console.h"

#include <QCoro/QCoroTask>
#include <QStringList>

// arguments after "session".
QCoro::Task<int> runSessionCommand(QStringList arguments, const CliConsole& console, QString dataDir);
