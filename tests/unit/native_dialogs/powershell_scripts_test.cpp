/*
 * Checks the text handed to PowerShell without running it: the Base64 encoding of a script, the
 * quoting and name-cleaning helpers, and the scripts generated for the image, folder and save
 * dialogs. The script tests look for fixed fragments instead of comparing whole texts, so the
 * lines between them may change freely while the fragments may not.
 */
#include "omr_data/sources/native_dialogs/powershell_scripts.h"

#include <QByteArray>
#include <gtest/gtest.h>

using namespace native_dialogs;

namespace {

// What PowerShell will run: the Base64 decoded back through UTF-16LE.
QString decoded(const QString& base64) {
    const QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
    // An odd count would mean half a UTF-16 unit, which the division by two below would silently
    // drop.
    EXPECT_EQ(bytes.size() % 2, 0);
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

} // namespace

TEST(PowerShellEncoding, KnownTextsGiveKnownBase64) {
    struct Case {
        QString text;
        const char* base64;
    };
    // "A" is U+0041, stored as the bytes 41 00, which encode to "QQA=". No byte order mark comes
    // first, and the empty text stays empty.
    const Case cases[] = {
        {QString(), ""},
        {QStringLiteral("A"), "QQA="},
        {QStringLiteral("ab"), "YQBiAA=="},
        // ç is U+00E7, ş U+015F: low byte first.
        {QStringLiteral("çş"), "5wBfAQ=="},
        {QStringLiteral("Write-Output 'x'\n"), "VwByAGkAdABlAC0ATwB1AHQAcAB1AHQAIAAnAHgAJwAKAA=="},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_encodeUtf16LeBase64(c.text).toStdString(), c.base64) << c.text.toStdString();
    }
}

TEST(PowerShellEncoding, ScriptsWithTurkishFoldersAndQuotesSurviveTheRoundTrip) {
    // The folder mixes a straight apostrophe with ‘ and ’, so quoting and encoding are tested
    // together. The decoded text has to equal the script that already contains the doubled quotes.
    const QString folder = QStringLiteral("C:\\Users\\Ayşe'nin Öğretmen\\İlk ‘çalışma’");
    const QString script = imagePickerScript(folder);
    EXPECT_EQ(decoded(_encodeUtf16LeBase64(script)), script);
    // Padded Base64 comes in groups of four characters; another length would mean lost padding.
    EXPECT_EQ(_encodeUtf16LeBase64(script).size() % 4, 0);
    EXPECT_TRUE(script.contains(QStringLiteral("$initial = 'C:\\Users\\Ayşe''nin Öğretmen\\İlk ‘‘çalışma’’'")))
        << script.toStdString();
}

TEST(PowerShellQuoting, EverySingleQuoteIsDoubledAndNothingElse) {
    // PowerShell accepts U+2018 to U+201B as single quotes too, so these could also end a quoted
    // string. They are doubled as themselves, not turned into a straight quote. Double quotes,
    // backticks and $ are plain text inside single quotes and stay as they are.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("a'b"), QStringLiteral("a''b")},
        {QString::fromUtf16(u"\u2018\u2019\u201A\u201B"), QString::fromUtf16(u"\u2018\u2018\u2019\u2019\u201A\u201A\u201B\u201B")},
        {QStringLiteral("\"dq\" ` $x"), QStringLiteral("\"dq\" ` $x")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(doubleSingleQuotes(c.in), c.out);
    }
}

TEST(PowerShellQuoting, SaveNamesLoseAllQuotesAndExtensionsTheirDot) {
    // File names drop quotes instead of doubling them, and the double quote goes as well since
    // Windows does not allow it in a name. The space stays.
    EXPECT_EQ(cleanSaveName(QString::fromUtf16(u"velumo_\"Ali'nin\u2019 s\u201Binav\u2018\u201A")),
              QStringLiteral("velumo_Alinin sinav"));
    EXPECT_EQ(normalizedExtension(QStringLiteral(".json")), QStringLiteral("json"));
    EXPECT_EQ(normalizedExtension(QStringLiteral("csv")), QStringLiteral("csv"));
    // One leading dot is removed, not a run of them.
    EXPECT_EQ(normalizedExtension(QStringLiteral("..dat")), QStringLiteral(".dat"));
}

