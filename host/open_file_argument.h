#pragma once
// `velumo FILE`: the desktop's "Open with Velumo" on an image or PDF starts the program with that
// file, and the window then opens the single-image screen on it. Without a file the window opens
// as it always does.

#include <QString>
#include <QStringList>
#include <optional>

class QObject;

namespace velumo::host {

// The file to open from the program's arguments (the program's name first, Qt's own options already
// taken out): the first argument that is not an option ("-x", "--x"; after "--" everything is a
// file), a file:// URL as its local path, made absolute against workingDir. None without one.
std::optional<QString> fileToOpen(const QStringList& arguments, const QString& workingDir);

// Asks the application's root to open the file on the single-image screen (its openSingleImage
// function). False when the root has no such function, so older roots simply open as usual.
bool openFileInRoot(QObject* root, const QString& path);

} // namespace velumo::host
