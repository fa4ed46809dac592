#pragma once
// The system's error numbers (errno) as short Turkish reasons, for the sentences that tell a user
// why a file could not be read or written: the system's own texts are English.

#include <QString>

// "dosya ya da klasör bulunamadı", "izin yok", "diskte yer kalmadı", ...; "sistem hatası N" for
// numbers without a text of their own.
QString systemErrorReason(int errorNumber);
