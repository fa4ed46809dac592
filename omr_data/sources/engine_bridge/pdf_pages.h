#pragma once
// PDF pages as grey pictures, through poppler-qt6, so that a scanned PDF is read page by page like
// any image instead of being rejected or guessed at.

#include <QByteArray>
#include <QString>
#include <opencv2/core.hpp>
#include <optional>

// About the resolution of an office scanner; enough for the bubble grid, small enough to stay fast.
inline constexpr double kPdfRenderDpi = 200.0;

// The number of pages, or none when the bytes are no PDF poppler can open (damaged, encrypted).
std::optional<int> pdfPageCount(const QByteArray& bytes);

// Page `pageIndex` (0-based) rendered at kPdfRenderDpi as one grey channel; an empty Mat with *error
// set when the document or page cannot be opened or rendered.
cv::Mat renderPdfPageGrey(const QByteArray& bytes, int pageIndex, QString* error);
