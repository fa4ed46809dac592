#include "tools/cli/cli_arguments.h"
#include "tools/cli/cli_templates.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <ostream>

namespace {

QStringList split(const char* line) {
    return QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

CliOptions parsedOk(const QStringList& arguments) {
    auto parsed = parseCliArguments(arguments);
    if (const auto* failure = std::get_if<CliArgumentError>(&parsed)) {
        ADD_FAILURE() << arguments.join(' ').toStdString() << ": " << failure->message.toStdString();
        return {};
    }
    return std::get<CliOptions>(parsed);
}

TEST(CliArguments, ScanTakesItsOptionsInBothSpellings) {
    const CliOptions options = parsedOk(
        split("scan /tmp/sinav --format=JSON --out sonuc.json --webhook https://x.example/h --token abc "
              "--template tyt-sr1800"));
    EXPECT_EQ(options.command, CliCommand::scan);
    EXPECT_EQ(options.target, QStringLiteral("/tmp/sinav"));
    EXPECT_EQ(options.format, ExportFormat::json);
    EXPECT_EQ(options.outPath, QStringLiteral("sonuc.json"));
    EXPECT_EQ(options.webhookUrl, QStringLiteral("https://x.example/h"));
    EXPECT_EQ(options.webhookToken, QStringLiteral("abc"));
    EXPECT_EQ(options.templateId, QStringLiteral("tyt-sr1800"));
    EXPECT_FALSE(options.answerKey);
}

// --layout names a file that is there; the chosen template, built-in or typed, then carries its
// absolute path to the engine.
TEST(CliArguments, TheLayoutFileGoesWithTheChosenTemplate) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("form.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const CliOptions scan = parsedOk({"scan", "klasor", "--template", "t1", "--layout", file.fileName()});
    ASSERT_TRUE(scan.layoutPath);
    EXPECT_EQ(*scan.layoutPath, QFileInfo(file).absoluteFilePath());
    const QList<ExamTemplate> templates = {ExamTemplate{.templateId = "t1", .questionCount = 5, .choiceCount = 4}};
    const auto chosen = chooseCliTemplate(scan, templates, "t1", 0);
    ASSERT_TRUE(std::holds_alternative<CliTemplateChoice>(chosen));
    EXPECT_EQ(std::get<CliTemplateChoice>(chosen).examTemplate.layoutPath, *scan.layoutPath);
    const auto plain = chooseCliTemplate(parsedOk(split("scan klasor")), templates, "t1", 0);
    EXPECT_TRUE(std::get<CliTemplateChoice>(plain).examTemplate.layoutPath.isEmpty());

    const CliOptions read = parsedOk({"read", "a.jpg", "--key", "ABCD", "--layout", file.fileName()});
    const auto typed = chooseCliTemplate(read, templates, "t1", 0);
    EXPECT_EQ(std::get<CliTemplateChoice>(typed).examTemplate.layoutPath, *scan.layoutPath);

    for (const QStringList& bad : {QStringList{"read", "a.jpg", "--layout", dir.filePath("yok.json")},
                                   QStringList{"scan", "klasor", "--layout", dir.path()},
                                   QStringList{"templates", "--layout", file.fileName()}}) {
        auto parsed = parseCliArguments(bad);
        ASSERT_TRUE(std::holds_alternative<CliArgumentError>(parsed)) << bad.join(' ').toStdString();
        EXPECT_TRUE(std::get<CliArgumentError>(parsed).message.contains("layout") ||
                    std::get<CliArgumentError>(parsed).message.contains("Form tanımı"))
            << std::get<CliArgumentError>(parsed).message.toStdString();
    }
}

TEST(CliArguments, DefaultsAndTheAdHocKey) {
    const CliOptions scan = parsedOk(split("scan klasor --key abcde --choices 4 --penalty 3,5"));
    EXPECT_EQ(scan.format, ExportFormat::csv);
    EXPECT_FALSE(scan.outPath);
    ASSERT_TRUE(scan.answerKey);
    EXPECT_EQ(scan.answerKey->keyText, QStringLiteral("abcde"));
    EXPECT_EQ(scan.answerKey->choiceCount, 4);
    EXPECT_DOUBLE_EQ(scan.answerKey->wrongsPerPenalty, 3.5);

    const CliOptions read = parsedOk(split("read form.jpg --corners 0,0,1,0,1,1,0.05,0.95"));
    EXPECT_EQ(read.command, CliCommand::read);
    ASSERT_TRUE(read.corners);
    ASSERT_EQ(read.corners->size(), 4);
    EXPECT_DOUBLE_EQ(read.corners->at(3).x, 0.05);
    EXPECT_DOUBLE_EQ(read.corners->at(3).y, 0.95);

    EXPECT_EQ(parsedOk(split("templates")).command, CliCommand::templates);
    EXPECT_EQ(parsedOk(split("--help")).command, CliCommand::help);
    EXPECT_EQ(parsedOk(split("scan x --help")).command, CliCommand::help);
}

struct BadCase {
    const char* line;
    // A piece of the message that names what is wrong.
    const char* names;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.line;
}

class CliBadArguments : public ::testing::TestWithParam<BadCase> {};

TEST_P(CliBadArguments, GiveATurkishMessageNamingTheFault) {
    auto parsed = parseCliArguments(split(GetParam().line));
    ASSERT_TRUE(std::holds_alternative<CliArgumentError>(parsed)) << GetParam().line;
    const QString message = std::get<CliArgumentError>(parsed).message;
    EXPECT_TRUE(message.contains(QString::fromUtf8(GetParam().names))) << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliBadArguments,
    ::testing::Values(BadCase{"", "Komut eksik"}, BadCase{"grade x", "grade"}, BadCase{"scan", "klasör"},
                      BadCase{"scan a b", "\"b\""}, BadCase{"read", "görüntü"},
                      BadCase{"templates x", "\"x\""}, BadCase{"scan x --format xml", "xml"},
                      BadCase{"scan x --out", "--out"}, BadCase{"scan x --out=", "--out"},
                      BadCase{"scan x --bogus 1", "--bogus"}, BadCase{"read x --format csv", "--format"},
                      BadCase{"scan x --corners 0,0,1,0,1,1,0,1", "--corners"},
                      BadCase{"scan x --format csv --format json", "birden fazla"},
                      BadCase{"scan x --template a --key ABC", "--template"},
                      BadCase{"scan x --choices 4", "--choices"}, BadCase{"scan x --key A --choices 6", "6"},
                      BadCase{"scan x --key A --penalty 0", "--penalty"},
                      BadCase{"scan x --key A --penalty abc", "abc"}, BadCase{"scan x --token t", "--token"},
                      BadCase{"scan x --webhook example.com/hook", "example.com/hook"},
                      BadCase{"scan x --webhook ftp://example.com", "ftp://example.com"},
                      BadCase{"read x --corners 0,0,1,0,1,1", "sekiz"},
                      BadCase{"read x --corners 0,0,1,0,1,1.5,0,1", "1.5"},
                      BadCase{"read x --corners 0,0,1,0,a,1,0,1", "\"a\""}));

} // namespace
