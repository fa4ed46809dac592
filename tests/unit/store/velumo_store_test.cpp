/*
 * Exercises the store that holds exam templates, scanned results, the theme and the webhook
 * settings, without an engine or a network. The tests change a store through its setters, then
 * read the new state back and count the changed signals. New templates and results go to the front
 * of their lists, and a lookup of the active template takes the first match, so order matters in
 * many of the expected values. The figures over all results, such as the average time and the
 * number of suspects, are checked against small hand-made sheets.
 */
#include "app/bootstrap/velumo_store.h"
#include "qt_test_printers.h"

#include <QSignalSpy>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Keeps the list order, so comparing the ids checks both the content and the position of the
// entries.
QStringList idsOf(const QList<ExamTemplate>& templates) {
    QStringList ids;
    for (const ExamTemplate& t : templates) {
        ids.append(t.templateId);
    }
    return ids;
}

QStringList idsOf(const QList<OmrSheetResult>& results) {
    QStringList ids;
    for (const OmrSheetResult& r : results) {
        ids.append(r.id);
    }
    return ids;
}

// Joins the key into one string, so that a mismatch prints as readable letters instead of a list
// of optional numbers.
QString keyLetters(const ChoiceList& key) {
    QString letters;
    for (const Choice& choice : key) {
        letters += choiceLetterOrDash(choice);
    }
    return letters;
}

// The booklet is set on purpose: a sheet whose booklet is "-" counts as suspect. Members not named
// here keep their defaults.
OmrSheetResult result(const QString& id, int processingMs = 0) {
    return OmrSheetResult{.id = id,
                          .studentNumber = QStringLiteral("1001"),
                          .booklet = QStringLiteral("A"),
                          .processingMs = processingMs};
}

TEST(VelumoStore, StartsFromTheDefaults) {
    const VelumoStore store;
    EXPECT_EQ(idsOf(store.templates()), (QStringList{"tyt-sr1800", "fizik-ktt04", "lgs-omr97"}));
    EXPECT_EQ(store.activeTemplateId(), QStringLiteral("fizik-ktt04"));
    // The active template is the second in the list, so this also shows that the id is looked up
    // and not just the first entry taken.
    EXPECT_EQ(store.activeTemplate().templateTitle, QStringLiteral("11. Sınıf Fizik KTT-04"));
    EXPECT_TRUE(store.results().isEmpty());
    EXPECT_EQ(store.suspectCount(), 0);
    EXPECT_EQ(store.totalMarks(), 0);
    EXPECT_EQ(store.averageProcessingMs(), 0);
    EXPECT_EQ(store.themeMode(), VelumoStore::ThemeMode::light);
    EXPECT_TRUE(store.webhookUrl().isEmpty());
    EXPECT_TRUE(store.webhookToken().isEmpty());
    EXPECT_FALSE(store.isRescanning(QStringLiteral("anything")));
}

TEST(VelumoStore, BuiltInTemplates) {
    const struct {
        QString id;
        QString title;
        FormFamily family;
        int questions;
        int choices;
        QString paper;
        QString keyLetters;
        double penalty;
    } expected[] = {
        {"tyt-sr1800", "TYT / AYT Genel (SR-1800)", FormFamily::sekonicTiming, 40, 5, "A4 Pembe",
         QStringLiteral("BECAD").repeated(8), 4.0},
        {"fizik-ktt04", "11. Sınıf Fizik KTT-04", FormFamily::kttFiducial, 30, 5, "A5 Fotokopi",
         QStringLiteral("BDACE").repeated(6), 4.0},
        {"lgs-omr97", "LGS Sayısal (OMR-97)", FormFamily::kttTiming, 20, 4, "A5 Turuncu",
         QStringLiteral("BCDA").repeated(5), 3.0},
    };
    const QList<ExamTemplate> templates = VelumoStore().templates();
    // Stops the test here on a wrong size, because the loop below indexes three entries.
    ASSERT_EQ(templates.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const ExamTemplate& t = templates[i];
        const auto& e = expected[i];
        SCOPED_TRACE(e.id.toStdString());
        EXPECT_EQ(t.templateId, e.id);
        EXPECT_EQ(t.templateTitle, e.title);
        EXPECT_EQ(t.formFamily, e.family);
        EXPECT_EQ(t.questionCount, e.questions);
        EXPECT_EQ(t.choiceCount, e.choices);
        EXPECT_EQ(t.paperLabel, e.paper);
        // The repeated patterns cover the whole key: 5 letters × 8 = 40, 5 × 6 = 30 and 4 × 5 = 20
        // questions.
        EXPECT_EQ(keyLetters(t.answerKey), e.keyLetters);
        EXPECT_EQ(t.answerKey.size(), t.questionCount);
        EXPECT_EQ(t.wrongsPerPenalty, e.penalty);
    }
}

