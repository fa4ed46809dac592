/*
 * Paints a grey answer sheet with Qt and returns it as an OpenCV matrix. Rows run down from each
 * block's origin: the printed number on the left, then a ring per choice, holding either a dark
 * disk for the marked choice or its letter.
 */
#include "numbered_sheet.h"

#include "rendered_form.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>

namespace numbered {

cv::Mat drawSheet(cv::Size size, const std::vector<Block>& blocks, const std::map<int, int>& marks,
                  const Font& font, const std::vector<int>& erased) {
    // Qt needs a running GUI application before it can draw text, so this comes before any QFont
    // is made.
    ensureGuiAppForFonts();
    QImage image(size.width, size.height, QImage::Format_Grayscale8);
    image.fill(QColor(236, 236, 236));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont numberFont(QString::fromStdString(font.family));
    numberFont.setPixelSize(17);
    numberFont.setBold(font.bold);
    numberFont.setLetterSpacing(QFont::AbsoluteSpacing, font.spacing);
    QFont letterFont("DejaVu Sans");
    letterFont.setPixelSize(10);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const Block& block = blocks[b];
        // An erased block loses only its printed numbers; its rows still count up and still take
        // their marks.
        const bool numbersShown =
            std::find(erased.begin(), erased.end(), static_cast<int>(b)) == erased.end();
        for (int r = 0; r < block.rows; ++r) {
            const int number = block.firstNumber + r;
            const int y = block.origin.y + r * kPitchY;
            if (numbersShown) {
                painter.setFont(numberFont);
                painter.setPen(QColor(40, 40, 40));
                // The box ends 20 px left of the first bubble's centre, clear of the ring's 12 px
                // reach, and right alignment lines up one-digit and two-digit numbers.
                painter.drawText(QRect(block.origin.x - 80, y - 14, 60, 28),
                                 Qt::AlignRight | Qt::AlignVCenter,
                                 QString::number(number) + QString::fromStdString(font.after));
            }
            // Looked up by printed number, so a number missing from the map leaves a blank row.
            const auto mark = marks.find(number);
            for (int c = 0; c < kChoices; ++c) {
                const QPointF at(block.origin.x + c * kPitchX, y);
                painter.setPen(QPen(QColor(70, 70, 70), 2));
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(at, 11, 11);
                if (mark != marks.end() && mark->second == c) {
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(QColor(35, 35, 35));
                    painter.drawEllipse(at, 10, 10);
                } else {
                    painter.setFont(letterFont);
                    painter.setPen(QColor(110, 110, 110));
                    painter.drawText(QRectF(at.x() - 8, at.y() - 8, 16, 16), Qt::AlignCenter,
                                     QString(QChar('A' + c)));
                }
            }
        }
    }
    painter.end();
    // QImage pads each row to a multiple of four bytes (a width of 421 takes 424), so the stride
    // must be passed along.
    const cv::Mat grey(image.height(), image.width(), CV_8UC1, image.bits(),
                       static_cast<std::size_t>(image.bytesPerLine()));
    // The matrix only borrows the QImage's pixels, which go when this function returns; the clone
    // owns its own.
    return grey.clone();
}

} // namespace numbered
