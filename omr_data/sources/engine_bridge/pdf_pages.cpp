#include "omr_data/sources/engine_bridge/pdf_pages.h"

#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <cstring>
#include <memory>
#include <poppler-qt6.h>

namespace {

// Separate documents are meant to be usable from separate threads, but poppler's global font and
// CMap caches have had races in the releases Debian ships; pages are rendered one at a time.
QMutex& popplerMutex() {
    static QMutex mutex;
    return mutex;
}

std::unique_ptr<Poppler::Document> openDocument(const QByteArray& bytes) {
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document || document->isLocked()) {
        return nullptr;
    }
    return document;
}

} // namespace

std::optional<int> pdfPageCount(const QByteArray& bytes) {
    QMutexLocker lock(&popplerMutex());
    const auto document = openDocument(bytes);
    if (!document) {
        return std::nullopt;
    }
    return document->numPages();
}

cv::Mat renderPdfPageGrey(const QByteArray& bytes, int pageIndex, QString* error) {
    QImage image;
    {
        QMutexLocker lock(&popplerMutex());
        const auto document = openDocument(bytes);
        if (!document) {
            *error = QStringLiteral("PDF açılamadı.");
            return {};
        }
        const std::unique_ptr<Poppler::Page> page = document->page(pageIndex);
        if (!page) {
            *error = QStringLiteral("PDF sayfası bulunamadı.");
            return {};
        }
        document->setRenderHint(Poppler::Document::Antialiasing, true);
        document->setRenderHint(Poppler::Document::TextAntialiasing, true);
        image = page->renderToImage(kPdfRenderDpi, kPdfRenderDpi);
    }
    if (image.isNull()) {
        *error = QStringLiteral("PDF sayfası çizilemedi.");
        return {};
    }
    // Transparent areas of a page are paper: flatten onto white before dropping the colour.
    QImage onWhite(image.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    {
        QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < argb.height(); ++y) {
            const QRgb* src = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            QRgb* dst = reinterpret_cast<QRgb*>(onWhite.scanLine(y));
            for (int x = 0; x < argb.width(); ++x) {
                const int a = qAlpha(src[x]);
                const int inv = 255 - a;
                dst[x] = qRgb(qRed(src[x]) + inv, qGreen(src[x]) + inv, qBlue(src[x]) + inv);
            }
        }
    }
    const QImage grey = onWhite.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat pixels(grey.height(), grey.width(), CV_8UC1);
    for (int y = 0; y < grey.height(); ++y) {
        std::memcpy(pixels.ptr(y), grey.constScanLine(y), static_cast<std::size_t>(grey.width()));
    }
    return pixels;
}
