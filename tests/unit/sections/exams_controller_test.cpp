/*
 * Tests the exam list's filter and the making and selecting of templates, each over a fresh store.
 * The controller writes into the store, and the cards it returns reflect the store's templates and
 * the current filter. A set clock makes the ids predictable, and a spy on the store's changed
 * signal counts how often the screen would be told.
 */
#include "exam_filter_rules.h"
#include "exams_controller.h"

#include <QSignalSpy>
#include <QVariantMap>
#include <gtest/gtest.h>

using namespace velumo::exams;

namespace {

TEST(ExamFilterRules, FamiliesUnderEachFilter) {
    struct Case {
        ExamFilter filter;
        bool sekonic, kttTiming, kttFiducial;
    };
    const Case cases[] = {
        {ExamFilter::all, true, true, true},
        {ExamFilter::sekonic, true, false, false},
        {ExamFilter::ktt, false, true, true},
    };
    // The ktt filter covers two form families, timing and fiducial, so it is not a one-to-one
    // match.
    for (const Case& c : cases) {
        EXPECT_EQ(passesExamFilter(c.filter, FormFamily::sekonicTiming), c.sekonic);
        EXPECT_EQ(passesExamFilter(c.filter, FormFamily::kttTiming), c.kttTiming);
        EXPECT_EQ(passesExamFilter(c.filter, FormFamily::kttFiducial), c.kttFiducial);
    }
    EXPECT_EQ(examFilterLabel(ExamFilter::all), "Tümü");
    EXPECT_EQ(examFilterLabel(ExamFilter::sekonic), "Sekonic");
    EXPECT_EQ(examFilterLabel(ExamFilter::ktt), "KTT");
}

// Returns the ids in display order, so a comparison checks the order as well as which cards pass
// the filter.
QStringList cardIds(const ExamsController& controller) {
    QStringList ids;
    for (const QVariant& card : controller.cards()) {
        ids.append(card.toMap().value("templateId").toString());
    }
    return ids;
}

TEST(ExamsController, CreatedTemplateComesFirstActiveAndUnderItsFilter) {
    VelumoStore store;
    ExamsController controller;
    controller.setStore(&store);
    controller.setClock([] { return qint64(1765000000123); });
    QSignalSpy changes(&store, &VelumoStore::changed);

    // The title is trimmed, and the key keeps just its answer letters: spaces, the dash, the x and
    // the tab drop out, leaving A to E and so five questions.
    const QString id = controller.createTemplate("  Deneme  ", "a b-x c\td e", static_cast<int>(FormFamily::kttTiming), 4);
    EXPECT_EQ(id, "tpl-1765000000123");
    // Adding the template and making it active are told as one change.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(store.activeTemplateId(), id);
    const ExamTemplate made = store.templates().first();
    EXPECT_EQ(made.templateId, id);
    EXPECT_EQ(made.templateTitle, "Deneme");
    EXPECT_EQ(made.formFamily, FormFamily::kttTiming);
    EXPECT_EQ(made.questionCount, 5);
    EXPECT_EQ(made.choiceCount, 4);
    // E is beyond four choices: stored as A.
    EXPECT_EQ(made.answerKey, (ChoiceList{0, 1, 2, 3, 0}));
    EXPECT_EQ(made.wrongsPerPenalty, 4.0);

    const QVariantMap first = controller.cards().first().toMap();
    EXPECT_TRUE(first.value("active").toBool());
    EXPECT_EQ(first.value("chips").toStringList(), (QStringList{"A5 Fotokopi", "5 Soru · 4 Şık", "Seçili ✓"}));

    controller.setFilter(static_cast<int>(ExamFilter::ktt));
    // The new template stands before the built-in ones, and the filter keeps that order.
    EXPECT_EQ(cardIds(controller), (QStringList{id, "fizik-ktt04", "lgs-omr97"}));
    controller.setFilter(static_cast<int>(ExamFilter::sekonic));
    EXPECT_EQ(cardIds(controller), (QStringList{"tyt-sr1800"}));
}

TEST(ExamsController, ValuesTheDropDownsCannotGiveFallBackToTheDialogsStart) {
    VelumoStore store;
    ExamsController controller;
    controller.setStore(&store);
    controller.setClock([] { return qint64(7); });
    // Neither family 9 nor 7 choices exists, so the fiducial form and 5 choices are used; an empty
    // key becomes 20 answers of A.
    controller.createTemplate("", "", 9, 7);
    const ExamTemplate made = store.templates().first();
    EXPECT_EQ(made.templateTitle, "Özel Sınav");
    EXPECT_EQ(made.formFamily, FormFamily::kttFiducial);
    EXPECT_EQ(made.choiceCount, 5);
    EXPECT_EQ(made.questionCount, 20);
    EXPECT_EQ(made.answerKey, ChoiceList(20, 0));

    // An unknown filter is ignored rather than read past the segments.
    controller.setFilter(5);
    EXPECT_EQ(controller.filter(), 0);
}

TEST(ExamsController, SelectingTheActiveTemplateDoesNotNotify) {
    VelumoStore store;
    ExamsController controller;
    controller.setStore(&store);
    QSignalSpy changes(&store, &VelumoStore::changed);
    // This template is already active in a new store, so selecting it again must not make the
    // screen redraw.
    controller.select(VelumoStore::defaultActiveTemplateId());
    EXPECT_EQ(changes.count(), 0);
    controller.select("tyt-sr1800");
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(store.activeTemplateId(), "tyt-sr1800");
}

} // namespace
