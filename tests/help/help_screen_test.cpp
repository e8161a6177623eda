/*
 * Checks the help animation. Each simulation function takes a tick, a trace number from 1 to 8 and
 * the value arrays of chart 1 and chart 2, returns the value for its trace and may change other
 * slots. A table pins each function's results and side effects, and a second test shows that trace
 * numbers outside 1..8 change nothing. The prepared HelpScreen records are then checked field by
 * field, followed by copy_helpscr and set_help_text for cutting texts, next_tick for its wrap, and
 * step_helpscr over hundreds of ticks against rules the animations must keep.
 */
#include "help/help_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

using namespace help;

namespace {

using Values = std::array<int, HELP_TRACES>;

// One table row holds the function, the tick and trace it is called with, both arrays before the
// call, the expected return value and both arrays after it. Trace n works on slot n − 1, so trace
// 5 reads a1[4].
struct SimCase {
    const char* name;
    SimFunction f;
    int tick, trace;
    Values a1, a2; // before
    int result;
    Values a1_after, a2_after; // the slots the function changes (its own slot is the timer's)
};

// An all-zero array for rows whose function neither reads nor writes that chart.
const Values Z{};

// Copies the listed numbers into the leading slots and zero-fills the rest, so v({7, 9}) is {7, 9,
// 0, …}.
Values v(std::initializer_list<int> l) {
    Values out{};
    int k = 0;
    for (int x : l) out[k++] = x;
    return out;
}

} // namespace

