// The oscillograph window on the runtime layer: what update_GRPH leaves on the graphs and in
// the handle lists, clearing a channel from the trace selection, the zoom sliders with the
// pretrigger markers, and the measuring cursors.
#include "display/osci1_ctrl.h"

#include "display/graph_ctrl.h"
#include "resources/panel_handles.h"
#include "resources/userif.h"
#include "runtime/runtime.h"
#include "tests/display/live_panels.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Record = std::array<uint16_t, RECORD_SAMPLES>;

// Sets SAMPLE_END on samples 5, 15, 25 and so on, one per requested end, over a flat level.
Record record_with_ends(int ends, uint16_t level = 1000) {
    Record r;
    r.fill(level);
    for (int i = 0; i < ends; ++i) r[10 * i + 5] |= SAMPLE_END;
    return r;
}

void operate(int panel, int control, double value) {
    rt::set_value(panel, control, value);
    rt::dispatch_event(panel, control, rt::EVT_COMMIT);
}

class Osci1 : public ::testing::Test {
  protected:
    // Panels persist across tests, so the fixture deletes every plot (-1) on the four graphs,
    // empties both handle lists and zeroes the slider fronts and pretriggers. It then calls
    // apply_osci_zoom so the ranges match those zeros.
    void SetUp() override {
        load_live_panels();
        reset_live_display();
        for (int g : {OSCILLOGPH, OSCILLOGPH_2}) rt::delete_plot(osci1, g, -1);
        for (int g : {OSCILLOGPH_A, OSCILLOGPH_B}) rt::delete_plot(graph1, g, -1);
        osci1_gphA[0] = osci1_gphB[0] = 0;
        for (int c : {VSLIDE_FRONT, HSLIDE_FRONT}) rt::set_value(osci1, c, 0);
        rt::set_value(tab6, NUMS_PRETRIGGER_A, 0);
        rt::set_value(tab6, NUMS_PRETRIGGER_B, 0);
        apply_osci_zoom();
    }
    void draw(const Record& r, int channel) {
        // The channel picks both the trace colour and which handle list the drawn items are
        // recorded in.
        update_GRPH(r.data(), RECORD_SAMPLES, channel == 0 ? CHAN_A_TRACE : CHAN_B_TRACE, osci1, OSCILLOGPH,
                    channel == 0 ? &osci1_gphA : &osci1_gphB);
    }
    rt::PlotItemInfo item(int panel, int graph, int k) {
        rt::PlotItemInfo info;
        EXPECT_TRUE(rt::plot_item(panel, graph, k, &info)) << k;
        return info;
    }
};

TEST_F(Osci1, EachChannelRedrawReplacesOnlyItsOwnItems) {
    draw(record_with_ends(3), 0);
    draw(record_with_ends(0, 2000), 1);
    // Entry 0 of the list holds the count of items drawn for that channel.
    EXPECT_EQ(osci1_gphA[0], 7); // 3 lines, 3 labels, the trace
    EXPECT_EQ(osci1_gphB[0], 1);
    EXPECT_EQ(rt::plot_count(osci1, OSCILLOGPH), 8);
    // OSCILLOGPH_2 carries the IN0 and IN1 traces of whichever record was drawn last.
    EXPECT_EQ(rt::plot_count(osci1, OSCILLOGPH_2), 2); // the inputs of the record drawn last

    const rt::PlotItemInfo line = item(osci1, OSCILLOGPH, 1), label = item(osci1, OSCILLOGPH, 2);
    EXPECT_EQ(line.color, CHAN_A_TRACE);
    // An end is drawn as a vertical line at its sample, from 0 to 4095, with its label at the top.
    EXPECT_EQ(line.x, (std::vector<double>{5, 5}));
    EXPECT_EQ(line.y, (std::vector<double>{0, 4095}));
    EXPECT_TRUE(label.is_text);
    EXPECT_EQ(label.text, "Eval. end");
    EXPECT_EQ(label.y, std::vector<double>{4095});
    const rt::PlotItemInfo trace = item(osci1, OSCILLOGPH, 7);
    EXPECT_EQ(trace.color, CHAN_A_TRACE);
    ASSERT_EQ(trace.y.size(), 1024u);
    EXPECT_EQ(trace.y[5], 1000); // the event bit is not part of the value
    EXPECT_EQ(item(osci1, OSCILLOGPH_2, 1).color, IN0_TRACE);
    EXPECT_EQ(item(osci1, OSCILLOGPH_2, 2).color, IN1_TRACE);

    // A null record with zero samples removes only channel A's items and the input traces, leaving
    // B's trace in place.
    update_GRPH(nullptr, 0, CHAN_A_TRACE, osci1, OSCILLOGPH, &osci1_gphA);
    EXPECT_EQ(osci1_gphA[0], 0);
    EXPECT_EQ(rt::plot_count(osci1, OSCILLOGPH), 1);
    EXPECT_EQ(item(osci1, OSCILLOGPH, 1).color, CHAN_B_TRACE);
    EXPECT_EQ(rt::plot_count(osci1, OSCILLOGPH_2), 0);
}

