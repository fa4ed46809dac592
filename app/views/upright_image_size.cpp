#include "upright_image_size.h"

#include <QImageReader>

std::optional<QSize> uprightImageSize(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize size = reader.size(); // as stored: the reader turns the pixels, not this size
    if (!reader.canRead() || !size.isValid() || size.isEmpty()) {
        return std::nullopt;
    }
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) {
        size.transpose();
    }
    return size;
}