// For raw_ramp with p = tick mod 512: p = 0 gives 3072. From p = 1 to 144 the own value falls by
// 16 but not below 1024 (1040 gives 1024, 1041 gives 1025). Up to p = 272 the result is 1024. From
// 273 to 400 the value rises by 16 but not above 3072 (3056 gives 3072). Above that it is 3072
// again, and tick 529 acts as p = 17.
TEST(HelpSimulation, FunctionsAsTabled) {
    // Worked rows: sine_of_fifth at tick 4 with A5 = 3072 gives 1536 + 192 = 1728, and at tick 2
    // gives 1536 + trunc(0.7071 × 192) = 1671. max_of_1st_value_step_in_third restarts the step
    // slot at 1 when a new maximum comes. decr_2nd_every_16 at tick 4 lowers 3000 by the step 16
    // to 2984 and returns the doubled step 32. At tick 20, 1010 − 16 would pass the raw 1000, so
    // the value stops at 1000 and the step returns to 1. norm gives 1536 × 4095 / 3072 = 2047.
    const SimCase cases[] = {
        // raw_ramp: own value (trace 5) by the phase p = t mod 512
        {"ramp p=0", raw_ramp, 0, 5, v({0, 0, 0, 0, 1000}), Z, 3072, v({0, 0, 0, 0, 1000}), Z},
        {"ramp down", raw_ramp, 17, 5, v({0, 0, 0, 0, 3072}), Z, 3056, v({0, 0, 0, 0, 3072}), Z},
        {"ramp down floor", raw_ramp, 144, 5, v({0, 0, 0, 0, 1040}), Z, 1024, v({0, 0, 0, 0, 1040}), Z},
        {"ramp down 1041", raw_ramp, 100, 5, v({0, 0, 0, 0, 1041}), Z, 1025, v({0, 0, 0, 0, 1041}), Z},
        {"ramp low", raw_ramp, 145, 5, v({0, 0, 0, 0, 2000}), Z, 1024, v({0, 0, 0, 0, 2000}), Z},
        {"ramp low end", raw_ramp, 272, 5, v({0, 0, 0, 0, 2000}), Z, 1024, v({0, 0, 0, 0, 2000}), Z},
        {"ramp up", raw_ramp, 273, 5, v({0, 0, 0, 0, 1024}), Z, 1040, v({0, 0, 0, 0, 1024}), Z},
        {"ramp up 3055", raw_ramp, 400, 5, v({0, 0, 0, 0, 3055}), Z, 3071, v({0, 0, 0, 0, 3055}), Z},
        {"ramp up ceiling", raw_ramp, 300, 5, v({0, 0, 0, 0, 3056}), Z, 3072, v({0, 0, 0, 0, 3056}), Z},
        {"ramp high", raw_ramp, 401, 5, v({0, 0, 0, 0, 10}), Z, 3072, v({0, 0, 0, 0, 10}), Z},
        {"ramp next period", raw_ramp, 529, 5, v({0, 0, 0, 0, 3072}), Z, 3056, v({0, 0, 0, 0, 3072}), Z},
        // sine_of_fifth: A5/2 + trunc(sin(2pi (t mod 16)/16) * (A5/16))
        {"sine t0", sine_of_fifth, 0, 1, v({0, 0, 0, 0, 3072}), Z, 1536, v({0, 0, 0, 0, 3072}), Z},
        {"sine peak", sine_of_fifth, 4, 1, v({0, 0, 0, 0, 3072}), Z, 1728, v({0, 0, 0, 0, 3072}), Z},
        {"sine trough", sine_of_fifth, 12, 1, v({0, 0, 0, 0, 3072}), Z, 1344, v({0, 0, 0, 0, 3072}), Z},
        {"sine trunc up", sine_of_fifth, 2, 1, v({0, 0, 0, 0, 3072}), Z, 1671, v({0, 0, 0, 0, 3072}), Z},
        {"sine trunc down", sine_of_fifth, 14, 1, v({0, 0, 0, 0, 3072}), Z, 1401, v({0, 0, 0, 0, 3072}), Z},
        {"sine int div", sine_of_fifth, 20, 1, v({0, 0, 0, 0, 1000}), Z, 562, v({0, 0, 0, 0, 1000}), Z},
        {"sine not trace 5", sine_of_fifth, 4, 5, v({0, 0, 0, 0, 3072}), Z, 0, v({0, 0, 0, 0, 3072}), Z},
        // max_of_1st_value_step_in_third (trace 2)
        {"peak restarts step", max_of_1st_value_step_in_third, 0, 2, v({100, 50, 8}), Z, 100, v({100, 50, 1}),
         Z},
        {"max holds", max_of_1st_value_step_in_third, 0, 2, v({100, 150, 8}), Z, 150, v({100, 150, 8}), Z},
        {"equal keeps step", max_of_1st_value_step_in_third, 0, 2, v({100, 100, 8}), Z, 100, v({100, 100, 8}),
         Z},
        // decr_2nd_every_16 (trace 3): acts on ticks 4, 20, 36, ...
        {"decay doubles", decr_2nd_every_16, 4, 3, v({1000, 3000, 16}), Z, 32, v({1000, 2984, 16}), Z},
        {"decay meets raw", decr_2nd_every_16, 20, 3, v({1000, 1010, 16}), Z, 1, v({1000, 1000, 16}), Z},
        {"decay 1024 doubles", decr_2nd_every_16, 36, 3, v({0, 4000, 1024}), Z, 2048, v({0, 2976, 1024}), Z},
        {"decay above 1024", decr_2nd_every_16, 36, 3, v({0, 4000, 2048}), Z, 1024, v({0, 1952, 2048}), Z},
        {"decay idle tick", decr_2nd_every_16, 5, 3, v({1000, 3000, 16}), Z, 16, v({1000, 3000, 16}), Z},
        {"decay idle tick 0", decr_2nd_every_16, 0, 3, v({1000, 3000, 16}), Z, 16, v({1000, 3000, 16}), Z},
        // norm_1st_with_2nd_value (trace 4)
        {"norm", norm_1st_with_2nd_value, 0, 4, v({1536, 3072}), Z, 2047, v({1536, 3072}), Z},
        {"norm by zero", norm_1st_with_2nd_value, 0, 4, v({1, 0}), Z, 4095, v({1, 0}), Z},
        {"norm clip high", norm_1st_with_2nd_value, 0, 4, v({2, 0}), Z, 4095, v({2, 0}), Z},
        {"norm clip low", norm_1st_with_2nd_value, 0, 4, v({-5, 100}), Z, 0, v({-5, 100}), Z},
        // schwebung
        {"beat t0", schwebung, 0, 1, Z, Z, 2048, Z, Z},
        {"beat t2", schwebung, 2, 1, Z, Z, 2965, Z, Z},
        {"beat t6", schwebung, 6, 1, Z, Z, 1706, Z, Z},
        // running maximum and minimum
        {"max", max_of_1st_value, 0, 2, v({5, 3}), Z, 5, v({5, 3}), Z},
        {"max keeps", max_of_1st_value, 0, 2, v({5, 9}), Z, 9, v({5, 9}), Z},
        {"min", min_of_1st_value, 0, 3, v({5, 0, 3}), Z, 3, v({5, 0, 3}), Z},
        {"min follows", min_of_1st_value, 0, 3, v({5, 0, 9}), Z, 5, v({5, 0, 9}), Z},
        // reset_2nd_3rd (traces 3..8)
        {"reset", reset_2nd_3rd, 32, 4, v({7, 9, 2, 5}), Z, 0, v({7, 7, 7, 5}), Z},
        {"reset again", reset_2nd_3rd, 96, 4, v({7, 9, 2, 5}), Z, 0, v({7, 7, 7, 5}), Z},
        {"no reset", reset_2nd_3rd, 31, 4, v({7, 9, 2, 5}), Z, 0, v({7, 9, 2, 5}), Z},
        {"reset not trace 2", reset_2nd_3rd, 32, 2, v({7, 9, 2, 5}), Z, 0, v({7, 9, 2, 5}), Z},
        // reset_2nd_3rd_digital
        {"reset level t0", reset_2nd_3rd_digital, 0, 1, Z, Z, 2925, Z, Z},
        {"reset level t32", reset_2nd_3rd_digital, 32, 1, Z, Z, 2925, Z, Z},
        {"reset level t33", reset_2nd_3rd_digital, 33, 1, Z, Z, 3510, Z, Z},
        {"reset level t63", reset_2nd_3rd_digital, 63, 1, Z, Z, 3510, Z, Z},
        {"reset level t64", reset_2nd_3rd_digital, 64, 1, Z, Z, 2925, Z, Z},
        // val_sine, trigger_lvl
        {"val t0", val_sine, 0, 1, Z, Z, 2048, Z, Z},
        {"val peak", val_sine, 4, 1, Z, Z, 3584, Z, Z},
        {"val trough", val_sine, 12, 1, Z, Z, 512, Z, Z},
        {"val trunc up", val_sine, 2, 1, Z, Z, 3134, Z, Z},
        {"val trunc down", val_sine, 14, 1, Z, Z, 962, Z, Z},
        {"level", trigger_lvl, 77, 2, Z, Z, 3072, Z, Z},
        // count_trigg_low (trace 3): above the level now, not on the tick before (A4 < 1)
        {"count", count_trigg_low, 0, 3, v({3100, 3072, 5, 0}), Z, 6, v({3100, 3072, 6, 0}), Z},
        {"count below", count_trigg_low, 0, 3, v({3100, 3072, 5, -100}), Z, 6, v({3100, 3072, 6, -100}), Z},
        {"was above", count_trigg_low, 0, 3, v({3100, 3072, 5, 1}), Z, 5, v({3100, 3072, 5, 1}), Z},
        {"not above", count_trigg_low, 0, 3, v({3072, 3072, 5, 0}), Z, 5, v({3072, 3072, 5, 0}), Z},
        // compare_1st_2nd (trace 4): writes chart-2 value 1
        {"compare above", compare_1st_2nd, 0, 4, v({3100, 3072}), Z, 28, v({3100, 3072}), v({3510})},
        {"compare equal", compare_1st_2nd, 0, 4, v({3072, 3072}), Z, 0, v({3072, 3072}), v({3510})},
        {"compare below", compare_1st_2nd, 0, 4, v({3000, 3072}), v({3510}), -72, v({3000, 3072}), v({2925})},
        // reset_cntr_value: q = (t + 4) mod 128
        {"cntr low", reset_cntr_value, 0, 2, v({0, 0, 9}), Z, 1755, v({0, 0, 9}), Z},
        {"cntr q63", reset_cntr_value, 59, 2, v({0, 0, 9}), Z, 1755, v({0, 0, 9}), Z},
        {"cntr clears", reset_cntr_value, 60, 2, v({0, 0, 9}), Z, 2340, v({0, 0, 0}), Z},
        {"cntr q65", reset_cntr_value, 61, 2, v({0, 0, 9}), Z, 2340, v({0, 0, 9}), Z},
        {"cntr wraps", reset_cntr_value, 124, 2, v({0, 0, 9}), Z, 1755, v({0, 0, 9}), Z},
        {"cntr clears again", reset_cntr_value, 188, 2, v({0, 0, 9}), Z, 2340, v({0, 0, 0}), Z},
        {"dummy", dummy, 5, 1, v({4, 4}), v({4}), 0, v({4, 4}), v({4})},
    };
    // compare_1st_2nd returns A1 − A2 and sets chart 2's first slot to 3510 when that is 0 or more
    // and 2925 when below. reset_cntr_value returns 1755 while (tick + 4) mod 128 is under 64 and
    // 2340 from 64 on. It clears slot 3 only at 64, which is ticks 60 and 188.
    for (const SimCase& c : cases) {
        // Calls work on copies, so the table stays intact, and comparing whole arrays afterwards
        // catches a write to any slot.
        Values a1 = c.a1, a2 = c.a2;
        EXPECT_EQ(c.f(c.tick, c.trace, a1.data(), a2.data()), c.result) << c.name;
        EXPECT_EQ(a1, c.a1_after) << c.name;
        EXPECT_EQ(a2, c.a2_after) << c.name;
    }
}

