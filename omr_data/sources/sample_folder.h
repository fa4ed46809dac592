#pragma once
// Where the sample sheets of "Test Klasörü" are: the repository's samples/ folder, beside the program
// or in the source tree the program was built in, found from the program's folder.

#include <QString>
#include <optional>

// The absolute path of the first folder named "samples" that holds a file, looked for in the program's
// folder and up to four folders above it (build/bin/velumo finds the repository's samples/).
// executableDir empty means the running program's folder.
std::optional<QString> findSampleFolder(const QString& executableDir = QString());
