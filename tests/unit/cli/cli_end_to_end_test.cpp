// velumo-cli as a program, on a folder of sheets drawn here. The program is copied into a folder of
// its own so that no installed engine is found beside it: the folder is then read by the on-device
// reader, whose answer grid depends only on the image size and the template, so the drawn marks
// have one right reading.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>

namespace {

constexpr int kQuestions = 30; // the default template, "fizik-ktt04": 30 questions, 5 choices
constexpr int kChoices = 5;

// Bubble centres on a 1000 x 1400 sheet that is white to its edges: the paper is found at 2 % .. 98 %
// of each side (x from 20, y from 28, 960 x 1344 flat), and the grid has two columns of 15 rows with
// a 374-pixel column, a 64-pixel row and a 56-pixel bubble pitch.
QPoint bubbleCentre(int question, int choice) {
    // Questions run down a column before the next one starts: 0 to 14 in the first, 15 to 29 in
    // the second. Question 17 with choice 2 is in column 1, row 2, so its centre is x = 20 + 115 +
    // 374 + 60 + 112 + 28 = 709 and y = 28 + 269 + 128 + 32 = 457. The last 28 and 32 are half a
    // bubble pitch and half a row, which move the point to the middle of its cell.
    const int column = question / 15;
    const int row = question % 15;
    return {20 + 115 + column * 374 + 60 + 56 * choice + 28, 28 + 269 + row * 64 + 32};
}

// answers: one letter A-E per question, "-" for a blank.
void drawSheet(const QString& path, const QString& answers) {
    QImage sheet(1000, 1400, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the fill is needed for the bubbles to stand on
    // plain white.
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int q = 0; q < kQuestions; ++q) {
        for (int c = 0; c < kChoices; ++c) {
            // Pen and brush are set again for every outline, because a filled mark of the question
            // before leaves no pen and a dark brush behind.
            painter.setPen(QPen(QColor(150, 150, 150), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(bubbleCentre(q, c), 24, 24);
        }
        // answers must hold at least kQuestions characters, since at() takes no index past the
        // end.
        const QChar letter = answers.at(q);
        if (letter != QLatin1Char('-')) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(20, 20, 20));
            // The letter's distance from A is the choice index: C gives 2, E gives 4. The radius
            // of 21 keeps the mark inside the outline of 24.
            painter.drawEllipse(bubbleCentre(q, letter.unicode() - u'A'), 21, 21);
        }
    }
    painter.end();
    // An ASSERT in a helper returns from the helper alone: a sheet that cannot be saved marks the
    // test as failed, but the calling test runs on.
    ASSERT_TRUE(sheet.save(path, "PNG")) << path.toStdString();
}

// What one run left behind. Standard output stays raw bytes, to be parsed as JSON or searched;
// standard error is decoded from UTF-8 because the expected messages hold Turkish letters.
struct ProgramRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Each test gets a fresh root folder with bin for the program, sinav for the sheets and tmp for
// the cache. The program runs with root as its working directory, so arguments such as sinav or
// sonuc.csv are relative to it, while the tests reach the same files through root.filePath() and
// folder().
class VelumoCliProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath("bin"));
        ASSERT_TRUE(QDir(root.path()).mkpath("sinav"));
        ASSERT_TRUE(QDir(root.path()).mkpath("tmp"));
        program = root.filePath("bin/velumo-cli");
        // QFile::copy carries the permissions over, so the copy can be executed. It refuses a
        // target that exists, which a fresh root rules out.
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELUMO_CLI_PATH), program));
    }

    // Runs the program to its end, so the caller can look at the files it wrote straight after. A
    // program that must be interrupted midway needs a QProcess of its own, as in the test that
    // kills it.
    ProgramRun run(const QStringList& arguments, const QProcessEnvironment& extra = {}) {
        QProcess process;
        process.setWorkingDirectory(root.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The reader's cache images go into the test's own folder.
        environment.insert("TMPDIR", root.filePath("tmp"));
        environment.insert("XDG_CACHE_HOME", root.filePath("tmp"));
        // Inserted last, so a variable given by the test replaces one of the same name inherited
        // or set above; the default is empty and changes nothing.
        environment.insert(extra);
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        // EXPECT, as ASSERT cannot be used in a function that returns a value. The limit of 120000
        // ms is two minutes for the whole run.
        EXPECT_TRUE(process.waitForFinished(120000)) << "velumo-cli did not finish";
        // exitCode() has a meaning only after a normal exit, so a crash becomes -1, which none of
        // the expected codes 0, 1 and 2 can match.
        return ProgramRun{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                          process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
    }

    QString folder(const char* name = "sinav") const { return root.filePath(QString::fromUtf8(name)); }

    // QTemporaryDir deletes the folder with all its contents when the fixture goes, so no test
    // sees the sheets or exports of another.
    QTemporaryDir root;
    QString program;
};

// Both strings are 30 characters long, one per question. The first is BDACE six times, with no
// blank; the second has five blanks, questions 11 to 15 counted from 1, at the foot of the first
// column, which leaves 25 marked.
const QString kFirst = QStringLiteral("BDACEBDACEBDACEBDACEBDACEBDACE");
const QString kSecond = QStringLiteral("AAAAABBBBB-----CCCCCDDDDDEEEEE");

TEST_F(VelumoCliProgram, ScanWritesTheCsvOfTheDrawnSheetsAndNamesTheBrokenFile) {
    drawSheet(folder() + "/01_ali.png", kFirst);
    drawSheet(folder() + "/02_ece.png", kSecond);
    // The .jpg name brings this file into the scan, but its bytes are no picture, so it counts as
    // failed. The text file beside it is in no count: the summary speaks of 3 files, not 4.
    QFile broken(folder() + "/03_bozuk.jpg");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("GIF89a this is no JPEG at all");
    broken.close();
    QFile notes(folder() + "/notlar.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();

    const ProgramRun scan = run({"scan", "sinav", "--out", "sonuc.csv"});
    // One unreadable file is enough for exit code 1, though the other two are read and exported.
    EXPECT_EQ(scan.exitCode, 1) << scan.err.toStdString();
    EXPECT_TRUE(scan.err.contains(QStringLiteral("03_bozuk.jpg: HATA: "))) << scan.err.toStdString();
    EXPECT_TRUE(scan.err.contains(QStringLiteral("Özet: 3 dosya · 2 okundu · 1 hatalı")))
        << scan.err.toStdString();

    QFile csv(root.filePath("sonuc.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The text ends in LF, so split gives one empty piece after it. The size is asserted before
    // the indexes are used, which would otherwise run out of range.
    const QList<QByteArray> lines = csv.readAll().split('\n');
    ASSERT_EQ(lines.size(), 4) << "header, two rows, and the final LF";
    EXPECT_EQ(lines[0], "No,Ogrenci,Kitapcik,Isaretli,Bos,Cevaplar,SureMs");
    EXPECT_TRUE(lines[3].isEmpty());
    // A plain split at commas will do as long as no quoted field holds one; the check for 7
    // columns would show it if one did.
    const QList<QByteArray> first = lines[1].split(',');
    const QList<QByteArray> second = lines[2].split(',');
    ASSERT_EQ(first.size(), 7) << lines[1].toStdString();
    ASSERT_EQ(second.size(), 7) << lines[2].toStdString();
    // Marked and blank counts, and the answers as drawn.
    EXPECT_EQ(first[3], "30");
    EXPECT_EQ(first[4], "0");
    EXPECT_EQ(first[5], "\"" + kFirst.toUtf8() + "\"");
    EXPECT_EQ(second[3], "25");
    EXPECT_EQ(second[4], "5");
    EXPECT_EQ(second[5], "\"" + kSecond.toUtf8() + "\"");
}

// The on-device reader could read these two drawings, so a silent change to it after the engine's
// failure would show as rows in the CSV. That is why the export has to hold its header alone.
TEST_F(VelumoCliProgram, AnEngineThatFailsGivesFailuresNeverAnOnDeviceGrade) {
    drawSheet(folder() + "/01_ali.png", kFirst);
    drawSheet(folder() + "/02_ece.png", kSecond);
    const QString script = root.filePath("engine.json");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // In a raw string \n stays two characters, and it is the JSON parser that makes a line break
    // of it. The fake engine's error text thus has two lines, and the message expected below gives
    // the second, not Traceback.
    file.write(R"({"default": {"stderr": "Traceback\nOSError: No space left on device\n", "exit": 1}})");
    file.close();
    QProcessEnvironment engine;
    engine.insert("VELUMO_ENGINE", QStringLiteral(VELUMO_FAKE_ENGINE_PATH));
    engine.insert("FAKE_ENGINE_SCRIPT", script);

    const ProgramRun scan = run({"scan", "sinav", "--out", "sonuc.csv"}, engine);
    EXPECT_EQ(scan.exitCode, 1) << scan.err.toStdString();
    EXPECT_TRUE(scan.err.contains(
        QStringLiteral("01_ali.png: HATA: Görüntü işleme hatası: OSError: No space left on device")))
        << scan.err.toStdString();
    EXPECT_TRUE(scan.err.contains(QStringLiteral("Özet: 2 dosya · 0 okundu · 2 hatalı")));
    EXPECT_TRUE(scan.err.contains(QStringLiteral("Okunamayan dosyalar: 01_ali.png, 02_ece.png")));
    QFile csv(root.filePath("sonuc.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll(), "No,Ogrenci,Kitapcik,Isaretli,Bos,Cevaplar,SureMs\n") << "no grade invented";
    // AllEntries takes in folders too, and entryList sorts by name unless told otherwise, so the
    // whole list can be compared at once.
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"01_ali.png", "02_ece.png"}))
        << "nothing written into the scanned folder";
}

// With the real engine: a picture holding no answer form is a file not read, with the engine's
// sentence, in a folder scan and in a one-off read alike; the sheet beside it is read and exported.
TEST_F(VelumoCliProgram, APictureWithoutAFormIsNotReadAndSaysSo) {
    QImage white(1000, 1400, QImage::Format_Grayscale8);
    white.fill(255);
    ASSERT_TRUE(white.save(folder() + "/01_bos.png"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELUMO_SAMPLES_DIR "/scan_00005.jpg"), folder() + "/02_form.jpg"));
    QProcessEnvironment engine;
    engine.insert("VELUMO_ENGINE", QStringLiteral(BUBBLESCOPE_PROGRAM));

    const ProgramRun scan = run({"scan", "sinav", "--out", "sonuc.csv"}, engine);
    EXPECT_EQ(scan.exitCode, 1) << scan.err.toStdString();
    EXPECT_TRUE(scan.err.contains(QStringLiteral("01_bos.png: HATA: Görselde cevap formu bulunamadı")))
        << scan.err.toStdString();
    EXPECT_TRUE(scan.err.contains(QStringLiteral("Özet: 2 dosya · 1 okundu · 1 hatalı"))) << scan.err.toStdString();
    EXPECT_TRUE(scan.err.contains(QStringLiteral("Okunamayan dosyalar: 01_bos.png")));
    QFile csv(root.filePath("sonuc.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll().count('\n'), 2) << "the header and the one sheet read";
    const QDir cache(root.filePath("tmp/velumo/omr_cache"));
    // A folder that does not exist would list as empty too, so its presence is asserted first;
    // otherwise the next check would pass without having looked at the cache.
    ASSERT_TRUE(cache.exists());
    EXPECT_TRUE(cache.entryList(QDir::Files).isEmpty())
        << "no image of either sheet is left in the cache";

    const ProgramRun read = run({"read", "sinav/01_bos.png"}, engine);
    EXPECT_EQ(read.exitCode, 1);
    EXPECT_TRUE(read.out.isEmpty()) << "no sheet of blank answers";
    EXPECT_TRUE(read.err.contains(QStringLiteral("sinav/01_bos.png: Görselde cevap formu bulunamadı")))
        << read.err.toStdString();
}

#ifdef Q_OS_LINUX
// The engines a scan started, read from /proc: the children of every thread of the program.
QList<qint64> childrenOf(qint64 pid) {
    // Linux lists children under the thread that started them, so the lists of all threads are
    // joined. A thread that ends between the listing and the open is passed over. The numbers are
    // separated by spaces, with one after the last, hence the check for empty pieces.
    QList<qint64> children;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + "/children"));
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& child : file.readAll().split(' ')) {
                if (!child.trimmed().isEmpty()) {
                    children.append(child.trimmed().toLongLong());
                }
            }
        }
    }
    return children;
}

