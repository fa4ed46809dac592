#include "tests/fakes/fake_engine/fake_engine_layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <stdexcept>

namespace {

// Truncating lets a later setScript replace the whole earlier script. A file that cannot be opened
// throws, so a test does not run on with the old answers.
void writeText(const QString& path, const std::string& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    file.write(text.data(), static_cast<qint64>(text.size()));
}

} // namespace

// m_dir is a QTemporaryDir, so both folders and what tests put into them are removed with the
// layout.
FakeEngineLayout::FakeEngineLayout() {
    QDir(m_dir.path()).mkpath(QStringLiteral("app"));
    QDir(m_dir.path()).mkpath(QStringLiteral("work"));
}

QString FakeEngineLayout::appDir() const {
    return QDir(m_dir.path()).filePath(QStringLiteral("app"));
}

QString FakeEngineLayout::workDir() const {
    return QDir(m_dir.path()).filePath(QStringLiteral("work"));
}

QString FakeEngineLayout::fakeEngineBinary() {
    return QStringLiteral(VELUMO_FAKE_ENGINE_PATH);
}

// Qt allows one application object per process, so an existing one is kept, whatever its kind.
void FakeEngineLayout::ensureApplication() {
    if (QCoreApplication::instance()) {
        return;
    }
    // Must come before the constructor below, which loads the platform plugin named by this
    // variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // QGuiApplication keeps a reference to argc and to the argv array, so both have to outlive
    // this function.
    static int argc = 1;
    static char name[] = "velumo-tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tests end with the process, and static destruction order would not be ours.
    new QGuiApplication(argc, argv);
}

QString FakeEngineLayout::engineFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("bubblescope.exe");
#else
    return QStringLiteral("bubblescope");
#endif
}

QString FakeEngineLayout::installEngine(QStringList relative) {
    if (relative.isEmpty()) {
        relative = {QStringLiteral("engine"), QStringLiteral("bubblescope"), engineFileName()};
    }
    const QString path = QDir(appDir()).filePath(relative.join(u'/'));
    QDir().mkpath(QFileInfo(path).path());
    // QFile::copy refuses to overwrite, so a second install at the same place would fail without
    // this.
    QFile::remove(path);
    if (!QFile::copy(fakeEngineBinary(), path)) {
        throw std::runtime_error("cannot copy the fake engine to " + path.toStdString());
    }
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    // The last install wins: setScript writes beside this copy, while a copy installed earlier
    // elsewhere keeps the script it had.
    m_enginePath = path;
    return path;
}

void FakeEngineLayout::setScript(const nlohmann::json& defaultStep, const nlohmann::json& byInput) {
    if (m_enginePath.isEmpty()) {
        throw std::runtime_error("install the fake engine before scripting it");
    }
    // A byInput entry replaces the default step whole: {"exit": 2} for a file prints nothing, even
    // when the default has a stdout. The record path hangs on the root, not on the engine's
    // folder, so copies installed in different places log to one file.
    const nlohmann::json script = {
        {"default", defaultStep},
        {"byInput", byInput},
        {"record", QDir(m_dir.path()).filePath(QStringLiteral("calls.jsonl")).toStdString()}};
    writeText(QDir(QFileInfo(m_enginePath).path()).filePath(QStringLiteral("fake_engine.json")),
              script.dump());
}

namespace {

QList<nlohmann::json> recordedLines(const QString& path) {
    QList<nlohmann::json> lines;
    QFile file(path);
    // Before the first run there is no record file; that reads as an empty list, not as an error.
    if (!file.open(QIODevice::ReadOnly)) {
        return lines;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The engine ends each record with a newline, so the split leaves an empty last piece that
        // the parser would reject.
        if (!line.trimmed().isEmpty()) {
            lines.append(nlohmann::json::parse(line.toStdString()));
        }
    }
    return lines;
}

} // namespace

QList<nlohmann::json> FakeEngineLayout::calls() const {
    QList<nlohmann::json> calls;
    for (const nlohmann::json& line :
         recordedLines(QDir(m_dir.path()).filePath(QStringLiteral("calls.jsonl")))) {
        if (line["event"] == "start") {
            calls.append(line);
        }
    }
    return calls;
}

// Overlapping runs show in the order: "start a", "start b", "end a" means b began before a was
// done.
QStringList FakeEngineLayout::events() const {
    QStringList events;
    for (const nlohmann::json& line :
         recordedLines(QDir(m_dir.path()).filePath(QStringLiteral("calls.jsonl")))) {
        events.append(QString::fromStdString(line["event"].get<std::string>() + " " +
                                             line["input"].get<std::string>()));
    }
    return events;
}

// sleepMs and repeat are left out, so the engine falls back to 0 and 1. The lines "a" and "b"
// print as "a\nb", with no newline after the last.
nlohmann::json FakeEngineLayout::answer(const QStringList& lines, int exitCode,
                                        const QString& standardError) {
    return {{"stdout", lines.join(u'\n').toStdString()},
            {"stderr", standardError.toStdString()},
            {"exit", exitCode}};
}

nlohmann::json FakeEngineLayout::okAnswer(nlohmann::json members) {
    nlohmann::json object = {{"status", "ok"}};
    // update overwrites equal keys, so members may also replace "status". With {"n": 1} the
    // printed line is {"n":1,"status":"ok"}.
    object.update(members);
    return answer({QString::fromStdString(object.dump())});
}

QString FakeEngineLayout::writeFile(const QString& relative, const QByteArray& bytes) const {
    const QString path = QDir(m_dir.path()).filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    file.write(bytes);
    return path;
}

QString FakeEngineLayout::writeSheetImage(const QString& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 40, 40));
    {
        // The inner scope ends the painter before the image is saved.
        QPainter painter(&image);
        const QRect paper(width / 12, height / 16, width * 10 / 12, height * 14 / 16);
        painter.fillRect(paper, Qt::white);
        painter.setBrush(Qt::black);
        // At 600 x 800 the paper is 500 x 700 at (50, 50). Bubbles of radius 10 start at (175,
        // 190) and go down 50 per row and right 50, returning to x = 175 at row 5; the last is at
        // (375, 640).
        for (int row = 0; row < 10; ++row) {
            const int x = paper.left() + paper.width() / 4 + (row % 5) * paper.width() / 10;
            const int y = paper.top() + paper.height() / 5 + row * paper.height() / 14;
            painter.drawEllipse(QPoint(x, y), width / 60, width / 60);
        }
    }
    QDir().mkpath(QFileInfo(path).path());
    if (!image.save(path, "PNG")) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    return path;
}
