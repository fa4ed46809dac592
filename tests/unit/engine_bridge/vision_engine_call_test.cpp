/*
 * Checks how a call to the vision engine is put together, started, limited and read back. The
 * argument tests and the nesting test call plain functions without a process. The fixture tests
 * install a fake engine, set the script for its next answer, run callVisionEngine() to its end and
 * compare the kind of outcome, often with the sentence shown to the user. The script must be set
 * before the call, and each new script replaces the answer for the calls that follow.
 */
#include "omr_data/sources/engine_bridge/vision_engine_call.h"
#include "omr_domain/entities/omr_json.h"
#include "tests/fakes/fake_engine/fake_engine_layout.h"
#include "tests/support/await_task.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class VisionEngineCallTest : public ::testing::Test {
protected:
    void SetUp() override { FakeEngineLayout::ensureApplication(); }

    // The stand-alone form: the program itself, no leading arguments, and true as the last member.
    // The Python form used further down has the script as its first argument and false there, and
    // the flag's form decides the text of a start failure.
    VisionEngineCommand installed() {
        return VisionEngineCommand{QDir::toNativeSeparators(layout.installEngine()), {}, true};
    }

    // Blocks until the call has finished, with the default limits. The limits test calls
    // callVisionEngine() itself to pass its own.
    VisionEngineOutcome call(const VisionEngineCommand& command, const VisionEngineRequest& request) {
        return test_support::awaitTask(callVisionEngine(command, request, layout.workDir()));
    }

    // The image is only named and not created, because the fake engine answers from its script.
    // The layout path stays empty, so no --layout is sent.
    VisionEngineRequest readRequest() const {
        VisionEngineRequest request;
        request.kind = VisionCallKind::singleRead;
        request.imagePath = QDir(layout.root()).filePath(QStringLiteral("sheet.png"));
        request.outDir = visionCacheDir();
        request.questionCount = 3;
        request.choiceCount = 5;
        return request;
    }

    // googletest builds a new fixture object for each test, so every test starts with its own
    // layout.
    FakeEngineLayout layout;
};

// Gives UTF-8, so results compare directly with the Turkish literals and print readably when a
// test fails.
std::string text(const QString& s) {
    return s.toStdString();
}

} // namespace

TEST(VisionEngineArguments, CornerTextIsClampedWithFiveDigits) {
    EXPECT_EQ(text(visionCornerText(flattenCorners({{-0.1, 0.2}, {1.2, 0.2}, {1, 1}, {0, 1}}))),
              "0.00000,0.20000,1.00000,0.20000,1.00000,1.00000,0.00000,1.00000");
    EXPECT_EQ(text(visionCornerText({0.06, 0.08, 0.94, 0.08, 0.94, 0.92, 0.06, 0.92})),
              "0.06000,0.08000,0.94000,0.08000,0.94000,0.92000,0.06000,0.92000");
    EXPECT_EQ(text(visionCornerText({0.123456, std::nan(""), 0.5, 0.5, 0.5, 0.5, 0.5, 0.5})),
              "0.12346,0.00000,0.50000,0.50000,0.50000,0.50000,0.50000,0.50000");
}