// Alive and not a zombie waiting to be reaped.
bool running(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // A stat file that cannot be opened means the process is gone.
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray text = stat.readAll();
    // The line reads like "4711 (a) b) S 1": the name in brackets may itself hold spaces and
    // brackets, so the last bracket is looked for, and the state letter stands two places after
    // it. Z is a zombie and X a dead process. With no bracket at all, close is -1 and the answer
    // is false.
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) != "Z" && text.mid(close + 2, 1) != "X";
}

TEST_F(VelumoCliProgram, EnginesEndWithTheProgramWhenItIsKilled) {
    drawSheet(folder() + "/01_ali.png", kFirst);
    drawSheet(folder() + "/02_ece.png", kSecond);
    const QString script = root.filePath("engine.json");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The fake engine sleeps for 60 s, far longer than either polling loop below, which take about
    // 5 s at most, so an engine that is gone by then did not simply finish its work.
    file.write(R"({"default": {"stdout": "{\"status\":\"ok\"}\n", "sleepMs": 60000}})");
    file.close();
    QProcess process;
    process.setWorkingDirectory(root.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CACHE_HOME", root.filePath("tmp"));
    environment.insert("VELUMO_ENGINE", QStringLiteral(VELUMO_FAKE_ENGINE_PATH));
    environment.insert("FAKE_ENGINE_SCRIPT", script);
    process.setProcessEnvironment(environment);
    process.start(program, {"scan", "sinav", "--out", "sonuc.csv"});
    ASSERT_TRUE(process.waitForStarted());
    QList<qint64> engines;
    // The engines start some time after the program does, so the list is read anew every 50 ms, at
    // most 100 times, until both are there.
    for (int i = 0; i < 100 && engines.size() < 2; ++i) {
        QThread::msleep(50);
        engines = childrenOf(process.processId());
    }
    ASSERT_EQ(engines.size(), 2) << "both files are being read";
    process.kill(); // as a crash or an untrappable end would
    ASSERT_TRUE(process.waitForFinished(10000));
    // Starts as true so that the loop looks at least once. The engines get about 5 s to end, since
    // they need not go at the same instant as the program.
    bool anyLeft = true;
    for (int i = 0; i < 100 && anyLeft; ++i) {
        QThread::msleep(50);
        anyLeft = std::any_of(engines.cbegin(), engines.cend(), running);
    }
    EXPECT_FALSE(anyLeft) << "no engine outlives the program";
}
#endif