TEST_F(Osci1, AnOverflowedListClearsTheWholeGraphOnTheNextRedraw) {
    draw(record_with_ends(0, 2000), 1);
    // 60 ends give 60 lines but only 8 labels, 69 items in all. That is more than the list holds,
    // so it keeps count 1 and -1 in entry 1 as the overflow mark.
    draw(record_with_ends(60), 0); // 60 lines, 8 labels, the trace: more than 63
    EXPECT_EQ(rt::plot_count(osci1, OSCILLOGPH), 1 + 69);
    EXPECT_EQ(osci1_gphA[0], 1);
    EXPECT_EQ(osci1_gphA[1], -1);
    // After an overflow, the next redraw deletes everything on the graph, B's trace included, and
    // then the list records the new items normally.
    draw(record_with_ends(0), 0);
    EXPECT_EQ(rt::plot_count(osci1, OSCILLOGPH), 1); // B's trace went too
    EXPECT_EQ(item(osci1, OSCILLOGPH, 1).color, CHAN_A_TRACE);
    EXPECT_EQ(osci1_gphA[0], 1);
    EXPECT_NE(osci1_gphA[1], -1);
}

TEST_F(Osci1, WithoutAListTheGraphHoldsOnlyTheLastRecord) {
    // With no list, each call clears the whole graph, so the 2-end record leaves nothing behind.
    for (int ends : {2, 0})
        update_GRPH(record_with_ends(ends).data(), RECORD_SAMPLES, CHAN_A_TRACE, graph1, OSCILLOGPH_A,
                    nullptr);
    EXPECT_EQ(rt::plot_count(graph1, OSCILLOGPH_A), 1);
    EXPECT_EQ(rt::plot_count(osci1, OSCILLOGPH_2), 2);
}

TEST_F(Osci1, UncheckingAValueTraceClearsThatChannelInBothViews) {
    update_GRPH(record_with_ends(1).data(), RECORD_SAMPLES, CHAN_A_TRACE, graph1, OSCILLOGPH_A, nullptr);
    update_GRPH(record_with_ends(1).data(), RECORD_SAMPLES, CHAN_B_TRACE, graph1, OSCILLOGPH_B, nullptr);
    draw(record_with_ends(1), 0);
    draw(record_with_ends(0), 1);
    // Unchecking value A on OSCI1 clears channel A on both graphs and mirrors the box. GRAPH1
    // keeps B's line, label and trace.
    operate(osci1, CHKB_VALA, 0);
    EXPECT_EQ(rt::plot_count(graph1, OSCILLOGPH_A), 0);
    EXPECT_EQ(rt::plot_count(graph1, OSCILLOGPH_B), 3);
    EXPECT_EQ(rt::plot_count(osci1, OSCILLOGPH), 1);
    EXPECT_EQ(item(osci1, OSCILLOGPH, 1).color, CHAN_B_TRACE);
    EXPECT_EQ(rt::get_value(graph1, CHKB_VALA), 0);
}

