/*
 * Pins down the analog-output scaling helpers with fixed expectations: how each output mode turns
 * a taught reference and tolerance into a gain, shift and offset, how a factor converts to and
 * from two points on its line, and how the integer transfer clips. Every expected value fits y =
 * gain·x / 2^(15 − shift) + offset, clipped to 0..4095, so gain 16384 with shift 1 is slope 1 and
 * shift 0 is slope 0.5. Each factor test starts from an unrelated factor, so a field the code
 * fails to write shows up. The last test fixes the zoom menu lists and the per-source plans.
 */
#include "linearisation/anaout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Converts to 16.16 fixed point, truncating toward zero: teach(1000.25, 0, 0.5) gives ref 65552384
// and high 32768.
TeachSet teach(double ref, double low = 0, double high = 0) {
    auto fx = [](double v) { return static_cast<int32_t>(v * 65536.0); };
    return TeachSet{fx(ref), fx(low), fx(high)};
}

// The casts narrow gain and shift to 16 bits, so cases keep them within int16_t range.
AnaoutScaling factor(int gain, int shift, int32_t offset) {
    return AnaoutScaling{static_cast<int16_t>(gain), static_cast<int16_t>(shift), offset};
}

void expect_factor(const AnaoutScaling& f, int gain, int shift, int32_t offset, const std::string& what) {
    EXPECT_EQ(f.gain, gain) << what;
    EXPECT_EQ(f.shift, shift) << what;
    EXPECT_EQ(f.offset, offset) << what;
}

} // namespace

TEST(Anaout, FactorForEveryMode) {
    // Reference 1000 with 50 codes either side, so every REF mode should put input 1000 at
    // mid-scale 2048: REF_X2 has offset 2048 − 2·1000 = 48 and INV_X4 has 2048 + 4·1000 = 6048.
    const TeachSet ref = teach(1000, 50, 50);
    struct Case {
        int mode;
        int gain, shift;
        int32_t offset;
        int in, out; // one point of the resulting line
    };
    // Zoom tolerance: 4096 codes over the width 100 is slope 40.96 = 20971/32768 · 2^6, and the
    // offset −38912 is 950 · 40.96, so input 950 lands at about 0 (traced: 20971·950 >> 9 = 38911,
    // minus 38912 gives −1, clipped to 0).
    const Case cases[] = {
        {ANAOUT_ZERO, 0, 0, 0, 3000, 0},
        {ANAOUT_NO_SCALE, 16384, 1, 0, 1234, 1234},
        {ANAOUT_ZOOM_TOLERANCE, 20971, 6, -608 * 64, 950, 0}, // window 950..1050, width 100
        {ANAOUT_REF_X1, 16384, 1, 1048, 1000, 2048},
        {ANAOUT_REF_X2, 16384, 2, 48, 1010, 2068},
        {ANAOUT_REF_X4, 16384, 3, 2048 - 4000, 990, 2008},
        {ANAOUT_INV_X1, -16384, 1, 3048, 1000, 2048},
        {ANAOUT_INV_X2, -16384, 2, 4048, 1010, 2028},
        {ANAOUT_INV_X4, -16384, 3, 6048, 990, 2088},
    };
    for (const Case& c : cases) {
        // Seeded with values no mode produces, so a field left unwritten fails the comparison.
        AnaoutScaling f = factor(1, 2, 3);
        ASSERT_TRUE(anaout_factor_for_mode(c.mode, ref, f)) << c.mode;
        expect_factor(f, c.gain, c.shift, c.offset, "mode " + std::to_string(c.mode));
        EXPECT_EQ(anaout_output(f, c.in), c.out) << "mode " << c.mode;
    }
    // The inverted modes keep the gain bit pattern 0xC000.
    AnaoutScaling f{};
    anaout_factor_for_mode(ANAOUT_INV_X2, ref, f);
    // −16384 held in 16 bits has the pattern 0xC000.
    EXPECT_EQ(static_cast<uint16_t>(f.gain), 0xC000);
    // Mode 2's window maps its upper end to full scale (within the truncations).
    anaout_factor_for_mode(ANAOUT_ZOOM_TOLERANCE, ref, f);
    // 1050 traces to 43006 − 38912 = 4094 and 1000 to 40958 − 38912 = 2046; truncation keeps both
    // just below the ideal 4096 and 2048.
    EXPECT_GE(anaout_output(f, 1050), 4090);
    EXPECT_EQ(anaout_output(f, 1000), 2046);
}

