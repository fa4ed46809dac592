// The session record holds every field of a result and a template, and a damaged record is refused
// rather than read as something else.

#include "app/session/session_record_codec.h"
#include "session_fixtures.h"

#include <limits>

using namespace session_test;

TEST(SessionRecordCodec, EveryResultFieldComesBack) {
    // Only the id is set, so this one covers the default values and the absent optionals.
    OmrSheetResult bare;
    bare.id = QStringLiteral("bare");
    // JSON has no number for infinity or NaN, so these two results need a form of their own in the
    // record.
    OmrSheetResult infinite = fullResult(QStringLiteral("inf"), 5);
    infinite.netScore = -std::numeric_limits<double>::infinity();
    OmrSheetResult notANumber = fullResult(QStringLiteral("nan"), 6);
    notANumber.netScore = std::numeric_limits<double>::quiet_NaN();
    // Fields that are set but empty, which must not come back as something else.
    OmrSheetResult emptyTexts = fullResult(QStringLiteral("empty"), 7);
    emptyTexts.tcKimlikNo = QString();
    emptyTexts.flatImagePath = QString();
    emptyTexts.paperCorners = QList<double>{};

    for (const OmrSheetResult& result :
         {fullResult(QStringLiteral("full"), 1), bare, infinite, notANumber, emptyTexts}) {
        // Encoded and decoded in one step: the expectation is on the pair of functions, not on the
        // text between them.
        const OmrSheetResult back = resultFromSessionRecord(sessionRecordOf(result));
        expectSameResult(back, result);
    }
    // States the expected value outright, sign included, instead of comparing with the input.
    EXPECT_EQ(resultFromSessionRecord(sessionRecordOf(infinite)).netScore,
              -std::numeric_limits<double>::infinity());
}

TEST(SessionRecordCodec, EveryTemplateFieldComesBack) {
    // Has an unanswered place in the key, a fractional penalty and letters outside ASCII in the
    // texts and the path, each of which could be lost in the encoding.
    const ExamTemplate t{.templateId = QStringLiteral("özel"),
                         .templateTitle = QStringLiteral("Şablon — 1"),
                         .formFamily = FormFamily::kttFiducial,
                         .questionCount = 3,
                         .choiceCount = 4,
                         .paperLabel = QStringLiteral("A4"),
                         .answerKey = {0, std::nullopt, 3},
                         .wrongsPerPenalty = 2.5,
                         .layoutPath = QStringLiteral("/sınav/formlar/template.json")};
    expectSameTemplate(templateFromSessionRecord(sessionRecordOf(t)), t);
}

TEST(SessionRecordCodec, TemplatesStoredBeforeLayoutFilesStillLoad) {
    // A record with every field but layoutPath. Its absence alone is accepted and read as an empty
    // path.
    const ExamTemplate old = templateFromSessionRecord(
        R"({"templateId":"eski","templateTitle":"Eski","formFamily":0,"questionCount":2,"choiceCount":5,)"
        R"("paperLabel":"A4","answerKey":[0,1],"wrongsPerPenalty":4.0})");
    EXPECT_EQ(old.templateId, QStringLiteral("eski"));
    EXPECT_EQ(old.questionCount, 2);
    EXPECT_TRUE(old.layoutPath.isEmpty());
    // A layout path of another type is a damaged record, not an empty one.
    EXPECT_THROW(templateFromSessionRecord(R"({"templateId":"x","templateTitle":"X","formFamily":0,"questionCount":1,)"
                                           R"("choiceCount":5,"paperLabel":"","answerKey":[0],"wrongsPerPenalty":4.0,)"
                                           R"("layoutPath":7})"),
                 SessionRecordError);
}

TEST(SessionRecordCodec, DamagedRecordsAreRefused) {
    // The cases below depend on n being 0: the record then holds correctCount 7 and netScore 6.5.
    // With n = 1 they would be 8 and 6.83..., and the replacements would find nothing to replace.
    QByteArray good = sessionRecordOf(fullResult(QStringLiteral("r")));
    // Most cases change one spot in a copy of the good record, since replace works in place. The
    // pattern for the suspect kind can't hit the kind of a detected field, because that one is
    // text, and the opening quote before choices keeps detectedChoices out.
    const struct {
        const char* what;
        QByteArray record;
    } cases[] = {
        {"not JSON", "{\"id\": \"r\", "},
        {"empty", ""},
        {"a list", "[]"},
        {"a field missing", QByteArray(good).replace("\"engineNote\"", "\"engineNoteX\"")},
        {"text for a number", QByteArray(good).replace("\"correctCount\":7", "\"correctCount\":\"7\"")},
        {"an unknown suspect kind", QByteArray(good).replace("\"kind\":0", "\"kind\":9")},
        {"a word for a number", QByteArray(good).replace("\"netScore\":6.5", "\"netScore\":\"altı\"")},
        {"a number for a list", QByteArray(good).replace("\"choices\":[0,2]", "\"choices\":2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // replace says nothing when its pattern is not found. Without this check, a change in the
        // record's spelling would leave the good record in place, and the next line would fail
        // with a misleading cause.
        EXPECT_NE(c.record, good);
        EXPECT_THROW(resultFromSessionRecord(c.record), SessionRecordError);
    }
    // Templates are read by a function of their own, so their refusal is checked separately.
    EXPECT_THROW(templateFromSessionRecord("{\"templateId\": 3}"), SessionRecordError);
}