TEST_F(Osci1, SlidersKeepTheZoomWidthAndMoveTheMarkers) {
    // Each marker sits at 1023 minus its pretrigger: 1023 - 100 = 923, and 1023 - 900 = 123.
    rt::set_value(tab6, NUMS_PRETRIGGER_A, 100); // marker at 923
    rt::set_value(tab6, NUMS_PRETRIGGER_B, 900); // marker at 123
    operate(osci1, RING_POPUP_XSCALE, 512);
    operate(osci1, RING_POPUP_YSCALE, 1024);
    // A width of 512 of 1024 samples is half the slider's travel, so the front cannot pass 50; 80
    // is set back to 50. Both graphs then show 511.5 to 1023.
    operate(osci1, HSLIDE_FRONT, 80);
    EXPECT_EQ(rt::get_value(osci1, HSLIDE_FRONT), 50);
    EXPECT_EQ(rt::get_value(osci1, HSLIDE_BACK), 100);
    for (int g : {OSCILLOGPH, OSCILLOGPH_2}) {
        double lo = 0, hi = 0;
        rt::get_x_range(osci1, g, &lo, &hi);
        EXPECT_DOUBLE_EQ(lo, 511.5);
        EXPECT_DOUBLE_EQ(hi, 1023);
    }
    double x = 0, y = 0;
    rt::get_cursor(osci1, OSCILLOGPH, MARKER_A, &x, &y);
    EXPECT_EQ(x, 923);
    rt::get_cursor(osci1, OSCILLOGPH, MARKER_B, &x, &y);
    // Marker B at 123 lies outside the window, so it sits at (511.5 + 1023) / 2 = 767.25.
    EXPECT_EQ(x, (511.5 + 1023) / 2); // outside: parked in the middle

    // Dragging: a shown marker sets its pretrigger, a parked one leaves it alone.
    rt::set_cursor(osci1, OSCILLOGPH, MARKER_A, 1000.8, 0);
    rt::dispatch_event(osci1, OSCILLOGPH, rt::EVT_COMMIT);
    EXPECT_EQ(rt::get_value(tab6, NUMS_PRETRIGGER_A), 23);
    EXPECT_EQ(rt::get_value(tab6, NUMS_PRETRIGGER_B), 900);

    // 1024 of 4096 levels allows a front of at most 75, so 90 becomes 75, giving 4095 × 0.75 =
    // 3071.25 to 4095.
    operate(osci1, VSLIDE_FRONT, 90);
    EXPECT_EQ(rt::get_value(osci1, VSLIDE_FRONT), 75);
    EXPECT_EQ(rt::get_value(osci1, VSLIDE_BACK), 100);
    double lo = 0, hi = 0;
    rt::get_y_range(osci1, OSCILLOGPH, &lo, &hi);
    EXPECT_DOUBLE_EQ(lo, 4095 * 0.75);
    EXPECT_DOUBLE_EQ(hi, 4095);

    // Back to full: the ring change applies the rule again.
    operate(graph1, RING_POPUP_XSCALE, 1024);
    EXPECT_EQ(rt::get_value(osci1, HSLIDE_FRONT), 0);
    EXPECT_EQ(rt::get_value(osci1, HSLIDE_BACK), 100);
}

TEST_F(Osci1, CursorReadoutsInSamplesAndMilliseconds) {
    // Cursor 1 alone undims its own readouts; the second cursor's readouts and the differences
    // stay dimmed until cursor 2 is on.
    operate(osci1, CHKB_CURSOR1, 1);
    EXPECT_FALSE(rt::is_dimmed(osci1, NUMR_CURS1X));
    EXPECT_TRUE(rt::is_dimmed(osci1, NUMR_CURS2X));
    EXPECT_TRUE(rt::is_dimmed(osci1, NUMR_CURSdX));
    operate(osci1, CHKB_CURSOR2, 1);
    EXPECT_FALSE(rt::is_dimmed(osci1, NUMR_CURSdY));

    rt::set_cursor(osci1, OSCILLOGPH, MEASURE_1, 100, 500);
    rt::set_cursor(osci1, OSCILLOGPH, MEASURE_2, 300, 1500);
    const struct {
        int mode;
        double gain, x1, x2, dx;
    } cases[] = {{0, 0.25, 100, 300, 200}, {1, 0.25, 25, 75, 50}};
    // In mode 0 the x readouts are in samples; in mode 1 they are samples times the gain: 100 ×
    // 0.25 = 25, 300 × 0.25 = 75, difference 50. The y readouts are never scaled.
    for (const auto& c : cases) {
        osci_mode = c.mode;
        osci_gain = c.gain;
        rt::dispatch_event(osci1, OSCILLOGPH, rt::EVT_COMMIT);
        EXPECT_EQ(rt::get_value(osci1, NUMR_CURS1X), c.x1);
        EXPECT_EQ(rt::get_value(osci1, NUMR_CURS2X), c.x2);
        EXPECT_EQ(rt::get_value(osci1, NUMR_CURSdX), c.dx);
        EXPECT_EQ(rt::get_value(osci1, NUMR_CURS1Y), 500);
        EXPECT_EQ(rt::get_value(osci1, NUMR_CURSdY), 1000);
    }
    operate(osci1, CHKB_CURSOR2, 0);
    EXPECT_TRUE(rt::is_dimmed(osci1, NUMR_CURS2Y));
    EXPECT_TRUE(rt::is_dimmed(osci1, NUMR_CURSdX));
    operate(osci1, CHKB_CURSOR1, 0);
}

TEST_F(Osci1, ClosingAndShowingTheWindow) {
    // The video command on GRAPH1 shows OSCI1 and sets osci_vis to 1.
    rt::dispatch_event(graph1, CMDB_ACVIDEO, rt::EVT_COMMIT);
    EXPECT_EQ(osci_vis, 1);
    EXPECT_EQ(rt::get_panel_attr(osci1, rt::PanelAttr::Visible), 1);
    // A close event on the panel, with control 0, hides OSCI1 and clears osci_vis.
    rt::dispatch_event(osci1, 0, rt::EVT_CLOSE);
    EXPECT_EQ(osci_vis, 0);
    EXPECT_EQ(rt::get_panel_attr(osci1, rt::PanelAttr::Visible), 0);
}

} // namespace
