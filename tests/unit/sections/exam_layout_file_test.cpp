// The exam template's layout file: checked when chosen, kept by the template the dialog makes, and
// handed to the engine by the scans of that exam.
#include "exams_controller.h"
#include "layout_file_check.h"
#include "omr_data/sources/engine_bridge/single_image_scan_source.h"
#include "tests/fakes/fake_engine/fake_engine_layout.h"
#include "tests/support/await_task.h"

#include <QCoro/QCoroAsyncGenerator>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace velumo::exams;

namespace {

// An OMRChecker template with one block of four questions.
const QByteArray kTemplate = R"({
  "pageDimensions": [1000, 800], "bubbleDimensions": [20, 20],
  "fieldBlocks": {"Answers": {"fieldType": "QTYPE_MCQ4", "origin": [400, 100], "bubblesGap": 50,
                              "labelsGap": 40, "fieldLabels": ["q1..4"]}}
})";

// Stands in for the file dialog: it hands back whatever answer holds and counts the calls. An
// empty answer means the user cancelled, which is how a new asker starts.
class AnsweringLayoutAsker : public LayoutFileAsker {
public:
    std::optional<QString> answer;
    int asked = 0;
    QCoro::Task<std::optional<QString>> askLayoutFile() override {
        ++asked;
        co_return answer;
    }
};

class ExamLayoutFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeEngineLayout::ensureApplication();
        controller.setStore(&store);
        // A fixed clock makes template ids repeatable, since they are built from it.
        controller.setClock([] { return qint64(1'700'000'000'000); });
    }
    FakeEngineLayout files;
    VelumoStore store;
    ExamsController controller;
};

// Each way a chosen file can be wrong must give its own problem text, from a missing path to valid
// JSON whose fieldBlocks is empty. The path and name are filled in even then, so the dialog can
// say which file it means.
TEST_F(ExamLayoutFileTest, AFileIsCheckedWhenDescribed) {
    struct Case {
        const char* name;
        QString path;
        const char* problemHas; // empty: the file is a layout
    };
    const Case cases[] = {
        {"an OMRChecker template", files.writeFile(QStringLiteral("forms/template.json"), kTemplate), ""},
        {"missing", QDir(files.root()).filePath(QStringLiteral("forms/yok.json")), "bulunamadı"},
        {"a folder", QDir(files.root()).filePath(QStringLiteral("forms")), "bir dosya değil"},
        {"not JSON", files.writeFile(QStringLiteral("forms/notes.json"), "Soru 1: A"), "geçerli bir JSON değil"},
        {"JSON of something else", files.writeFile(QStringLiteral("forms/key.json"), R"({"key": "ABCD"})"),
         "biçimi tanınmadı"},
        {"a layout without bubbles",
         files.writeFile(QStringLiteral("forms/empty.json"), R"({"pageDimensions": [10, 10], "bubbleDimensions": [2, 2],
                                                                  "fieldBlocks": {}})"),
         "fieldBlocks"},
    };
    for (const Case& c : cases) {
        const QVariantMap d = ExamsController::describeLayoutFile(c.path);
        EXPECT_EQ(d.value("path").toString(), c.path) << c.name;
        EXPECT_EQ(d.value("name").toString(), QFileInfo(c.path).fileName()) << c.name;
        const QString problem = d.value("problem").toString();
        // For the good file the problem must be empty; for the others a fragment is enough, so the
        // rest of the wording can change.
        if (std::string(c.problemHas).empty()) {
            EXPECT_TRUE(problem.isEmpty()) << c.name << ": " << problem.toStdString();
        } else {
            EXPECT_FALSE(problem.isEmpty()) << c.name;
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problemHas))) << c.name << ": " << problem.toStdString();
        }
    }
}

// The layout's labels q1..4 give four questions, and a file that cannot be read gives -1. The note
// compares that count with the answers in the key: ABCD and AB fit into four, while ABCDA has a
// fifth that the form has no place for.
TEST_F(ExamLayoutFileTest, AKeyLongerThanTheLayoutIsNoted) {
    const QString layout = files.writeFile(QStringLiteral("template.json"), kTemplate);
    const int questions = ExamsController::describeLayoutFile(layout).value("questions").toInt();
    EXPECT_EQ(questions, 4);
    EXPECT_EQ(ExamsController::describeLayoutFile(files.writeFile(QStringLiteral("x.json"), "{"))
                  .value("questions")
                  .toInt(),
              -1);
    struct Case {
        const char* key;
        bool noted;
    };
    const Case cases[] = {{"ABCD", false}, {"AB", false}, {"ABCDA", true}};
    for (const Case& c : cases) {
        const QString note = ExamsController::layoutKeyNote(questions, QString::fromLatin1(c.key), 4);
        EXPECT_EQ(!note.isEmpty(), c.noted) << c.key << ": " << note.toStdString();
    }
    EXPECT_EQ(ExamsController::layoutKeyNote(4, QStringLiteral("ABCDA"), 4),
              QStringLiteral("Cevap anahtarında 5 soru var, form düzeninde 4: fazlası her kağıtta boş ve "
                             "şüpheli okunur."));
    // A count of -1 must not be compared as a number, or every key would look too long for it.
    EXPECT_TRUE(ExamsController::layoutKeyNote(-1, QStringLiteral("ABCDA"), 4).isEmpty()) << "no layout";
}