TEST(Anaout, FactorLeftAlone) {
    // Each failing case must return false and leave all three fields exactly as they were.
    const AnaoutScaling before = factor(123, 4, -5);
    struct Case {
        const char* name;
        int mode;
        TeachSet ref;
    };
    // The window is ref − low .. ref + high: the reversed case gives 1020..970, and
    // 1000.25..1000.75 spans less than one input code.
    const Case cases[] = {
        {"manual", ANAOUT_MANUAL, teach(1000, 50, 50)},
        {"unknown mode", 9, teach(1000, 50, 50)},
        {"empty window", ANAOUT_ZOOM_TOLERANCE, teach(1000, 0, 0)},
        {"window within one code", ANAOUT_ZOOM_TOLERANCE, teach(1000.25, 0, 0.5)},
        {"reversed window", ANAOUT_ZOOM_TOLERANCE, teach(1000, -20, -30)},
    };
    for (const Case& c : cases) {
        AnaoutScaling f = before;
        EXPECT_FALSE(anaout_factor_for_mode(c.mode, c.ref, f)) << c.name;
        expect_factor(f, before.gain, before.shift, before.offset, c.name);
    }
}

TEST(Anaout, ToleranceWindowWidths) {
    struct Case {
        TeachSet ref;
        int lo, hi, gain, shift;
    };
    // Clipping turns 10 − 20 into 0 and 10 + 5000 into 4095, so slope 4096/4095 needs gain 16388;
    // a two-code window needs slope 2048, which is 0.5 · 2^12.
    const Case cases[] = {
        {teach(1000, 50, 50), 950, 1050, 20971, 6}, // t = 64, s = 0.64
        {teach(10, 20, 5000), 0, 4095, 16388, 1},   // clipped at 0 and 4095
        {teach(500, 0, 2), 500, 502, 16384, 12},
        // One code wide: s = 0.5 with e = 13 maps it to full scale, not to a flat 0.
        {teach(500, 0, 1), 500, 501, 16384, 13},
    };
    for (const Case& c : cases) {
        const ToleranceWindow w = tolerance_window(c.ref);
        EXPECT_EQ(w.lo, c.lo);
        EXPECT_EQ(w.hi, c.hi);
        AnaoutScaling f{};
        ASSERT_TRUE(anaout_factor_for_mode(ANAOUT_ZOOM_TOLERANCE, c.ref, f));
        EXPECT_EQ(f.gain, c.gain) << c.lo << ".." << c.hi;
        EXPECT_EQ(f.shift, c.shift) << c.lo << ".." << c.hi;
        // Whatever the width, the lower end maps to 0 and the upper end to at least 4090.
        EXPECT_EQ(anaout_output(f, c.lo), 0);
        EXPECT_GE(anaout_output(f, c.hi), 4090);
    }
}

TEST(Anaout, PointsToFactor) {
    struct Case {
        const char* name;
        XYPoint a, b;
        int gain, shift;
        int32_t offset;
    };
    // Degenerate pairs (equal outputs or equal inputs) yield the all-zero factor. Otherwise the
    // gain magnitude stays within 16384..24576 and the shift carries the power of two: slope 3 is
    // 24576/32768 · 2^2, with offset −3000 being the line's value at x = 0.
    const Case cases[] = {
        {"same output", {100, 2000}, {3000, 2000}, 0, 0, 0},
        {"same input", {100, 0}, {100, 4095}, 0, 0, 0},
        {"slope 1", {0, 0}, {4095, 4095}, 16384, 1, 0},
        {"slope 0.5", {0, 0}, {4000, 2000}, 16384, 0, 0},
        {"slope 0.25", {0, 100}, {4000, 1100}, 16384, -1, 100},
        {"slope 3", {1000, 0}, {2000, 3000}, 24576, 2, -3000},
        {"falling slope 1", {0, 4095}, {4095, 0}, -16384, 1, 4095},
        {"falling slope 0.75", {0, 3000}, {4000, 0}, -24576, 0, 3000},
    };
    for (const Case& c : cases) {
        AnaoutScaling f = factor(1, 2, 3);
        xy_to_factor(f, c.a, c.b);
        expect_factor(f, c.gain, c.shift, c.offset, c.name);
    }
}

