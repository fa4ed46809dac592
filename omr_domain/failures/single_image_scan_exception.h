#pragma once
// The one failure of single-image scanning that carries a sentence for the user: the scan screen
// shows its message unchanged (every other error is shown as an unexpected one).
//
// It is an OmrFailure, so what() holds the same Turkish sentence in UTF-8. It is deliberately not a
// QException: the background readers are run with QtConcurrent, which wraps any other exception in
// QUnhandledException; the reader unwraps that again (std::rethrow_exception) so the caller catches
// this exact type with this exact message.

#include "omr_domain/failures/omr_failure.h"

#include <QString>

class SingleImageScanException final : public OmrFailure {
public:
    explicit SingleImageScanException(const QString& message) : OmrFailure(message) {}

    // The on-device reader's sentence for a file whose bytes no codec could decode.
    static QString undecodableImageMessage() { return QStringLiteral("Görsel çözümlenemedi"); }
    // The header claims more pixels than any reader takes (megapixels: the limit).
    static QString tooLargeImageMessage(long long megapixels) {
        return QStringLiteral("Görsel çok büyük: en fazla %1 megapiksel okunabilir.").arg(megapixels);
    }
    // The decoder read the file but its image data is damaged: answers read from it would be wrong.
    static QString damagedImageMessage() {
        return QStringLiteral("Görsel bozuk: görüntü verisi hasarlı ya da eksik (dosya kesik ya da değişmiş).");
    }
};