TEST(VisionEngineArguments, EachCallerHasItsOwnColumns) {
    const VisionEngineCommand script{QStringLiteral("python3"), {QStringLiteral("/s/bubblescope.py")}, false};
    // The same quadrilateral as the eight numbers below, so both forms must give the same
    // --corners text.
    const QList<PaperCorner> four = {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}};
    const QList<PaperCorner> three = {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}};
    const QList<double> eight = {0.1, 0.1, 0.9, 0.1, 0.9, 0.9, 0.1, 0.9};
    const QString corners = QStringLiteral("0.10000,0.10000,0.90000,0.10000,0.90000,0.90000,0.10000,0.90000");
    const QStringList io = {QStringLiteral("--input"), QStringLiteral("in.png"), QStringLiteral("--out-dir"),
                            QStringLiteral("out")};
    const QStringList counts = {QStringLiteral("--questions"), QStringLiteral("30"),
                                QStringLiteral("--choices"), QStringLiteral("5")};
    struct Case {
        const char* name;
        VisionCallKind kind;
        // The single-image calls take their corners from this list and the rescan takes them from
        // the flat numbers. A batch read uses neither, even when both are filled.
        QList<PaperCorner> corners;
        QList<double> flat;
        QStringList expected;
    };
    const QStringList detectOnly = {QStringLiteral("--detect-only")};
    const QStringList cornerArgs = {QStringLiteral("--corners"), corners};
    // An incomplete set, three corners or six numbers, is dropped as a whole: the call goes out
    // without --corners and does not fail.
    const Case cases[] = {
        {"detect", VisionCallKind::singleDetect, {}, {}, io + detectOnly},
        {"detect, four corners", VisionCallKind::singleDetect, four, {}, io + cornerArgs + detectOnly},
        {"detect, three corners", VisionCallKind::singleDetect, three, {}, io + detectOnly},
        {"single read", VisionCallKind::singleRead, {}, {}, io + counts},
        {"single read, four corners", VisionCallKind::singleRead, four, {}, io + counts + cornerArgs},
        {"batch read ignores corners", VisionCallKind::batchRead, four, eight, io + counts},
        {"rescan, eight numbers", VisionCallKind::rescanWithCorners, {}, eight, io + counts + cornerArgs},
        {"rescan, six numbers", VisionCallKind::rescanWithCorners, {}, eight.mid(0, 6), io + counts},
    };
    for (const Case& c : cases) {
        VisionEngineRequest request{c.kind, QStringLiteral("in.png"), QStringLiteral("out"), 30, 5, c.corners,
                                    c.flat};
        // Lists are compared in order, so this fixes the position of each option as well as its
        // presence. The layout path has not been set yet at this point.
        EXPECT_EQ(visionEngineArguments(script, request), script.arguments + c.expected) << c.name;
        // The template's layout file goes with every read, never with the paper detection.
        request.layoutPath = QStringLiteral("/formlar/düzen.json");
        const QStringList layout = {QStringLiteral("--layout"), request.layoutPath};
        const QStringList withLayout = visionEngineArguments(script, request);
        if (c.kind == VisionCallKind::singleDetect) {
            EXPECT_EQ(withLayout, script.arguments + c.expected) << c.name;
        } else {
            // The layout pair comes last, after any corners. Cutting off the final two entries
            // must leave exactly the arguments from before.
            EXPECT_EQ(withLayout.mid(0, withLayout.size() - 2), script.arguments + c.expected) << c.name;
            EXPECT_EQ(withLayout.mid(withLayout.size() - 2), layout) << c.name;
        }
    }
}

