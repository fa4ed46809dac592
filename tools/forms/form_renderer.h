#pragma once
// Draws a FormLayout with QPainter: the same code paints the 300-dpi PNG, the PDF page and the
// blank sheet that the synthesiser fills.

#include "forms/form_layout.h"

#include <QImage>
#include <QString>

class QPainter;

namespace forms {

// Paints the whole form; `pxPerMm` maps layout millimetres to the painter's device units.
void paintForm(QPainter& painter, const FormLayout& layout, double pxPerMm);

// The form on white paper, RGB32, A4 at `dpi`.
QImage renderFormImage(const FormLayout& layout, double dpi);

// One A4 page; false with a Turkish message when the file cannot be written.
bool writeFormPdf(const FormLayout& layout, const QString& path, QString* error);

} // namespace forms
