#pragma once

#include "velumo_tokens.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

// The current token set of one window. Every item of a window (pages, dialogs and sheets in the
// overlay alike) reads the same hub, so popups that live outside the page tree still follow the theme.
// A window nobody themed carries no tokens and reads as the dark set.
class VelumoThemeHub : public QObject {
    Q_OBJECT
public:
    static VelumoThemeHub* of(QQuickWindow* window); // created on first use, owned by the window

    const VelumoTokens& tokens() const { return m_tokens; }
    bool dark() const { return m_dark; }
    void set(const VelumoTokens& tokens, bool dark);

signals:
    void changed();

private:
    explicit VelumoThemeHub(QObject* parent);
    VelumoTokens m_tokens = VelumoTokens::dark();
    bool m_dark = true;
};

// Placed once by the root view: holds the brightness in effect and animates the token set toward it
// (200 ms by default), publishing every step to its window's hub.
class VelumoThemeScope : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(VelumoTokens tokens READ tokens NOTIFY tokensChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)

public:
    explicit VelumoThemeScope(QQuickItem* parent = nullptr);

    bool dark() const { return m_dark; }
    void setDark(bool dark);
    int duration() const { return m_duration; }
    void setDuration(int ms);
    VelumoTokens tokens() const { return m_tokens; }
    bool animating() const;

signals:
    void darkChanged();
    void durationChanged();
    void tokensChanged();
    void animatingChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void setTokens(const VelumoTokens& tokens);
    void publish();

    bool m_dark = false;
    bool m_completed = false;
    int m_duration = 200;
    VelumoTokens m_tokens = VelumoTokens::light();
    VelumoTokens m_from;
    VelumoTokens m_to;
    QVariantAnimation m_animation;
};

class VelumoTokensAttached : public QObject {
    Q_OBJECT
    Q_PROPERTY(VelumoTokens velumo READ velumo NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    QML_ANONYMOUS

public:
    explicit VelumoTokensAttached(QObject* attachee);
    VelumoTokens velumo() const;
    bool dark() const;

signals:
    void changed();

private:
    void rebind();
    QQuickItem* m_item = nullptr;
    QPointer<VelumoThemeHub> m_hub;
    QMetaObject::Connection m_hubConnection;
};

// `VelumoTokensX.velumo`: the token set of the window the item is shown in; without a themed window,
// the dark set. `VelumoTokensX.dark` is the brightness in effect.
class VelumoTokensX : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("VelumoTokensX is an attached property")
    QML_ATTACHED(VelumoTokensAttached)
public:
    static VelumoTokensAttached* qmlAttachedProperties(QObject* object);
};
