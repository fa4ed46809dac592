#include "cli_test_support.h"
#include "tools/cli/cli_commands.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace clitest;

namespace {

const auto* const kApp = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

const std::string kCsvHeader = "No,Ogrenci,Kitapcik,Isaretli,Bos,Cevaplar,SureMs\n";

class RecordingConnector final : public IRemoteServiceConnector {
public:
    RecordingConnector(bool answer, int* sentCount) : m_answer(answer), m_sentCount(sentCount) {}
    QCoro::Task<bool> sendResults(QList<OmrSheetResult> results, ExamTemplate) override {
        *m_sentCount = static_cast<int>(results.size());
        co_return m_answer;
    }

private:
    bool m_answer;
    int* m_sentCount;
};

class CliCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(outDir.isValid());
        environment.backend = &backend;
        environment.nowMs = [] { return qint64(42); };
    }

    int run(const QStringList& arguments, bool terminal = false) {
        environment.console = captured.console(terminal);
        return QCoro::waitFor(runCli(arguments, environment));
    }

    QString outFile(const char* name) const { return outDir.filePath(QString::fromUtf8(name)); }

    static std::string contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<no file>");
    }

    void twoGoodOneBad() {
        backend.files = {"a.jpg", "b.png", "c.jpg"};
        backend.reports = {readReport(1, 3, "a.jpg", sheet("101", "Ali", "A", {0, 1})),
                           failedReport(2, 3, "b.png", "Dosya desteklenen bir görüntü değil."),
                           readReport(3, 3, "c.jpg", sheet("103", "Can", "-", {2, std::nullopt}))};
    }

    QTemporaryDir folder;
    QTemporaryDir outDir;
    ScriptedBackend backend;
    CapturedConsole captured;
    CliEnvironment environment;
};

TEST_F(CliCommands, ScanOfReadableFilesWritesTheCsvAndExitsZero) {
    backend.files = {"a.jpg", "b.jpg"};
    backend.reports = {readReport(1, 2, "a.jpg", sheet("101", "Ali, Veli", "A", {0, 1})),
                       readReport(2, 2, "b.jpg", sheet("102", "Ece", "B", {4, std::nullopt}))};
    const QString out = outFile("sonuc.csv");
    EXPECT_EQ(run({"scan", folder.path(), "--out", out}), kCliExitOk);
    EXPECT_EQ(contents(out), kCsvHeader + "101,\"Ali, Veli\",A,2,0,\"AB\",10\n"
                                          "102,\"Ece\",B,1,1,\"E-\",10\n");
    const QString err = captured.errText();
    EXPECT_TRUE(err.contains(QStringLiteral("[1/2] a.jpg: okundu"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("[2/2] b.jpg: okundu"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Özet: 2 dosya · 2 okundu · 0 hatalı · 0 şüpheli")))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Kaydedildi: ")));
    EXPECT_EQ(backend.seenTemplateId, QStringLiteral("fizik-ktt04"));
    EXPECT_TRUE(captured.out.isEmpty());
}

TEST_F(CliCommands, FailedFilesAreNamedAndGiveExitOne) {
    twoGoodOneBad();
    const QString out = outFile("sonuc.csv");
    EXPECT_EQ(run({"scan", folder.path(), "--out", out}), kCliExitSomeFailed);
    EXPECT_EQ(contents(out), kCsvHeader + "101,\"Ali\",A,2,0,\"AB\",10\n"
                                          "103,\"Can\",-,1,1,\"C-\",10\n");
    const QString err = captured.errText();
    EXPECT_TRUE(err.contains(QStringLiteral("/sinav/b.png: HATA: Dosya desteklenen bir görüntü değil.")))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("[3/3] c.jpg: şüpheli (Şüpheli (Kitapçık Yok))")))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Özet: 3 dosya · 2 okundu · 1 hatalı · 1 şüpheli")))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Okunamayan dosyalar: b.png\n"))) << err.toStdString();
}