// Trace 0, 9 and -1 lie outside 1..8: every function must return 0 and leave both arrays as they
// were. Tick 60 is also the tick at which reset_cntr_value would otherwise clear its counter.
TEST(HelpSimulation, TraceOutsideOneToEightDoesNothing) {
    const SimFunction all[] = {raw_ramp,
                               sine_of_fifth,
                               max_of_1st_value_step_in_third,
                               decr_2nd_every_16,
                               norm_1st_with_2nd_value,
                               schwebung,
                               max_of_1st_value,
                               min_of_1st_value,
                               reset_2nd_3rd,
                               reset_2nd_3rd_digital,
                               val_sine,
                               trigger_lvl,
                               count_trigg_low,
                               compare_1st_2nd,
                               reset_cntr_value,
                               dummy};
    for (SimFunction f : all)
        for (int trace : {0, 9, -1}) {
            Values a1 = v({3100, 100, 7, 0, 3072, 1, 1, 1}), a2 = v({5, 5});
            const Values a1_before = a1, a2_before = a2;
            EXPECT_EQ(f(60, trace, a1.data(), a2.data()), 0);
            EXPECT_EQ(a1, a1_before);
            EXPECT_EQ(a2, a2_before);
        }
}

// For each prepared screen this checks the counts, names, titles, axes 0 and 1, empty overview and
// detail, the first five chart-1 and first two chart-2 functions, and the start values.
TEST(HelpScreens, PreparedRecords) {
    struct Expect {
        const HelpScreen* s;
        int count1, count2;
        const char* names[4];
        const char* title1;
        const char* title2;
        SimFunction f1[5];
        SimFunction f2[2];
    };
    const Expect screens[] = {
        {&std_helpscr_noVisual,
         0,
         0,
         {".", ".", ".", "."},
         "No visualisation available.",
         "No visualisation available.",
         {},
         {}},
        {&helpscr_RAW_NORM,
         4,
         0,
         {"RAW", "max{RAW}", "step", "NORM"},
         "RAW value (fat blue), max{RAW} value (blue dash) and NORM value (RED)",
         "No visualisation available.",
         {sine_of_fifth, max_of_1st_value_step_in_third, decr_2nd_every_16, norm_1st_with_2nd_value,
          raw_ramp},
         {}},
        {&helpscr_MIN_MAX,
         3,
         1,
         {"NORM", "max{NORM}", "min{NORM}", "."},
         "NORM value (blue), max{NORM} value (red) and min{NORM} value (red)",
         "Reset signal (red)",
         {schwebung, max_of_1st_value, min_of_1st_value, reset_2nd_3rd, nullptr},
         {reset_2nd_3rd_digital, nullptr}},
        {&helpscr_TRIGG_COUNT,
         3,
         2,
         {"NORM", "TRIG-LVL", "CNTR", "."},
         "NORM value (red), triggerlevel (blue)",
         "Trigger signal (blue), reset signal (red)",
         {val_sine, trigger_lvl, count_trigg_low, compare_1st_2nd, nullptr},
         {nullptr, reset_cntr_value}},
    };
    for (const Expect& e : screens) {
        const HelpScreen& s = *e.s;
        SCOPED_TRACE(s.title1);
        EXPECT_EQ(s.count1, e.count1);
        EXPECT_EQ(s.count2, e.count2);
        EXPECT_STREQ(s.title1, e.title1);
        EXPECT_STREQ(s.title2, e.title2);
        EXPECT_EQ(s.axis1, 0);
        EXPECT_EQ(s.axis2, 1);
        EXPECT_STREQ(s.overview, "");
        EXPECT_STREQ(s.detail, "");
        for (int k = 0; k < 4; ++k) EXPECT_STREQ(s.names[k], e.names[k]);
        for (int k = 4; k < HELP_TRACES; ++k) EXPECT_STREQ(s.names[k], ".");
        for (int k = 0; k < 5; ++k) EXPECT_EQ(s.funcs1[k], e.f1[k]) << k;
        for (int k = 5; k < HELP_TRACES; ++k) EXPECT_EQ(s.funcs1[k], nullptr);
        for (int k = 0; k < 2; ++k) EXPECT_EQ(s.funcs2[k], e.f2[k]) << k;
        // Only std_helpscr_noVisual is not animated. The others start at 1 in their first four
        // chart-1 slots, and every other start value is 0.
        const bool animated = e.s != &std_helpscr_noVisual;
        for (int k = 0; k < HELP_TRACES; ++k) {
            EXPECT_EQ(s.values1[k], animated && k < 4 ? 1 : 0) << k;
            EXPECT_EQ(s.values2[k], 0) << k;
        }
    }
    // Looks of the drawn traces: colour, plot style, line style.
    const int raw_norm[4][3] = {{HELP_BLUE, HELP_FAT_LINE, HELP_SOLID},
                                {HELP_BLUE, HELP_THIN_LINE, HELP_DASHED},
                                {HELP_RED, HELP_THIN_LINE, HELP_DASHED},
                                {HELP_RED, HELP_FAT_LINE, HELP_SOLID}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(helpscr_RAW_NORM.colors1[k], raw_norm[k][0]);
        EXPECT_EQ(helpscr_RAW_NORM.plot_styles1[k], raw_norm[k][1]);
        EXPECT_EQ(helpscr_RAW_NORM.line_styles1[k], raw_norm[k][2]);
    }
    // The counter trace of TRIGG_COUNT is drawn transparent.
    EXPECT_EQ(helpscr_TRIGG_COUNT.colors1[2], HELP_TRANSPARENT);
    EXPECT_EQ(helpscr_TRIGG_COUNT.colors2[0], HELP_BLUE);
    EXPECT_EQ(helpscr_TRIGG_COUNT.colors2[1], HELP_RED);
    EXPECT_EQ(helpscr_MIN_MAX.colors2[0], HELP_RED);
    EXPECT_EQ(helpscr_MIN_MAX.plot_styles2[0], HELP_FAT_LINE);
}

