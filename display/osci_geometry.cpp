/*
 * Pure calculations for the oscillograph window that convert between slider percentages, sample
 * indices, marker positions and cursor readouts, with no state shared between calls.
 */
#include "display/osci_geometry.h"

#include <algorithm>
#include <cmath>

ZoomWindow zoom_window(double front, double span, double full) {
    const double width = 100.0 * span / full;
    // Example: front 90 with a span of 256 of 1024 gives a width of 25. The back is clamped from
    // 115 to 100, so the window becomes 75..100.
    const double back = std::min(front + width, 100.0);
    return {back - width, back};
}

MarkerPlace pretrigger_marker(int pretrigger, double xmin, double xmax) {
    const double x = OSCI_X_LAST - pretrigger;
    if (x >= xmin && x <= xmax) return {x, true};
    return {(xmin + xmax) / 2.0, false};
}

int pretrigger_at(double marker_x) {
    return static_cast<int>(OSCI_X_LAST) - static_cast<int>(std::trunc(marker_x));
}

CursorReadouts cursor_readouts(double x3, double y3, double x4, double y4, int mode, double gain) {
    if (mode == 1) {
        x3 *= gain;
        x4 *= gain;
    }
    return {x3, y3, x4, y4, x4 - x3, y4 - y3};
}
