#pragma once
// Whether a file chosen as an exam's form layout is one the engine can read: checked when the user
// chooses it, so that a wrong file is named in the dialog rather than at every sheet of a scan.

#include <QString>

namespace velumo::exams {

// Empty when the file at `path` is a layout the engine reads (our own layout JSON or an OMRChecker
// template.json); otherwise the Turkish sentence naming the file and what is wrong with it.
QString layoutFileProblem(const QString& path);

// The file name shown for a chosen layout (no folders); empty for an empty path.
QString layoutFileDisplayName(const QString& path);

} // namespace velumo::exams
