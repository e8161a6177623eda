// The live data panel: update_DATA on the numerics, LEDs and strip chart, the trace
// selection kept in step on GRAPH1 and OSCI1, and the switch between the two views.
#include "display/graph_ctrl.h"

#include "parameters/para_record.h"
#include "resources/panel_handles.h"
#include "resources/userif.h"
#include "runtime/runtime.h"
#include "tests/display/live_panels.h"

#include "shell/startup.h"

#include <gtest/gtest.h>

#include <limits>

#include <functional>
#include <vector>

namespace {

// Panels load once per program, so each test begins with reset_live_display; otherwise it would
// inherit the trace selection, history and para_pc of earlier tests.
class LiveDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        load_live_panels();
        reset_live_display();
    }
};

// y_lower and y_upper each read the whole range and return one end of it.
double y_lower() {
    double lo = 0, hi = 0;
    rt::get_y_range(graph1, STRIPCHART, &lo, &hi);
    return lo;
}
double y_upper() {
    double lo = 0, hi = 0;
    rt::get_y_range(graph1, STRIPCHART, &lo, &hi);
    return hi;
}
double newest(int trace) {
    const std::vector<double> d = rt::strip_trace_data(graph1, STRIPCHART, trace);
    // -9999 marks an empty trace, so a check on a trace with no points fails rather than matching
    // a zero.
    return d.empty() ? -9999.0 : d.back();
}

// Operator's action on a trace control: the value, then the commit through its callback.
void operate(int panel, int control, double value) {
    rt::set_value(panel, control, value);
    // set_value alone changes only the control. The commit event is what runs the callback, which
    // updates the trace record and mirrors the change onto the other panel.
    rt::dispatch_event(panel, control, rt::EVT_COMMIT);
}

// Every field differs, so a numeric wired to the wrong field shows up.
LiveFrame distinct_frame() {
    LiveFrame f{};
    for (int ch = 0; ch < 2; ++ch) {
        LiveChannel& c = f.chan[ch];
        // Field n of channel A holds 100 + n and of channel B 200 + n, so 103 is value A and 204
        // is filtered B.
        const int16_t base = static_cast<int16_t>(100 * (ch + 1));
        c.raw = base + 1;
        c.max_raw = base + 2;
        c.val = base + 3;
        c.filt = base + 4;
        c.deriv = base + 5;
        c.smooth = base + 6;
        c.min = base + 7;
        c.max = base + 8;
        c.level1 = base + 9;
        c.level2 = base + 10;
        c.reference = (base + 11) * 65536;
    }
    // 98304 / 65536 = 1.5 and -32768 / 65536 = -0.5. A counter of 5000 is above the 4095 limit, so
    // it is shown limited.
    f.chan[0].result = 98304;  // 1.5
    f.chan[0].counter = 5000;  // shown as 4095
    f.chan[1].result = -32768; // -0.5
    f.chan[1].counter = -7;    // negative counts as they are
    // 60000 / 60000 = 1.0 kHz, and 600 / 60 = 10.0 µs.
    f.scan_period = 60000;     // 1.0 kHz
    f.ad_time = 600;           // 10.0 µs
    f.analog_out = 2047;
    f.io_bits = 0x0301; // IN0, IN1, OUT0
    return f;
}

// Holds a pointer to the panel handle variable rather than its value, so the handle is read when
// the check runs.
struct Shown {
    int* panel;
    int control;
    double value;
};

