/*
 * Builds failure exceptions from Qt texts, storing the message as UTF-8 for what(); a
 * DecodeFailure made without arguments delegates to the message constructor with the default text.
 */
#include "omr_domain/failures/omr_failure.h"

#include <utility>

OmrFailure::OmrFailure(const QString& message) : std::runtime_error(message.toStdString()) {}

DecodeFailure::DecodeFailure() : DecodeFailure(defaultMessage()) {}

DecodeFailure::DecodeFailure(const QString& message, std::optional<QSize> pixelSize)
    : OmrFailure(message), m_pixelSize(std::move(pixelSize)) {}

QString DecodeFailure::defaultMessage() {
    return QStringLiteral("Dosya desteklenen bir görüntü (JPEG, PNG, WebP, TIFF) ya da PDF değil.");
}
