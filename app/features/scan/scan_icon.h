#pragma once
// The scan screens' own line icons (camera, gallery, folder, steps, actions), drawn on a 24-unit
// grid like the design system's and scaled to `size`. An unknown name draws nothing.
//
// Names: camera, cameraOff, photos, folder, crop, scan, autoFix, fullFrame, openInNew, download,
// send, cloudUpload, sparkle, search, warning, document, image.

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ScanIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY changed)

public:
    explicit ScanIcon(QQuickItem* parent = nullptr);
    QString name() const { return m_name; }
    void setName(const QString& name);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    double size() const { return m_size; }
    void setSize(double size);
    static bool knows(const QString& name);
    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    QString m_name;
    QColor m_color = Qt::black;
    double m_size = 18;
};
