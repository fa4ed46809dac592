/*
 * Builds the PowerShell text for the Windows dialogs and encodes a script for the command line.
 * The script builders share the same pieces: initialFolderLines picks the starting folder for the
 * open dialogs, and writeAnswer prints the one chosen path inside the branch taken on success. A
 * cancelled dialog therefore prints nothing. Text placed in a single-quoted PowerShell string has
 * to be made fit for it first, by doubling quotes in a folder path or removing them from a file
 * name.
 */
#include "powershell_scripts.h"

#include <QByteArray>
#include <QStringList>

namespace native_dialogs {

namespace {

// PowerShell also accepts the typographic quotes U+2018 to U+201B as string delimiters, so testing
// for the plain apostrophe alone would let such a character end a string early.
bool isSingleQuote(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\'' || (u >= 0x2018 && u <= 0x201B);
}

// Every answering script ends the same way: UTF-8 on the console, then the one path.
QString writeAnswer(const QString& value) {
    return QStringLiteral("    [Console]::OutputEncoding = [System.Text.Encoding]::UTF8\n"
                          "    Write-Output %1\n")
        .arg(value);
}

// $initial: the sample folder, else Documents.
QString initialFolderLines(const QString& sampleFolder) {
    return QStringLiteral("$initial = '%1'\n"
                          "if ([string]::IsNullOrEmpty($initial) -or -not (Test-Path -LiteralPath $initial)) {\n"
                          "    $initial = [Environment]::GetFolderPath('MyDocuments')\n"
                          "}\n")
        .arg(doubleSingleQuotes(sampleFolder));
}

// Stands in a C# double-quoted string and in a PowerShell single-quoted one, so it must hold
// neither kind of quote and no backslash.
const char kFolderTitle[] = "Velumo - Optik Form Klasoru Secin";

// The inline type of the modern picker. The dialog interface lists its methods in table order from
// Show to GetResult; the ones not called are declared bare, which is enough for COM's vtable.
const char kModernPickerSource[] = R"CS(using System;
using System.Runtime.InteropServices;

[ComImport, Guid("DC1C5A9C-E88A-4dde-A5A1-60F82A20AEF7")]
class VelumoFileOpenDialog {}

[ComImport, Guid("42f85136-db7e-439c-85f1-e4075d135fc8"), InterfaceType(ComInterfaceType.InterfaceIsIUnknown)]
interface IVelumoFileOpenDialog {
    [PreserveSig] int Show(IntPtr parent);
    void SetFileTypes();
    void SetFileTypeIndex();
    void GetFileTypeIndex();
    void Advise();
    void Unadvise();
    void SetOptions(uint options);
    void GetOptions(out uint options);
    void SetDefaultFolder();
    void SetFolder(IVelumoShellItem item);
    void GetFolder();
    void GetCurrentSelection();
    void SetFileName();
    void GetFileName();
    void SetTitle([MarshalAs(UnmanagedType.LPWStr)] string title);
    void SetOkButtonLabel();
    void SetFileNameLabel();
    void GetResult(out IVelumoShellItem item);
}

[ComImport, Guid("43826d1e-e718-42ee-bc55-a1e261c37bfe"), InterfaceType(ComInterfaceType.InterfaceIsIUnknown)]
interface IVelumoShellItem {
    void BindToHandler();
    void GetParent();
    void GetDisplayName(uint kind, [MarshalAs(UnmanagedType.LPWStr)] out string name);
}

public static class ModernFolderPicker {
    [DllImport("shell32.dll", CharSet = CharSet.Unicode, PreserveSig = true)]
    static extern int SHCreateItemFromParsingName(string path, IntPtr bindContext, ref Guid riid,
                                                  out IVelumoShellItem item);

    public static string Pick(string initialDir) {
        IVelumoFileOpenDialog dialog = (IVelumoFileOpenDialog)new VelumoFileOpenDialog();
        uint options;
        dialog.GetOptions(out options);
        dialog.SetOptions(options | 0x20 | 0x40);
        dialog.SetTitle("%1");
        if (!string.IsNullOrEmpty(initialDir) && System.IO.Directory.Exists(initialDir)) {
            Guid riid = typeof(IVelumoShellItem).GUID;
            IVelumoShellItem folder;
            if (SHCreateItemFromParsingName(initialDir, IntPtr.Zero, ref riid, out folder) == 0 && folder != null) {
                dialog.SetFolder(folder);
            }
        }
        if (dialog.Show(IntPtr.Zero) != 0) {
            return null;
        }
        IVelumoShellItem chosen;
        dialog.GetResult(out chosen);
        string path;
        chosen.GetDisplayName(0x80058000, out path);
        return path;
    }
}
)CS";

} // namespace

// Splitting each unit by shifts gives low byte first whatever the byte order of the host. "A" is
// U+0041, so it becomes the bytes 41 00 and then "QQA=". A character beyond U+FFFF is two units in
// the QString and yields four bytes.
QString _encodeUtf16LeBase64(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        bytes.append(static_cast<char>(u & 0xFF));
        bytes.append(static_cast<char>(u >> 8));
    }
    return QString::fromLatin1(bytes.toBase64());
}