TEST_F(VisionEngineCallTest, OutputProtocolAndMessages) {
    const VisionEngineCommand command = installed();
    using Kind = VisionEngineOutcome::Kind;
    struct Case {
        const char* name;
        // What the fake engine does: the text for its output streams and its exit code. Some rows
        // write it out, others let answer() build it from output lines, an exit code and error
        // text.
        nlohmann::json step;
        Kind kind;
        const char* message; // the sentence for a failure; empty for ok
    };
    // The exit code is judged first: code 4 fails although the object says "ok", and a silent exit
    // 1 is a failed process and not an empty output. Blank output comes next, then the status. Of
    // several error lines the last one is shown. The message decode_failed is turned into a
    // sentence, other messages pass through unchanged, and a missing one gets a general text.
    const Case cases[] = {
        {"log lines, an empty line and CR LF after the object",
         {{"stdout", "loading model\n\n{\"status\":\"ok\",\"processingMs\":7}\r\n"}, {"exit", 0}},
         Kind::ok,
         ""},
        {"only blank lines", FakeEngineLayout::answer({"", "   ", "\r"}), Kind::emptyOutput,
         "Görüntü işleme çıktısı boş"},
        {"non-zero exit with two stderr lines",
         {{"stdout", ""}, {"stderr", "warming up\nTraceback: bad file\n"}, {"exit", 2}},
         Kind::processFailed,
         "Görüntü işleme hatası: Traceback: bad file"},
        {"non-zero exit, silent",
         {{"exit", 1}},
         Kind::processFailed,
         "Görüntü işleme hatası: bilinmeyen hata"},
        {"non-zero exit wins over an ok object",
         FakeEngineLayout::answer({"{\"status\":\"ok\"}"}, 4, "çöktü"), Kind::processFailed,
         "Görüntü işleme hatası: çöktü"},
        {"decode_failed", FakeEngineLayout::answer({"{\"status\":\"error\",\"message\":\"decode_failed\"}"}),
         Kind::statusNotOk, "Görsel çözümlenemedi"},
        {"another message",
         FakeEngineLayout::answer({"{\"status\":\"error\",\"message\":\"Kağıt bulunamadı\"}"}),
         Kind::statusNotOk, "Kağıt bulunamadı"},
        {"no answer form in the image",
         FakeEngineLayout::answer({"{\"status\":\"no_form\",\"message\":\"Görselde cevap formu bulunamadı\","
                                   "\"paperCorners\":[[0,0],[1,0],[1,1],[0,1]],\"cornersSource\":\"none\"}"}),
         Kind::statusNotOk, "Görselde cevap formu bulunamadı"},
        {"no message", FakeEngineLayout::answer({"{\"status\":\"error\"}"}), Kind::statusNotOk,
         "okuma başarısız"},
        {"no status", FakeEngineLayout::answer({"{\"message\":\"x\"}"}), Kind::statusNotOk, "x"},
    };
    for (const Case& c : cases) {
        layout.setScript(c.step);
        const VisionEngineOutcome outcome = call(command, readRequest());
        EXPECT_EQ(outcome.kind, c.kind) << c.name;
        EXPECT_EQ(text(visionFailureMessage(outcome, command)), c.message) << c.name;
    }
    // The object of the first case really is the last line's.
    layout.setScript(cases[0].step);
    // The default of 0 would show up here if the log line had been taken, or if the object had
    // been lost on the way.
    EXPECT_EQ(call(command, readRequest()).object.value("processingMs", 0), 7);
}

// The images an answer that is not "ok" names are nobody's: they go at once. Only the engine's own
// images in the output folder are touched, never another file the answer happens to name.
TEST_F(VisionEngineCallTest, AFailedAnswerLeavesNoImageItNamesBehind) {
    const VisionEngineCommand command = installed();
    VisionEngineRequest request = readRequest();
    // A folder of the test's own, so the files around the named ones can be checked too.
    request.outDir = QDir(layout.root()).filePath(QStringLiteral("cache"));
    const auto made = [&](const QString& relative) {
        return QDir::toNativeSeparators(layout.writeFile(relative, "jpeg"));
    };
    const QString flat = made(QStringLiteral("cache/bubblescope_flat_1_2_0.jpg"));
    const QString overlay = made(QStringLiteral("cache/bubblescope_overlay_1_2_1.jpg"));
    const QString another = made(QStringLiteral("cache/bubblescope_flat_9_9_0.jpg"));
    // This file and the next each miss one condition: this one is in the output folder under
    // another name, the next has an engine-like name but lies outside. Both must survive.
    const QString notOurs = made(QStringLiteral("cache/sheet.jpg"));
    const QString outside = made(QStringLiteral("bubblescope_src_1_2_2.jpg"));
    const auto answer = [](const char* status, const QString& flatPath, const QString& overlayPath,
                           const QString& previewPath) {
        // dump() without an indent writes a single line, which the reader needs because it takes
        // the last line as the whole object.
        return FakeEngineLayout::answer({QString::fromStdString(
            nlohmann::json{{"status", status},
                           {"message", "Görselde cevap formu bulunamadı"},
                           {"flatImagePath", flatPath.toStdString()},
                           {"overlayImagePath", overlayPath.toStdString()},
                           {"sourcePreviewPath", previewPath.toStdString()}}
                .dump())});
    };

    // The three answers share the same files, so "ok" has to come first: the next answer deletes
    // the two images checked here.
    layout.setScript(answer("ok", flat, overlay, notOurs));
    EXPECT_EQ(call(command, request).kind, VisionEngineOutcome::Kind::ok);
    EXPECT_TRUE(QFile::exists(flat) && QFile::exists(overlay)) << "a reading's images are its result's";

    layout.setScript(answer("no_form", flat, overlay, notOurs));
    EXPECT_EQ(call(command, request).kind, VisionEngineOutcome::Kind::statusNotOk);
    EXPECT_FALSE(QFile::exists(flat));
    EXPECT_FALSE(QFile::exists(overlay));
    EXPECT_TRUE(QFile::exists(another)) << "not named by this answer";
    EXPECT_TRUE(QFile::exists(notOurs)) << "not a name the engine gives its images";

    // The paths are judged one by one. The first is outside the folder and is left alone, the
    // second is still deleted, and the empty preview path does no harm. "error" cleans up just as
    // "no_form" does.
    layout.setScript(answer("error", outside, another, QString()));
    EXPECT_EQ(call(command, request).kind, VisionEngineOutcome::Kind::statusNotOk);
    EXPECT_TRUE(QFile::exists(outside)) << "not in the output folder";
    EXPECT_FALSE(QFile::exists(another));
}

