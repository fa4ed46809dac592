/*
 * Turns the argument list into a CliOptions value or the first error found, in two stages.
 * parseCliArguments picks the command, splits the rest into positional arguments and option texts
 * keyed by name, and rejects names the command does not accept, repeats and missing values. finish
 * then checks combinations, converts the texts and resolves what they point to, such as a token
 * file. An error ends the work at once and travels back as the other alternative of the returned
 * variant. Because the command's allowed set is applied before a text is stored, finish needs no
 * check of which command is running.
 */
#include "tools/cli/cli_arguments.h"

#include <QFile>
#include <QFileInfo>

#include "omr_data/connectors/rest_webhook_connector.h"
#include "tools/cli/cli_scale_options.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <cmath>

namespace {

using Parsed = std::variant<CliOptions, CliArgumentError>;

// The plain struct converts implicitly to either variant used here, Parsed or the result of
// parseCorners, so both can return it directly.
CliArgumentError error(const QString& message) {
    return CliArgumentError{message};
}

// Which options each command accepts.
QSet<QString> allowedOptions(CliCommand command) {
    // The options that define the exam and its form, shared by scan and read.
    const QSet<QString> templateOptions = {QStringLiteral("template"), QStringLiteral("key"),
                                           QStringLiteral("choices"), QStringLiteral("penalty"),
                                           QStringLiteral("title"), QStringLiteral("layout")};
    switch (command) {
    case CliCommand::scan:
        return templateOptions +
               QSet<QString>{QStringLiteral("format"), QStringLiteral("out"), QStringLiteral("webhook"),
                             QStringLiteral("token"), QStringLiteral("token-file")} +
               scaleOptions();
    case CliCommand::read:
        return templateOptions + QSet<QString>{QStringLiteral("corners")};
    case CliCommand::merge:
        return {QStringLiteral("format"), QStringLiteral("out")};
    case CliCommand::templates:
    case CliCommand::help:
        // An empty set makes the option loop reject every "--" argument except --help, which it
        // handles before looking here.
        return {};
    }
    return {};
}

// The spelling shown in messages; it has to match what commandFromName accepts.
QString commandName(CliCommand command) {
    switch (command) {
    case CliCommand::scan:
        return QStringLiteral("scan");
    case CliCommand::read:
        return QStringLiteral("read");
    case CliCommand::templates:
        return QStringLiteral("templates");
    case CliCommand::merge:
        return QStringLiteral("merge");
    case CliCommand::help:
        return QStringLiteral("help");
    }
    return {};
}

// The match is exact and case-sensitive, so "Scan" is an unknown command. The dashed help forms
// count here only as the first argument; later ones are caught by the option loop.
std::optional<CliCommand> commandFromName(const QString& name) {
    if (name == QStringLiteral("scan")) {
        return CliCommand::scan;
    }
    if (name == QStringLiteral("read")) {
        return CliCommand::read;
    }
    if (name == QStringLiteral("templates")) {
        return CliCommand::templates;
    }
    if (name == QStringLiteral("merge")) {
        return CliCommand::merge;
    }
    if (name == QStringLiteral("help") || name == QStringLiteral("--help") || name == QStringLiteral("-h")) {
        return CliCommand::help;
    }
    return std::nullopt;
}

// Both "3.5" and the Turkish "3,5" are accepted.
std::optional<double> parseNumber(QString text) {
    // Every comma becomes a point, so "3,5" gives 3.5 while "1.234,5" becomes "1.234.5" and fails.
    // The C locale keeps the result independent of the system language.
    text = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    // "inf" and "nan" convert successfully, and neither would be caught by a caller's "<= 0" test,
    // so they are refused here.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::variant<QList<PaperCorner>, CliArgumentError> parseCorners(const QString& text) {
    // The comma separates values here, so decimals need a point and parseNumber cannot be used.
    // Empty pieces are kept: a trailing comma makes nine pieces and fails the count.
    const QStringList pieces = text.split(QLatin1Char(','));
    if (pieces.size() != 8) {
        return error(QStringLiteral("--corners sekiz sayı ister (x0,y0,x1,y1,x2,y2,x3,y3; sol üst, sağ üst, "
                                    "sağ alt, sol alt): \"%1\"")
                         .arg(text));
    }
    QList<double> numbers;
    for (const QString& piece : pieces) {
        bool ok = false;
        const double value = QLocale::c().toDouble(piece.trimmed(), &ok);
        // Both ends are allowed, since 0 and 1 are the image's own edges.
        if (!ok || !std::isfinite(value) || value < 0.0 || value > 1.0) {
            return error(
                QStringLiteral("--corners değerleri 0 ile 1 arasında sayı olmalı (görüntü genişliği ve "
                               "yüksekliğinin oranı): \"%1\"")
                    .arg(piece.trimmed()));
        }
        numbers.append(value);
    }
    QList<PaperCorner> corners;
    for (int i = 0; i < 4; ++i) {
        // Pairs x with y in the order typed: i = 2 takes numbers[4] and numbers[5], the bottom
        // right corner.
        corners.append(PaperCorner{.x = numbers[2 * i], .y = numbers[2 * i + 1]});
    }
    return corners;
}

// Checks that need the whole set of options, and the conversion of their texts.
Parsed finish(CliOptions options, const QHash<QString, QString>& values) {
    // Tests presence, not content: "--title=" counts as given with an empty text. value gives an
    // empty string for an absent option, so has must be asked first wherever the difference
    // matters.
    const auto has = [&values](const char* name) { return values.contains(QLatin1String(name)); };
    const auto value = [&values](const char* name) { return values.value(QLatin1String(name)); };

    if (has("template") && has("key")) {
        return error(
            QStringLiteral("--template ile --key birlikte kullanılamaz: ya hazır bir şablon seçin ya "
                           "da cevap anahtarını verin."));
    }
    // These refine a typed key and mean nothing for a ready template. As --template and --key were
    // already found to exclude each other, "--template X --choices 4" fails here.
    for (const char* name : {"choices", "penalty", "title"}) {
        if (has(name) && !has("key")) {
            return error(
                QStringLiteral("--%1 yalnızca --key ile birlikte kullanılır.").arg(QLatin1String(name)));
        }
    }
    for (const char* name : {"token", "token-file"}) {
        if (has(name) && !has("webhook")) {
            return error(QStringLiteral("--%1 yalnızca --webhook ile birlikte kullanılır.").arg(QLatin1String(name)));
        }
    }
    if (has("token") && has("token-file")) {
        return error(QStringLiteral("--token ile --token-file birlikte kullanılamaz."));
    }

    if (has("template")) {
        options.templateId = value("template").trimmed();
    }
    if (has("key")) {
        // Starts from the defaults of CliAnswerKey, five choices and a penalty of 4; the two
        // options below replace them only when given.
        CliAnswerKey key{.keyText = value("key"), .title = value("title")};
        if (has("choices")) {
            const QString text = value("choices").trimmed();
            // Comparing the text rather than a number refuses forms such as "04" or "4.0", and
            // leaves toInt below nothing it could fail on.
            if (text != QStringLiteral("3") && text != QStringLiteral("4") && text != QStringLiteral("5")) {
                return error(QStringLiteral("--choices 3, 4 ya da 5 olmalı: \"%1\"").arg(value("choices")));
            }
            key.choiceCount = text.toInt();
        }
        if (has("penalty")) {
            const std::optional<double> penalty = parseNumber(value("penalty"));
            // The empty case is tested first, so the value is read only when there is one. "0,5"
            // passes as 0.5; "0" and "-1" do not.
            if (!penalty || *penalty <= 0.0) {
                return error(
                    QStringLiteral("--penalty sıfırdan büyük bir sayı olmalı (kaç yanlışın bir doğruyu "
                                   "götürdüğü): \"%1\"")
                        .arg(value("penalty")));
            }
            key.wrongsPerPenalty = *penalty;
        }
        options.answerKey = key;
    }
    // A set result is the failure itself; otherwise the scale options have been dealt with and the
    // conversion goes on.
    if (auto failure = finishScaleOptions(options, values)) {
        return *failure;
    }
    // For scan, jsonl was already turned into jsonLines by parseCliArguments, so it is not looked
    // up as an export format and options.format keeps its default. merge never sets jsonLines, so
    // its format name is looked up here whatever it is.
    if (has("format") && !options.jsonLines) {
        const std::optional<ExportFormat> format = exportFormatFromName(value("format"));
        if (!format) {
            return error(QStringLiteral("--format csv, json ya da dat olmalı: \"%1\"").arg(value("format")));
        }
        options.format = *format;
    }
    if (has("out")) {
        // Trimming serves only this test. The path is stored as typed, so spaces at its ends
        // survive, and "-" passes through unchanged.
        if (value("out").trimmed().isEmpty()) {
            return error(QStringLiteral("--out boş olamaz (standart çıktı için \"--out -\")."));
        }
        options.outPath = value("out");
    }
    if (has("webhook")) {
        if (!RestWebhookConnector::parseEndpoint(value("webhook"))) {
            return error(
                QStringLiteral("Geçersiz webhook adresi (http:// ya da https:// ile başlamalı): \"%1\"")
                    .arg(RestWebhookConnector::displayAddress(value("webhook"))));
        }
        options.webhookUrl = value("webhook").trimmed();
        // The token from a file or the environment keeps it out of the process list.
        if (has("token-file")) {
            QFile file(value("token-file"));
            if (!file.open(QIODevice::ReadOnly)) {
                return error(QStringLiteral("Anahtar dosyası okunamadı: %1").arg(value("token-file")));
            }
            // Reads at most 64 KiB. Trimming drops the line break that usually ends a text file,
            // which would otherwise become part of the token.
            options.webhookToken = QString::fromUtf8(file.read(64 * 1024)).trimmed();
        } else if (has("token")) {
            options.webhookToken = value("token").trimmed();
        } else {
            // Consulted only when neither token option was given. An unset variable leaves the
            // token empty and is not an error.
            options.webhookToken = qEnvironmentVariable("VELUMO_WEBHOOK_TOKEN").trimmed();
        }
    }
    if (has("layout")) {
        // Checked here: a batch whose engine calls all fail would otherwise fall back file by file.
        const QFileInfo layout(value("layout").trimmed());
        if (value("layout").trimmed().isEmpty() || !layout.isFile() || !layout.isReadable()) {
            return error(QStringLiteral("Form tanımı dosyası bulunamadı ya da okunamıyor: \"%1\"").arg(value("layout")));
        }
        // Resolved against the current directory now, so the path still holds for a process
        // started in another one.
        options.layoutPath = layout.absoluteFilePath();
    }
    if (has("corners")) {
        auto corners = parseCorners(value("corners"));
        // Once the error alternative is ruled out, std::get below cannot throw.
        if (auto* failure = std::get_if<CliArgumentError>(&corners)) {
            return *failure;
        }
        options.corners = std::get<QList<PaperCorner>>(corners);
    }
    return options;
}

} // namespace

