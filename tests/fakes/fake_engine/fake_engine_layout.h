#pragma once
// A throw-away application folder for tests of the engine bridge: an "app" folder standing for the
// executable's folder, a "work" folder standing for the working folder, and the stand-in engine
// copied into whichever engine place a test chooses, with a script of what it answers.

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <ostream>

class FakeEngineLayout {
public:
    FakeEngineLayout();

    QString root() const { return m_dir.path(); }
    QString appDir() const;
    QString workDir() const;

    // Copies the stand-in to appDir()/relative (default: engine/bubblescope/<engine file name>) and
    // returns its path. The script is written beside it.
    QString installEngine(QStringList relative = {});

    // What every call answers (stdout, stderr, exit, sleepMs), and per input file name overrides.
    void setScript(const nlohmann::json& defaultStep,
                   const nlohmann::json& byInput = nlohmann::json::object());
    // The calls started so far, oldest first: {"input", "args": [...], "cwd", "pythonioencoding"}.
    QList<nlohmann::json> calls() const;
    // Every start and end, in the order they happened: "start <input>" / "end <input>".
    QStringList events() const;

    // A step that prints the lines (joined with "\n") and exits with the code.
    static nlohmann::json answer(const QStringList& lines, int exitCode = 0,
                                 const QString& standardError = {});
    // A step that prints one "ok" object built from the given members.
    static nlohmann::json okAnswer(nlohmann::json members = nlohmann::json::object());

    // Creates a file with the given bytes (folders included) and returns its path.
    QString writeFile(const QString& relative, const QByteArray& bytes) const;

    // Draws a simple answer sheet (white paper with a few filled bubbles on a dark table) as PNG.
    static QString writeSheetImage(const QString& path, int width = 600, int height = 800);

    static QString fakeEngineBinary();
    // Creates the one application object the tests need (a GUI one, for QPdfWriter and QImage),
    // on the offscreen platform unless another is chosen.
    static void ensureApplication();
    static QString engineFileName();

private:
    QTemporaryDir m_dir;
    QString m_enginePath;
};

// Readable QString values in GoogleTest messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
