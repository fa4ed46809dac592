/*
 * Maps an errno value to a fixed Turkish phrase in one switch: codes that call for the same phrase
 * share a branch, and a number without a branch is put into the fallback, so 0 gives "sistem
 * hatası 0".
 */
#include "omr_domain/failures/system_error_text.h"

#include <cerrno>

QString systemErrorReason(int errorNumber) {
    switch (errorNumber) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("dosya ya da klasör bulunamadı");
    case EACCES:
    case EPERM:
        return QStringLiteral("izin yok");
    case EROFS:
        return QStringLiteral("yalnızca okunabilir bir konum");
    case EISDIR:
        return QStringLiteral("bu ad bir klasöre ait");
    case ENOSPC:
#ifdef EDQUOT
    // EDQUOT, an exhausted disk quota, is not defined on every platform, hence the guard.
    case EDQUOT:
#endif
        return QStringLiteral("diskte yer kalmadı");
    case EFBIG:
        return QStringLiteral("dosya boyutu sınırı aşıldı");
    case EIO:
        return QStringLiteral("disk okuma/yazma hatası");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("çok fazla açık dosya");
    case ENOMEM:
        return QStringLiteral("bellek yetmedi");
    default:
        return QStringLiteral("sistem hatası %1").arg(errorNumber);
    }
}
