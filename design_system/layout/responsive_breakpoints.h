#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

enum class VelumoLayoutSize { mobile, tablet, desktop };

// Width classes of a view. Both bounds are inclusive: 600.0 is tablet, 1024.0 is desktop.
// Only the logical width is looked at.
namespace ResponsiveBreakpoints {
constexpr double kTabletMinWidth = 600.0;
constexpr double kDesktopMinWidth = 1024.0;
VelumoLayoutSize of(double logicalWidth);
} // namespace ResponsiveBreakpoints

// QML: `ResponsiveBreakpoints.of(width) === ResponsiveBreakpoints.desktop`.
class ResponsiveBreakpointsQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ResponsiveBreakpoints)
    QML_SINGLETON
    Q_PROPERTY(int mobile READ mobile CONSTANT)
    Q_PROPERTY(int tablet READ tablet CONSTANT)
    Q_PROPERTY(int desktop READ desktop CONSTANT)

public:
    using QObject::QObject;
    Q_INVOKABLE int of(double logicalWidth) const {
        return static_cast<int>(ResponsiveBreakpoints::of(logicalWidth));
    }
    Q_INVOKABLE bool isDesktop(double logicalWidth) const {
        return ResponsiveBreakpoints::of(logicalWidth) == VelumoLayoutSize::desktop;
    }
    int mobile() const { return static_cast<int>(VelumoLayoutSize::mobile); }
    int tablet() const { return static_cast<int>(VelumoLayoutSize::tablet); }
    int desktop() const { return static_cast<int>(VelumoLayoutSize::desktop); }
};
