/*
 * Pins the JSON export down to its bytes: key order, indentation, escaping, the time stamp and the
 * template fields on each sheet. JsonResultExporter receives its clock as a function, so the tests
 * pass a fixed instant and can compare whole documents. The time is written in local time, so a
 * global environment sets the zone before the first test runs. Finer points are checked by
 * searching the bytes or parsing them back, and the asynchronous export is compared with render.
 */
#include "export_fixtures.h"
#include "omr_data/exporters/json_result_exporter.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace exportfixtures;

namespace {

// 2026-03-14T06:26:53.589793Z in microseconds since the epoch.
constexpr qint64 kInstantMicros = 1773469613589793;

// The 30 questions here differ from the counts of the test sheets, so a mix-up between template
// and sheet figures would show.
ExamTemplate fizikTemplate() {
    return ExamTemplate{.templateId = QStringLiteral("fizik-ktt04"),
                        .templateTitle = QStringLiteral("11. Sınıf Fizik KTT-04"),
                        .questionCount = 30,
                        .choiceCount = 5};
}

// The local time zone is fixed for the whole program, so that exportedAt has one right answer.
class IstanbulTime : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("TZ", "Europe/Istanbul", 1);
        // The C library reads TZ again at this call, so it has to follow setenv. Istanbul is three
        // hours ahead of UTC, which turns 06:26 into 09:26.
        tzset();
    }
};
// The initialiser runs before main, so the environment is registered before the tests start.
// GoogleTest takes ownership of the object, and it must not be deleted here.
const auto* const kIstanbulTime = ::testing::AddGlobalTestEnvironment(new IstanbulTime);

TEST(JsonResultExporter, ExportedAtIsLocalTimeWithMicrosecondsOnlyWhenNotZero) {
    struct Case {
        qint64 micros;
        const char* text;
    };
    // The fraction has three digits when the instant is a whole millisecond and six otherwise.
    // Taking 793 from .589793 leaves .589, taking 589793 leaves .000, and adding 7 to that gives
    // .000007.
    const Case cases[] = {
        {kInstantMicros, "2026-03-14T09:26:53.589793"},
        {kInstantMicros - 793, "2026-03-14T09:26:53.589"},
        {kInstantMicros - 589793, "2026-03-14T09:26:53.000"},
        {kInstantMicros - 589793 + 7, "2026-03-14T09:26:53.000007"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatExportedAt(c.micros).toStdString(), c.text) << c.micros;
    }
}

TEST(JsonResultExporter, EmptyListGivesTheHeaderAndAnEmptySheetsArray) {
    const JsonResultExporter exporter([] { return kInstantMicros; });
    EXPECT_EQ(text(exporter.render({}, fizikTemplate())),
              "{\n"
              "  \"templateId\": \"fizik-ktt04\",\n"
              "  \"templateTitle\": \"11. Sınıf Fizik KTT-04\",\n"
              "  \"questionCount\": 30,\n"
              "  \"choiceCount\": 5,\n"
              "  \"exportedAt\": \"2026-03-14T09:26:53.589793\",\n"
              "  \"sheets\": []\n"
              "}");
}

