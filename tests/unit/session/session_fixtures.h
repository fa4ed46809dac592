/*
 * Builds filled-in results, checks results and templates with GoogleTest expectations, and opens a
 * store on a given folder. A typical test adds what fullResult returns to a store from storeOn,
 * destroys that store, opens a second one on the same folder and hands both result lists to
 * expectSameResults. The comparisons return nothing and report through GoogleTest, so a mismatch
 * marks the test as failed but the caller runs on. The functions share no state; what links two
 * stores is the data folder alone.
 */
#pragma once
// Values and folders shared by the session tests: results with every field set, a field-by-field
// comparison (no equality is defined on the domain values) and a store opened on a data folder.

#include "app/bootstrap/velumo_store.h"
#include "app/session/session_opening.h"
#include "app/session/session_start.h"
#include "qt_test_printers.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace session_test {

// A result with every optional field set, sections, open and resolved strips and identity fields;
// n varies the numbers so that results differ.
inline OmrSheetResult fullResult(const QString& id, int n = 0) {
    // The initialisers must follow the order in which the struct declares its fields, as C++20
    // demands. The patch needs its explicit length because its first byte is zero and would
    // otherwise end it at once. Thirds, as in 6.5 + 1 / 3.0 for n = 1, have no exact binary form,
    // so a store that rounds is noticed. The sheet's ten choices are the two sections' five and
    // five joined, and n % 10 keeps the identity number at eleven characters. The counts add up to
    // ten only for n = 0; they are sample values, not computed from the choices.
    return OmrSheetResult{.id = id,
                          .studentNumber = QStringLiteral("10%1").arg(n),
                          .studentName = QStringLiteral("Ayşe Yılmaz %1").arg(n),
                          .booklet = QStringLiteral("B"),
                          .correctCount = 7 + n,
                          .wrongCount = 2,
                          .blankCount = 1,
                          .netScore = 6.5 + n / 3.0,
                          .processingMs = 120 + n,
                          .suspectStrips = {SuspectStrip{.questionIndex = 3,
                                                         .patch = QByteArray("\x00\x7f\xff grey", 9),
                                                         .kind = SuspectKind::doubleMark,
                                                         .choices = {0, 2},
                                                         .levels = {0.81, 0.77, 0.1}},
                                            SuspectStrip{.questionIndex = 8,
                                                         .resolvedChoice = 4,
                                                         .resolved = true,
                                                         .kind = SuspectKind::faintSecond,
                                                         .choices = {4}}},
                          .synced = n % 2 == 1,
                          .imagePath = QStringLiteral("/nowhere/kağıt %1.jpg").arg(n),
                          .flatImagePath = QStringLiteral("/nowhere/flat_%1.jpg").arg(n),
                          .overlayImagePath = std::nullopt,
                          .sections = {OmrSectionResult{.sectionIndex = 0,
                                                        .name = QStringLiteral("Türkçe"),
                                                        .questionCount = 5,
                                                        .choiceCount = 5,
                                                        .detectedChoices = {0, 1, std::nullopt, 3, 4}},
                                       OmrSectionResult{.sectionIndex = 2,
                                                        .name = QStringLiteral("Fen"),
                                                        .questionCount = 5,
                                                        .choiceCount = 5,
                                                        .detectedChoices = {4, 4, 2, std::nullopt, 0}}},
                          .detectedChoices = {0, 1, std::nullopt, 3, 4, 4, 4, 2, std::nullopt, 0},
                          .answerKey = {0, 1, 2, 3, 4, 4, 3, 2, 1, 0},
                          .choiceCount = 5,
                          .engineNote = QStringLiteral("bubblescope OpenCV"),
                          .paperCorners = QList<double>{0.01, 0.02, 0.98, 0.03, 0.97, 0.99, 0.0, 1.0 / 3.0},
                          .cornersSource = QStringLiteral("manual"),
                          .tcKimlikNo = QStringLiteral("1234567890%1").arg(n % 10),
                          .qrCode = QString(),
                          .detectedFields = {OmrDetectedField{.kind = QStringLiteral("studentNumber"),
                                                              .label = QStringLiteral("Öğrenci No"),
                                                              .value = QStringLiteral("10%1").arg(n),
                                                              .columns = 4,
                                                              .rows = 10,
                                                              .markedCount = 4,
                                                              .suspectColumns = {2}}}};
}

// NaN is unequal to itself, so a plain EXPECT_EQ would fail for a NaN that came back correctly;
// two NaNs count as the same here and one alone is a failure.
inline void expectSameDouble(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) {
        EXPECT_TRUE(std::isnan(a) && std::isnan(b)) << a << " vs " << b;
    } else {
        // Exact on purpose, with no tolerance: a stored number has to come back to the last bit.
        // Infinities of the same sign compare equal.
        EXPECT_EQ(a, b);
    }
}

// A field added to ExamTemplate has to be added here as well, or its loss in storage goes
// unnoticed.
inline void expectSameTemplate(const ExamTemplate& a, const ExamTemplate& b) {
    EXPECT_EQ(a.templateId, b.templateId);
    EXPECT_EQ(a.templateTitle, b.templateTitle);
    EXPECT_EQ(a.formFamily, b.formFamily);
    EXPECT_EQ(a.questionCount, b.questionCount);
    EXPECT_EQ(a.choiceCount, b.choiceCount);
    EXPECT_EQ(a.paperLabel, b.paperLabel);
    EXPECT_EQ(a.answerKey, b.answerKey);
    expectSameDouble(a.wrongsPerPenalty, b.wrongsPerPenalty);
    EXPECT_EQ(a.layoutPath, b.layoutPath);
}