TEST_F(VelumoCliProgram, JsonToStandardOutputReadAndArgumentErrors) {
    drawSheet(folder() + "/a.png", kFirst);

    // With "-" the export goes to standard output, so any other text printed there would make the
    // parse below throw.
    const ProgramRun scan =
        run({"scan", "sinav", "--format", "json", "--out", "-", "--template", "fizik-ktt04"});
    EXPECT_EQ(scan.exitCode, 0) << scan.err.toStdString();
    const auto package = nlohmann::ordered_json::parse(scan.out.toStdString());
    EXPECT_EQ(package["templateId"], "fizik-ktt04");
    ASSERT_EQ(package["sheets"].size(), 1u);
    EXPECT_EQ(package["sheets"][0]["answersString"], kFirst.toStdString());

    const ProgramRun read = run({"read", "sinav/a.png"});
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    const auto sheet = nlohmann::ordered_json::parse(read.out.toStdString());
    EXPECT_EQ(sheet["answersString"], kFirst.toStdString());
    EXPECT_EQ(sheet["studentNumber"], "10001");

    // A path that is not there and an unknown format both end with 2, not with the 1 of a file
    // that could not be read, and the message has to repeat the argument at fault.
    const ProgramRun missing = run({"read", "sinav/yok.png"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("sinav/yok.png"))) << missing.err.toStdString();

    const ProgramRun bad = run({"scan", "sinav", "--format", "xls"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("xls")));

    const ProgramRun templates = run({"templates"});
    EXPECT_EQ(templates.exitCode, 0);
    EXPECT_TRUE(templates.out.contains("tyt-sr1800"));
}

} // namespace

