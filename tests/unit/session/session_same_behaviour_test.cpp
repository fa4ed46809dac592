// A store with a kept session behaves exactly as one in memory: the same state and the same
// notifications after every operation.

#include "session_fixtures.h"

#include <QSignalSpy>
#include <functional>

using namespace session_test;

namespace {

// Templates are compared by index, so their order counts as part of the state. The size check is
// an ASSERT: on a mismatch it leaves this helper before the loop could index past the shorter
// list, while the calling test goes on with its next step.
void expectSameState(const VelumoStore& kept, const VelumoStore& plain) {
    ASSERT_EQ(kept.templates().size(), plain.templates().size());
    for (qsizetype i = 0; i < plain.templates().size(); ++i) {
        expectSameTemplate(kept.templates()[i], plain.templates()[i]);
    }
    EXPECT_EQ(kept.activeTemplateId(), plain.activeTemplateId());
    EXPECT_EQ(kept.themeMode(), plain.themeMode());
    EXPECT_EQ(kept.webhookUrl(), plain.webhookUrl());
    EXPECT_EQ(kept.webhookToken(), plain.webhookToken());
    EXPECT_EQ(kept.suspectCount(), plain.suspectCount());
    EXPECT_EQ(kept.totalMarks(), plain.totalMarks());
    EXPECT_EQ(kept.averageProcessingMs(), plain.averageProcessingMs());
    expectSameResults(kept.results(), plain.results());
}

} // namespace

TEST(SessionSameBehaviour, EveryOperationChangesAndNotifiesAsInMemory) {
    // The fields have to stay in declaration order, as designated initializers require. The key
    // holds one entry for each of the three questions, each below the five choices.
    const ExamTemplate custom{.templateId = QStringLiteral("ozel"),
                              .templateTitle = QStringLiteral("Özel"),
                              .questionCount = 3,
                              .choiceCount = 5,
                              .answerKey = {0, 1, 2},
                              .wrongsPerPenalty = 3.0};
    // The steps run in this order on the same two stores, and later ones rely on earlier ones: the
    // edits need r0, r1 and r2 to have been added, and the second clear needs the first to have
    // emptied the results. Repeated and unknown values are there because an operation that changes
    // nothing must also notify alike.
    const struct {
        const char* what;
        std::function<void(VelumoStore&)> operation;
    } steps[] = {
        {"theme to dark", [](VelumoStore& s) { s.setThemeMode(VelumoStore::ThemeMode::dark); }},
        {"theme unchanged", [](VelumoStore& s) { s.setThemeMode(VelumoStore::ThemeMode::dark); }},
        {"unknown template", [](VelumoStore& s) { s.selectTemplate(QStringLiteral("yok")); }},
        {"same template", [](VelumoStore& s) { s.selectTemplate(QStringLiteral("yok")); }},
        {"add template", [&](VelumoStore& s) { s.addTemplate(custom); }},
        {"add result", [](VelumoStore& s) { s.addResult(fullResult(QStringLiteral("r0"), 0)); }},
        {"add batch",
         [](VelumoStore& s) {
             s.addResults({fullResult(QStringLiteral("r1"), 1), fullResult(QStringLiteral("r2"), 2)});
         }},
        {"add empty batch", [](VelumoStore& s) { s.addResults({}); }},
        {"choice edit", [](VelumoStore& s) { s.updateQuestionChoice(QStringLiteral("r1"), 3, 1); }},
        {"blank choice",
         [](VelumoStore& s) { s.updateQuestionChoice(QStringLiteral("r1"), 8, std::nullopt); }},
        {"section edit",
         [](VelumoStore& s) { s.updateSectionQuestionChoice(QStringLiteral("r2"), 2, 0, 3); }},
        {"identity edit",
         [](VelumoStore& s) {
             s.updateSheetMetadata(QStringLiteral("r0"), QStringLiteral(" 77 "), QStringLiteral("Can"),
                                   QStringLiteral(" B "));
         }},
        {"unknown id", [](VelumoStore& s) { s.updateQuestionChoice(QStringLiteral("yok"), 0, 1); }},
        {"webhook",
         [](VelumoStore& s) {
             // The next step passes the same address and token without the surrounding spaces, so
             // a store that trims its input sees no change there.
             s.updateWebhook(QStringLiteral(" https://a.example "), QStringLiteral(" t "));
         }},
        {"webhook again",
         [](VelumoStore& s) { s.updateWebhook(QStringLiteral("https://a.example"), QStringLiteral("t")); }},
        {"clear", [](VelumoStore& s) { s.clearResults(); }},
        {"clear empty", [](VelumoStore& s) { s.clearResults(); }},
    };

    // Declared before the store, so the store is destroyed first and the directory is removed only
    // afterwards.
    QTemporaryDir data;
    auto kept = storeOn(data.path());
    VelumoStore plain;
    // The spies are attached once both stores exist, so signals sent while the kept store was
    // being opened are not counted.
    QSignalSpy keptSpy(kept.get(), &VelumoStore::changed);
    QSignalSpy plainSpy(&plain, &VelumoStore::changed);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.operation(*kept);
        step.operation(plain);
        // The counts are running totals that are not reset between steps. One notification too
        // many or too few therefore fails at its own step and stays visible in the later ones,
        // unless another difference cancels it.
        EXPECT_EQ(keptSpy.count(), plainSpy.count());
        expectSameState(*kept, plain);
    }
    EXPECT_TRUE(kept->sessionNotice().isEmpty()) << kept->sessionNotice().toStdString();
}
