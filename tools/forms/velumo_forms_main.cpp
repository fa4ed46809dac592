// velumo-forms: prints our answer forms as PDF and 300-dpi PNG, with the layout as JSON beside them.

#include "forms/form_layout.h"
#include "forms/form_layout_json.h"
#include "form_renderer.h"
#include "forms/section_list.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

namespace {

// Returns the exit code so that main can report and leave in one statement. Errors go to stderr,
// which keeps stdout for the list of written files.
int fail(const QString& message) {
    std::fprintf(stderr, "velumo-forms: %s\n", message.toUtf8().constData());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Must run before QGuiApplication is built, because that is when Qt picks its platform plugin.
    // Offscreen lets the tool draw text without a display; a value already in the environment
    // wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription("Velumo optik cevap formu üretici");
    cli.addHelpOption();
    cli.addOptions({
        {"out", "Çıktı klasörü.", "DIR", "."},
        {"questions", "Soru sayısı.", "Q", "40"},
        {"choices", "Seçenek sayısı (2-5).", "C", "5"},
        {"family", "Form ailesi: kttFiducial, kttTiming, sekonicTiming.", "F", "kttFiducial"},
        {"template-id", "Şablon kimliği (QR koduna yazılır).", "ID", "ktt-40"},
        {"title", "Formun başlığı.", "TEXT", "Optik Cevap Formu"},
        {"sections", "Bölümler, ör. \"Türkçe:40,Sosyal Bilimler:20\".", "LIST", ""},
        {"dpi", "PNG çözünürlüğü.", "DPI", "300"},
    });
    // Handles --help and unknown options itself by ending the process, so the code below sees only
    // options that parsed.
    cli.process(app);

    bool okQ = false, okC = false, okDpi = false;
    forms::FormDefinition definition;
    definition.questionCount = cli.value("questions").toInt(&okQ);
    definition.choiceCount = cli.value("choices").toInt(&okC);
    const double dpi = cli.value("dpi").toDouble(&okDpi);
    if (!okQ || !okC)
        return fail("Soru ve seçenek sayısı tam sayı olmalı.");
    // The resolution applies to the PNG alone; the PDF is written at a fixed 300 dpi.
    if (!okDpi || dpi < 72 || dpi > 1200)
        return fail("Çözünürlük 72 ile 1200 dpi arasında olmalı.");
    const auto family = forms::familyFromName(cli.value("family").toStdString());
    if (!family)
        return fail("Bilinmeyen form ailesi: " + cli.value("family"));
    definition.family = *family;
    definition.templateId = cli.value("template-id").toStdString();
    definition.title = cli.value("title").toStdString();
    std::string error;
    const auto sections = forms::parseSectionList(cli.value("sections").toStdString(), &error);
    if (!sections)
        return fail(QString::fromStdString(error));
    definition.sections = *sections;

    // The numbers were only checked for being whole; a definition that cannot be laid out comes
    // back without a layout and with the reason in error.
    const auto result = forms::computeFormLayout(definition);
    if (!result.layout)
        return fail(QString::fromStdString(result.error));
    const auto& layout = *result.layout;

    const QDir out(cli.value("out"));
    // mkpath also creates missing parent folders and succeeds when the folder is already there.
    if (!QDir().mkpath(out.absolutePath()))
        return fail("Çıktı klasörü oluşturulamadı: " + out.absolutePath());
    // The template id doubles as the file name: with the default id the three files are
    // ktt-40.pdf, ktt-40.png and ktt-40.layout.json.
    const QString base = out.filePath(QString::fromStdString(definition.templateId));

    QString pdfError;
    // The files are written one after the other and the first failure ends the run, so the ones
    // before it stay on disk. Their names are printed only once all three are written.
    if (!forms::writeFormPdf(layout, base + ".pdf", &pdfError))
        return fail(pdfError);
    if (!forms::renderFormImage(layout, dpi).save(base + ".png", "PNG"))
        return fail("PNG dosyası yazılamadı: " + base + ".png");
    QFile json(base + ".layout.json");
    const std::string text = forms::layoutToJson(layout).dump(2) + "\n";
    // A write that stores fewer bytes than the text has counts as a failure too, so that a cut-off
    // layout is not reported as done.
    if (!json.open(QIODevice::WriteOnly) ||
        json.write(text.data(), qint64(text.size())) != qint64(text.size()))
        return fail("Yerleşim dosyası yazılamadı: " + json.fileName());
    std::printf("%s.pdf\n%s.png\n%s.layout.json\n", qPrintable(base), qPrintable(base), qPrintable(base));
    return 0;
}