// The source's texts fill their fields with no terminator; copy_helpscr must cut each to its field
// size minus one and still copy numbers, function pointers and axes.
TEST(HelpScreens, CopyCutsTextsToTheirFields) {
    HelpScreen source{};
    std::memset(source.overview, 'o', sizeof source.overview);
    std::memset(source.detail, 'd', sizeof source.detail);
    std::memset(source.names[3], 'n', sizeof source.names[3]);
    std::memset(source.title2, 't', sizeof source.title2);
    source.values1[6] = 42;
    source.funcs2[7] = dummy;
    source.axis2 = 9;
    HelpScreen copy{};
    copy_helpscr(&copy, &source);
    EXPECT_EQ(std::strlen(copy.overview), size_t(HELP_TEXT_LEN - 1));
    EXPECT_EQ(std::strlen(copy.detail), size_t(HELP_TEXT_LEN - 1));
    EXPECT_EQ(std::strlen(copy.names[3]), size_t(HELP_NAME_LEN - 1));
    EXPECT_EQ(std::strlen(copy.title2), size_t(HELP_TITLE_LEN - 1));
    EXPECT_EQ(copy.values1[6], 42);
    EXPECT_EQ(copy.funcs2[7], dummy);
    EXPECT_EQ(copy.axis2, 9);

    // set_help_text cuts a 5000-character text to HELP_TEXT_LEN − 1 characters in the same way.
    const std::string long_text(5000, 'x');
    set_help_text(copy.detail, long_text.c_str());
    EXPECT_EQ(std::string(copy.detail), long_text.substr(0, HELP_TEXT_LEN - 1));
}