TEST(PowerShellScripts, TheImageDialogHasItsTitleFilterAndDocumentsFallback) {
    // With no folder given the script still assigns `$initial = ''`, and it must also contain the
    // lookup of the Documents folder.
    const QString script = imagePickerScript(QString());
    // The two Filter literals have no comma between them, so the compiler joins them into one
    // entry. A comma there would split the check into two weaker ones.
    for (const char* line : {
             "Add-Type -AssemblyName System.Windows.Forms",
             "New-Object System.Windows.Forms.OpenFileDialog",
             "$dialog.Title = 'Velumo - Optik Form Gorseli Secin'",
             "$dialog.Filter = 'Gorseller (*.jpg;*.jpeg;*.png;*.webp;*.tif;*.tiff;*.bmp)|*.jpg;*.jpeg;*.png;*.webp;"
             "*.tif;*.tiff;*.bmp|Tum Dosyalar (*.*)|*.*'",
             "$dialog.Multiselect = $false",
             "$initial = ''",
             "[Environment]::GetFolderPath('MyDocuments')",
             "$dialog.InitialDirectory = $initial",
             "[Console]::OutputEncoding = [System.Text.Encoding]::UTF8",
             "Write-Output $dialog.FileName",
         }) {
        EXPECT_TRUE(script.contains(QString::fromUtf8(line))) << line;
    }
    // Lines end in a bare LF. The folder picker test relies on the same line ends when it looks
    // for the closing mark of the here-string.
    EXPECT_FALSE(script.contains(u'\r'));
}

TEST(PowerShellScripts, TheFolderPickersAndTheSaveDialog) {
    // Fragments are compared with case, so rewriting an identifier such as 4dde in capitals fails
    // the test. With -ErrorAction Stop a failed compile becomes a terminating error, where the
    // script would otherwise carry on to the Pick call.
    const QString modern = modernFolderPickerScript(QStringLiteral("D:\\Örnek"));
    for (const char* part : {"Add-Type -TypeDefinition $source -ErrorAction Stop", "SHCreateItemFromParsingName",
                             "DC1C5A9C-E88A-4dde-A5A1-60F82A20AEF7", "42f85136-db7e-439c-85f1-e4075d135fc8",
                             "43826d1e-e718-42ee-bc55-a1e261c37bfe", "options | 0x20 | 0x40", "0x80058000",
                             "Velumo - Optik Form Klasoru Secin", "$picked = [ModernFolderPicker]::Pick($initial)",
                             "Write-Output $picked"}) {
        EXPECT_TRUE(modern.contains(QString::fromUtf8(part))) << part;
    }
    // The here-string closes at a line start, or PowerShell reads the rest of the script as C#.
    EXPECT_TRUE(modern.contains(QStringLiteral("\n'@\n")));

    const QString classic = classicFolderPickerScript();
    EXPECT_TRUE(classic.contains(QStringLiteral("System.Windows.Forms.FolderBrowserDialog")));
    EXPECT_TRUE(classic.contains(QStringLiteral("$dialog.ShowNewFolderButton = $false")));
    // The classic script takes no start folder, so it must not set a selected path.
    EXPECT_FALSE(classic.contains(QStringLiteral("SelectedPath =")));

    // The extension comes first, the name second. saveDialogScript cleans the name by itself: both
    // quotes are gone before .json is added.
    const QString save = saveDialogScript(QStringLiteral("json"), QStringLiteral("velumo_'fizik\""));
    EXPECT_TRUE(save.contains(QStringLiteral("$dialog.FileName = 'velumo_fizik.json'")));
    EXPECT_TRUE(save.contains(QStringLiteral("$dialog.DefaultExt = 'json'")));
    EXPECT_TRUE(save.contains(QStringLiteral("$dialog.Filter = 'JSON Dosyasi (*.json)|*.json|Tum Dosyalar (*.*)|*.*'")));
    // The label shows the extension in capitals, while the pattern keeps it as given.
    EXPECT_EQ(saveDialogFilter(QStringLiteral("csv")), QStringLiteral("CSV Dosyasi (*.csv)|*.csv|Tum Dosyalar (*.*)|*.*"));
}
