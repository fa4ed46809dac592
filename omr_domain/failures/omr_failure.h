#pragma once
// Failures of the domain. They are values (the batch scanner reports a DecodeFailure per rejected
// file and goes on) and can also be thrown where a caller wants to unwind; what() holds the same
// Turkish sentence as message(), in UTF-8.

#include <QSize>
#include <QString>
#include <optional>
#include <stdexcept>

class OmrFailure : public std::runtime_error {
public:
    explicit OmrFailure(const QString& message);
    // The sentence shown to the user.
    QString message() const { return QString::fromUtf8(what()); }
};

// A file that does not start like a supported image or PDF, or an image that could not be decoded.
// pixelSize is the image's real size when its header could still be read.
class DecodeFailure final : public OmrFailure {
public:
    // "Dosya desteklenen bir görüntü (JPEG, PNG, WebP, TIFF) ya da PDF değil."
    DecodeFailure();
    explicit DecodeFailure(const QString& message, std::optional<QSize> pixelSize = std::nullopt);

    const std::optional<QSize>& pixelSize() const { return m_pixelSize; }

    static QString defaultMessage();

private:
    std::optional<QSize> m_pixelSize;
};