TEST(HelpScreens, TickWrapsAfter4095) {
    EXPECT_EQ(next_tick(0), 1);
    EXPECT_EQ(next_tick(4094), 4095);
    EXPECT_EQ(next_tick(4095), 0);
}

// One step runs chart 1's functions in slot order, then chart 2's, each seeing the values
// the earlier ones left.
TEST(HelpScreens, FirstStepsOfRawNorm) {
    // step_helpscr changes the copy's values while helpscr_RAW_NORM stays as it was.
    HelpScreen s;
    copy_helpscr(&s, &helpscr_RAW_NORM);
    step_helpscr(&s, 1); // the envelope (slot 5) is still 0 when the raw sine reads it
    // After tick 1 the sine is 0, the maximum and step keep their start value 1, and norm is 0 ×
    // 4095 / 1 = 0.
    EXPECT_EQ(v({s.values1[0], s.values1[1], s.values1[2], s.values1[3], s.values1[4]}),
              v({0, 1, 1, 0, 3072}));
    // At tick 2 the sine reads the 3072 left by step 1 and gives 1671. The maximum takes 1671 and
    // restarts the step at 1, which stays 1 because tick 2 is no decay tick. norm then gives 1671
    // × 4095 / 1671 = 4095.
    step_helpscr(&s, 2);
    EXPECT_EQ(v({s.values1[0], s.values1[1], s.values1[2], s.values1[3], s.values1[4]}),
              v({1671, 1671, 1, 4095, 3072}));
}