TEST_F(VisionEngineCallTest, MalformedLastLineIsATypeErrorNotAFailedRead) {
    const VisionEngineCommand command = installed();
    for (const char* last : {"{\"status\": \"ok\"", "[1, 2]", "\"ok\"", "{\"status\": 1}"}) {
        // A good object stands on the line before, so the exception shows that the reader does not
        // fall back to an earlier line. The last lines are a cut-off object, an array, a string
        // and a status that is a number.
        layout.setScript(
            FakeEngineLayout::answer({QStringLiteral("{\"status\":\"ok\"}"), QString::fromUtf8(last)}));
        EXPECT_THROW(call(command, readRequest()), OmrJsonTypeError) << last;
    }
    // A message of the wrong type throws as well; it is neither converted to text nor replaced by
    // the general sentence.
    EXPECT_THROW(
        visionFailureMessage({VisionEngineOutcome::Kind::statusNotOk, {{"message", 5}}, {}}, command),
        OmrJsonTypeError);
}

TEST_F(VisionEngineCallTest, EngineStartsDirectlyInTheWorkingFolderWithUtf8Python) {
    const VisionEngineCommand command = installed();
    layout.setScript(FakeEngineLayout::okAnswer());
    VisionEngineRequest request = readRequest();
    // A path with spaces and a shell character stays one argument: no shell is involved.
    request.imagePath = QDir(layout.root()).filePath(QStringLiteral("sınıf 9A; rm.png"));
    ASSERT_EQ(call(command, request).kind, VisionEngineOutcome::Kind::ok);
    const QList<nlohmann::json> calls = layout.calls();
    // An assertion, because calls[0] is read below.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0]["pythonioencoding"], "utf-8");
    // Both sides are made canonical, since a process may report its folder with links resolved
    // while the layout's path still contains them.
    EXPECT_EQ(QDir(QString::fromStdString(calls[0]["cwd"])).canonicalPath(),
              QDir(layout.workDir()).canonicalPath());
    // Entry 0 is --input, so entry 1 is the whole image path, with its spaces and semicolon.
    EXPECT_EQ(calls[0]["args"][1], text(request.imagePath));
}

