// The transfer-curve display on TAB7: source and scaling rings setting the four factors,
// the drawn characteristic and its end points, a line typed as two points, the zoom on a
// click and the show and close buttons.
#include "linearisation/anaout_ctrl.h"

#include "resources/panel_handles.h"
#include "resources/resource_table.h"
#include "resources/userif.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>

namespace {

TeachSet teach(double ref, double low = 0, double high = 0) {
    auto fx = [](double v) { return static_cast<int32_t>(v * 65536.0); };
    return TeachSet{fx(ref), fx(low), fx(high)};
}

class Tab7Transfer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static bool loaded = false;
        if (loaded) return;
        loaded = true;
        rt::set_resource_table(&resource_table());
        register_anaout_callbacks();
        mpanel = rt::load_panel(0, MPANEL);
        tab7 = rt::load_panel(mpanel, TAB7);
    }
    void SetUp() override {
        para_pc = ParaRecord{};
        para_pc.chan[0].teach[0] = teach(1000, 50, 50);
        para_pc.chan[1].teach[0] = teach(3000, 10, 30);
        set_anaout_transfer(0, 0, 0, nullptr, nullptr, 0);
        fill_zoom_list(0);
    }
    void select_source(int source) {
        rt::set_value(tab7, RING_ANALOGOUTMODE, source);
        rt::dispatch_event(tab7, RING_ANALOGOUTMODE, rt::EVT_COMMIT);
    }
    void select_scaling(int mode) {
        rt::set_value(tab7, RING_ANALOG_SCALING, mode);
        rt::dispatch_event(tab7, RING_ANALOG_SCALING, rt::EVT_COMMIT);
    }
    static void expect_factor(int k, int gain, int shift, int32_t offset) {
        EXPECT_EQ(para_pc.anaout_scaling[k].gain, gain) << "F" << k;
        EXPECT_EQ(para_pc.anaout_scaling[k].shift, shift) << "F" << k;
        EXPECT_EQ(para_pc.anaout_scaling[k].offset, offset) << "F" << k;
    }
    static void expect_points(double min_at, double min_v, double max_at, double max_v) {
        EXPECT_EQ(rt::get_value(tab7, NUMR_MINAT), min_at);
        EXPECT_NEAR(rt::get_value(tab7, NUMR_MINVAL), min_v, 1e-9);
        EXPECT_EQ(rt::get_value(tab7, NUMR_MAXAT), max_at);
        EXPECT_NEAR(rt::get_value(tab7, NUMR_MAXVAL), max_v, 1e-9);
    }
};

TEST_F(Tab7Transfer, SourceAndScalingSetTheFourFactors) {
    select_source(ANAOUT_RESULT_A);
    EXPECT_EQ(rt::ring_count(tab7, RING_ANALOG_SCALING), 8);
    EXPECT_EQ(rt::ring_index(tab7, RING_ANALOG_SCALING), 0);
    EXPECT_TRUE(anaout_transfer_shown());
    EXPECT_TRUE(rt::is_visible(tab7, GRPH_TRANSFER));
    EXPECT_FALSE(rt::is_visible(tab7, CMDB_NORM_NOW));
    EXPECT_FALSE(rt::is_visible(tab7, RING_SCANSETTING));

    // REF -> 5V x2 on channel A's reference for F0, channel B's for F1.
    select_scaling(ANAOUT_REF_X2);
    expect_factor(0, 16384, 2, 2048 - 2000);
    expect_factor(1, 16384, 2, 2048 - 6000);
    expect_factor(2, 16384, 1, 0);
    expect_factor(3, 16384, 1, 0);
    // F0's line from (0, 48) to (2024, 4095); the curve and the reference line are drawn.
    expect_points(0, 48 * 10.0 / 4095, 2024, 10);
    EXPECT_EQ(rt::plot_count(tab7, GRPH_TRANSFER), 2);

    select_scaling(ANAOUT_ZOOM_TOLERANCE);
    expect_factor(0, 20971, 6, -608 * 64);
    EXPECT_EQ(rt::plot_count(tab7, GRPH_TRANSFER), 4); // curve, window edges, reference

    // An inverted mode on source B stores 0xC000 in F0.
    select_source(ANAOUT_RESULT_B);
    select_scaling(ANAOUT_INV_X1);
    EXPECT_EQ(static_cast<uint16_t>(para_pc.anaout_scaling[0].gain), 0xC000);
    EXPECT_EQ(para_pc.anaout_scaling[0].offset, 2048 + 3000);

    // Source OFF: zero output on F0 and F3, the short list.
    select_source(0);
    EXPECT_EQ(rt::ring_count(tab7, RING_ANALOG_SCALING), 1);
    expect_factor(0, 0, 0, 0);
    expect_factor(3, 0, 0, 0);
    expect_points(0, 0, 4095, 0);

    select_source(7);
    for (int k = 0; k < 4; ++k) expect_factor(k, 16384, 1, 0);
    expect_points(0, 0, 4095, 10);
}

TEST_F(Tab7Transfer, TwoTypedPointsMakeTheFirstFactor) {
    rt::dispatch_event(tab7, CMDB_SHOW_TRANSCURVE, rt::EVT_COMMIT);
    rt::set_value(tab7, NUMR_MINAT, 1000);
    rt::set_value(tab7, NUMR_MINVAL, 0.0);
    rt::set_value(tab7, NUMR_MAXAT, 3000);
    rt::set_value(tab7, NUMR_MAXVAL, 10.0);
    rt::dispatch_event(tab7, NUMR_MAXVAL, rt::EVT_COMMIT);
    // slope 4095 / 2000 → 2.0475 = 0.511875 · 2²
    expect_factor(0, 16773, 2, -2047);
    expect_points(1000, 0, 3000, 10); // as typed

    // Same voltage twice: constant 0 V.
    rt::set_value(tab7, NUMR_MINVAL, 10.0);
    rt::dispatch_event(tab7, NUMR_MINVAL, rt::EVT_COMMIT);
    expect_factor(0, 0, 0, 0);

    // A click on the graph zooms to the line's extent.
    para_pc.anaout_scaling[0] = AnaoutScaling{16384, 2, -2000};
    rt::dispatch_event(tab7, GRPH_TRANSFER, rt::EVT_LEFT_CLICK);
    double lo, hi;
    rt::get_x_range(tab7, GRPH_TRANSFER, &lo, &hi);
    EXPECT_EQ(lo, 990);
    EXPECT_EQ(hi, 3058);
    expect_points(1000, 0, 3048, 10);

    rt::dispatch_event(tab7, CMDB_CLOSE_TRANSCURVE, rt::EVT_COMMIT);
    EXPECT_FALSE(anaout_transfer_shown());
    EXPECT_FALSE(rt::is_visible(tab7, GRPH_TRANSFER));
    EXPECT_FALSE(rt::is_visible(tab7, NUMR_MINAT));
    EXPECT_TRUE(rt::is_visible(tab7, CMDB_NORM_NOW));
    EXPECT_TRUE(rt::is_visible(tab7, RING_DIRTOUTPUT));
}

} // namespace
