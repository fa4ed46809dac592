/*
 * Paints a form layout given in millimetres onto a grey page and sets that page on a darker desk.
 * Answer bubbles, timing and corner marks, identity grids and the QR code are drawn in turn, all
 * through one conversion from millimetres to pixels. The Filling callbacks decide which answers
 * are marked and which rings are left out, while the identity values are fixed here.
 */
#include "drawn_form.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <map>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace drawnform {

namespace {

cv::Point at(double xMm, double yMm) {
    return {cvRound(xMm * kPxPerMm), cvRound(yMm * kPxPerMm)};
}

// Ring and fill are drawn independently, so a bubble without its ring can still carry a mark.
void bubble(cv::Mat& page, const forms::Bubble& b, bool filled, bool ring = true) {
    if (ring) {
        cv::circle(page, at(b.x, b.y), cvRound(b.r * kPxPerMm), cv::Scalar(70), 2, cv::LINE_AA);
    }
    if (filled) {
        cv::circle(page, at(b.x, b.y), cvRound(b.r * kPxPerMm) - 1, cv::Scalar(35), cv::FILLED, cv::LINE_AA);
    }
}

void drawQr(cv::Mat& page, const forms::RectMm& place, const std::string& text) {
    const ZXing::BitMatrix bits =
        ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(0).encode(text, 0, 0);
    // With no margin and a requested size of 0, the matrix has one cell per module, so its width
    // divides the printed box exactly.
    const double module = place.w / bits.width();
    for (int y = 0; y < bits.height(); ++y) {
        for (int x = 0; x < bits.width(); ++x) {
            if (bits.get(x, y)) {
                // Both corners are rounded from the module's edges, so rounding errors do not add
                // up across the code. cv::rectangle includes its second corner, hence the step
                // back by one pixel: a 0.5 mm module at 0 covers pixels 0 to 3 and the next starts
                // at 4.
                cv::rectangle(page, at(place.x + x * module, place.y + y * module),
                              at(place.x + (x + 1) * module, place.y + (y + 1) * module) - cv::Point(1, 1),
                              cv::Scalar(20), cv::FILLED);
            }
        }
    }
}

} // namespace

cv::Mat drawnForm(const forms::FormLayout& layout, const Filling& filling) {
    cv::Mat page(cvRound(layout.pageHeightMm * kPxPerMm), cvRound(layout.pageWidthMm * kPxPerMm), CV_8UC1,
                 cv::Scalar(240));
    for (const auto& q : layout.questions) {
        for (std::size_t c = 0; c < q.bubbles.size(); ++c) {
            bubble(page, q.bubbles[c], filling.marked(q.index, static_cast<int>(c)),
                   !filling.ringless(q.index));
        }
    }
    for (const auto& m : layout.timingMarks) {
        cv::rectangle(page, at(m.x, m.y), at(m.x + m.w, m.y + m.h) - cv::Point(1, 1), cv::Scalar(20),
                      cv::FILLED);
    }
    for (const auto& m : layout.cornerMarks) {
        cv::rectangle(page, at(m.x, m.y), at(m.x + m.w, m.y + m.h) - cv::Point(1, 1), cv::Scalar(20),
                      cv::FILLED);
    }
    const std::map<forms::GridKind, std::string> values = {{forms::GridKind::studentNumber, "2024000517"},
                                                           {forms::GridKind::tcKimlikNo, "10000000147"},
                                                           {forms::GridKind::booklet, "D"}};
    // One string per column, because letters such as Ş take two bytes in UTF-8 and a byte index
    // would not be the column.
    const std::vector<std::string> name = {"Ş", "Ü", "K", "R", "Ü", " ", "Ç", "İ", "F", "T", "Ç", "İ"};
    for (const auto& g : layout.grids) {
        for (std::size_t c = 0; c < g.bubbles.size(); ++c) {
            for (std::size_t r = 0; r < g.bubbles[c].size(); ++r) {
                const std::string& symbol = g.bubbles[c][r].label;
                bool filled = false;
                if (g.kind == forms::GridKind::studentName) {
                    filled = c < name.size() && name[c] == symbol;
                } else if (g.kind == forms::GridKind::booklet) {
                    filled = symbol == values.at(g.kind);
                } else {
                    const std::string& v = values.at(g.kind);
                    // The length check leaves columns past the last digit empty and keeps substr
                    // from throwing.
                    filled = c < v.size() && v.substr(c, 1) == symbol;
                }
                bubble(page, g.bubbles[c][r], filled, !filling.ringlessGrid(g.kind));
            }
        }
    }
    if (filling.qrText != "-") {
        drawQr(page, layout.qr, filling.qrText.empty() ? layout.qrText : filling.qrText);
    }
    cv::Mat desk(page.rows + 2 * kDeskMargin, page.cols + 2 * kDeskMargin, CV_8UC1, cv::Scalar(70));
    // The target region has the page's size and type, so copyTo writes into the desk itself
    // instead of allocating a new image. Page pixel (0, 0) lands at (kDeskMargin, kDeskMargin).
    page.copyTo(desk(cv::Rect(kDeskMargin, kDeskMargin, page.cols, page.rows)));
    return desk;
}

} // namespace drawnform
