/*
 * Shows each live frame on the live data panel and keeps that panel's strip chart and trace
 * selection in step with the oscillograph window. update_DATA resets npoints, counts the frame,
 * decodes it into the numerics on GRAPH1 and TAB7, recomputes osci_gain, and then appends the
 * frame to the strip chart history and redraws it. CC_TRACE_SELECT reads the check boxes and zoom
 * rings of whichever panel committed into the global trace record. It clears the video records of
 * channels whose value trace is off, copies the controls to the other panel, and reapplies the
 * oscillograph zoom and the strip chart set-up from that record.
 */
#include "display/graph_ctrl.h"

#include "display/osci1_ctrl.h"

#include "parameters/para_record.h"
#include "resources/panel_handles.h"
#include "resources/userif.h"
#include "runtime/runtime.h"

int npoints = 0;
uint64_t live_frame_count = 0;
int osci_mode = 0;
double osci_gain = 1.0;

namespace {

struct ChannelNumerics {
    int raw, max_raw, val, min, max, filt, deriv, smooth, counter, result;
};
// Indexed by channel, 0 for A and 1 for B, so one show_channel body serves both channels; each
// entry lists the panel's control IDs in the order of ChannelNumerics.
constexpr ChannelNumerics NUMERICS[2] = {
    {NUMR_RAWA, NUMR_MAXrA, NUMR_VALA, NUMR_MINA, NUMR_MAXA, NUMR_FILTA, NUMR_DERIVA, NUMR_SMOOTHA,
     NUMR_CNTRA, NUMR_RESULTA},
    {NUMR_RAWB, NUMR_MAXrB, NUMR_VALB, NUMR_MINB, NUMR_MAXB, NUMR_FILTB, NUMR_DERIVB, NUMR_SMOOTHB,
     NUMR_CNTRB, NUMR_RESULTB},
};

// Each check box switches one or two flags of the trace record.
struct TraceBox {
    int control;
    int first_flag;
    int flags;
};
// Channel A's boxes cover flags 0 to 6 and channel B's cover flags 7 to 13. For example, CHKB_RAWA
// sets flags 0 and 1, and CHKB_VALA sets only flag 2, which CC_TRACE_SELECT tests for channel A's
// video record; for channel B that flag is 9.
constexpr TraceBox TRACE_BOXES[] = {
    {CHKB_RAWA, 0, 2}, {CHKB_VALA, 2, 1}, {CHKB_EXTA, 3, 2},  {CHKB_CNTRA, 5, 1},  {CHKB_RESULTA, 6, 1},
    {CHKB_RAWB, 7, 2}, {CHKB_VALB, 9, 1}, {CHKB_EXTB, 10, 2}, {CHKB_CNTRB, 12, 1}, {CHKB_RESULTB, 13, 1},
};
// Copied between GRAPH1 and OSCI1 together with the check boxes; their values become both the
// strip chart spans and the oscillograph zoom spans.
constexpr int ZOOM_RINGS[] = {RING_POPUP_YSCALE, RING_POPUP_XSCALE};

// The full extent of a video record, used whenever a video graph is shown or double-clicked.
constexpr double VIDEO_X_MAX = 1024.0;
constexpr double VIDEO_Y_MAX = 4096.0;

void show_channel(int channel, const LiveChannelShown& s) {
    const ChannelNumerics& n = NUMERICS[channel];
    rt::set_value(graph1, n.raw, s.raw);
    rt::set_value(graph1, n.max_raw, s.max_raw);
    rt::set_value(graph1, n.val, s.val);
    rt::set_value(graph1, n.min, s.min);
    rt::set_value(graph1, n.max, s.max);
    rt::set_value(graph1, n.filt, s.filt);
    rt::set_value(graph1, n.deriv, s.deriv);
    rt::set_value(graph1, n.smooth, s.smooth);
    rt::set_value(graph1, n.counter, s.counter);
    rt::set_value(graph1, n.result, s.result);
}

void show_numerics(const LiveFrame& frame) {
    LiveShown shown;
    live_decode(frame, shown);
    show_channel(0, shown.chan[0]);
    rt::set_value(tab7, NUMR_ROUTTIME, shown.routtime_us);
    show_channel(1, shown.chan[1]);
    rt::set_value(tab7, NUMR_FREQUENCY, shown.frequency_khz);
    // Recomputed from every frame, so the cursor readouts and the saved records use the current
    // scan period. For example, in mode 1 with channel A's osc_skip 2 and a scan period of 600,
    // the gain is 2 × 600 / 60000 = 0.02 ms per sample.
    osci_gain = live_osci_gain(osci_mode, para_pc.chan[0].osc_skip, frame.scan_period);
    rt::set_value(graph1, NUMS_ANALOGOUT, shown.analog_out);
    rt::set_value(graph1, ILED_IN0, shown.led_in0);
    rt::set_value(graph1, ILED_IN1, shown.led_in1);
    rt::set_value(graph1, ILED_OUT0, shown.led_out0);
    rt::set_value(graph1, ILED_OUT1, shown.led_out1);
    rt::set_value(graph1, ILED_OUT2, shown.led_out2);
}

void show_history(const LiveFrame& frame, const Traces& t) {
    // stc_append adds this frame to stc_data and returns the y range needed for the history it now
    // holds.
    const StcRange range = stc_append(stc_data, frame, para_pc, t);
    rt::set_y_range(graph1, STRIPCHART, range.lower, range.upper);
    // Set again on every frame, so a changed x_span takes effect on the next frame without a
    // separate set-up call.
    rt::strip_set_points_per_screen(graph1, STRIPCHART, stc_points_per_screen(t.x_span));
    // The whole history every time: the chart keeps only the newest points and redraws at
    // most at the screen's rate. It is emptied first: on a 129-point screen the previous
    // frame's newest point would otherwise stay in front of the 128 rows, a stale value
    // at the left edge.
    rt::strip_clear(graph1, STRIPCHART);
    rt::strip_append(graph1, STRIPCHART, &stc_data[0][0], STC_ROWS * STC_COLS);
}

void read_trace_controls(int panel, Traces& t) {
    for (const TraceBox& box : TRACE_BOXES) {
        // Any nonzero box value counts as on and is stored as 1 in each flag the box owns.
        const int32_t on = rt::get_value(panel, box.control) != 0 ? 1 : 0;
        for (int f = 0; f < box.flags; ++f) t.show_flags[box.first_flag + f] = on;
    }
    // Both the strip chart span and the oscillograph span come from the same ring, so the two
    // views always zoom alike.
    t.y_span = t.osci_y_span = static_cast<int32_t>(rt::get_value(panel, RING_POPUP_YSCALE));
    t.x_span = t.osci_x_span = static_cast<int32_t>(rt::get_value(panel, RING_POPUP_XSCALE));
}

void copy_trace_controls(int from, int to) {
    // Mirrors every trace box and both rings onto the target panel, so the two panels show the
    // same selection and a later commit on either one reads the same state.
    for (const TraceBox& box : TRACE_BOXES) rt::set_value(to, box.control, rt::get_value(from, box.control));
    for (int ring : ZOOM_RINGS) rt::set_value(to, ring, rt::get_value(from, ring));
}

void full_video_range(int panel, int control) {
    rt::set_x_range(panel, control, 0.0, VIDEO_X_MAX);
    rt::set_y_range(panel, control, 0.0, VIDEO_Y_MAX);
}

} // namespace

