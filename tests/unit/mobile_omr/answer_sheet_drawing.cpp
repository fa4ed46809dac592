/*
 * Paints answer sheets in memory and moves them to and from disk for the tests. drawFlatSheet
 * fills a sheet with the paper grey and passes its whole area to drawMarks, which takes the disc
 * centres from bubbleGridFor. writeImage and readImage turn a failed write or decode into a
 * std::runtime_error, so a broken fixture stops the test at its cause.
 */
#include "tests/unit/mobile_omr/answer_sheet_drawing.h"

#include "imageio/image_io.h"

#include <QFile>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

namespace sheet_drawing {

void drawMarks(cv::Mat& image, cv::Rect flatArea, int questionCount, int choiceCount,
               const std::vector<Mark>& marks) {
    // The grid is computed from the size of flatArea, not of the whole image, because fractions of
    // the cropped sheet decide the centres; flatArea.x and flatArea.y shift them afterwards.
    const BubbleGrid grid = bubbleGridFor(flatArea.width, flatArea.height, questionCount, choiceCount);
    for (const Mark& mark : marks) {
        const BubbleGrid::Point at = grid.centre(mark.question, mark.choice);
        cv::circle(image, cv::Point(flatArea.x + at.x, flatArea.y + at.y), grid.radius - 2,
                   cv::Scalar::all(mark.grey), cv::FILLED);
    }
}

cv::Mat drawFlatSheet(cv::Size size, int questionCount, int choiceCount, const std::vector<Mark>& marks) {
    cv::Mat sheet(size, CV_8UC3, cv::Scalar::all(kPaper));
    drawMarks(sheet, cv::Rect(cv::Point(0, 0), size), questionCount, choiceCount, marks);
    return sheet;
}

QString writeImage(const QString& path, const cv::Mat& pixels) {
    const std::string local = QFile::encodeName(path).toStdString();
    const bool ok = path.endsWith(QStringLiteral(".png")) ? imageio::writePng(local, pixels)
                                                          : imageio::writeJpeg(local, pixels, 95);
    if (!ok) {
        throw std::runtime_error("cannot write test image " + local);
    }
    return path;
}

cv::Mat readImage(const QString& path) {
    auto decoded = imageio::decodeFile(QFile::encodeName(path).toStdString());
    if (!decoded) {
        throw std::runtime_error("cannot read test image: " + decoded.message);
    }
    return decoded.image->pixels;
}

} // namespace sheet_drawing
