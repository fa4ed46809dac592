#pragma once
// Whether a file chosen as an exam's form layout is one the engine can read: checked when the user
// chooses it, so that a wrong file is named in the dialog rather than at every sheet of a scan.

#include <QString>

namespace velumo::exams {

struct LayoutFileCheck {
    // Empty when the file is a layout the engine reads (our own layout JSON or an OMRChecker
    // template.json); otherwise the Turkish sentence naming the file and what is wrong with it.
    QString problem;
    // How many questions it prints (its highest question number); -1 when it is no layout.
    int questions = -1;
};
LayoutFileCheck checkLayoutFile(const QString& path);

// checkLayoutFile(path).problem.
QString layoutFileProblem(const QString& path);

// A warning when the answer key asks more questions than the layout prints (the rest would come
// back empty and flagged on every sheet); empty otherwise.
QString layoutKeyMismatch(int layoutQuestions, int keyQuestions);

// The file name shown for a chosen layout (no folders); empty for an empty path.
QString layoutFileDisplayName(const QString& path);

} // namespace velumo::exams
