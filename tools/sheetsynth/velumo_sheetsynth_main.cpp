// velumo-sheetsynth: filled answer sheets as scans or phone photos, each with its ground truth.

#include "forms/form_layout.h"
#include "forms/section_list.h"
#include "sheet_generator.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <opencv2/core.hpp>
#include <thread>

namespace {

// Returns the exit code as well as printing, so main can leave with "return fail(...)" at any
// check.
int fail(const QString& message) {
    std::fprintf(stderr, "velumo-sheetsynth: %s\n", message.toUtf8().constData());
    return 2;
}

} // namespace

// Checks the options first, then lays out and renders the blank forms, creates the folder and only
// then starts the workers, so a rejected option leaves no folder behind. Returns 0 on success and
// 2 through fail().
int main(int argc, char** argv) {
    // Qt picks its platform plugin while the application object is constructed, so this has to
    // come first. "offscreen" lets the tool run without a display; a value already set in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription("Velumo optik form sentezleyici: taranmış ve fotoğraflanmış dolu formlar");
    cli.addHelpOption();
    cli.addOptions({
        {"out", "Çıktı klasörü.", "DIR"},
        {"count", "Üretilecek form sayısı.", "N", "10"},
        {"first", "İlk formun sıra numarası.", "I", "0"},
        {"seed", "Tohum (aynı tohum aynı formları verir).", "S", "1"},
        {"kind", "scan, photo, photo-hard (bükülmüş, bulanık, dağınık masada...) veya scan-hard.", "KIND",
         "scan"},
        {"conditions",
         "Zor türlerde her formun koşulları, ör. \"bend,motionBlur\" (verilmezse tohumdan seçilir; boş: hiçbiri).",
         "LIST"},
        {"questions", "Soru sayısı (verilmezse karışık şablonlar).", "Q"},
        {"choices", "Seçenek sayısı.", "C"},
        {"family", "Form ailesi: kttFiducial, kttTiming, sekonicTiming.", "F"},
        {"sections", "Bölümler, ör. \"Türkçe:40,Matematik:40\".", "LIST"},
        {"template-id", "Şablon kimliği.", "ID"},
        {"title", "Form başlığı.", "TEXT"},
        {"threads", "İş parçacığı sayısı (0: tüm çekirdekler).", "T", "0"},
    });
    // Handles --help and unknown options by itself and ends the process in those cases.
    cli.process(app);

    if (!cli.isSet("out"))
        return fail("Çıktı klasörü verilmedi (--out).");
    // A failed conversion yields 0, which is a valid count, index or seed, so only these flags
    // tell "0" from unreadable text.
    bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
    const int count = cli.value("count").toInt(&ok1);
    const int first = cli.value("first").toInt(&ok2);
    const qulonglong seed = cli.value("seed").toULongLong(&ok3);
    int threads = cli.value("threads").toInt(&ok4);
    // Zero is accepted: the run then creates the folder and writes no sheets. Together with the
    // limit on --first, the highest sheet index is 10999999, which fits an int.
    if (!ok1 || count < 0 || count > 1000000)
        return fail("Form sayısı 0 ile 1000000 arasında bir tam sayı olmalı.");
    if (!ok2 || first < 0 || first > 10000000)
        return fail("İlk sıra numarası negatif olmayan bir tam sayı olmalı.");
    if (!ok3)
        return fail("Tohum negatif olmayan bir tam sayı olmalı.");
    if (!ok4 || threads < 0)
        return fail("İş parçacığı sayısı negatif olmayan bir tam sayı olmalı.");
    const QString kindText = cli.value("kind");
    const std::vector<std::pair<QString, sheetsynth::CaptureKind>> kinds = {
        {"scan", sheetsynth::CaptureKind::scan},
        {"photo", sheetsynth::CaptureKind::photo},
        {"photo-hard", sheetsynth::CaptureKind::photoHard},
        {"scan-hard", sheetsynth::CaptureKind::scanHard}};
    const auto kindAt = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == kindText; });
    if (kindAt == kinds.end())
        return fail("Tür \"scan\", \"photo\", \"photo-hard\" ya da \"scan-hard\" olmalı: " + kindText);
    const auto kind = kindAt->second;
    // Stays empty when the option is absent, which is distinct from a given list that names no
    // conditions.
    std::optional<sheetsynth::ConditionSet> conditions;
    if (cli.isSet("conditions")) {
        const auto& allowed = sheetsynth::conditionNamesOf(kind);
        // A kind without condition names rejects the option instead of silently ignoring it.
        if (allowed.empty())
            return fail("Koşullar yalnızca photo-hard ve scan-hard türlerinde verilebilir.");
        std::string error;
        conditions = sheetsynth::parseConditionList(cli.value("conditions").toStdString(), allowed, &error);
        if (!conditions)
            return fail(QString::fromStdString(error));
    }

    std::vector<forms::FormDefinition> definitions;
    // Any of these four options replaces the default mix with one form. --title and --template-id
    // are read only inside this branch.
    if (cli.isSet("questions") || cli.isSet("choices") || cli.isSet("family") || cli.isSet("sections")) {
        forms::FormDefinition definition{"ktt-40", "Optik Cevap Formu", forms::FormFamily::kttFiducial, 40, 5,
                                         {}};
        // Start as true because an option that is not given keeps its default and is never
        // converted.
        bool okQ = true, okC = true;
        if (cli.isSet("questions"))
            definition.questionCount = cli.value("questions").toInt(&okQ);
        if (cli.isSet("choices"))
            definition.choiceCount = cli.value("choices").toInt(&okC);
        if (!okQ || !okC)
            return fail("Soru ve seçenek sayısı tam sayı olmalı.");
        if (cli.isSet("family")) {
            const auto family = forms::familyFromName(cli.value("family").toStdString());
            if (!family)
                return fail("Bilinmeyen form ailesi: " + cli.value("family"));
            definition.family = *family;
        }
        std::string error;
        // Also runs without --sections, on an empty text, so the parser must accept that for
        // --questions alone to work.
        const auto sections = forms::parseSectionList(cli.value("sections").toStdString(), &error);
        if (!sections)
            return fail(QString::fromStdString(error));
        definition.sections = *sections;
        // Comes after the overrides because the id is built from the final counts: --questions 20
        // --choices 4 gives "form-20-4".
        definition.templateId = cli.isSet("template-id")
                                    ? cli.value("template-id").toStdString()
                                    : "form-" + std::to_string(definition.questionCount) + "-" +
                                          std::to_string(definition.choiceCount);
        if (cli.isSet("title"))
            definition.title = cli.value("title").toStdString();
        definitions.push_back(definition);
    } else {
        definitions = sheetsynth::defaultFormDefinitions();
    }

    // Each form is rendered once, before any thread exists. The workers share this list by
    // reference, so it must not change while they run.
    std::vector<sheetsynth::BlankForm> blanks;
    for (const auto& definition : definitions) {
        const auto layout = forms::computeFormLayout(definition);
        if (!layout.layout)
            return fail(QString::fromStdString(layout.error));
        blanks.push_back(sheetsynth::renderBlankForm(*layout.layout));
    }

    const QString outDir = QDir(cli.value("out")).absolutePath();
    if (!QDir().mkpath(outDir))
        return fail("Çıktı klasörü oluşturulamadı: " + outDir);

    // One sheet per worker at a time; OpenCV's own threads would only compete with ours.
    cv::setNumThreads(1);
    // hardware_concurrency() may return 0 when the number is unknown, hence the minimum of one.
    if (threads == 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    // Started after the blank forms are rendered, so the reported time covers only generating and
    // writing sheets.
    const auto started = std::chrono::steady_clock::now();
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::mutex errorLock;
    std::string firstError;
    std::vector<std::thread> workers;
    // Never more workers than sheets: 8 threads for 3 sheets start 3. A count of 0 still starts
    // one, which finds no work and ends.
    for (int t = 0; t < std::min(threads, std::max(1, count)); ++t)
        workers.emplace_back([&] {
            // The atomic increment gives each index to exactly one worker. After a failure the
            // others finish their current sheet and then stop; sheets already written stay on
            // disk.
            for (int i = next++; i < count && !failed; i = next++) {
                // The index passed on is first + i, whichever worker takes it, so --first 100 with
                // --count 3 makes sheets 100 to 102.
                const auto sheet = sheetsynth::generateSheet(blanks, kind, seed, first + i, conditions);
                std::string error;
                if (!sheetsynth::writeSheet(sheet, outDir.toStdString(), &error)) {
                    std::lock_guard lock(errorLock);
                    // exchange() returns the previous value, so only the first worker to fail
                    // stores its message and later errors are dropped.
                    if (!failed.exchange(true))
                        firstError = error;
                }
            }
        });
    // After the joins no worker can touch firstError, so it is read below without the lock.
    for (auto& w : workers)
        w.join();
    if (failed)
        return fail(QString::fromStdString(firstError));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%d %s sheets in %.1f s (%d threads) -> %s\n", count, qPrintable(kindText), seconds, threads,
                qPrintable(outDir));
    return 0;
}
