#pragma once
// More line icons for the dashboard, exams and settings screens, on the same 24-unit grid as
// VelumoIcon's own: sheet, target, warning, camera, folder, folderOpen, add, chip, link ("image" and
// "check" are the action icons').

#include <QColor>
#include <QString>
#include <functional>

class QPainter;

namespace velumo {
using IconPainter = std::function<void(QPainter&, const QColor&)>;
// The painter for `name`, or nullptr when this set has none.
const IconPainter* screenIconPainter(const QString& name);
} // namespace velumo