Parsed parseCliArguments(const QStringList& arguments) {
    if (arguments.isEmpty()) {
        return error(QStringLiteral("Komut eksik: scan, read, merge ya da templates."));
    }
    const std::optional<CliCommand> command = commandFromName(arguments.first());
    if (!command) {
        return error(QStringLiteral("Bilinmeyen komut: \"%1\" (scan, read, merge ya da templates).")
                         .arg(arguments.first()));
    }
    CliOptions options;
    options.command = *command;
    // Returns before the remaining arguments are looked at, so nothing typed after help can cause
    // an error.
    if (*command == CliCommand::help) {
        return options;
    }

    const QSet<QString> allowed = allowedOptions(*command);
    QHash<QString, QString> values;
    QStringList positionals;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Drops what was collected so far and skips finish, so help works beside incomplete
        // options. A mistake in an earlier argument is still reported first.
        if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h")) {
            options.command = CliCommand::help;
            return options;
        }
        // Only a double dash marks an option; "-" or "-x" is collected as a positional argument.
        if (!argument.startsWith(QStringLiteral("--"))) {
            positionals.append(argument);
            continue;
        }
        QString name = argument.mid(2);
        std::optional<QString> value;
        // Splits at the first "=", so "--title=A=B" gives the title "A=B". "--title=" gives an
        // empty but present value, which keeps the next argument from being consumed.
        if (const qsizetype equals = name.indexOf(QLatin1Char('=')); equals >= 0) {
            value = name.mid(equals + 1);
            name = name.left(equals);
        }
        if (!allowed.contains(name)) {
            // Tells a misplaced option from a misspelt one. The sets of scan and read together
            // also cover those of merge, so a new option of merge alone would have to be added to
            // this test.
            const bool known = allowedOptions(CliCommand::scan).contains(name) ||
                               allowedOptions(CliCommand::read).contains(name);
            return error(
                known ? QStringLiteral("--%1 \"%2\" komutunda kullanılamaz.").arg(name, commandName(*command))
                      : QStringLiteral("Bilinmeyen seçenek: \"%1\".").arg(argument));
        }
        if (values.contains(name)) {
            return error(QStringLiteral("--%1 birden fazla kez verildi.").arg(name));
        }
        if (!value) {
            if (i + 1 >= arguments.size()) {
                return error(QStringLiteral("--%1 için bir değer gerekli.").arg(name));
            }
            // The next argument is taken whatever it looks like, which lets "--out -" work and
            // sends "--penalty -1" on to the range check. The increment keeps the loop from seeing
            // it again.
            value = arguments[++i];
        }
        values.insert(name, *value);
    }

    switch (*command) {
    case CliCommand::scan:
    case CliCommand::read: {
        const QString what =
            *command == CliCommand::scan ? QStringLiteral("klasör") : QStringLiteral("görüntü dosyası");
        // Has to happen before finish, which reads jsonLines to decide whether to look the format
        // up. Case and surrounding spaces do not matter, so "JSONL" works too.
        if (*command == CliCommand::scan && values.contains(QStringLiteral("format")) &&
            values.value(QStringLiteral("format"))
                    .trimmed()
                    .compare(QStringLiteral("jsonl"), Qt::CaseInsensitive) == 0) {
            options.jsonLines = true;
        }
        if (positionals.isEmpty()) {
            return error(QStringLiteral("\"%1\" komutu bir %2 ister.").arg(commandName(*command), what));
        }
        if (positionals.size() > 1) {
            return error(QStringLiteral("\"%1\" komutu tek bir %2 ister; fazladan: \"%3\".")
                             .arg(commandName(*command), what, positionals[1]));
        }
        options.target = positionals.first();
        break;
    }
    case CliCommand::merge:
        if (positionals.isEmpty()) {
            return error(QStringLiteral("\"merge\" komutu en az bir parça dosyası (.jsonl) ister."));
        }
        // Keeps the order typed, and a file named twice stays in the list twice.
        options.partPaths = positionals;
        break;
    // help has already returned by this point, so the message can name templates alone.
    case CliCommand::templates:
    case CliCommand::help:
        if (!positionals.isEmpty()) {
            return error(
                QStringLiteral("\"templates\" komutu değer almaz: \"%1\".").arg(positionals.first()));
        }
        break;
    }
    return finish(options, values);
}

