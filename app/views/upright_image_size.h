#pragma once
// The size an image file is shown at: its stored size, with width and height swapped when its EXIF
// orientation turns it a quarter (a phone photo taken upright is often stored on its side).

#include <QSize>
#include <QString>
#include <optional>

// None when the file cannot be read as an image.
std::optional<QSize> uprightImageSize(const QString& path);