// Each operation on a new store, the number of notifications it must give, and the state after it.
TEST(VelumoStore, NotifiesOnceExactlyWhereStateChanges) {
    // The lambda that adds it captures it by reference, so it has to outlive the loop over the
    // cases.
    const ExamTemplate created{.templateId = QStringLiteral("tpl-1"),
                               .templateTitle = QStringLiteral("Deneme")};
    const struct {
        const char* name;
        std::function<void(VelumoStore&)> operation;
        int notifications;
        std::function<void(const VelumoStore&)> check;
    } cases[] = {
        {"theme mode changes", [](VelumoStore& s) { s.setThemeMode(VelumoStore::ThemeMode::dark); }, 1,
         [](const VelumoStore& s) { EXPECT_EQ(s.themeMode(), VelumoStore::ThemeMode::dark); }},
        {"same theme mode", [](VelumoStore& s) { s.setThemeMode(VelumoStore::ThemeMode::light); }, 0,
         [](const VelumoStore& s) { EXPECT_EQ(s.themeMode(), VelumoStore::ThemeMode::light); }},
        {"select another template", [](VelumoStore& s) { s.selectTemplate(QStringLiteral("lgs-omr97")); }, 1,
         [](const VelumoStore& s) { EXPECT_EQ(s.activeTemplate().templateId, QStringLiteral("lgs-omr97")); }},
        {"select an unknown id falls back to the first template",
         [](VelumoStore& s) { s.selectTemplate(QStringLiteral("yok")); }, 1,
         [](const VelumoStore& s) {
             // The unknown id is stored as given; the fallback happens when the template is read.
             // The id and the active template can therefore disagree.
             EXPECT_EQ(s.activeTemplateId(), QStringLiteral("yok"));
             EXPECT_EQ(s.activeTemplate().templateId, QStringLiteral("tyt-sr1800"));
         }},
        {"select the active template",
         [](VelumoStore& s) { s.selectTemplate(QStringLiteral("fizik-ktt04")); }, 0,
         [](const VelumoStore& s) { EXPECT_EQ(s.activeTemplateId(), QStringLiteral("fizik-ktt04")); }},
        {"add a template", [&](VelumoStore& s) { s.addTemplate(created); }, 1,
         [](const VelumoStore& s) {
             EXPECT_EQ(idsOf(s.templates()),
                       (QStringList{"tpl-1", "tyt-sr1800", "fizik-ktt04", "lgs-omr97"}));
             // Adding also selects: the new template is active without a call to selectTemplate.
             EXPECT_EQ(s.activeTemplate().templateTitle, QStringLiteral("Deneme"));
         }},
        {"a duplicate id is added and the new one is found first",
         [](VelumoStore& s) {
             s.addTemplate(ExamTemplate{.templateId = QStringLiteral("lgs-omr97"),
                                        .templateTitle = QStringLiteral("Yeni")});
         },
         1,
         [](const VelumoStore& s) {
             // Ids are not unique in the list. The built-in entry stays, and the new one hides it
             // because it stands before it.
             EXPECT_EQ(s.templates().size(), 4);
             EXPECT_EQ(s.activeTemplate().templateTitle, QStringLiteral("Yeni"));
         }},
        {"add a result", [](VelumoStore& s) { s.addResult(result(QStringLiteral("r0"))); }, 1,
         [](const VelumoStore& s) { EXPECT_EQ(idsOf(s.results()), QStringList{"r0"}); }},
        {"add several results",
         [](VelumoStore& s) {
             // A batch gives one notification for its three results, and they keep their own
             // order.
             s.addResults({result("r1"), result("r2"), result("r3")});
         },
         1,
         [](const VelumoStore& s) {
             EXPECT_EQ(idsOf(s.results()), (QStringList{"r1", "r2", "r3"}));
         }},
        {"add no results", [](VelumoStore& s) { s.addResults({}); }, 0,
         [](const VelumoStore& s) { EXPECT_TRUE(s.results().isEmpty()); }},
        {"update the webhook",
         [](VelumoStore& s) {
             s.updateWebhook(QStringLiteral("  https://x.test/hook \t"), QStringLiteral(" abc "));
         },
         1,
         [](const VelumoStore& s) {
             // Spaces and tabs around both values are trimmed before they are stored.
             EXPECT_EQ(s.webhookUrl(), QStringLiteral("https://x.test/hook"));
             EXPECT_EQ(s.webhookToken(), QStringLiteral("abc"));
         }},
        {"update the webhook with nothing new still notifies",
         [](VelumoStore& s) { s.updateWebhook({}, {}); }, 1,
         [](const VelumoStore& s) { EXPECT_TRUE(s.webhookUrl().isEmpty()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store per case keeps one operation from changing the starting state of the next.
        // "same theme mode", for instance, relies on the light default.
        VelumoStore store;
        // Connected before the operation, so the count covers that operation alone.
        QSignalSpy spy(&store, &VelumoStore::changed);
        c.operation(store);
        EXPECT_EQ(spy.count(), c.notifications);
        c.check(store);
    }
}

TEST(VelumoStore, ListenersSeeTheChangeAndSnapshotsDoNot) {
    VelumoStore store;
    store.addResult(result(QStringLiteral("r0")));
    // These lists are copies by value; later changes to the store must not reach them.
    const QList<ExamTemplate> templatesBefore = store.templates();
    const QList<OmrSheetResult> resultsBefore = store.results();

    QStringList seenByListener;
    // The listener reads the store from inside the signal, so it sees the new values only if the
    // store changes its state before it emits.
    QObject::connect(&store, &VelumoStore::changed, [&] {
        seenByListener = idsOf(store.results());
        seenByListener.prepend(store.activeTemplateId());
    });
    store.addResults({result(QStringLiteral("r1")), result(QStringLiteral("r2"))});
    // The new batch stands before the older r0 and keeps its inner order r1, r2. The active
    // template is still the default one.
    EXPECT_EQ(seenByListener, (QStringList{"fizik-ktt04", "r1", "r2", "r0"}));

    store.addTemplate(ExamTemplate{.templateId = QStringLiteral("tpl-2")});
    EXPECT_EQ(seenByListener.first(), QStringLiteral("tpl-2"));

    EXPECT_EQ(idsOf(templatesBefore), (QStringList{"tyt-sr1800", "fizik-ktt04", "lgs-omr97"}));
    EXPECT_EQ(idsOf(resultsBefore), QStringList{"r0"});
}

TEST(VelumoStore, AverageProcessingMsRoundsHalvesAwayFromZero) {
    // The halves are the telling cases: {1, 2} averages 1.5 and gives 2, and {1, 2, 3, 4} averages
    // 2.5 and gives 3, where rounding to even would give 2. {5, 6, 6, 6} averages 5.75 and gives
    // 6, which rules out cutting off the fraction. An empty list must give 0 and not divide by
    // zero.
    const struct {
        QList<int> times;
        int average;
    } cases[] = {
        {{}, 0},           {{0}, 0},          {{1, 2}, 2},       {{10, 11, 12}, 11}, {{1, 2, 3, 4}, 3},
        {{1, 1, 1, 2}, 1}, {{2, 2, 2, 3}, 2}, {{5, 6, 6, 6}, 6}, {{9999, 1}, 5000},
    };
    for (const auto& c : cases) {
        VelumoStore store;
        QList<OmrSheetResult> results;
        for (int ms : c.times) {
            results.append(result(QStringLiteral("r%1").arg(results.size()), ms));
        }
        store.addResults(results);
        EXPECT_EQ(store.averageProcessingMs(), c.average) << "over " << c.times.size() << " results";
    }
}

TEST(VelumoStore, SuspectCountAndTotalMarks) {
    VelumoStore store;
    // Two marks, since the blank third entry is not one. The booklet is read and there is no
    // strip, so this sheet is not suspect.
    const OmrSheetResult clean{.id = QStringLiteral("clean"),
                               .studentNumber = QStringLiteral("1"),
                               .booklet = QStringLiteral("A"),
                               .detectedChoices = {0, 1, std::nullopt}};
    // No open strip, but the booklet was not read.
    const OmrSheetResult noBooklet =
        clean.copyWith({.booklet = QStringLiteral("-"),
                        .suspectStrips = QList<SuspectStrip>{SuspectStrip{.resolved = true}}});
    // The booklet is read here, so the open strip alone makes the sheet suspect.
    const OmrSheetResult openStrip = clean.copyWith({.suspectStrips = QList<SuspectStrip>{SuspectStrip{}}});
    // Without choices, the marks are correct + wrong.
    const OmrSheetResult figuresOnly{.id = QStringLiteral("figures"),
                                     .studentNumber = QStringLiteral("2"),
                                     .booklet = QStringLiteral("B"),
                                     .correctCount = 3,
                                     .wrongCount = 4,
                                     .blankCount = 5};
    store.addResults({clean, noBooklet, openStrip, figuresOnly});
    // noBooklet and openStrip count, each for a different reason.
    EXPECT_EQ(store.suspectCount(), 2);
    // The first three sheets share the same two marked choices. figuresOnly adds 3 + 4, and its 5
    // blanks are left out.
    EXPECT_EQ(store.totalMarks(), 2 + 2 + 2 + 7);
}

} // namespace