// The option lists and defaults are typed by hand: a change to allowedOptions or to the defaults
// of CliAnswerKey needs the same change here.
QString cliUsage() {
    return QStringLiteral(
        "Kullanım:\n"
        "  velumo-cli scan KLASÖR [--template ID] [--format csv|json|dat] [--out DOSYA]\n"
        "                         [--webhook URL [--token ANAHTAR | --token-file DOSYA]]\n"
        "      Klasördeki optik formları (JPG, PNG, WEBP, TIFF, PDF) okur ve sonuçları dışa aktarır.\n"
        "      --out verilmezse velumo_<şablon>.<biçim> dosyasına yazar; \"--out -\" standart çıktıya "
        "yazar.\n"
        "  velumo-cli read GÖRÜNTÜ [--template ID] [--corners x0,y0,x1,y1,x2,y2,x3,y3]\n"
        "      Tek bir formu okur ve sonucu JSON olarak yazdırır.\n"
        "  scan ve read: [--layout DOSYA]\n"
        "      Formun düzen dosyası (Velumo form düzeni JSON ya da OMRChecker template.json): baloncuklar\n"
        "      düzenin gösterdiği yerlerde okunur.\n"
        "  velumo-cli scan KLASÖR ... [--shard K/N] [--jobs J] [--format jsonl [--resume DOSYA]]\n"
        "      --shard K/N: sıralı dosyaların N parçasından K'ıncısını okur (her makinede aynı bölüşüm).\n"
        "      --jobs J: aynı anda çalışan okuma motoru sayısı (varsayılan: işlemci sayısı).\n"
        "      --format jsonl: her form okunur okunmaz bir JSON satırı yazar; --resume DOSYA o dosyadaki\n"
        "      formları atlar ve yenilerini dosyanın sonuna ekler.\n"
        "  velumo-cli merge PARÇA.jsonl... [--format csv|json|dat] [--out DOSYA]\n"
        "      Parçaları tek bir dışa aktarımda birleştirir (tek seferde okunmuş gibi, aynı sırada).\n"
        "  velumo-cli templates\n"
        "      Hazır sınav şablonlarını listeler.\n"
        "  velumo-cli session info | export [--format csv|json|dat] | clear --yes\n"
        "      Programın kayıtlı oturumu: özet, sonuçların dışa aktarımı, sonuçların silinmesi.\n"
        "\n"
        "Şablon yerine cevap anahtarı:\n"
        "  --key ABCDE... [--choices 3|4|5] [--penalty P] [--title AD]\n"
        "      Anahtardaki A-E dışındaki karakterler atılır; şık sayısını aşan harfler A sayılır.\n"
        "      --penalty kaç yanlışın bir doğruyu götürdüğüdür (varsayılan 4).\n"
        "\n"
        "Çıkış kodu: 0 tüm dosyalar okundu, 1 bazı dosyalar okunamadı ya da gönderim başarısız, 2 hatalı "
        "kullanım.\n");
}
