#pragma once
// The oscillograph window OSCI1: drawing a record (update_GRPH) on it and on the live data
// panel's video graphs, the pretrigger markers, the zoom sliders, the measuring cursors,
// the legend, and the window's own callbacks.

#include "display/record_plot.h"
#include "runtime/runtime.h"

#include <cstdint>

// Handles of the items each channel's last redraw put on OSCILLOGPH (element 0: count).
extern PlotHandleList osci1_gphA;
extern PlotHandleList osci1_gphB;
// 1 while OSCI1 is displayed.
extern int osci_vis;
// Whether channel A (0) / B (1) has a record drawn on OSCI1's OSCILLOGPH.
extern bool osci_record_shown[2];

inline constexpr rt::Color CHAN_A_TRACE{0, 0, 255};
inline constexpr rt::Color CHAN_B_TRACE{0, 255, 0};
inline constexpr rt::Color IN0_TRACE{0, 255, 255};
inline constexpr rt::Color IN1_TRACE{255, 0, 255};
inline constexpr rt::Color CURSOR1_COLOR{255, 0, 0};
inline constexpr rt::Color CURSOR2_COLOR{255, 153, 0};

// Cursors of OSCILLOGPH: the two pretrigger markers, then the two measuring cursors.
enum OsciCursor { MARKER_A = 1, MARKER_B = 2, MEASURE_1 = 3, MEASURE_2 = 4 };

// Draws one channel's record (n sample words) on graph `graph` of `panel`: first deletes
// the items of the channel's last redraw (those in `list`, or every item of the graph
// without a list) and the digital traces on OSCI1's OSCILLOGPH_2, then, when a trace is
// given, the event lines and labels, the analog trace, and the two inputs on OSCILLOGPH_2.
void update_GRPH(const uint16_t* trace, int n, rt::Color colour, int panel, int graph, PlotHandleList* list);

// Cursors, legend, sliders and markers as start-up leaves them.
void init_osci1();
void print_osci1_legend();
// Re-places both pretrigger markers from TAB6's pretrigger fields and the current x range.
void place_pretrigger_markers();
// Applies the zoom window of both slider pairs from the zoom spans of the trace record
// (after a zoom ring changed), then re-places the markers.
void apply_osci_zoom();

int CC_OSCI1(int panel, int control, int event, void* data, int d1, int d2);
int CC_VSLIDE(int panel, int control, int event, void* data, int d1, int d2);
int CC_HSLIDE(int panel, int control, int event, void* data, int d1, int d2);
int CC_CURSOR(int panel, int control, int event, void* data, int d1, int d2);
int CC_CURSOR_EN(int panel, int control, int event, void* data, int d1, int d2);
int CC_PRETRIGGER(int panel, int control, int event, void* data, int d1, int d2);
int CC_CMDB_ACVIDEO(int panel, int control, int event, void* data, int d1, int d2);

// Ctrl+S on OSCI1: the records shown there into a semicolon-separated file chosen in the
// file pop-up.
void save_shown_records();

void register_osci1_callbacks();
