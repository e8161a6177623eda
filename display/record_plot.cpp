/*
 * Prepares one record for drawing and maintains a fixed-size list of plot handles.
 * plan_record_plot's first pass splits each sample word into its analog value and two offset input
 * levels while counting end events. A second pass adds event lines and stepped labels only when
 * the count is small. handle_list_add keeps its count in element 0.
 */
#include "display/record_plot.h"

#include <algorithm>

void plan_record_plot(const uint16_t* trace, int n, RecordPlot& plot) {
    n = std::clamp(n, 0, RECORD_SAMPLES);
    plot.samples = n;
    plot.marks.clear();
    int ends = 0;
    for (int i = 0; i < n; ++i) {
        const uint16_t w = trace[i];
        plot.analog[i] = w & SAMPLE_ANALOG;
        // Example: IN0 set gives 409 + 2457 = 2866; IN0 clear gives 409.
        plot.in0[i] = IN0_LOW + ((w & SAMPLE_IN0) ? INPUT_HIGH_STEP : 0.0);
        plot.in1[i] = IN1_LOW + ((w & SAMPLE_IN1) ? INPUT_HIGH_STEP : 0.0);
        if (w & SAMPLE_END) ++ends;
    }
    plot.end_events = ends;
    if (ends < EVENT_LINES_BELOW) {
        // Labels step down from the top (end) and up from the bottom (begin), one per
        // event until they would leave the graph.
        double end_label = LABEL_TOP, begin_label = 0.0;
        for (int i = 0; i < n; ++i) {
            const uint16_t w = trace[i];
            if (w & SAMPLE_END) {
                plot.marks.push_back({RecordMark::Line, double(i), 0.0, nullptr});
                if (end_label > 0.0) {
                    // End labels fall at 4095, 3583, … 511, so eight are shown (4095 − 8·512 =
                    // −1). Begin labels rise 0, 512, … 3584, also eight, since the next would be
                    // 4096.
                    plot.marks.push_back({RecordMark::Text, double(i), end_label, "Eval. end"});
                    end_label -= LABEL_STEP;
                }
            }
            if (w & SAMPLE_BEGIN) {
                plot.marks.push_back({RecordMark::Line, double(i), 0.0, nullptr});
                if (begin_label < LABEL_TOP) {
                    plot.marks.push_back({RecordMark::Text, double(i), begin_label, "Eval. begin"});
                    begin_label += LABEL_STEP;
                }
            }
        }
    }
    // This runs whatever happened to the event lines, so with more than 255 end events only this
    // text is added.
    if (ends > CONTINUOUS_EVENTS)
        plot.marks.push_back({RecordMark::Text, 0.0, LABEL_TOP, "Continuous evaluation"});
}

bool handle_list_add(PlotHandleList& list, int handle) {
    // A count of 63 (full) or a count below 0 resets the list. A count of 62 stores into element
    // 63, the last slot.
    if (list[0] < 0 || list[0] >= HANDLE_LIST_CAPACITY) {
        list[0] = 1;
        list[1] = -1;
        return false;
    }
    list[++list[0]] = handle;
    return true;
}
