#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velumo::app {

inline constexpr auto kVersionLabel = "v1.0.6";

struct ShellSection {
    QString label;
    QString sidebarIcon;
    QString barIcon;
};

// The four sections in index order: 0 Özet, 1 Sınavlar, 2 Sonuçlar, 3 Ayarlar.
const QList<ShellSection>& shellSections();
// "8 çekirdek": the sidebar's processor figure.
QString processorLabel(int logicalProcessors);

} // namespace velumo::app

// Facts the shell shows: the sections, the version label and the processor count of this machine.
class ShellInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList sections READ sections CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)

public:
    using QObject::QObject;
    QVariantList sections() const;
    QString version() const { return QString::fromLatin1(velumo::app::kVersionLabel); }
    // Read on every call, so a sidebar built later shows the count at that time.
    Q_INVOKABLE QString processorLabel() const;
};
