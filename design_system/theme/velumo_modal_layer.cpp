/*
 * Keeps one hub per window that lists the open popups and counts the scrim layers. Layers and
 * attached objects find the hub through the window, so they share it without knowing each other.
 * Popups are reported through opened() and closed(), and the resulting changed() signal reaches
 * the layer as activeChanged(). A press on an active layer goes to dismissTop(), which only asks
 * the popup to close; the list shrinks when closed() is called or the popup is destroyed.
 */
#include "velumo_modal_layer.h"

#include <QMetaObject>
#include <QQuickWindow>

namespace {
constexpr auto kHubName = "_velumoModalHub";

// Walks up the QObject parents to the nearest item, since a popup is not an item itself. If a
// window comes first, its content item stands for it.
QQuickItem* itemOf(QObject* object) {
    for (QObject* o = object; o; o = o->parent()) {
        if (auto* item = qobject_cast<QQuickItem*>(o)) {
            return item;
        }
        if (auto* window = qobject_cast<QQuickWindow*>(o)) {
            return window->contentItem();
        }
    }
    return nullptr;
}
} // namespace

VelumoModalHub::VelumoModalHub(QObject* parent) : QObject(parent) {
    setObjectName(QString::fromLatin1(kHubName));
}

VelumoModalHub* VelumoModalHub::of(QQuickWindow* window) {
    if (!window) {
        return nullptr;
    }
    // The object name set in the constructor is the key here; if the two differed, every call
    // would create another hub.
    auto* hub = window->findChild<VelumoModalHub*>(QString::fromLatin1(kHubName), Qt::FindDirectChildrenOnly);
    return hub ? hub : new VelumoModalHub(window);
}

void VelumoModalHub::opened(QObject* popup) {
    // A repeated report is ignored, so a popup keeps its place in the order and gets only one
    // destroyed connection.
    if (!popup || m_open.contains(popup)) {
        return;
    }
    m_open.append(popup);
    // A popup destroyed while open must not leave the page dimmed.
    connect(popup, &QObject::destroyed, this, [this] {
        // A QPointer is already null when destroyed() is emitted, so the entry is found by null
        // and not by address.
        m_open.removeAll(nullptr);
        emit changed();
    });
    emit changed();
}

void VelumoModalHub::closed(QObject* popup) {
    if (m_open.removeAll(popup) > 0) {
        // Without this, each reopening of the same popup would add another connection.
        disconnect(popup, &QObject::destroyed, this, nullptr);
        emit changed();
    }
}

void VelumoModalHub::dismissTop() {
    // Clears dead entries first, so that last() is a live object.
    m_open.removeAll(nullptr);
    if (m_open.isEmpty()) {
        return;
    }
    QObject* top = m_open.last();
    // A popup without this property reads as false and stays open. The popups below it are not
    // tried either.
    if (top->property("dismissible").toBool()) {
        QMetaObject::invokeMethod(top, "close");
    }
}

void VelumoModalHub::addLayer() {
    ++m_layers;
    emit changed();
}

void VelumoModalHub::removeLayer() {
    m_layers = std::max(0, m_layers - 1);
    emit changed();
}

VelumoModalLayer::VelumoModalLayer(QQuickItem* parent) : QQuickItem(parent) {
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptTouchEvents(true);
    setAcceptHoverEvents(true);
}

VelumoModalLayer::~VelumoModalLayer() {
    // Takes this layer out of the hub's count, so that hasLayer does not stay true for a scrim
    // that is gone.
    bind(nullptr);
}

bool VelumoModalLayer::active() const {
    return m_hub && m_hub->openCount() > 0;
}

void VelumoModalLayer::bind(QQuickWindow* window) {
    VelumoModalHub* hub = VelumoModalHub::of(window);
    if (hub == m_hub) {
        return;
    }
    if (m_hub) {
        // The old hub is disconnected before its count changes, and the new one is connected
        // after, so a move between windows emits activeChanged() once, at the end.
        disconnect(m_connection);
        m_hub->removeLayer();
    }
    m_hub = hub;
    if (m_hub) {
        m_hub->addLayer();
        m_connection = connect(m_hub, &VelumoModalHub::changed, this, &VelumoModalLayer::activeChanged);
    }
    emit activeChanged();
}

void VelumoModalLayer::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        // The window is null when the item leaves its scene, which makes bind() release the hub.
        bind(value.window);
    }
}

// While a popup is open the layer swallows everything aimed at the page below; a press dismisses the
// top popup. While nothing is open it is invisible to input.
void VelumoModalLayer::mousePressEvent(QMouseEvent* event) {
    if (!active()) {
        // An ignored event is passed on to the items below the layer.
        event->ignore();
        return;
    }
    event->accept();
    m_hub->dismissTop();
}

void VelumoModalLayer::mouseReleaseEvent(QMouseEvent* event) {
    event->setAccepted(active());
}

void VelumoModalLayer::wheelEvent(QWheelEvent* event) {
    event->setAccepted(active());
}

void VelumoModalLayer::touchEvent(QTouchEvent* event) {
    if (!active()) {
        event->ignore();
        return;
    }
    event->accept();
    // Only the start of a touch dismisses; otherwise the moves and release of one gesture could
    // close further popups.
    if (event->isBeginEvent()) {
        m_hub->dismissTop();
    }
}

void VelumoModalLayer::hoverMoveEvent(QHoverEvent* event) {
    event->setAccepted(active());
}

VelumoModalAttached::VelumoModalAttached(QObject* attachee) : QObject(attachee), m_item(itemOf(attachee)) {
    if (m_item) {
        // An item may get its window only after this object is created, or change it later, so the
        // hub is looked up again each time.
        connect(m_item, &QQuickItem::windowChanged, this, &VelumoModalAttached::rebind);
    }
    rebind();
}

void VelumoModalAttached::rebind() {
    VelumoModalHub* hub = m_item ? VelumoModalHub::of(m_item->window()) : nullptr;
    if (hub != m_hub) {
        m_hub = hub;
        emit hubChanged();
    }
}

VelumoModalAttached* VelumoModal::qmlAttachedProperties(QObject* object) {
    return new VelumoModalAttached(object);
}
