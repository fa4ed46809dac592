#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

// Dialogs and sheets open in the page area below the window's title bar: the chrome places a scrim
// (VelumoModalLayer) over its page area only, and our popups are then non-modal over it. So the title
// bar keeps working while a dialog is open (move, maximise, close, theme), and presses on the dimmed
// page close the top popup instead of reaching the page. A window without such a layer (a screen
// shown on its own, a test) gets ordinary modal popups.
class VelumoModalHub : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasLayer READ hasLayer NOTIFY changed)
    Q_PROPERTY(int openCount READ openCount NOTIFY changed)

public:
    static VelumoModalHub* of(QQuickWindow* window); // created on first use, owned by the window

    bool hasLayer() const { return m_layers > 0; }
    int openCount() const { return static_cast<int>(m_open.size()); }

    Q_INVOKABLE void opened(QObject* popup);
    Q_INVOKABLE void closed(QObject* popup);
    // A press on the scrim: closes the most recently opened popup (QML method close()).
    Q_INVOKABLE void dismissTop();

    void addLayer();
    void removeLayer();

signals:
    void changed();

private:
    explicit VelumoModalHub(QObject* parent);
    QList<QPointer<QObject>> m_open;
    int m_layers = 0;
};

// The scrim item; the chrome puts one over its page area.
class VelumoModalLayer : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)

public:
    explicit VelumoModalLayer(QQuickItem* parent = nullptr);
    ~VelumoModalLayer() override;
    bool active() const;

signals:
    void activeChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void touchEvent(QTouchEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;

private:
    void bind(QQuickWindow* window);
    QPointer<VelumoModalHub> m_hub;
    QMetaObject::Connection m_connection;
};

class VelumoModalAttached : public QObject {
    Q_OBJECT
    Q_PROPERTY(VelumoModalHub* hub READ hub NOTIFY hubChanged)
    QML_ANONYMOUS
public:
    explicit VelumoModalAttached(QObject* attachee);
    VelumoModalHub* hub() const { return m_hub; }
signals:
    void hubChanged();

private:
    void rebind();
    QQuickItem* m_item = nullptr;
    QPointer<VelumoModalHub> m_hub;
};

// `VelumoModal.hub` of the window an item (or a popup's declaring item) is shown in.
class VelumoModal : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("VelumoModal is an attached property")
    QML_ATTACHED(VelumoModalAttached)
public:
    static VelumoModalAttached* qmlAttachedProperties(QObject* object);
};