TEST(Anaout, FactorToPoints) {
    struct Case {
        const char* name;
        AnaoutScaling f;
        XYPoint first, second;
    };
    // factor_to_xy returns where the line enters and leaves the 0..4095 box, with halves rounded
    // away from zero: slope 2 with offset −2000 reaches 4095 at x = 3047.5, giving 3048. A zero
    // gain or a line that misses the box yields two (0, 0) points.
    const Case cases[] = {
        {"y = x", factor(16384, 1, 0), {0, 0}, {4095, 4095}},
        {"flat", factor(0, 0, 2000), {0, 0}, {0, 0}},
        {"rising from below", factor(16384, 2, -2000), {1000, 0}, {3048, 4095}},
        {"rising inside", factor(16384, 0, 1000), {0, 1000}, {4095, 3048}},      // 3047.5 rounds away
        {"falling from above", factor(-16384, 2, 6000), {953, 4095}, {3000, 0}}, // 952.5 rounds away
        {"falling inside", factor(-16384, 1, 4095), {0, 4095}, {4095, 0}},
        {"misses the box above", factor(16384, 1, 5000), {0, 0}, {0, 0}},
        {"misses the box below", factor(-16384, 1, -10), {0, 0}, {0, 0}},
        {"negative shift", factor(16384, -1, 0), {0, 0}, {4095, 1024}}, // slope 0.25
    };
    for (const Case& c : cases) {
        // Preset to 7 so both outputs must be written in every case, the empty ones included.
        XYPoint a{7, 7}, b{7, 7};
        factor_to_xy(c.f, a, b);
        EXPECT_EQ(a, c.first) << c.name << ": " << a.x << "," << a.y;
        EXPECT_EQ(b, c.second) << c.name << ": " << b.x << "," << b.y;
    }
    // Mode 3 with reference 1000 passes (1000, 2048) on the way from (0, 1048) to (3047, 4095).
    AnaoutScaling f{};
    // Offset 1048 and slope 1 reach 4095 at exactly 4095 − 1048 = 3047, so no rounding is
    // involved.
    anaout_factor_for_mode(ANAOUT_REF_X1, teach(1000), f);
    XYPoint a, b;
    factor_to_xy(f, a, b);
    EXPECT_EQ(a, (XYPoint{0, 1048}));
    EXPECT_EQ(b, (XYPoint{3047, 4095}));
}

TEST(Anaout, IntegerTransfer) {
    struct Case {
        AnaoutScaling f;
        int x, y;
    };
    // Shift 17 makes slope 2^16, so input 1 already clips at 4095; shifts of ±100 check that a
    // shift far past the word width still gives a clipped or offset-only result, e.g. gain 32767
    // with shift −100 leaves just the offset 5.
    const Case cases[] = {
        {factor(0, 0, 0), 4095, 0},
        {factor(16384, 1, 0), 4095, 4095},
        {factor(16384, -1, 0), 4000, 1000}, // shift right by 16
        {factor(16384, 17, 0), 1, 4095},    // shift left, clipped
        {factor(-16384, 1, 100), 200, 0},   // below 0 clipped
        {factor(-16384, 1, 3000), 1000, 2000},
        {factor(32767, 100, 0), 1, 4095}, // absurd shifts stay defined
        {factor(32767, -100, 5), 4095, 5},
        {factor(-32768, 100, 4095), 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(anaout_output(c.f, c.x), c.y) << c.f.gain << " " << c.f.shift;
}

TEST(Anaout, ZoomListsAndPlans) {
    // Selector 0 offers a single entry, selector 1 all eight; full[1] carries mode value 2 and
    // full[7] value 8.
    EXPECT_EQ(zoom_list(0).size(), 1u);
    const auto full = zoom_list(1);
    ASSERT_EQ(full.size(), 8u);
    EXPECT_STREQ(full[1].label, "ZOOM TOLERANCE");
    EXPECT_EQ(full[1].value, 2);
    EXPECT_STREQ(full[7].label, "REF -> 5V, Inv.:x4");
    EXPECT_EQ(full[7].value, 8);

    struct Case {
        bool scaling;
        int source;
        int k;
        FactorPlan f[4];
        int list;
    };
    // Any mode number serves as k; with scaling on, the plans must use k wherever a mode is taken
    // and report list −1.
    const int K = 5;
    // Without scaling, sources 3 and 11 get all-zero plans and list 0; with scaling, source 7 also
    // gets all-zero plans, but list −1.
    const Case cases[] = {
        {false, 0, 0, {{-1, 0}, {1, 0}, {1, 0}, {-1, 0}}, 0},
        {false, 1, 0, {{1, 0}, {1, 0}, {0, 0}, {0, 0}}, 1},
        {false, 2, 0, {{1, 1}, {0, 0}, {0, 0}, {0, 0}}, 1},
        {false, 3, 0, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 0},
        {false, 11, 0, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 0},
        {true, 0, K, {{-1, 0}, {K, 0}, {K, 1}, {0, 0}}, -1},
        {true, 1, K, {{K, 0}, {K, 1}, {0, 0}, {0, 0}}, -1},
        {true, 2, K, {{K, 1}, {0, 0}, {0, 0}, {0, 0}}, -1},
        {true, 7, K, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, -1},
    };
    for (const Case& c : cases) {
        const AnaoutPlan p = anaout_plan(c.scaling, c.source, c.k);
        EXPECT_EQ(p.list, c.list) << c.scaling << " " << c.source;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(p.f[i].mode, c.f[i].mode) << c.scaling << " " << c.source << " F" << i;
            EXPECT_EQ(p.f[i].channel, c.f[i].channel) << c.scaling << " " << c.source << " F" << i;
        }
    }
}