void update_DATA(const LiveFrame& frame, const Traces& t) {
    // Cleared before drawing, so the loops start counting the frames for the next call from zero.
    npoints = 0;
    ++live_frame_count;
    show_numerics(frame);
    show_history(frame, t);
}

void configure_STC(const Traces& t) {
    // One strip chart trace for each column of stc_data; the styles below are applied by trace
    // number col + 1, so column 0 is trace 1.
    rt::strip_set_trace_count(graph1, STRIPCHART, STC_COLS);
    rt::strip_set_points_per_screen(graph1, STRIPCHART, stc_points_per_screen(t.x_span));
    const StcRange range = stc_configured_range(t);
    rt::set_y_range(graph1, STRIPCHART, range.lower, range.upper);
    for (int col = 0; col < STC_COLS; ++col) {
        const TraceStyle& s = trace_styles[col];
        rt::PlotOptions o;
        o.color = rt::rgb(s.r, s.g, s.b);
        o.style = rt::PlotStyle::ThinLine;
        o.line = static_cast<rt::LineStyle>(s.line_style);
        // Measured values carry point markers; raw, max-raw, level and reference lines
        // are plain lines.
        o.point = s.point_style == POINT_MARKED ? rt::PointStyle::Dot : rt::PointStyle::None;
        // Whether a trace is visible comes from the trace record, so a trace that is turned off
        // keeps its look and only stops showing.
        rt::strip_set_trace_style(graph1, STRIPCHART, col + 1, o, trace_visible(t, col));
    }
}