// Over 2000 ticks the maximum must never drop below the raw value, and at least one decay must be
// seen.
TEST(HelpScreens, RawNormKeepsMaximumAboveRawAndNormsToIt) {
    HelpScreen s;
    copy_helpscr(&s, &helpscr_RAW_NORM);
    bool decayed = false;
    for (int t = 1; t < 2000; ++t) {
        const int max_before = s.values1[1];
        step_helpscr(&s, t);
        const int raw = s.values1[0], max = s.values1[1], norm = s.values1[3];
        ASSERT_GE(max, raw) << t;
        // The norm is raw × 4095 / max, capped at 4095, with a zero maximum counted as 1.
        ASSERT_EQ(norm, std::min(4095, raw * 4095 / (max == 0 ? 1 : max))) << t;
        // The maximum falls only on the decay ticks.
        if (max < max_before) {
            // (t + 12) mod 16 = 0 means ticks 4, 20, 36, …, the ticks on which decr_2nd_every_16
            // acts in the table.
            EXPECT_EQ((t + 12) % 16, 0) << t;
            decayed = true;
        }
    }
    EXPECT_TRUE(decayed);
}

// Chart 1's second and third slots hold the signal's maximum and minimum, set to the signal on
// ticks 32, 96, 160, …. Chart 2's reset level is 2925 while t mod 64 ≤ 32 and 3510 otherwise.
TEST(HelpScreens, MinMaxFollowAndResetEvery64Ticks) {
    HelpScreen s;
    copy_helpscr(&s, &helpscr_MIN_MAX);
    for (int t = 1; t < 400; ++t) {
        step_helpscr(&s, t);
        const int signal = s.values1[0], max = s.values1[1], min = s.values1[2];
        if (t % 64 == 32) {
            EXPECT_EQ(max, signal) << t;
            EXPECT_EQ(min, signal) << t;
        }
        // Only from the first reset at tick 32 are the bounds checked.
        if (t >= 32) {
            EXPECT_LE(min, signal) << t;
            EXPECT_GE(max, signal) << t;
        }
        EXPECT_EQ(s.values2[0], t % 64 <= 32 ? 2925 : 3510) << t;
    }
}

// The counter starts at 1 and gains one on each tick with t mod 16 = 2. It is cleared when (t + 4)
// mod 128 = 64, which is at ticks 60, 188, 316, ….
TEST(HelpScreens, CounterCountsUpwardCrossingsAndClearsEvery128Ticks) {
    HelpScreen s;
    copy_helpscr(&s, &helpscr_TRIGG_COUNT);
    int expected = 1; // the start value
    for (int t = 1; t < 600; ++t) {
        step_helpscr(&s, t);
        // The sine of 16 ticks is above 3072 on phases 2..6: one crossing per period.
        if (t % 16 == 2) ++expected;
        if ((t + 4) % 128 == 64) expected = 0;
        ASSERT_EQ(s.values1[2], expected) << t;
        // Chart 2's trigger signal is 3510 while the sine is at or above the level and 2925 below
        // it. Its reset signal is 1755 in the first half of each 128-tick cycle, shifted by 4
        // ticks, and 2340 in the second half.
        EXPECT_EQ(s.values2[0], s.values1[0] - s.values1[1] < 0 ? 2925 : 3510) << t;
        EXPECT_EQ(s.values2[1], (t + 4) % 128 < 64 ? 1755 : 2340) << t;
    }
}
