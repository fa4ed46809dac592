#pragma once

#include "../theme/velumo_tokens.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velumo {

// Unselected content: textMuted in the dark theme; in the light theme 35 % of the way from textPrimary
// to textMuted, which reads darker than plain textMuted on the white control.
QColor segmentUnselectedColor(const VelumoTokens& tokens, bool dark);
// Enabled: accent when selected, else the unselected colour. Disabled: textMuted at 45 % opacity.
QColor segmentContentColor(const VelumoTokens& tokens, bool dark, bool selected, bool enabled);
// Only an enabled segment that is not already selected answers a tap.
bool segmentReactsToTap(bool selected, bool enabled);
// With `expand`, each of `count` segments gets an equal share of the row less the gaps between them.
double expandedSegmentWidth(double rowWidth, int count, double gap);

} // namespace velumo

class VelumoSegmentRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QColor unselectedColor(const VelumoTokens& tokens, bool dark) const {
        return velumo::segmentUnselectedColor(tokens, dark);
    }
    Q_INVOKABLE QColor contentColor(const VelumoTokens& tokens, bool dark, bool selected,
                                    bool enabled) const {
        return velumo::segmentContentColor(tokens, dark, selected, enabled);
    }
    Q_INVOKABLE bool reactsToTap(bool selected, bool enabled) const {
        return velumo::segmentReactsToTap(selected, enabled);
    }
    Q_INVOKABLE double expandedWidth(double rowWidth, int count, double gap) const {
        return velumo::expandedSegmentWidth(rowWidth, count, gap);
    }
};
