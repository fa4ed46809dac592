#pragma once
// The PowerShell scripts that show Windows' own dialogs, and how a script travels to PowerShell.
// Pure text functions: they are built and tested on every platform.
//
// Texts inside the dialogs are Turkish without diacritics (the console and the Forms defaults do
// not agree on a code page); the chosen path comes back in UTF-8.

#include <QString>

namespace native_dialogs {

// The text's UTF-16 code units, low byte first, no byte-order mark, as standard Base64 with padding:
// what "powershell -EncodedCommand" expects.
QString _encodeUtf16LeBase64(const QString& text);

// Doubles every character PowerShell reads as a single quote (U+0027, U+2018..U+201B), so the text
// can stand inside a single-quoted string.
QString doubleSingleQuotes(const QString& text);
// Removes the single quotes above and the double quote U+0022 from a suggested file name.
QString cleanSaveName(const QString& name);
// "csv" and ".csv" both give "csv".
QString normalizedExtension(const QString& extension);

// The open-image dialog starting at sampleFolder (empty: Documents).
QString imagePickerScript(const QString& sampleFolder);
// The modern folder picker, an inline C# type; its compilation failing ends the script non-zero.
QString modernFolderPickerScript(const QString& sampleFolder);
// The classic folder browser, shown when the modern picker cannot be compiled.
QString classicFolderPickerScript();
// The save dialog for name.extension; extension as given by normalizedExtension.
QString saveDialogScript(const QString& extension, const QString& suggestedName);
// The save dialog's filter, e.g. "CSV Dosyasi (*.csv)|*.csv|Tum Dosyalar (*.*)|*.*".
QString saveDialogFilter(const QString& extension);

} // namespace native_dialogs