TEST_F(VisionEngineCallTest, StartFailureTextsForBothForms) {
    // Root may run any file with an execute bit, so the stand-alone failure uses a file without one.
    const QString notExecutable = layout.writeFile(QStringLiteral("app/bubblescope"), "not a program");
    QFile::setPermissions(notExecutable, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const VisionEngineCommand standalone{notExecutable, {}, true};
    const VisionEngineOutcome first = call(standalone, readRequest());
    EXPECT_EQ(first.kind, VisionEngineOutcome::Kind::startFailed);
    EXPECT_EQ(text(visionFailureMessage(first, standalone)), "Optik okuma motoru başlatılamadı.");

    // The interpreter is looked up on the search path; an empty one finds none.
    const QByteArray path = qgetenv("PATH");
    // The working folder exists but the test puts no python3 in it, so the lookup fails whatever
    // the machine has installed.
    qputenv("PATH", QFile::encodeName(layout.workDir()));
    const VisionEngineCommand script{QStringLiteral("python3"), {QStringLiteral("bubblescope.py")}, false};
    const VisionEngineOutcome second = call(script, readRequest());
    // Restored before the checks, so nothing after the call runs with the narrowed path.
    qputenv("PATH", path);
    EXPECT_EQ(second.kind, VisionEngineOutcome::Kind::startFailed);
    // The same kind as above with a different sentence: the command passed in selects the text.
    EXPECT_EQ(text(visionFailureMessage(second, script)),
              "Python bulunamadı. Python 3 + opencv-python kurulu olmalı.");
}

TEST_F(VisionEngineCallTest, AHungOrFloodingEngineIsStoppedAtItsLimits) {
    const VisionEngineCommand command = installed();
    // Small limits keep the test short: 400 ms and 1 MiB (1 << 20 = 1048576 bytes).
    const VisionProcessLimits limits{.timeoutMs = 400, .maxOutputBytes = 1 << 20};
    struct Case {
        const char* name;
        nlohmann::json step;
        VisionEngineOutcome::Kind kind;
        QString message;
    };
    nlohmann::json hung = FakeEngineLayout::okAnswer();
    // Far beyond the 400 ms limit, so only being stopped can end this run early.
    hung["sleepMs"] = 30'000;
    nlohmann::json flood = FakeEngineLayout::answer({QString(1000, u'x')});
    flood["repeat"] = 100'000; // 100 MB
    // The 400 ms limit appears as 1 second and not as 0. The flood runs under the same time limit,
    // so it must pass 1 MiB, after roughly a thousand of its 100,000 repeats, before the time is
    // up.
    const Case cases[] = {
        {"hung", hung, VisionEngineOutcome::Kind::timedOut,
         QStringLiteral("Görüntü işleme 1 saniyede bitmedi; motor durduruldu.")},
        {"flood", flood, VisionEngineOutcome::Kind::outputTooLarge,
         QStringLiteral("Görüntü işleme çıktısı çok büyük; motor durduruldu.")},
    };
    for (const Case& c : cases) {
        layout.setScript(c.step);
        QElapsedTimer clock;
        clock.start();
        const VisionEngineOutcome outcome =
            test_support::awaitTask(callVisionEngine(command, readRequest(), layout.workDir(), limits));
        // Well under the 30 seconds the hung engine sleeps, with ample room for a slow machine.
        EXPECT_LT(clock.elapsed(), 20'000) << c.name << ": ended at the limit, not by itself";
        EXPECT_EQ(outcome.kind, c.kind) << c.name;
        EXPECT_EQ(visionFailureMessage(outcome, command), c.message) << c.name;
        EXPECT_EQ(layout.events().filter(QStringLiteral("end ")).size(), 0) << c.name << ": never finished";
    }
    EXPECT_EQ(VisionProcessLimits().timeoutMs, 180'000);
    // The variable is in seconds and the field in milliseconds: "7" gives 7000. Text that is not a
    // number falls back to the default of 180,000.
    qputenv("VELUMO_ENGINE_TIMEOUT", "7");
    EXPECT_EQ(VisionProcessLimits::fromEnvironment().timeoutMs, 7000);
    qputenv("VELUMO_ENGINE_TIMEOUT", "nonsense");
    EXPECT_EQ(VisionProcessLimits::fromEnvironment().timeoutMs, 180'000);
    // The environment belongs to the whole process, so a value left behind would reach later
    // tests.
    qunsetenv("VELUMO_ENGINE_TIMEOUT");
}

TEST(VisionEngineOutput, NestingIsBoundedBeforeAnyValueIsBuilt) {
    // Depth counts the objects around the innermost value: nested(2) is {"a":{"a":1}}.
    const auto nested = [](int depth) {
        return QString(QStringLiteral("{\"a\":")).repeated(depth) + u'1' + QString(u'}').repeated(depth);
    };
    // The limit itself is still accepted and one level more is refused, which pins the boundary
    // exactly.
    EXPECT_TRUE(lastOutputObject(nested(kMaxVisionJsonDepth)).has_value());
    for (const int depth : {kMaxVisionJsonDepth + 1, 100'000}) {
        EXPECT_THROW(lastOutputObject(nested(depth)), OmrJsonTypeError) << depth;
        // These brackets are never closed, and the caller must still see the same exception type.
        EXPECT_THROW(lastOutputObject(QString(u'[').repeated(depth)), OmrJsonTypeError) << depth;
    }
}
