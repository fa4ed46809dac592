/*
 * Turns a computed form layout into ink. paintForm draws the marks, QR code, texts, grids and
 * questions in turn, and the PNG and PDF functions both go through it, each with its own device
 * and scale. Positions arrive in millimetres and are multiplied by a single factor in MmPainter,
 * so both outputs share one geometry. The helpers work on one QPainter whose pen, brush and font
 * carry over from call to call; none of them restores that state, so a step must set whatever an
 * earlier one may have changed.
 */
#include "form_renderer.h"

#include "qr_matrix.h"

#include <QFile>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace forms {
namespace {

// Sekonic forms are printed in a red "drop-out" ink that optical scanners with red light do not
// see; only the timing track and the student's marks are black. The KTT forms are photocopied,
// so they are all black.
QColor inkFor(FormFamily family) {
    return family == FormFamily::sekonicTiming ? QColor(205, 45, 100) : QColor(25, 25, 25);
}

// Scales millimetres to device units with one factor for both axes: at 300 dpi k is 300 / 25.4 =
// 11.81, so a 10 mm bar becomes 118.1 units. The painter is borrowed and must outlive this object.
class MmPainter {
public:
    MmPainter(QPainter& p, double pxPerMm) : p_(p), k_(pxPerMm) {}

    QPointF pt(double x, double y) const { return {x * k_, y * k_}; }
    QRectF rect(const RectMm& r) const { return {r.x * k_, r.y * k_, r.w * k_, r.h * k_}; }

    void setFont(double heightMm, bool bold) {
        QFont font("DejaVu Sans");
        // A pixel size, not a point size, so that text follows k like the rest of the geometry:
        // 2.3 mm at 300 dpi gives 27 px. Qt needs a size above zero, hence the floor of 1 for very
        // small scales.
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(heightMm * k_))));
        font.setBold(bold);
        p_.setFont(font);
    }
    void setPen(const QColor& c, double widthMm) { p_.setPen(QPen(c, widthMm * k_)); }

    // The point is the left end of the text's baseline, not its top corner, unlike centredText,
    // which takes the middle of a box.
    void text(double x, double y, const QString& s) { p_.drawText(pt(x, y), s); }
    void centredText(double cx, double cy, double wMm, double hMm, const QString& s) {
        p_.drawText(QRectF((cx - wMm / 2) * k_, (cy - hMm / 2) * k_, wMm * k_, hMm * k_), Qt::AlignCenter, s);
    }
    void solid(const RectMm& r, const QColor& c) { p_.fillRect(rect(r), c); }
    void circle(const Bubble& b) { p_.drawEllipse(pt(b.x, b.y), b.r * k_, b.r * k_); }
    void frame(const RectMm& r, double radiusMm) {
        p_.drawRoundedRect(rect(r), radiusMm * k_, radiusMm * k_);
    }

    QPainter& raw() { return p_; }
    double k() const { return k_; }

private:
    QPainter& p_;
    double k_;
};

// Returns with the translucent symbol pen and the small font still set, so a caller must set its
// own pen before drawing anything else.
void paintBubble(MmPainter& m, const Bubble& b, const QColor& ink) {
    m.setPen(ink, 0.22);
    m.raw().setBrush(Qt::NoBrush);
    m.circle(b);
    // The printed symbol is lighter than the ring so that a filled bubble reads as one dark blob.
    QColor light = ink;
    light.setAlphaF(0.6);
    m.raw().setPen(light);
    // The symbol is a little over half the ring's diameter: a bubble of 2 mm radius gets 2.3 mm
    // text in a 4 mm box.
    m.setFont(b.r * 1.15, false);
    m.centredText(b.x, b.y, b.r * 2, b.r * 2, QString::fromStdString(b.label));
}

void paintQr(MmPainter& m, const FormLayout& layout) {
    const QrMatrix qr = qrMatrix(layout.qrText);
    if (qr.size == 0)
        return;
    // The symbol is stretched to the width the layout reserved, whatever its module count: 33
    // modules on 16.5 mm make 0.5 mm each. The same step serves both axes, so the reserved area is
    // taken as square. The matrix has no quiet zone of its own; the layout has to leave it blank.
    const double module = layout.qr.w / qr.size;
    for (int y = 0; y < qr.size; ++y)
        for (int x = 0; x < qr.size; ++x)
            if (qr.at(x, y))
                // A hair of overlap keeps anti-aliasing seams out of the modules.
                m.solid({layout.qr.x + x * module, layout.qr.y + y * module, module + 0.01, module + 0.01},
                        Qt::black);
}

