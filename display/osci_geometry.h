#pragma once
// Geometry of the oscillograph window: the zoom window of a slider pair, the place of a
// pretrigger marker, and the readouts of the two measuring cursors.

inline constexpr double OSCI_X_LAST = 1023.0; // last sample index
inline constexpr double OSCI_Y_TOP = 4095.0;  // largest analog value

// A slider pair's window in percent of the full axis; its width is the zoom span in
// percent of full (100 × span / full). Moving the front slider keeps the width and
// clamps the window at 100.
struct ZoomWindow {
    double front, back;
};
ZoomWindow zoom_window(double front, double span, double full);

// Marker of a channel's pretrigger at x = 1023 − pretrigger; outside [xmin, xmax] it is
// hidden and parked in the middle of the range.
struct MarkerPlace {
    double x;
    bool shown;
};
MarkerPlace pretrigger_marker(int pretrigger, double xmin, double xmax);
// The pretrigger a dragged marker stands for (x truncated toward zero).
int pretrigger_at(double marker_x);

// Readouts of the measuring cursors 3 (x3, y3) and 4 (x4, y4); in milliseconds
// (mode 1) the x values are multiplied by the milliseconds per sample.
struct CursorReadouts {
    double x1, y1, x2, y2, dx, dy;
};
CursorReadouts cursor_readouts(double x3, double y3, double x4, double y4, int mode, double gain);
