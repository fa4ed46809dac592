#pragma once
// PDF pages as grey pictures, through poppler-qt6, so that a scanned PDF is read page by page like
// any image instead of being rejected or guessed at.

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include "imageio/image_io.h"
#include <opencv2/core.hpp>
#include <cstdint>
#include <optional>

// About the resolution of an office scanner; enough for the bubble grid, small enough to stay fast.
inline constexpr double kPdfRenderDpi = 200.0;
// A rendered page is held to the decoder's own pixel limit, like every image.
inline constexpr std::int64_t kMaxPdfPagePixels = imageio::kMaxImagePixels;

// The number of pages, or none when the bytes are no PDF poppler can open (damaged, encrypted).
std::optional<int> pdfPageCount(const QByteArray& bytes);

// The resolution page `pageSizePoints` is rendered at: kPdfRenderDpi, or less when that would give
// more than maxPixels (a tiny PDF may claim a page of several metres); 0 for a page size that is no
// size at all (zero, negative, not a number).
double pdfRenderDpi(QSizeF pageSizePoints, std::int64_t maxPixels);

// Page `pageIndex` (0-based) rendered as one grey channel at pdfRenderDpi, so that its pixels stay
// within maxPixels (by default the limit every image reader has); an empty Mat with *error set when
// the document or page cannot be opened, or poppler does not render it at the size asked for.
cv::Mat renderPdfPageGrey(const QByteArray& bytes, int pageIndex, QString* error,
                          std::int64_t maxPixels = kMaxPdfPagePixels);
