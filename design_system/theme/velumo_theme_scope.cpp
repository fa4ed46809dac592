/*
 * Carries the current token set from one scope item to everything shown in the same window.
 * VelumoThemeScope turns a change of brightness into an animation between two sets and writes each
 * step to the window's hub. Attached objects listen to that hub and pass on its changed() signal,
 * so that bindings read the tokens again. Whichever side asks first creates the hub, so scope and
 * readers may appear in either order.
 */
#include "velumo_theme_scope.h"

#include <QEasingCurve>
#include <QQuickWindow>

namespace {
constexpr auto kHubName = "_velumoThemeHub";
}

VelumoThemeHub::VelumoThemeHub(QObject* parent) : QObject(parent) {
    setObjectName(QString::fromLatin1(kHubName));
}

VelumoThemeHub* VelumoThemeHub::of(QQuickWindow* window) {
    if (!window) {
        return nullptr;
    }
    auto* hub = window->findChild<VelumoThemeHub*>(QString::fromLatin1(kHubName), Qt::FindDirectChildrenOnly);
    return hub ? hub : new VelumoThemeHub(window);
}

void VelumoThemeHub::set(const VelumoTokens& tokens, bool dark) {
    // Brightness is compared as well as the tokens, because setDark() publishes the new brightness
    // while the colours are still the old ones.
    if (tokens == m_tokens && dark == m_dark) {
        return;
    }
    m_tokens = tokens;
    m_dark = dark;
    emit changed();
}

VelumoThemeScope::VelumoThemeScope(QQuickItem* parent) : QQuickItem(parent) {
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(m_duration);
    // Linear, as the colours of both sets are interpolated role by role; a curve would only make the
    // middle of the 200 ms look muddier for longer.
    m_animation.setEasingCurve(QEasingCurve::Linear);
    // Each step is computed from the two fixed ends and not from the previous step, so truncated
    // channels do not add up to a drift.
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setTokens(m_from.lerp(m_to, v.toDouble())); });
    connect(&m_animation, &QVariantAnimation::stateChanged, this, &VelumoThemeScope::animatingChanged);
}

void VelumoThemeScope::setDark(bool dark) {
    if (dark == m_dark) {
        return;
    }
    m_dark = dark;
    emit darkChanged();
    const VelumoTokens target = dark ? VelumoTokens::dark() : VelumoTokens::light();
    if (!m_completed || m_duration <= 0) {
        // The first theme is applied at once: the window must not fade in from another palette.
        m_animation.stop();
        setTokens(target);
        return;
    }
    // start() does nothing on a running animation, so it has to be stopped for the new run to
    // begin at 0.
    m_animation.stop();
    m_from = m_tokens; // an interrupted animation continues from where it was
    m_to = target;
    m_animation.setDuration(m_duration);
    m_animation.start();
    publish(); // brightness flips now; colours follow during the animation
}

void VelumoThemeScope::setDuration(int ms) {
    if (ms == m_duration) {
        return;
    }
    // Takes effect at the next setDark(); an animation already running keeps its length.
    m_duration = ms;
    emit durationChanged();
}

bool VelumoThemeScope::animating() const {
    return m_animation.state() == QAbstractAnimation::Running;
}

void VelumoThemeScope::componentComplete() {
    QQuickItem::componentComplete();
    // From here on a change of brightness is animated.
    m_completed = true;
    // A scope that stays light never sees its tokens change, so it must publish without a change
    // to replace the hub's dark default.
    publish();
}

void VelumoThemeScope::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        // Hands the current set to the hub of a newly entered window. When the item has left its
        // window there is no hub, and publish() does nothing.
        publish();
    }
}

void VelumoThemeScope::setTokens(const VelumoTokens& tokens) {
    if (tokens == m_tokens) {
        return;
    }
    m_tokens = tokens;
    emit tokensChanged();
    publish();
}

void VelumoThemeScope::publish() {
    if (auto* hub = VelumoThemeHub::of(window())) {
        hub->set(m_tokens, m_dark);
    }
}

VelumoTokensAttached::VelumoTokensAttached(QObject* attachee) : QObject(attachee) {
    // Popups are not items; their items are, and so is whatever they were declared in.
    for (QObject* o = attachee; o && !m_item; o = o->parent()) {
        m_item = qobject_cast<QQuickItem*>(o);
        if (auto* window = qobject_cast<QQuickWindow*>(o)) {
            m_item = window->contentItem();
        }
    }
    if (m_item) {
        connect(m_item, &QQuickItem::windowChanged, this, &VelumoTokensAttached::rebind);
    }
    rebind();
}

void VelumoTokensAttached::rebind() {
    VelumoThemeHub* hub = m_item ? VelumoThemeHub::of(m_item->window()) : nullptr;
    // A null hub does not return early: the old hub may have been destroyed, which clears m_hub by
    // itself, and readers must still be told to fall back to the dark set.
    if (hub == m_hub && hub) {
        return;
    }
    // Stops the hub of a previous window from triggering updates here.
    disconnect(m_hubConnection);
    m_hub = hub;
    if (hub) {
        m_hubConnection = connect(hub, &VelumoThemeHub::changed, this, &VelumoTokensAttached::changed);
    }
    emit changed();
}

VelumoTokens VelumoTokensAttached::velumo() const {
    return m_hub ? m_hub->tokens() : VelumoTokens::dark();
}

bool VelumoTokensAttached::dark() const {
    // Must agree with the fallback in velumo(), so that brightness and colours describe the same
    // theme.
    return m_hub ? m_hub->dark() : true;
}

VelumoTokensAttached* VelumoTokensX::qmlAttachedProperties(QObject* object) {
    // The new object is a child of the one it is attached to and is deleted with it.
    return new VelumoTokensAttached(object);
}