TEST(JsonResultExporter, SheetLayoutIsTwoSpaceIndentedWithLettersUnescaped) {
    // One A and one blank give the sheet a questionCount of 2, while the header keeps the
    // template's 30. With no sections, gridCount is 0.
    OmrSheetResult sheet = plainSheet("1001", "Şule \"Su\" İnce", "A", {0, std::nullopt}, 85);
    sheet.id = QStringLiteral("s1");
    // Removing the 793 microseconds makes the expected time end in three digits.
    const JsonResultExporter exporter([] { return kInstantMicros - 793; });
    const QByteArray bytes = exporter.render({sheet}, fizikTemplate());
    EXPECT_EQ(text(bytes), "{\n"
                           "  \"templateId\": \"fizik-ktt04\",\n"
                           "  \"templateTitle\": \"11. Sınıf Fizik KTT-04\",\n"
                           "  \"questionCount\": 30,\n"
                           "  \"choiceCount\": 5,\n"
                           "  \"exportedAt\": \"2026-03-14T09:26:53.589\",\n"
                           "  \"sheets\": [\n"
                           "    {\n"
                           "      \"id\": \"s1\",\n"
                           "      \"templateId\": \"fizik-ktt04\",\n"
                           "      \"templateTitle\": \"11. Sınıf Fizik KTT-04\",\n"
                           "      \"studentNumber\": \"1001\",\n"
                           "      \"studentName\": \"Şule \\\"Su\\\" İnce\",\n"
                           "      \"booklet\": \"A\",\n"
                           "      \"gridCount\": 0,\n"
                           "      \"questionCount\": 2,\n"
                           "      \"choiceCount\": 5,\n"
                           "      \"markedCount\": 1,\n"
                           "      \"blankCount\": 1,\n"
                           "      \"suspectQuestions\": [],\n"
                           "      \"suspectDetails\": [],\n"
                           "      \"answersString\": \"A-\",\n"
                           "      \"answers\": {\n"
                           "        \"1\": \"A\",\n"
                           "        \"2\": null\n"
                           "      },\n"
                           "      \"processingMs\": 85\n"
                           "    }\n"
                           "  ]\n"
                           "}");
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
}

TEST(JsonResultExporter, ControlCharactersAreEscapedInLowerCaseHex) {
    const JsonResultExporter exporter([] { return kInstantMicros; });
    // The literal is split after \x01 because a hex escape takes in as many hex digits as follow,
    // and the "c" would become part of it.
    const QByteArray bytes = exporter.render({plainSheet("1",
                                                         QStringLiteral("a\tb\x01"
                                                                        "c\nd"),
                                                         "A", {})},
                                             fizikTemplate());
    EXPECT_NE(bytes.indexOf("\"studentName\": \"a\\tb\\u0001c\\nd\""), -1) << text(bytes);
}

TEST(JsonResultExporter, EverySheetCarriesTheGivenTemplateAndTheClockIsReadOnce) {
    // Counts calls across the whole export: three sheets must still cost one clock reading, so one
    // package carries one time.
    int clockReads = 0;
    const JsonResultExporter exporter([&clockReads] {
        ++clockReads;
        return kInstantMicros;
    });
    // Read with the LGS template, exported under the physics one.
    const QList<OmrSheetResult> results = {plainSheet("1", "A", "A", {0}), sectionSheet(),
                                           plainSheet("3", "C", "B", {1})};
    // Parsing also proves that the output is well-formed, since the parser throws on anything
    // else.
    const auto package =
        nlohmann::ordered_json::parse(exporter.render(results, fizikTemplate()).toStdString());
    ASSERT_EQ(package["sheets"].size(), 3u);
    for (const auto& sheet : package["sheets"]) {
        EXPECT_EQ(sheet["templateId"], "fizik-ktt04");
        EXPECT_EQ(sheet["templateTitle"], "11. Sınıf Fizik KTT-04");
    }
    // The sheet keeps its place in the list, its two sections are joined with "|", and gridCount
    // follows the number of sections.
    EXPECT_EQ(package["sheets"][1]["answersString"], "A-C|EB");
    EXPECT_EQ(package["sheets"][1]["gridCount"], 2);
    EXPECT_EQ(clockReads, 1);
}

TEST(JsonResultExporter, AsynchronousExportGivesTheRenderedBytes) {
    // QCoreApplication keeps referring to argc and argv, so these locals are declared before it
    // and outlive it. The application object is there for the event loop that waitFor runs.
    int argc = 1;
    char name[] = "exporters_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const JsonResultExporter exporter([] { return kInstantMicros; });
    const QList<OmrSheetResult> results = {sectionSheet()};
    // Both calls read the same fixed clock; with a real one the two exportedAt values could
    // differ.
    EXPECT_EQ(QCoro::waitFor(exporter.exportResults(results, fizikTemplate())),
              exporter.render(results, fizikTemplate()));
}

} // namespace
