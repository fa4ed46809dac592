#pragma once

#include <QString>
#include <QStringList>

namespace velumo {

// The user interface face: the first installed of a short list of clean sans faces, so that a machine
// without Inter still renders Turkish letters (İ, ş, ğ) with a full-coverage face.
QString pickSansFamily(const QStringList& installed);
// The face for JSON and other fixed-width text: "Consolas" where installed, otherwise a free monospace.
QString pickMonoFamily(const QStringList& installed);

QString sansFamily(); // from the font database of the running application
QString monoFamily();

} // namespace velumo