void prep_for_stripchart() {
    rt::set_visible(graph1, STRIPCHART, true);
    rt::set_visible(graph1, OSCILLOGPH_A, false);
    rt::set_visible(graph1, OSCILLOGPH_B, false);
    rt::set_dimmed(tab9, CMDB_SEND_LIN, true);
}

void prep_for_video_curve() {
    rt::set_visible(graph1, OSCILLOGPH_A, true);
    rt::set_visible(graph1, OSCILLOGPH_B, true);
    rt::set_visible(graph1, STRIPCHART, false);
    rt::set_dimmed(tab9, CMDB_SEND_LIN, true);
    full_video_range(graph1, OSCILLOGPH_A);
    full_video_range(graph1, OSCILLOGPH_B);
}

int CC_TRACE_SELECT(int panel, int, int event, void*, int, int) {
    // A right click asks for the help of the trace; it never changes the selection.
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    // Commits come only from GRAPH1 or OSCI1; a commit from any other panel is ignored and changes
    // nothing.
    if (event != rt::EVT_COMMIT || (panel != graph1 && panel != osci1)) return 0;
    // Reads from the panel that committed; the other panel is brought into line with it
    // afterwards, at the copy step.
    read_trace_controls(panel, traces);
    // A channel whose value trace is off shows no record in either video view.
    if (!traces.show_flags[2]) {
        // With no trace, update_GRPH only deletes. On GRAPH1, which passes no list, every item on
        // that video graph goes; on OSCI1 only the items in the channel's handle list go, and the
        // channel's shown flag is cleared there.
        update_GRPH(nullptr, 0, CHAN_A_TRACE, graph1, OSCILLOGPH_A, nullptr);
        update_GRPH(nullptr, 0, CHAN_A_TRACE, osci1, OSCILLOGPH, &osci1_gphA);
    }
    if (!traces.show_flags[9]) {
        update_GRPH(nullptr, 0, CHAN_B_TRACE, graph1, OSCILLOGPH_B, nullptr);
        update_GRPH(nullptr, 0, CHAN_B_TRACE, osci1, OSCILLOGPH, &osci1_gphB);
    }
    copy_trace_controls(panel, panel == graph1 ? osci1 : graph1);
    // Must follow read_trace_controls: the zoom reads osci_y_span and osci_x_span, which were just
    // taken from the rings.
    apply_osci_zoom();
    configure_STC(traces);
    return 0;
}

int CC_OSCILLOGPH(int panel, int control, int event, void*, int, int) {
    switch (event) {
    case rt::EVT_LEFT_DOUBLE_CLICK:
        // A double click undoes any zooming on either video graph by resetting both axes to the
        // full video range.
        full_video_range(panel, control);
        return 0;
    case rt::EVT_RIGHT_CLICK:
        return 1; // no help on the video graphs
    default:
        return 0;
    }
}

void register_display_callbacks() {
    rt::register_callback("CC_TRACE_SELECT", CC_TRACE_SELECT);
    rt::register_callback("CC_OSCILLOGPH", CC_OSCILLOGPH);
}