TEST_F(LiveDisplay, UpdateDataShowsEveryFieldOnItsControl) {
    struct Case {
        const char* name;
        std::function<void(LiveFrame&)> change;
        std::vector<Shown> expect;
    };
    // LEDs read -1 when lit and 0 when dark; 0x0301 lights IN0, IN1 and OUT0 only.
    const Case cases[] = {
        {"distinct fields",
         [](LiveFrame&) {},
         {{&graph1, NUMR_RAWA, 101},    {&graph1, NUMR_MAXrA, 102},      {&graph1, NUMR_VALA, 103},
          {&graph1, NUMR_FILTA, 104},   {&graph1, NUMR_DERIVA, 105},     {&graph1, NUMR_SMOOTHA, 106},
          {&graph1, NUMR_MINA, 107},    {&graph1, NUMR_MAXA, 108},       {&graph1, NUMR_CNTRA, 4095},
          {&graph1, NUMR_RESULTA, 1.5}, {&graph1, NUMR_RAWB, 201},       {&graph1, NUMR_MAXrB, 202},
          {&graph1, NUMR_VALB, 203},    {&graph1, NUMR_FILTB, 204},      {&graph1, NUMR_DERIVB, 205},
          {&graph1, NUMR_SMOOTHB, 206}, {&graph1, NUMR_MINB, 207},       {&graph1, NUMR_MAXB, 208},
          {&graph1, NUMR_CNTRB, -7},    {&graph1, NUMR_RESULTB, -0.5},   {&tab7, NUMR_FREQUENCY, 1.0},
          {&tab7, NUMR_ROUTTIME, 10.0}, {&graph1, NUMS_ANALOGOUT, 2047}, {&graph1, ILED_IN0, -1},
          {&graph1, ILED_IN1, -1},      {&graph1, ILED_OUT0, -1},        {&graph1, ILED_OUT1, 0},
          {&graph1, ILED_OUT2, 0}}},
        {"other outputs, faster sampling",
         [](LiveFrame& f) {
             // 0x0006 sets bits 1 and 2, which light OUT1 and OUT2 and leave every other LED dark.
             f.io_bits = 0x0006;
             // 60000 / 6000 = 10.0 kHz, and 90 / 60 = 1.5 µs.
             f.scan_period = 6000;
             f.ad_time = 90;
             f.chan[0].counter = 4095;
             // 4096 is one above the limit and is shown as 4095, the same as 4095 itself.
             f.chan[1].counter = 4096;
         },
         {{&graph1, ILED_IN0, 0},
          {&graph1, ILED_IN1, 0},
          {&graph1, ILED_OUT0, 0},
          {&graph1, ILED_OUT1, -1},
          {&graph1, ILED_OUT2, -1},
          {&tab7, NUMR_FREQUENCY, 10.0},
          {&tab7, NUMR_ROUTTIME, 1.5},
          {&graph1, NUMR_CNTRA, 4095},
          {&graph1, NUMR_CNTRB, 4095}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveFrame f = distinct_frame();
        c.change(f);
        // npoints is made nonzero first so that the check that update_DATA clears it to 0 can
        // fail.
        npoints = 1;
        // Each call to update_DATA must advance live_frame_count by exactly one.
        const uint64_t before = live_frame_count;
        update_DATA(f, traces);
        EXPECT_EQ(npoints, 0);
        EXPECT_EQ(live_frame_count, before + 1);
        for (const Shown& s : c.expect)
            EXPECT_EQ(rt::get_value(*s.panel, s.control), s.value) << "control " << s.control;
    }
}

TEST_F(LiveDisplay, ReadoutsShowTheWidestValuesOfTheirFieldsInFull) {
    // A readout narrower than its number drew only the right-hand digits: -100000 read
    // "100000", -32768 "32768". Each value of a field shows in full, or not at all.
    const int readouts[] = {NUMR_RAWA,  NUMR_MAXrA,   NUMR_VALA,     NUMR_FILTA,   NUMR_DERIVA, NUMR_SMOOTHA,
                            NUMR_MINA,  NUMR_MAXA,    NUMR_CNTRA,    NUMR_RESULTA, NUMR_RAWB,   NUMR_MAXrB,
                            NUMR_VALB,  NUMR_FILTB,   NUMR_DERIVB,   NUMR_SMOOTHB, NUMR_MINB,   NUMR_MAXB,
                            NUMR_CNTRB, NUMR_RESULTB, NUMS_ANALOGOUT};
    // Whether a number fits depends on the type it is drawn in, so the readouts are measured in
    // the application's font.
    apply_application_font(); // the program's type, as the window shows it
    // (INT32_MIN does not fit the counter's box even in smaller type: it shows "###".)
    for (int32_t wide : {-1000000, -100000, std::numeric_limits<int32_t>::max()}) {
        LiveFrame f{};
        for (LiveChannel& c : f.chan) {
            c.counter = wide;
            c.result = wide;
            // -32768 is the widest 16-bit value, since its sign adds a character.
            c.raw = c.max_raw = c.val = c.filt = c.deriv = c.smooth = c.min = c.max = -32768;
        }
        f.analog_out = -32768;
        update_DATA(f, traces);
        EXPECT_EQ(rt::get_value(graph1, NUMS_ANALOGOUT), -32768);
        EXPECT_EQ(rt::get_value(graph1, NUMR_RAWB), -32768);
        for (int control : readouts)
            EXPECT_TRUE(rt::readout_shows_in_full(graph1, control))
                << "control " << control << " value " << rt::get_value(graph1, control);
    }
}

TEST_F(LiveDisplay, UpdateDataAppendsTheFrameToHistoryAndChart) {
    // This must be set before the frame arrives, so that value B's column takes filt (204) instead
    // of val (203).
    para_pc.chan[1].iir.use_filtered = 1; // value B is the filtered value
    const LiveFrame f = distinct_frame();
    update_DATA(f, traces);
    update_DATA(f, traces);
    // The newest frame lands in the last row. Two frames fill the last two rows, and the row
    // before them is still zero from the reset, so the history moves up one row per frame.
    EXPECT_EQ(stc_data[STC_ROWS - 1][STC_COUNTER], 4095.0);
    EXPECT_EQ(stc_data[STC_ROWS - 2][STC_COUNTER], 4095.0);
    EXPECT_EQ(stc_data[STC_ROWS - 3][STC_COUNTER], 0.0);
    // Trace number = column + 1; the chart holds what the history holds.
    EXPECT_EQ(newest(STC_COUNTER + 1), 4095.0);
    EXPECT_EQ(newest(STC_RESULT + 1), 1.5);
    EXPECT_EQ(newest(STC_VALUE + 1), 103.0);
    // Channel B's columns follow channel A's, offset by STC_CHANNEL_COLS, so value B is trace
    // STC_CHANNEL_COLS + STC_VALUE + 1.
    EXPECT_EQ(newest(STC_CHANNEL_COLS + STC_VALUE + 1), 204.0);
    EXPECT_EQ(newest(STC_CHANNEL_COLS + STC_RESULT + 1), -0.5);
    // FULL (129 points per screen) shows exactly the 128 rows of the history, oldest first:
    // no point of the previous frame stays in front of them.
    LiveFrame g = f;
    // A third frame with a value no other frame has, so the newest point can be told apart from
    // the older ones.
    g.chan[0].val = 999;
    update_DATA(g, traces);
    const std::vector<double> value_a = rt::strip_trace_data(graph1, STRIPCHART, STC_VALUE + 1);
    ASSERT_EQ(value_a.size(), static_cast<std::size_t>(STC_ROWS));
    for (int row = 0; row < STC_ROWS; ++row) EXPECT_EQ(value_a[row], stc_data[row][STC_VALUE]) << row;
    EXPECT_EQ(value_a[STC_ROWS - 1], 999.0);
    EXPECT_EQ(value_a[STC_ROWS - 2], 103.0);

    // Switching the x scale to FAST leaves 17 points on trace 1 after the next frame.
    operate(graph1, RING_POPUP_XSCALE, XSCALE_FAST);
    update_DATA(f, traces);
    EXPECT_EQ(rt::strip_trace_data(graph1, STRIPCHART, 1).size(), 17u);
}

TEST_F(LiveDisplay, OscillographTimeScaleFollowsModeAndSkipCount) {
    LiveFrame f = distinct_frame();
    // In mode 1, channel A's skip of 4 at a period of 600 gives 4 × 600 / 60000 = 0.04; mode 0
    // then gives 1.0 for the same frame.
    f.scan_period = 600;
    para_pc.chan[0].osc_skip = 4;
    para_pc.chan[1].osc_skip = 9; // channel B's count plays no part
    osci_mode = 1;
    update_DATA(f, traces);
    EXPECT_DOUBLE_EQ(osci_gain, 0.04);
    osci_mode = 0;
    update_DATA(f, traces);
    EXPECT_DOUBLE_EQ(osci_gain, 1.0);
}

TEST_F(LiveDisplay, StripChartBoundsAfterAFrame) {
    struct Case {
        const char* name;
        int y_span;
        int box; // 0: every box off
        std::function<void(LiveFrame&)> fill;
        double lower, upper;
    };
    const Case cases[] = {
        {"nothing shown, 1024", YSCALE_1024, 0, [](LiveFrame&) {}, 2046.5, 2047.5},
        {"nothing shown, 256", YSCALE_256, 0, [](LiveFrame&) {}, 2046.5, 2047.5},
        {"nothing shown, max zoom", YSCALE_MAX_ZOOM, 0, [](LiveFrame&) {}, 2046.5, 2047.5},
        {"nothing shown, full", YSCALE_FULL, 0, [](LiveFrame&) {}, 0.0, 4095.0},
        {"value A, full", YSCALE_FULL, CHKB_VALA, [](LiveFrame& f) { f.chan[0].val = 2000; }, 0.0, 4095.0},
        // One row of 2000 among 127 of zero: mean 15.625, widened by 256.
        {"value A, 256", YSCALE_256, CHKB_VALA, [](LiveFrame& f) { f.chan[0].val = 2000; }, 0.0, 271.625},
        // The counter enters the history limited to 4095: mean 4095/128.
        {"counter B, max zoom", YSCALE_MAX_ZOOM, CHKB_CNTRB, [](LiveFrame& f) { f.chan[1].counter = 5000; },
         0.0, 4095.0 / 128 + 32},
        // Max raw, levels and references never shape the range.
        {"raw A with max raw", YSCALE_MAX_ZOOM, CHKB_RAWA,
         [](LiveFrame& f) {
             f.chan[0].raw = 1280;
             f.chan[0].max_raw = 4000;
         },
         0.0, 10.0 + 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The history is cleared in every case, so the mean is taken over one filled row and 127
        // zero rows.
        reset_live_display();
        // Both value boxes are turned off first, which starts at the default selection; the one
        // box under test is then the only trace shaping the range.
        operate(graph1, CHKB_VALA, 0);
        operate(graph1, CHKB_VALB, 0);
        if (c.box != 0) operate(graph1, c.box, 1);
        operate(graph1, RING_POPUP_YSCALE, c.y_span);
        LiveFrame f{};
        c.fill(f);
        update_DATA(f, traces);
        EXPECT_DOUBLE_EQ(y_lower(), c.lower);
        EXPECT_DOUBLE_EQ(y_upper(), c.upper);
    }
}

TEST_F(LiveDisplay, ConfigureSetsTheRangeFromTheYSpan) {
    // Changing the ring alone, with no frame, already sets the range: 0 to 256, then 0 to 4095 for
    // FULL.
    operate(graph1, RING_POPUP_YSCALE, YSCALE_256);
    EXPECT_EQ(y_lower(), 0.0);
    EXPECT_EQ(y_upper(), 256.0);
    operate(graph1, RING_POPUP_YSCALE, YSCALE_FULL);
    EXPECT_EQ(y_upper(), 4095.0);
}

TEST_F(LiveDisplay, TraceSelectionKeepsBothPanelsInStep) {
    // Start-up: only the value traces with their first levels.
    for (int trace = 1; trace <= STC_COLS; ++trace) {
        // Traces 3 and 4 belong to value A and traces 15 and 16 to value B, twelve columns later.
        const bool shown = trace == 3 || trace == 4 || trace == 15 || trace == 16;
        EXPECT_EQ(rt::strip_trace_visible(graph1, STRIPCHART, trace), shown) << "trace " << trace;
    }

    // Operating the box on OSCI1 mirrors it onto GRAPH1. The raw box drives two flags (0 and 1)
    // and two traces (1 and 2).
    operate(osci1, CHKB_RAWA, 1);
    EXPECT_EQ(rt::get_value(graph1, CHKB_RAWA), 1);
    EXPECT_EQ(traces.show_flags[0], 1);
    EXPECT_EQ(traces.show_flags[1], 1);
    EXPECT_TRUE(rt::strip_trace_visible(graph1, STRIPCHART, 1));
    EXPECT_TRUE(rt::strip_trace_visible(graph1, STRIPCHART, 2));

    operate(graph1, CHKB_VALA, 0);
    EXPECT_EQ(rt::get_value(osci1, CHKB_VALA), 0);
    EXPECT_EQ(traces.show_flags[2], 0);
    EXPECT_FALSE(rt::strip_trace_visible(graph1, STRIPCHART, 3));
    EXPECT_FALSE(rt::strip_trace_visible(graph1, STRIPCHART, 4));

    operate(graph1, CHKB_EXTB, 1);
    EXPECT_EQ(rt::get_value(osci1, CHKB_EXTB), 1);
    EXPECT_EQ(traces.show_flags[10], 1);
    EXPECT_EQ(traces.show_flags[11], 1);
    EXPECT_TRUE(rt::strip_trace_visible(graph1, STRIPCHART, 18));
    EXPECT_TRUE(rt::strip_trace_visible(graph1, STRIPCHART, 19));

    // The rings hold their spans as values, such as 256 for YSCALE_256 and 512 for XSCALE_MED1,
    // and both the graph and oscillograph spans in traces follow them.
    operate(graph1, RING_POPUP_YSCALE, YSCALE_256);
    EXPECT_EQ(rt::get_value(osci1, RING_POPUP_YSCALE), 256);
    operate(osci1, RING_POPUP_XSCALE, XSCALE_MED1);
    EXPECT_EQ(rt::get_value(graph1, RING_POPUP_XSCALE), 512);
    EXPECT_EQ(traces.y_span, 256);
    EXPECT_EQ(traces.osci_y_span, 256);
    EXPECT_EQ(traces.x_span, 512);
    EXPECT_EQ(traces.osci_x_span, 512);
    EXPECT_EQ(traces.y_floor, 0.0);

    // Every box on: the second levels stay hidden.
    for (int box : {CHKB_RAWA, CHKB_VALA, CHKB_EXTA, CHKB_CNTRA, CHKB_RESULTA, CHKB_RAWB, CHKB_VALB,
                    CHKB_EXTB, CHKB_CNTRB, CHKB_RESULTB})
        operate(osci1, box, 1);
    // Even with every flag set, traces 5 and 17 stay hidden.
    for (int trace = 1; trace <= STC_COLS; ++trace)
        EXPECT_EQ(rt::strip_trace_visible(graph1, STRIPCHART, trace), trace != 5 && trace != 17) << trace;
    for (int flag = 0; flag < TRACE_FLAGS; ++flag) EXPECT_EQ(traces.show_flags[flag], 1) << flag;
}

TEST_F(LiveDisplay, RightClickOnATraceControlChangesNothing) {
    // The box is set without a commit. The right click returns 1 and leaves both the flag and
    // OSCI1's box at 0.
    rt::set_value(graph1, CHKB_CNTRA, 1);
    EXPECT_EQ(rt::dispatch_event(graph1, CHKB_CNTRA, rt::EVT_RIGHT_CLICK), 1);
    EXPECT_EQ(traces.show_flags[5], 0);
    EXPECT_EQ(rt::get_value(osci1, CHKB_CNTRA), 0);
}

TEST_F(LiveDisplay, ViewsShareTheChartArea) {
    // The video view hides the strip chart, shows both oscillographs at 0 to 1024 by 0 to 4096,
    // and dims the send button on tab9.
    prep_for_video_curve();
    EXPECT_FALSE(rt::is_visible(graph1, STRIPCHART));
    EXPECT_TRUE(rt::is_visible(graph1, OSCILLOGPH_A));
    EXPECT_TRUE(rt::is_visible(graph1, OSCILLOGPH_B));
    EXPECT_TRUE(rt::is_dimmed(tab9, CMDB_SEND_LIN));
    for (int g : {OSCILLOGPH_A, OSCILLOGPH_B}) {
        double x0, x1, y0, y1;
        rt::get_x_range(graph1, g, &x0, &x1);
        rt::get_y_range(graph1, g, &y0, &y1);
        EXPECT_EQ(x0, 0.0);
        EXPECT_EQ(x1, 1024.0);
        EXPECT_EQ(y0, 0.0);
        EXPECT_EQ(y1, 4096.0);
    }

    // The button is undimmed first, so the check below shows that prep_for_stripchart dims it
    // again rather than leaving it as it was.
    rt::set_dimmed(tab9, CMDB_SEND_LIN, false);
    prep_for_stripchart();
    EXPECT_TRUE(rt::is_visible(graph1, STRIPCHART));
    EXPECT_FALSE(rt::is_visible(graph1, OSCILLOGPH_A));
    EXPECT_FALSE(rt::is_visible(graph1, OSCILLOGPH_B));
    EXPECT_TRUE(rt::is_dimmed(tab9, CMDB_SEND_LIN));
}

TEST_F(LiveDisplay, DoubleClickRestoresOnlyTheClickedVideoGraph) {
    prep_for_video_curve();
    for (int g : {OSCILLOGPH_A, OSCILLOGPH_B}) {
        // Both graphs are zoomed away from their defaults, so the graph that is not clicked shows
        // it was left alone.
        rt::set_x_range(graph1, g, 100, 200);
        rt::set_y_range(graph1, g, 1000, 1100);
    }
    // A double click returns 0 and restores only OSCILLOGPH_B; A keeps 100 to 200.
    EXPECT_EQ(rt::dispatch_event(graph1, OSCILLOGPH_B, rt::EVT_LEFT_DOUBLE_CLICK), 0);
    double x0, x1, y0, y1;
    rt::get_x_range(graph1, OSCILLOGPH_B, &x0, &x1);
    rt::get_y_range(graph1, OSCILLOGPH_B, &y0, &y1);
    EXPECT_EQ(x0, 0.0);
    EXPECT_EQ(x1, 1024.0);
    EXPECT_EQ(y0, 0.0);
    EXPECT_EQ(y1, 4096.0);
    rt::get_x_range(graph1, OSCILLOGPH_A, &x0, &x1);
    EXPECT_EQ(x0, 100.0);
    EXPECT_EQ(x1, 200.0);
    // A right click on the graph returns 1.
    EXPECT_EQ(rt::dispatch_event(graph1, OSCILLOGPH_A, rt::EVT_RIGHT_CLICK), 1);
}

} // namespace