// Goes through the three cases of createTemplate: a readable layout is stored by its path, a
// missing one leaves the path empty, and an unreadable one creates no template at all.
TEST_F(ExamLayoutFileTest, TheTemplateKeepsAReadableLayoutAndRefusesAnother) {
    const QString layout = files.writeFile(QStringLiteral("template.json"), kTemplate);
    const QString id = controller.createTemplate(QStringLiteral("Deneme"), QStringLiteral("ABCD"), 2, 4, layout);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(store.activeTemplate().templateId, id);
    EXPECT_EQ(store.activeTemplate().layoutPath, layout);
    // The layout chip shows just the file name, though the template stores the full path.
    EXPECT_EQ(controller.cards().first().toMap().value("chips").toStringList(),
              (QStringList{QStringLiteral("A5 Fotokopi"), QStringLiteral("4 Soru · 4 Şık"),
                           QStringLiteral("Düzen: template.json"), QStringLiteral("Seçili ✓")}));

    // No layout: the template reads its sheets by finding the grids, as before.
    const qsizetype before = store.templates().size();
    // The clock moves on by a millisecond so that the second template gets an id of its own; with
    // the same time both would share one.
    controller.setClock([] { return qint64(1'700'000'000'001); });
    EXPECT_FALSE(controller.createTemplate(QStringLiteral("Düz"), QStringLiteral("AB"), 2, 4).isEmpty());
    EXPECT_TRUE(store.activeTemplate().layoutPath.isEmpty());

    // A file that is no layout is never stored with a template, even if the dialog let it through.
    const QString broken = files.writeFile(QStringLiteral("broken.json"), "{");
    EXPECT_TRUE(controller.createTemplate(QStringLiteral("Bozuk"), QStringLiteral("AB"), 2, 4, broken).isEmpty());
    // One more than before is the template without a layout; the refused one returned an empty id
    // and added nothing.
    EXPECT_EQ(store.templates().size(), before + 1);
}

// A cancelled dialog gives no signal, while a bad file does give one, with its problem filled in,
// so the dialog can show what is wrong.
TEST_F(ExamLayoutFileTest, PickingAFileDescribesItAndCancellingSaysNothing) {
    AnsweringLayoutAsker asker;
    controller.setLayoutFileAsker(&asker);
    QSignalSpy chosen(&controller, &ExamsController::layoutFileChosen);

    // pickLayoutFile hands nothing back to wait on; its outcome shows as a signal. Events are run
    // once before checking that none came.
    controller.pickLayoutFile();
    QCoreApplication::processEvents();
    EXPECT_EQ(asker.asked, 1);
    EXPECT_EQ(chosen.count(), 0) << "cancelled";

    // An empty array is valid JSON but no layout, so it gets past the parser and fails on its
    // form.
    asker.answer = files.writeFile(QStringLiteral("bad.json"), "[]");
    controller.pickLayoutFile();
    QTRY_COMPARE(chosen.count(), 1);
    const QVariantMap d = chosen.takeFirst().at(0).toMap();
    EXPECT_EQ(d.value("name").toString(), QStringLiteral("bad.json"));
    EXPECT_FALSE(d.value("problem").toString().isEmpty()) << "checked when chosen";
}

// The exam made in the dialog is the active one; both scans of it pass its layout to the engine.
TEST_F(ExamLayoutFileTest, ScansOfTheExamHandTheLayoutToTheEngine) {
    // The layout is kept in forms and the sheet in sheets, so the folder scan below finds the
    // picture alone.
    const QString layout = files.writeFile(QStringLiteral("forms/template.json"), kTemplate);
    ASSERT_FALSE(controller.createTemplate(QStringLiteral("Deneme"), QStringLiteral("ABCD"), 2, 4, layout).isEmpty());
    const ExamTemplate exam = store.activeTemplate();
    files.installEngine();
    // The fake engine gives both scans the same good answer; what matters is the command line it
    // records.
    files.setScript(FakeEngineLayout::okAnswer({{"detectedChoices", {0, 1, 2, 3}}}));
    const QString sheet = FakeEngineLayout::writeSheetImage(QDir(files.root()).filePath(QStringLiteral("sheets/s1.png")));
    const VisionEngineResolver resolver(files.appDir(), files.workDir());

    const SingleImageScanSource single(resolver);
    test_support::awaitTask(single.readSheet(std::nullopt, sheet, QString(), exam));

    const BatchFolderScannerSource batch(resolver, 2, 1);
    // The lambda is a coroutine that uses its captures after it suspends, so it is kept in a named
    // variable that outlives the task. It reads the stream to the end and counts the reports, one
    // for the single sheet in the folder.
    auto scanFolder = [&]() -> QCoro::Task<int> {
        int reports = 0;
        QCoro::AsyncGenerator<BatchScanFileProgress> stream = batch.scanFolder(QFileInfo(sheet).path(), exam);
        for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
            ++reports;
        }
        co_return reports;
    };
    EXPECT_EQ(test_support::awaitTask(scanFolder()), 1);

    const QList<nlohmann::json> calls = files.calls();
    // One call comes from the single read and one from the folder scan; the loop then holds both
    // to the same rule.
    ASSERT_EQ(calls.size(), 2);
    for (const nlohmann::json& call : calls) {
        QStringList args;
        for (const auto& a : call["args"]) {
            args << QString::fromStdString(a.get<std::string>());
        }
        // The path has to be the argument right after the flag. Both bounds are asserted before
        // indexing, so a missing flag or value ends the test with a failure instead of reading
        // outside the list.
        const qsizetype at = args.indexOf(QStringLiteral("--layout"));
        ASSERT_GE(at, 0) << call.dump();
        ASSERT_LT(at + 1, args.size());
        EXPECT_EQ(args[at + 1], layout);
    }
}

} // namespace
