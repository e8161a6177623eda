#pragma once
// What the drawing of one record puts on a graph: the analog trace, the levels of the two
// digital inputs, and the evaluation begin/end lines with their labels. Plain data, so
// that the rules can be checked without a graph; update_GRPH draws it.

#include "display/osci_record.h"

#include <cstdint>
#include <vector>

// Levels of the digital input traces on the digital graph (0..4095 scale).
inline constexpr double IN0_LOW = 409.0, IN1_LOW = 1229.0, INPUT_HIGH_STEP = 2457.0;
// Records with this many end events or more show no event lines; above
// CONTINUOUS_EVENTS the single text "Continuous evaluation" stands instead.
inline constexpr int EVENT_LINES_BELOW = 64;
inline constexpr int CONTINUOUS_EVENTS = 255;
inline constexpr double LABEL_TOP = 4095.0, LABEL_STEP = 512.0;

struct RecordMark {
    enum Kind { Line, Text } kind;
    double x, y;      // a line runs from (x, 0) to (x, 4095); a text stands at (x, y)
    const char* text; // texts only
};

struct RecordPlot {
    double analog[RECORD_SAMPLES];
    double in0[RECORD_SAMPLES];
    double in1[RECORD_SAMPLES];
    int samples = 0;
    int end_events = 0;
    std::vector<RecordMark> marks; // in drawing order, before the analog trace
};

// Fills plot from the first n (at most 1024) sample words of trace. marks keeps its
// capacity from one record to the next.
void plan_record_plot(const uint16_t* trace, int n, RecordPlot& plot);

// Plot-handle list of one channel on the oscillograph window: element 0 is the count,
// elements 1..63 the handles; -1 in element 1 stands for every item of the graph.
inline constexpr int HANDLE_LIST_CAPACITY = 63;
using PlotHandleList = int32_t[HANDLE_LIST_CAPACITY + 1];

// Records a handle. When the list is full it becomes {1, -1} and false is returned: the
// caller records no more handles in this redraw.
bool handle_list_add(PlotHandleList& list, int handle);