TEST_F(CliCommands, TerminalProgressDrawsABarAndKeepsFailuresAboveIt) {
    twoGoodOneBad();
    EXPECT_EQ(run({"scan", folder.path(), "--out", outFile("x.csv")}, true), kCliExitSomeFailed);
    const QString err = captured.errText();
    EXPECT_TRUE(err.contains(QStringLiteral("\r\x1b[2K[##########--------------------] 1/3 a.jpg")))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("HATA: /sinav/b.png: Dosya desteklenen bir görüntü değil.\n")));
    EXPECT_TRUE(err.contains(QStringLiteral("[##############################] 3/3 c.jpg\n")));
}

TEST_F(CliCommands, ScanThatBreaksOffKeepsWhatWasRead) {
    twoGoodOneBad();
    backend.breakAfter = 1;
    const QString out = outFile("yarim.csv");
    EXPECT_EQ(run({"scan", folder.path(), "--out", out}), kCliExitSomeFailed);
    EXPECT_EQ(contents(out), kCsvHeader + "101,\"Ali\",A,2,0,\"AB\",10\n");
    EXPECT_TRUE(captured.errText().contains(folder.path() +
                                            QStringLiteral(": okuma yarıda kesildi: dosya okunamadı")));
}

TEST_F(CliCommands, AnInterruptedScanExportsWhatWasReadAndSaysSo) {
    twoGoodOneBad();
    environment.interrupted = [] { return true; };
    backend.endAfter = 1;
    const QString out = outFile("kesik.csv");
    EXPECT_EQ(run({"scan", folder.path(), "--out", out}), 130);
    EXPECT_EQ(contents(out), kCsvHeader + "101,\"Ali\",A,2,0,\"AB\",10\n");
    const QString err = captured.errText();
    EXPECT_TRUE(err.contains(QStringLiteral("Yarıda kesildi: 1 / 3 dosya okundu"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("c.jpg"))) << "the scan stopped";
}

TEST_F(CliCommands, FolderProblemsAreReportedBeforeAnyReading) {
    const QString missing = folder.filePath("yok");
    EXPECT_EQ(run({"scan", missing}), kCliExitBadArguments);
    EXPECT_TRUE(captured.errText().contains(QStringLiteral("Klasör bulunamadı: ") + missing));

    QFile plain(folder.filePath("form.jpg"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EQ(run({"scan", plain.fileName()}), kCliExitBadArguments);
    EXPECT_TRUE(captured.errText().contains(QStringLiteral("Bir klasör değil: ") + plain.fileName()));

    // Nothing supported in the folder: no export is written.
    const QString out = outFile("bos.csv");
    EXPECT_EQ(run({"scan", folder.path(), "--out", out}), kCliExitSomeFailed);
    EXPECT_TRUE(captured.errText().contains(QStringLiteral("Desteklenen dosya yok: ") + folder.path()));
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(CliCommands, OutputGoesToTheProposedNameStandardOutputOrFailsLoudly) {
    backend.files = {"a.jpg"};
    backend.reports = {readReport(1, 1, "a.jpg", sheet("101", "Ali", "A", {0}))};

    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(outDir.path()));
    const int proposed = run({"scan", folder.path(), "--format", "dat"});
    QDir::setCurrent(previous);
    EXPECT_EQ(proposed, kCliExitOk);
    EXPECT_EQ(contents(outFile("velumo_fizik-ktt04.dat")), "101       Ali                     A A\n");

    captured = {};
    EXPECT_EQ(run({"scan", folder.path(), "--out", "-"}), kCliExitOk);
    EXPECT_EQ(captured.out.toStdString(), kCsvHeader + "101,\"Ali\",A,1,0,\"A\",10\n");

    // A target that cannot be written is refused before a single file is read.
    const std::pair<QString, QString> unwritable[] = {
        {outDir.filePath("yok/klasor/sonuc.csv"), QStringLiteral("dosya ya da klasör bulunamadı")},
        {outDir.path(), QStringLiteral("bu ad bir klasöre ait")},
    };
    for (const auto& [target, reason] : unwritable) {
        captured = {};
        EXPECT_EQ(run({"scan", folder.path(), "--out", target}), kCliExitBadArguments);
        const QString err = captured.errText();
        EXPECT_TRUE(err.contains(QStringLiteral("Dosya yazılamadı: %1: %2").arg(target, reason))) << err.toStdString();
        EXPECT_FALSE(err.contains(QStringLiteral("a.jpg"))) << "nothing was read";
    }
}

TEST_F(CliCommands, JsonExportUsesTheAdHocTemplate) {
    backend.files = {"a.jpg"};
    backend.reports = {readReport(1, 1, "a.jpg", sheet("101", "Ali", "A", {0}))};
    const QString out = outFile("s.json");
    EXPECT_EQ(run({"scan", folder.path(), "--format", "json", "--out", out, "--key", "abcdx", "--choices",
                   "3", "--title", "Deneme"}),
              kCliExitOk);
    EXPECT_EQ(backend.seenTemplateId, QStringLiteral("tpl-42"));
    const auto package = nlohmann::ordered_json::parse(contents(out));
    EXPECT_EQ(package["templateId"], "tpl-42");
    EXPECT_EQ(package["templateTitle"], "Deneme");
    EXPECT_EQ(package["questionCount"], 4);
    EXPECT_EQ(package["choiceCount"], 3);
    EXPECT_EQ(package["sheets"][0]["templateId"], "tpl-42");
    EXPECT_TRUE(captured.errText().contains(QStringLiteral("Uyarı: 3 şıklı sınavda D harfleri A sayıldı.")))
        << captured.errText().toStdString();
}

TEST_F(CliCommands, WebhookOutcomeDecidesTheExitStatus) {
    backend.files = {"a.jpg", "b.jpg"};
    backend.reports = {readReport(1, 2, "a.jpg", sheet("101", "Ali", "A", {0})),
                       readReport(2, 2, "b.jpg", sheet("102", "Ece", "A", {1}))};
    for (const bool accepted : {true, false}) {
        int sent = -1;
        QString seenToken;
        environment.connectorFor = [&](const QString&, const QString& token) {
            seenToken = token;
            return std::make_unique<RecordingConnector>(accepted, &sent);
        };
        captured = {};
        const int status = run({"scan", folder.path(), "--out", outFile("w.csv"), "--webhook",
                                "https://servis.example/omr", "--token", " gizli "});
        EXPECT_EQ(sent, 2);
        EXPECT_EQ(seenToken, QStringLiteral("gizli"));
        if (accepted) {
            EXPECT_EQ(status, kCliExitOk);
            EXPECT_TRUE(captured.errText().contains(QStringLiteral("Sonuçlar servise gönderildi ✓")));
        } else {
            EXPECT_EQ(status, kCliExitSomeFailed);
            EXPECT_TRUE(captured.errText().contains(
                QStringLiteral("HATA: Servise gönderim başarısız: https://servis.example/omr")));
        }
    }
}

TEST_F(CliCommands, WebhookTokenSourcesWarningAndNoCredentialsShown) {
    backend.files = {"a.jpg"};
    backend.reports = {readReport(1, 1, "a.jpg", sheet("101", "Ali", "A", {0}))};
    QFile tokenFile(outFile("anahtar.txt"));
    ASSERT_TRUE(tokenFile.open(QIODevice::WriteOnly));
    tokenFile.write("dosyadaki\n");
    tokenFile.close();
    struct Case {
        const char* name;
        QStringList extra;
        QByteArray environmentToken;
        QString token;
    };
    const Case cases[] = {
        {"a file", {"--token-file", tokenFile.fileName()}, "ortamdaki", QStringLiteral("dosyadaki")},
        {"the environment", {}, "ortamdaki", QStringLiteral("ortamdaki")},
        {"the command line", {"--token", "satirdaki"}, "ortamdaki", QStringLiteral("satirdaki")},
    };
    for (const Case& c : cases) {
        QString seenToken;
        int sent = 0;
        environment.connectorFor = [&](const QString&, const QString& token) {
            seenToken = token;
            return std::make_unique<RecordingConnector>(false, &sent);
        };
        qputenv("VELUMO_WEBHOOK_TOKEN", c.environmentToken);
        captured = {};
        run(QStringList{"scan", folder.path(), "--out", outFile("w.csv"), "--webhook",
                        "http://ali:sifre123@servis.example/omr"} +
            c.extra);
        qunsetenv("VELUMO_WEBHOOK_TOKEN");
        EXPECT_EQ(seenToken, c.token) << c.name;
        const QString err = captured.errText();
        EXPECT_TRUE(err.contains(QStringLiteral("Uyarı: anahtar şifrelenmeden (http) başka bir makineye gidiyor: "
                                                "http://servis.example/omr")))
            << c.name << ": " << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("Servise gönderim başarısız: http://servis.example/omr")));
        EXPECT_FALSE(err.contains(QStringLiteral("sifre123"))) << c.name << ": " << err.toStdString();
    }
    captured = {};
    EXPECT_EQ(run({"scan", folder.path(), "--webhook", "https://x.example/h", "--token-file", outFile("yok.txt")}),
              kCliExitBadArguments);
    EXPECT_TRUE(captured.errText().contains(QStringLiteral("Anahtar dosyası okunamadı: ")));
}

TEST_F(CliCommands, ReadPrintsTheSheetJson) {
    QFile image(folder.filePath("form.jpg"));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.close();
    backend.readResult = sheet("10001", "form", "B", {1, std::nullopt});
    EXPECT_EQ(run({"read", image.fileName(), "--template", "lgs-omr97", "--corners", "0,0,1,0,1,1,0,1"}),
              kCliExitOk);
    const auto sheetJson = nlohmann::ordered_json::parse(captured.out.toStdString());
    EXPECT_EQ(sheetJson["templateId"], "lgs-omr97");
    EXPECT_EQ(sheetJson["answersString"], "B-");
    EXPECT_TRUE(captured.out.endsWith("}\n"));
    EXPECT_EQ(backend.seenStudentNumber, QStringLiteral("10001"));
    ASSERT_TRUE(backend.seenCorners);
    EXPECT_DOUBLE_EQ(backend.seenCorners->at(1).x, 1.0);
}

TEST_F(CliCommands, ReadFailuresNameTheImage) {
    const QString missing = folder.filePath("yok.jpg");
    EXPECT_EQ(run({"read", missing}), kCliExitBadArguments);
    EXPECT_TRUE(captured.errText().contains(QStringLiteral("Görüntü dosyası bulunamadı: ") + missing));

    QFile image(folder.filePath("bulanik.jpg"));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.close();
    backend.readFailure = QStringLiteral("Kağıt bulunamadı.");
    EXPECT_EQ(run({"read", image.fileName()}), kCliExitSomeFailed);
    EXPECT_TRUE(captured.errText().contains(QStringLiteral("HATA: ") + image.fileName() +
                                            QStringLiteral(": Kağıt bulunamadı.")));
    EXPECT_TRUE(captured.out.isEmpty());
}

TEST_F(CliCommands, TemplatesHelpAndBadArguments) {
    EXPECT_EQ(run({"templates"}), kCliExitOk);
    const QString listing = QString::fromUtf8(captured.out);
    EXPECT_TRUE(listing.contains(QStringLiteral("  tyt-sr1800    40 Soru · 5 Şık"))) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("* fizik-ktt04   30 Soru · 5 Şık"))) << listing.toStdString();
    EXPECT_TRUE(
        listing.contains(QStringLiteral("lgs-omr97     20 Soru · 4 Şık · 3 yanlış 1 doğruyu götürür")));

    captured = {};
    EXPECT_EQ(run({"--help"}), kCliExitOk);
    EXPECT_TRUE(captured.out.startsWith("Kullanım:"));

    captured = {};
    EXPECT_EQ(run({"scan", folder.path(), "--template", "yok-boyle"}), kCliExitBadArguments);
    EXPECT_TRUE(captured.errText().contains(QStringLiteral("Bilinmeyen şablon: \"yok-boyle\"")));

    captured = {};
    EXPECT_EQ(run({"scan", folder.path(), "--format", "xls"}), kCliExitBadArguments);
    EXPECT_TRUE(captured.errText().contains(QStringLiteral("Yardım için: velumo-cli --help")));
}

} // namespace
