#include "omr_data/sources/engine_bridge/pdf_pages.h"

#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <cmath>
#include <cstdlib>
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

// Poppler prints its complaints about a damaged file ("Error: ...") on standard error, in English,
// between the program's own Turkish lines; the caller reports the page as unreadable instead.
void silencePoppler() {
    static const bool silenced = [] {
        Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant());
        return true;
    }();
    Q_UNUSED(silenced);
}

std::unique_ptr<Poppler::Document> openDocument(const QByteArray& bytes) {
    silencePoppler();
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document || document->isLocked()) {
        return nullptr;
    }
    return document;
}

} // namespace

double pdfRenderDpi(QSizeF pageSizePoints, std::int64_t maxPixels) {
    const double w = pageSizePoints.width();
    const double h = pageSizePoints.height();
    if (!(w > 0.0) || !(h > 0.0) || !std::isfinite(w) || !std::isfinite(h) || maxPixels <= 0) {
        return 0.0;
    }
    const double pixels = (w / 72.0 * kPdfRenderDpi) * (h / 72.0 * kPdfRenderDpi);
    if (pixels <= static_cast<double>(maxPixels)) {
        return kPdfRenderDpi;
    }
    // A hair below the exact factor, so that rounding up a side never crosses the limit.
    return kPdfRenderDpi * std::sqrt(static_cast<double>(maxPixels) / pixels) * 0.999;
}

std::optional<int> pdfPageCount(const QByteArray& bytes) {
    QMutexLocker lock(&popplerMutex());
    const auto document = openDocument(bytes);
    if (!document) {
        return std::nullopt;
    }
    return document->numPages();
}

cv::Mat renderPdfPageGrey(const QByteArray& bytes, int pageIndex, QString* error, std::int64_t maxPixels) {
    // The whole page is made under the lock, its grey copy too: however many workers ask at once,
    // one page's full-size image exists at a time.
    QMutexLocker lock(&popplerMutex());
    QImage image;
    QSize expected;
    {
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
        const QSizeF points = page->pageSizeF();
        const double dpi = pdfRenderDpi(points, maxPixels);
        if (dpi <= 0.0) {
            *error = QStringLiteral("PDF sayfasının boyutu geçersiz.");
            return {};
        }
        expected = QSize(static_cast<int>(points.width() / 72.0 * dpi),
                         static_cast<int>(points.height() / 72.0 * dpi));
        document->setRenderHint(Poppler::Document::Antialiasing, true);
        document->setRenderHint(Poppler::Document::TextAntialiasing, true);
        image = page->renderToImage(dpi, dpi);
    }
    // Poppler gives up on a page it cannot draw with an empty or a 1 x 1 image; either is no page.
    const bool sizeAsAsked = std::abs(image.width() - expected.width()) <= 2 + expected.width() / 100 &&
                             std::abs(image.height() - expected.height()) <= 2 + expected.height() / 100;
    if (image.isNull() || !sizeAsAsked) {
        *error = QStringLiteral("PDF sayfası çizilemedi.");
        return {};
    }
    // Transparent areas of a page are paper: flattened onto white in place before the colour is
    // dropped, so that a page costs its rendered image and its grey copy, nothing more.
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int inv = 255 - qAlpha(row[x]);
            row[x] = qRgb(qRed(row[x]) + inv, qGreen(row[x]) + inv, qBlue(row[x]) + inv);
        }
    }
    image.convertTo(QImage::Format_Grayscale8);
    cv::Mat pixels(image.height(), image.width(), CV_8UC1);
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(pixels.ptr(y), image.constScanLine(y), static_cast<std::size_t>(image.width()));
    }
    return pixels;
}
