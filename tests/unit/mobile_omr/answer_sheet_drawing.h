#pragma once
// Test fixtures for the on-device reader: answer sheets drawn with OpenCV whose dark discs sit
// exactly on the reader's bubble grid, and a scratch folder per test.

#include "omr_data/sources/mobile_omr/bubble_grid.h"

#include <QString>
#include <QTemporaryDir>
#include <opencv2/core.hpp>
#include <vector>

namespace sheet_drawing {

// Paper and pencil grey levels of the drawn sheets.
constexpr int kPaper = 240;
constexpr int kPencil = 25;

struct Mark {
    int question = 0;
    int choice = 0;
    int grey = kPencil;
};

// A flat sheet of the given size: white paper with a filled disc for every mark, centred on the
// reader's grid for questionCount x choiceCount and slightly smaller than its sampling radius, so
// that the overlay circle drawn round it stays on paper.
cv::Mat drawFlatSheet(cv::Size size, int questionCount, int choiceCount, const std::vector<Mark>& marks);

// Draws the marks onto image inside the rectangle where, after cropping, the flat sheet will lie.
void drawMarks(cv::Mat& image, cv::Rect flatArea, int questionCount, int choiceCount,
               const std::vector<Mark>& marks);

// Writes BGR pixels as JPEG (quality 95, like a phone camera) or PNG, by the file name's ending.
QString writeImage(const QString& path, const cv::Mat& pixels);

// The pixels of an image file as the reader decodes them (upright BGR).
cv::Mat readImage(const QString& path);

} // namespace sheet_drawing
