#pragma once
// The live data panel GRAPH1: every received live frame on the numerics, the LEDs and the
// strip chart (update_DATA), the strip chart's set-up and its trace selection, and the
// switch between the strip chart and the two video graphs that share its place.

#include "display/live_frame.h"
#include "display/strip_history.h"

#include <cstdint>

// Frames handed to update_DATA since it last ran: the loops add one before each call and
// update_DATA takes it back to 0.
extern int npoints;
// Every frame update_DATA has shown since start-up (diagnostics, tests and benchmarks).
extern uint64_t live_frame_count;

// Time axis of the oscillograph window: 0 sample index, 1 milliseconds (mirrors
// BINS_SCALEX), and the milliseconds per recorded sample, recomputed with every frame.
extern int osci_mode;
extern double osci_gain;

// Shows one live frame: numerics of both channels on GRAPH1, sampling figures on TAB7,
// the oscillograph time scale, analog output and LEDs, then one row more of history on
// the strip chart. Allocates nothing of its own.
void update_DATA(const LiveFrame& frame, const Traces& t);

// (Re)configures STRIPCHART from the trace record: 24 traces with their look and
// visibility, points per screen from x_span, y range from y_floor and y_span.
void configure_STC(const Traces& t);

// Which of the two views shares the chart area: the strip chart (run mode) or the two
// video graphs at full range (video mode). Both dim TAB9's CMDB_SEND_LIN.
void prep_for_stripchart();
void prep_for_video_curve();

// Check boxes and zoom rings on GRAPH1 and OSCI1.
int CC_TRACE_SELECT(int panel, int control, int event, void* data, int d1, int d2);
// OSCILLOGPH_A and OSCILLOGPH_B.
int CC_OSCILLOGPH(int panel, int control, int event, void* data, int d1, int d2);

void register_display_callbacks();
