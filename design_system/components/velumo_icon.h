#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QPainter;

// The product's line icons, drawn on a 24-unit grid and scaled to `size` logical pixels. Drawing them
// keeps the program free of an icon font and of an SVG runtime.
//
// Names: grid, dashboard, clipboard, clipboardFilled, barChart, gear, gearFilled, bolt, focusFrame,
// sun, moon, minimize, maximize, restore, close, info, and those of velumo_icon_screens.h,
// velumo_action_icons.h and velumo_scan_icons.h. An unknown name draws nothing.
class VelumoIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY sizeChanged)

public:
    explicit VelumoIcon(QQuickItem* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    double size() const { return m_size; }
    void setSize(double size);

    static bool knows(const QString& name);
    // Paints `name` into a size × size box at the painter's origin.
    static void paintIcon(QPainter& painter, const QString& name, const QColor& color, double size);

    void paint(QPainter* painter) override;

signals:
    void nameChanged();
    void colorChanged();
    void sizeChanged();

private:
    QString m_name;
    QColor m_color = Qt::black;
    double m_size = 20;
};