void paintGrid(MmPainter& m, const IdentityGrid& grid, const QColor& ink) {
    m.raw().setPen(ink);
    m.setFont(2.6, true);
    m.text(grid.labelAt.x, grid.labelAt.y, QString::fromStdString(grid.label));
    m.setPen(ink, 0.18);
    m.raw().setBrush(Qt::NoBrush);
    if (grid.kind != GridKind::booklet)
        m.frame(grid.frame, 1.0);
    // Frame and write-in boxes share the 0.18 mm pen set above, so they come before the bubbles,
    // which replace it.
    for (const auto& box : grid.writeInBoxes)
        m.raw().drawRect(m.rect(box));
    for (const auto& column : grid.bubbles)
        for (const auto& b : column)
            paintBubble(m, b, ink);
}

} // namespace

// Does not paint a background: the device must already be white. The painter comes back with its
// pen, brush, font and render hints changed.
void paintForm(QPainter& painter, const FormLayout& layout, double pxPerMm) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    MmPainter m(painter, pxPerMm);
    const QColor ink = inkFor(layout.definition.family);

    for (const auto& r : layout.cornerMarks)
        m.solid(r, Qt::black);
    if (layout.orientationMark)
        m.solid(*layout.orientationMark, Qt::black);
    for (const auto& r : layout.timingMarks)
        m.solid(r, Qt::black);
    paintQr(m, layout);

    painter.setPen(ink);
    m.setFont(4.2, true);
    // A long title is cut short rather than run into the QR code's quiet zone.
    const double titleRoom = (layout.qr.x - 4.0 - layout.titleAt.x) * pxPerMm;
    // The text is measured with the painter's current font, so the title font has to be set first.
    // The room is in device units: from x = 20 mm to a QR code at 160 mm it is 136 mm, or 1606 px
    // at 300 dpi.
    m.text(layout.titleAt.x, layout.titleAt.y,
           painter.fontMetrics().elidedText(QString::fromStdString(layout.definition.title), Qt::ElideRight,
                                            int(titleRoom)));
    m.setFont(2.3, false);
    double y = layout.instructionsAt.y;
    for (const auto& line : layout.instructions) {
        m.text(layout.instructionsAt.x, y, QString::fromStdString(line));
        y += layout.instructionLineMm;
    }

    for (const auto& grid : layout.grids)
        paintGrid(m, grid, ink);

    for (const auto& s : layout.sections) {
        // The bubbles of the grids left their lighter pen behind; without this the section names
        // would be printed pale.
        painter.setPen(ink);
        m.setFont(2.8, true);
        m.text(s.titleAt.x, s.titleAt.y, QString::fromStdString(s.name));
    }
    for (const auto& b : layout.blocks) {
        m.setPen(ink, 0.18);
        painter.setBrush(Qt::NoBrush);
        m.frame(b.frame, 1.0);
    }
    for (const auto& q : layout.questions) {
        painter.setPen(ink);
        m.setFont(2.3, true);
        m.centredText(q.numberAt.x, q.numberAt.y, 5.6, 3.5, QString::number(q.index + 1));
        for (const auto& b : q.bubbles)
            paintBubble(m, b, ink);
    }
}

QImage renderFormImage(const FormLayout& layout, double dpi) {
    // Pixels per millimetre. At 300 dpi an A4 page of 210 x 297 mm rounds to 2480 x 3508 pixels.
    const double k = dpi / 25.4;
    QImage image(static_cast<int>(std::lround(layout.pageWidthMm * k)),
                 static_cast<int>(std::lround(layout.pageHeightMm * k)), QImage::Format_RGB32);
    image.fill(Qt::white);
    // Stored in the image so that it keeps its physical size when printed; 300 dpi is 11811 dots
    // per metre.
    const int dpm = static_cast<int>(std::lround(k * 1000.0));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    QPainter painter(&image);
    paintForm(painter, layout, k);
    return image;
}

bool writeFormPdf(const FormLayout& layout, const QString& path, QString* error) {
    // Opening the file for writing shows early whether the path is usable. It also creates the
    // file, or empties one that is already there.
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly)) {
        if (error)
            *error = "PDF dosyası yazılamadı: " + path;
        return false;
    }
    probe.close();
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // Page size, margins and resolution must be set before the painter begins, which starts the
    // first page. Without margins the origin is the corner of the paper, where the layout's
    // millimetres are counted from.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(300);
    pdf.setTitle(QString::fromStdString(layout.definition.title));
    pdf.setCreator("Velumo");
    QPainter painter;
    if (!painter.begin(&pdf)) {
        if (error)
            *error = "PDF dosyası yazılamadı: " + path;
        return false;
    }
    // The scale must match the resolution set on the writer above; changing only one of them would
    // print the form at the wrong size.
    paintForm(painter, layout, 300.0 / 25.4);
    painter.end();
    return true;
}

} // namespace forms
