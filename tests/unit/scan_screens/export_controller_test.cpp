/*
 * Checks ExportController for writing result files and for sending results to a web service,
 * without a real dialog or network. PresetDialogs answers the save question with a temporary
 * folder, and a factory set on the store supplies a fake connector. Both actions are coroutines,
 * so each is awaited before its returned path or message is compared.
 */
#include "app/features/export/export_controller.h"
#include "app/features/scan/scan_dialogs.h"
#include "tests/support/await_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives a fixed answer to every send. The task finishes without waiting for anything, so both
// outcomes can be tested at once.
class FakeConnector final : public IRemoteServiceConnector {
public:
    explicit FakeConnector(bool answer) : m_answer(answer) {}
    QCoro::Task<bool> sendResults(QList<OmrSheetResult>, ExamTemplate) override { co_return m_answer; }

private:
    bool m_answer;
};

class ExportControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::ensureCoreApplication();
        dialogs.m_saveFolder = dir.path();
        // The controller gets plain pointers to the store and the dialogs, which are declared
        // before it and so outlive it.
        controller.setStore(&store);
        controller.setPresetDialogs(&dialogs);
    }
    QTemporaryDir dir;
    VelumoStore store;
    PresetDialogs dialogs;
    ExportController controller;
};

} // namespace

TEST_F(ExportControllerTest, EveryFormatIsWrittenEvenWithoutResults) {
    EXPECT_EQ(controller.countLabel(), QStringLiteral("0 Kayıt"));
    store.selectTemplate(QStringLiteral("fizik-ktt04"));
    // The file name joins the chosen template's id and the format, as in velumo_fizik-ktt04.csv,
    // so the template has to be selected before this loop.
    for (const char* format : {"csv", "json", "dat"}) {
        const auto path = test_support::awaitTask(controller.exportWith(QString::fromLatin1(format)));
        ASSERT_TRUE(path) << format;
        EXPECT_EQ(QFileInfo(*path).fileName(), QStringLiteral("velumo_fizik-ktt04.") + format);
        EXPECT_TRUE(QFile::exists(*path));
    }
    QFile csv(dir.filePath(QStringLiteral("velumo_fizik-ktt04.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_FALSE(csv.readAll().isEmpty()) << "the CSV header is written for an empty list";
    EXPECT_EQ(ExportController::savedText(QStringLiteral("/x/y.csv")), QStringLiteral("Kaydedildi: /x/y.csv"));

    // An empty folder stands for a closed dialog, and the export then returns no path at all.
    dialogs.m_saveFolder.clear(); // cancelled
    EXPECT_EQ(test_support::awaitTask(controller.exportWith(QStringLiteral("csv"))), std::nullopt);
}

TEST_F(ExportControllerTest, TheWebhookSendSaysWhatHappened) {
    // Has to run before updateWebhook: without an address the user is sent to the settings and no
    // connector is needed.
    EXPECT_EQ(test_support::awaitTask(controller.triggerWebhookSync()),
              QStringLiteral("Önce Ayarlar > REST Webhook adresini tanımlayın."));
    store.updateWebhook(QStringLiteral("https://okul.example/omr"), QString());
    OmrSheetResult r;
    r.id = QStringLiteral("r");
    store.addResult(r);
    for (const bool accepted : {true, false}) {
        // The factory is replaced on each pass, and accepted is captured by value so the stored
        // function does not depend on the loop variable.
        store.setWebhookConnectorFactory([accepted](const QString&, const QString&) {
            return std::make_unique<FakeConnector>(accepted);
        });
        EXPECT_EQ(test_support::awaitTask(controller.triggerWebhookSync()),
                  accepted ? QStringLiteral("Sonuçlar servise gönderildi ✓") : QStringLiteral("Servise gönderim başarısız"));
    }
}