// A layout file given to scan and read reaches every engine call, as its absolute path; a file that
// is not there is refused before anything is read.
TEST_F(VelumoCliProgram, TheLayoutFileIsPassedToTheEngine) {
    drawSheet(folder() + "/a.png", kFirst);
    QFile layout(root.filePath("form.json"));
    ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
    layout.write("{}");
    layout.close();
    const QString record = root.filePath("calls.jsonl");
    QFile script(root.filePath("engine.json"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // arg() puts the record path in place of %1; the fake engine's calls are read back from that
    // file. Its reply holds two choices, to go with the two letters of the key AB.
    script.write(QStringLiteral(R"({"default": {"stdout": "{\"status\":\"ok\",\"detectedChoices\":[0,1]}"}, "record": "%1"})")
                     .arg(record)
                     .toUtf8());
    script.close();
    QProcessEnvironment engine;
    engine.insert("VELUMO_ENGINE", QStringLiteral(VELUMO_FAKE_ENGINE_PATH));
    engine.insert("FAKE_ENGINE_SCRIPT", script.fileName());

    const ProgramRun read = run({"read", "sinav/a.png", "--key", "AB", "--layout", "form.json"}, engine);
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    const ProgramRun scan =
        run({"scan", "sinav", "--key", "AB", "--layout", "form.json", "--out", "sonuc.csv"}, engine);
    EXPECT_EQ(scan.exitCode, 0) << scan.err.toStdString();
    QFile calls(record);
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    int starts = 0;
    // The record holds one JSON object per line; the piece after the final LF is empty and is
    // skipped, and so are events other than a start.
    for (const QByteArray& line : calls.readAll().split('\n')) {
        if (line.trimmed().isEmpty()) {
            continue;
        }
        const auto call = nlohmann::json::parse(line.toStdString());
        if (call["event"] != "start") {
            continue;
        }
        ++starts;
        const auto& args = call["args"];
        // args is a JSON array in which an option's value is the element after it. The command
        // line gave form.json relative to the working directory, so an absolute path here shows
        // that it was resolved on the way.
        const auto at = std::find(args.begin(), args.end(), "--layout");
        ASSERT_NE(at, args.end()) << call.dump();
        EXPECT_EQ(*(at + 1), QFileInfo(layout).absoluteFilePath().toStdString());
    }
    // One start from read and one from scan, both for a.png. Without this count a record with no
    // starts would pass, as the loop would have checked nothing.
    EXPECT_EQ(starts, 2);

    const ProgramRun missing = run({"read", "sinav/a.png", "--layout", "yok.json"}, engine);
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("Form tanımı dosyası bulunamadı"))) << missing.err.toStdString();
}
