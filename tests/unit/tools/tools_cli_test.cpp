// The form and sheet programs as a user runs them: their files, and a Turkish message with exit
// code 2 for every bad argument.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

struct Ran {
    int code = -1;
    QString out, err;
};

Ran run(const QString& program, const QStringList& args) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST(FormsProgram, WritesPdfPngAndLayout) {
    QTemporaryDir dir;
    const auto r = run(VELUMO_FORMS, {"--out", dir.path(), "--questions", "60", "--choices", "4", "--family",
                                      "sekonicTiming", "--template-id", "sek-60", "--title", "Kimya Yazılı",
                                      "--sections", "Kimya:30,Biyoloji:30", "--dpi", "100"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile pdf(dir.filePath("sek-60.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    QFile png(dir.filePath("sek-60.png"));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    EXPECT_TRUE(png.read(8) == QByteArray("\x89PNG\r\n\x1a\n", 8));
    QFile layout(dir.filePath("sek-60.layout.json"));
    ASSERT_TRUE(layout.open(QIODevice::ReadOnly));
    const auto j = nlohmann::json::parse(layout.readAll().toStdString());
    EXPECT_EQ(j["questions"].size(), 60u);
    EXPECT_EQ(j["sections"][1]["name"], "Biyoloji");
    EXPECT_EQ(j["qr"]["text"], "VELUMO;v=1;t=sek-60;f=sekonicTiming;q=60;c=4;s=30,30");
}

TEST(ToolPrograms, RefuseBadArgumentsInTurkish) {
    QTemporaryDir dir;
    const QString out = dir.filePath("x");
    struct Case {
        const char* program;
        QStringList args;
        const char* message;
    };
    const std::vector<Case> cases = {
        {VELUMO_FORMS, {"--out", out, "--questions", "abc"}, "tam sayı olmalı"},
        {VELUMO_FORMS, {"--out", out, "--choices", "7"}, "2 ile 5 arasında"},
        {VELUMO_FORMS, {"--out", out, "--family", "omr"}, "Bilinmeyen form ailesi"},
        {VELUMO_FORMS, {"--out", out, "--questions", "500"}, "en fazla"},
        {VELUMO_FORMS, {"--out", out, "--sections", "Türkçe"}, "Bölüm tanımı"},
        {VELUMO_FORMS, {"--out", out, "--template-id", "a b"}, "Şablon kimliği"},
        {VELUMO_FORMS, {"--out", out, "--dpi", "5"}, "Çözünürlük"},
        {VELUMO_FORMS, {"--out", "/proc/velumo-no-such-dir"}, "oluşturulamadı"},
        {VELUMO_SHEETSYNTH, {"--count", "1"}, "--out"},
        {VELUMO_SHEETSYNTH, {"--out", out, "--kind", "fax"}, "\"photo-hard\" ya da \"scan-hard\""},
        {VELUMO_SHEETSYNTH, {"--out", out, "--kind", "photo", "--conditions", "bend"}, "yalnızca photo-hard"},
        {VELUMO_SHEETSYNTH, {"--out", out, "--kind", "photo-hard", "--conditions", "bend,fog"}, "Bilinmeyen koşul: fog"},
        {VELUMO_SHEETSYNTH, {"--out", out, "--kind", "scan-hard", "--conditions", "motionBlur"}, "Bilinmeyen koşul"},
        {VELUMO_SHEETSYNTH, {"--out", out, "--count", "-3"}, "Form sayısı"},
        {VELUMO_SHEETSYNTH, {"--out", out, "--seed", "x"}, "Tohum"},
        {VELUMO_SHEETSYNTH, {"--out", out, "--questions", "0"}, "en az 1"},
        {VELUMO_SHEETSYNTH, {"--out", out, "--family", "nope"}, "Bilinmeyen form ailesi"},
    };
    for (const auto& c : cases) {
        const auto r = run(c.program, c.args);
        EXPECT_EQ(r.code, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
}
