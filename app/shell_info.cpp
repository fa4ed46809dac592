/*
 * Supplies QML with the shell's section list and processor label, the ShellInfo methods converting
 * what the plain functions return.
 */
#include "shell_info.h"

#include <QThread>
#include <QVariantMap>

namespace velumo::app {

const QList<ShellSection>& shellSections() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<ShellSection> sections = {
        {QStringLiteral("Özet"), QStringLiteral("grid"), QStringLiteral("dashboard")},
        {QStringLiteral("Sınavlar"), QStringLiteral("clipboard"), QStringLiteral("clipboardFilled")},
        {QStringLiteral("Sonuçlar"), QStringLiteral("barChart"), QStringLiteral("barChart")},
        {QStringLiteral("Ayarlar"), QStringLiteral("gear"), QStringLiteral("gearFilled")},
    };
    return sections;
}

QString processorLabel(int logicalProcessors) {
    return QString::number(logicalProcessors) + QStringLiteral(" çekirdek");
}

} // namespace velumo::app

QVariantList ShellInfo::sections() const {
    QVariantList out;
    for (const auto& s : velumo::app::shellSections()) {
        // QML finds the values by these key strings; renaming one breaks its readers without a
        // compile error.
        out.append(QVariantMap{{"label", s.label}, {"sidebarIcon", s.sidebarIcon}, {"barIcon", s.barIcon}});
    }
    return out;
}

QString ShellInfo::processorLabel() const {
    return velumo::app::processorLabel(QThread::idealThreadCount());
}
