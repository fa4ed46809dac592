#pragma once
// The action icons of the review screens (download, send, save, copy, image, data, edit, undo,
// full page, automatic detection, refresh, check, scanner, broken image), on the same 24-unit grid
// as the product's other line icons. VelumoIcon draws them by name.

#include <QColor>
#include <QString>
#include <functional>
#include <map>

class QPainter;

using VelumoIconPainter = std::function<void(QPainter&, const QColor&)>;

const std::map<QString, VelumoIconPainter>& velumoActionIconPainters();