// The same holds for a new field of a result, a strip, a section or a detected field: it is
// checked only once it has a line here.
inline void expectSameResult(const OmrSheetResult& a, const OmrSheetResult& b) {
    // Puts the result's id into each failure message below, since the failing line is the same for
    // whichever result is being compared.
    SCOPED_TRACE(a.id.toStdString());
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.studentNumber, b.studentNumber);
    EXPECT_EQ(a.studentName, b.studentName);
    EXPECT_EQ(a.booklet, b.booklet);
    EXPECT_EQ(a.correctCount, b.correctCount);
    EXPECT_EQ(a.wrongCount, b.wrongCount);
    EXPECT_EQ(a.blankCount, b.blankCount);
    expectSameDouble(a.netScore, b.netScore);
    EXPECT_EQ(a.processingMs, b.processingMs);
    // ASSERT leaves this function when the sizes differ, so the loop never indexes past the end of
    // b. The fields further down then go unchecked for this result, while the caller continues
    // with the next one.
    ASSERT_EQ(a.suspectStrips.size(), b.suspectStrips.size());
    for (qsizetype i = 0; i < a.suspectStrips.size(); ++i) {
        const SuspectStrip& x = a.suspectStrips[i];
        const SuspectStrip& y = b.suspectStrips[i];
        EXPECT_EQ(x.questionIndex, y.questionIndex);
        EXPECT_EQ(x.patch, y.patch);
        EXPECT_EQ(x.resolvedChoice, y.resolvedChoice);
        EXPECT_EQ(x.resolved, y.resolved);
        EXPECT_EQ(x.kind, y.kind);
        EXPECT_EQ(x.choices, y.choices);
        // List equality compares the doubles with ==, so unlike netScore a NaN in here would count
        // as a difference. The same goes for paperCorners.
        EXPECT_EQ(x.levels, y.levels);
    }
    EXPECT_EQ(a.synced, b.synced);
    EXPECT_EQ(a.imagePath, b.imagePath);
    EXPECT_EQ(a.flatImagePath, b.flatImagePath);
    // Optional equality keeps an absent path apart from a path that is set but empty.
    EXPECT_EQ(a.overlayImagePath, b.overlayImagePath);
    ASSERT_EQ(a.sections.size(), b.sections.size());
    for (qsizetype i = 0; i < a.sections.size(); ++i) {
        EXPECT_EQ(a.sections[i].sectionIndex, b.sections[i].sectionIndex);
        EXPECT_EQ(a.sections[i].name, b.sections[i].name);
        EXPECT_EQ(a.sections[i].questionCount, b.sections[i].questionCount);
        EXPECT_EQ(a.sections[i].choiceCount, b.sections[i].choiceCount);
        EXPECT_EQ(a.sections[i].detectedChoices, b.sections[i].detectedChoices);
    }
    EXPECT_EQ(a.detectedChoices, b.detectedChoices);
    EXPECT_EQ(a.answerKey, b.answerKey);
    EXPECT_EQ(a.choiceCount, b.choiceCount);
    EXPECT_EQ(a.engineNote, b.engineNote);
    EXPECT_EQ(a.paperCorners, b.paperCorners);
    EXPECT_EQ(a.cornersSource, b.cornersSource);
    EXPECT_EQ(a.tcKimlikNo, b.tcKimlikNo);
    EXPECT_EQ(a.qrCode, b.qrCode);
    ASSERT_EQ(a.detectedFields.size(), b.detectedFields.size());
    for (qsizetype i = 0; i < a.detectedFields.size(); ++i) {
        const OmrDetectedField& x = a.detectedFields[i];
        const OmrDetectedField& y = b.detectedFields[i];
        EXPECT_EQ(x.kind, y.kind);
        EXPECT_EQ(x.label, y.label);
        EXPECT_EQ(x.value, y.value);
        EXPECT_EQ(x.columns, y.columns);
        EXPECT_EQ(x.rows, y.rows);
        EXPECT_EQ(x.markedCount, y.markedCount);
        EXPECT_EQ(x.suspectColumns, y.suspectColumns);
    }
}

// Results are paired by position, not by id, so the same results in another order fail.
inline void expectSameResults(const QList<OmrSheetResult>& a, const QList<OmrSheetResult>& b) {
    // Guards b[i] below; with lists of different length no single result is compared.
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        expectSameResult(a[i], b[i]);
    }
}

// A store that keeps its session in dataDir, with the given vault (none: the token stays in memory).
inline std::unique_ptr<VelumoStore> storeOn(const QString& dataDir,
                                            SessionOpening::Outcome* outcome = nullptr,
                                            const SessionOpenOptions& options = {},
                                            std::unique_ptr<IWebhookTokenVault> vault = nullptr) {
    // Held by pointer so that a test can end the store's life with a scope and then open another
    // one on the same folder.
    auto store = std::make_unique<VelumoStore>();
    // The vault is handed over here, so a test that wants to look at the stored token afterwards
    // has to keep that storage outside the vault.
    const SessionOpening::Outcome how =
        velumo::session::startSession(*store, dataDir, options, std::move(vault));
    // The outcome is passed on and not checked, so a test that depends on how the session opened
    // has to ask for it.
    if (outcome) {
        *outcome = how;
    }
    return store;
}

} // namespace session_test
