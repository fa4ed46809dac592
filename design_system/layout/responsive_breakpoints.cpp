/*
 * Sorts a logical width into one of three layout sizes.
 */
#include "responsive_breakpoints.h"

namespace ResponsiveBreakpoints {

VelumoLayoutSize of(double logicalWidth) {
    // The larger bound is tested first, because a width of 1200 passes both tests.
    if (logicalWidth >= kDesktopMinWidth) {
        return VelumoLayoutSize::desktop;
    }
    if (logicalWidth >= kTabletMinWidth) {
        return VelumoLayoutSize::tablet;
    }
    return VelumoLayoutSize::mobile;
}

} // namespace ResponsiveBreakpoints