// Each quote is followed by a copy of itself, not by a plain apostrophe: "Ali's" becomes "Ali''s",
// which PowerShell reads back as one quote.
QString doubleSingleQuotes(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        out.append(c);
        if (isSingleQuote(c)) {
            out.append(c);
        }
    }
    return out;
}

// Quotes are dropped here, not doubled, so the same cleaned name serves the script and the Qt
// dialog.
QString cleanSaveName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (!isSingleQuote(c) && c != u'"') {
            out.append(c);
        }
    }
    return out;
}

// Removes one leading dot at most: "..csv" gives ".csv", and an empty extension stays empty.
QString normalizedExtension(const QString& extension) {
    return extension.startsWith(u'.') ? extension.mid(1) : extension;
}

// The Filter string alternates label and pattern, separated by bars, with semicolons between
// patterns; an odd number of parts is rejected by Windows Forms. $initial is tested again before
// use because the Documents fallback may itself be missing.
QString imagePickerScript(const QString& sampleFolder) {
    return QStringLiteral("Add-Type -AssemblyName System.Windows.Forms\n"
                          "$dialog = New-Object System.Windows.Forms.OpenFileDialog\n"
                          "$dialog.Title = 'Velumo - Optik Form Gorseli Secin'\n"
                          "$dialog.Filter = 'Gorseller (*.jpg;*.jpeg;*.png;*.webp;*.tif;*.tiff;*.bmp)|"
                          "*.jpg;*.jpeg;*.png;*.webp;*.tif;*.tiff;*.bmp|Tum Dosyalar (*.*)|*.*'\n"
                          "$dialog.Multiselect = $false\n") +
           initialFolderLines(sampleFolder) +
           QStringLiteral("if (Test-Path -LiteralPath $initial) {\n"
                          "    $dialog.InitialDirectory = $initial\n"
                          "}\n"
                          "if ($dialog.ShowDialog() -eq [System.Windows.Forms.DialogResult]::OK) {\n") +
           writeAnswer(QStringLiteral("$dialog.FileName")) + QStringLiteral("}\n");
}

// The C# source must end with a line break, since PowerShell accepts the closing '@ only at the
// start of a line. The title is filled in before the pieces are joined, so arg sees only the %1 of
// the C# source. Pick returns null on cancel, which leaves the output empty with exit code 0,
// while a failed Add-Type stops the script.
QString modernFolderPickerScript(const QString& sampleFolder) {
    // A single-quoted here-string: PowerShell expands nothing inside it.
    return QStringLiteral("$source = @'\n") + QString::fromUtf8(kModernPickerSource).arg(QString::fromUtf8(kFolderTitle)) +
           QStringLiteral("'@\n"
                          "Add-Type -TypeDefinition $source -ErrorAction Stop\n") +
           initialFolderLines(sampleFolder) +
           QStringLiteral("$picked = [ModernFolderPicker]::Pick($initial)\n"
                          "if (-not [string]::IsNullOrEmpty($picked)) {\n") +
           writeAnswer(QStringLiteral("$picked")) + QStringLiteral("}\n");
}

// arg applies to the first literal only, before writeAnswer is appended.
QString classicFolderPickerScript() {
    return QStringLiteral("Add-Type -AssemblyName System.Windows.Forms\n"
                          "$dialog = New-Object System.Windows.Forms.FolderBrowserDialog\n"
                          "$dialog.Description = '%1'\n"
                          "$dialog.ShowNewFolderButton = $false\n"
                          "if ($dialog.ShowDialog() -eq [System.Windows.Forms.DialogResult]::OK) {\n")
               .arg(QString::fromUtf8(kFolderTitle)) +
           writeAnswer(QStringLiteral("$dialog.SelectedPath")) + QStringLiteral("}\n");
}

// The extension is expected without its dot, as the pattern supplies it.
QString saveDialogFilter(const QString& extension) {
    return QStringLiteral("%1 Dosyasi (*.%2)|*.%2|Tum Dosyalar (*.*)|*.*").arg(extension.toUpper(), extension);
}

// The three values go in through one arg call, which does not search inserted text for markers. A
// suggested name holding "%2" therefore stays as typed, where chained calls would replace it with
// the extension.
QString saveDialogScript(const QString& extension, const QString& suggestedName) {
    return QStringLiteral("Add-Type -AssemblyName System.Windows.Forms\n"
                          "$dialog = New-Object System.Windows.Forms.SaveFileDialog\n"
                          "$dialog.FileName = '%1.%2'\n"
                          "$dialog.DefaultExt = '%2'\n"
                          "$dialog.Filter = '%3'\n"
                          "if ($dialog.ShowDialog() -eq [System.Windows.Forms.DialogResult]::OK) {\n")
               .arg(cleanSaveName(suggestedName), extension, saveDialogFilter(extension)) +
           writeAnswer(QStringLiteral("$dialog.FileName")) + QStringLiteral("}\n");
}

} // namespace native_dialogs
