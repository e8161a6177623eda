/*
 * Checks the strip-chart history. stc_append builds a row from a live frame and the parameter
 * record with stc_build_row, puts it at the last index of the STC_ROWS-row history while older
 * rows move up, and returns a y range worked out from the column means of the traces shown in
 * Traces. The range tests fill the history and compare the result with the margin of each y span.
 * Other tests check single row values, which frame field feeds the value column, points per
 * screen, the configured range and which traces start visible.
 */
#include "display/strip_history.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Each test gets a zeroed history, parameter record and frame, and its own copy of TRACES_INITIAL
// that it may change freely.
class StripHistory : public ::testing::Test {
  protected:
    StcHistory h{};
    ParaRecord para{};
    LiveFrame frame{};
    Traces t = TRACES_INITIAL;

    void all_off() {
        for (auto& f : t.show_flags) f = 0;
    }
    // Appends the same frame the given number of times and returns the range from the last append,
    // so fill(STC_ROWS) replaces every row and the column means equal the frame's values.
    StcRange fill(int frames) {
        StcRange r{};
        for (int i = 0; i < frames; ++i) r = stc_append(h, frame, para, t);
        return r;
    }
};

// With no trace shown, the zoomed spans give the one-unit band 2046.5 to 2047.5 around the middle,
// and YSCALE_FULL gives the whole 0 to 4095.
TEST_F(StripHistory, NoVisibleTraceCollapsesTheRangeToTheMiddle) {
    const struct {
        int y_span;
        double lower, upper;
    } cases[] = {
        {YSCALE_1024, 2046.5, 2047.5},
        {YSCALE_256, 2046.5, 2047.5},
        {YSCALE_MAX_ZOOM, 2046.5, 2047.5},
        {YSCALE_FULL, 0.0, 4095.0},
    };
    all_off();
    frame.chan[0].raw = 100; // hidden traces do not count, whatever they hold
    frame.chan[1].val = 4000;
    for (const auto& c : cases) {
        t.y_span = c.y_span;
        const StcRange r = stc_append(h, frame, para, t);
        EXPECT_DOUBLE_EQ(r.lower, c.lower) << c.y_span;
        EXPECT_DOUBLE_EQ(r.upper, c.upper) << c.y_span;
    }
}

// Shown columns average 1000 and 3000, and the range runs from the lowest mean minus the span to
// the highest mean plus the span: 256 gives 744 to 3256, 1024 gives 0 (1000 − 1024 stops at 0) to
// 4024, and 4096 gives the full 0 to 4095.
TEST_F(StripHistory, RangeFollowsTheMeansOfVisibleMeasuredColumns) {
    all_off();
    t.show_flags[0] = 1; // raw A
    t.show_flags[9] = 1; // value B
    frame.chan[0].raw = 1000;
    frame.chan[1].val = 3000;
    frame.chan[0].max_raw = 4095; // max raw, levels and references never widen the range
    frame.chan[0].level1 = 0;
    const struct {
        int y_span;
        double lower, upper;
    } cases[] = {{256, 744.0, 3256.0}, {1024, 0.0, 4024.0}, {4096, 0.0, 4095.0}};
    for (const auto& c : cases) {
        t.y_span = c.y_span;
        const StcRange r = fill(STC_ROWS);
        EXPECT_DOUBLE_EQ(r.lower, c.lower) << c.y_span;
        EXPECT_DOUBLE_EQ(r.upper, c.upper) << c.y_span;
    }
}

// YSCALE_MAX_ZOOM widens by 32 on each side, and the lower bound stops at 0 rather than going
// negative.
TEST_F(StripHistory, MeanRunsOverAllRowsAndOldRowsMoveUp) {
    all_off();
    t.show_flags[5] = 1; // counter A
    t.y_span = YSCALE_MAX_ZOOM;
    frame.chan[0].counter = 2560;
    StcRange r = stc_append(h, frame, para, t); // one row of 2560, 127 of 0
    EXPECT_DOUBLE_EQ(h[STC_ROWS - 1][STC_COUNTER], 2560.0);
    EXPECT_DOUBLE_EQ(r.lower, 0.0);       // mean 20 − 32
    EXPECT_DOUBLE_EQ(r.upper, 20.0 + 32); // mean 20 + 32

    frame.chan[0].counter = 7;
    // The second append moves the 2560 row up one index, and the mean then takes in both rows:
    // (2560 + 7) / STC_ROWS, plus 32.
    r = stc_append(h, frame, para, t);
    EXPECT_DOUBLE_EQ(h[STC_ROWS - 2][STC_COUNTER], 2560.0);
    EXPECT_DOUBLE_EQ(h[STC_ROWS - 1][STC_COUNTER], 7.0);
    EXPECT_DOUBLE_EQ(r.upper, (2560.0 + 7.0) / STC_ROWS + 32);
}

// Counters are capped at 4095 above (5000 gives 4095) but pass negative values. Results divide by
// 65536, so 98304 gives 1.5. Tolerance high is reference plus teach high, (131072 + 32768) / 65536
// = 2.5. Tolerance low is reference minus teach low, (131072 − 16384) / 65536 = 1.75.
TEST_F(StripHistory, RowFromFrame) {
    frame.chan[0].counter = 5000;
    frame.chan[1].counter = -12;
    frame.chan[0].result = 98304;
    frame.chan[0].reference = 2 * 65536;
    para.chan[0].teach[0].high = 65536 / 2;
    para.chan[0].teach[0].low = 65536 / 4;
    para.chan[0].teach[1].high = 99 * 65536; // only the first teach set counts
    frame.chan[1].reference = std::numeric_limits<int32_t>::max();
    para.chan[1].teach[0].high = std::numeric_limits<int32_t>::max();
    para.chan[1].teach[0].low = std::numeric_limits<int32_t>::min();
    frame.chan[1].level2 = 321;
    double row[STC_COLS];
    stc_build_row(frame, para, row);

    EXPECT_EQ(row[STC_COUNTER], 4095.0);
    EXPECT_EQ(row[STC_CHANNEL_COLS + STC_COUNTER], -12.0);
    EXPECT_EQ(row[STC_RESULT], 1.5);
    EXPECT_EQ(row[STC_REFERENCE], 2.0);
    EXPECT_EQ(row[STC_TOL_HIGH], 2.5);
    EXPECT_EQ(row[STC_TOL_LOW], 1.75);
    // Sums beyond 32 bits must not wrap.
    EXPECT_DOUBLE_EQ(row[STC_CHANNEL_COLS + STC_TOL_HIGH],
                     2.0 * std::numeric_limits<int32_t>::max() / 65536.0);
    // Channel B's low tolerance is INT32_MAX − INT32_MIN = 2^32 − 1, just under 65536 after the
    // division, which only a type wider than 32 bits can hold.
    EXPECT_GT(row[STC_CHANNEL_COLS + STC_TOL_LOW], 65535.0);
    EXPECT_EQ(row[STC_CHANNEL_COLS + STC_LEVEL2], 321.0);
}

// Use-filtered wins over the derivation switch, so with both set the value column takes filt. The
// switches of one channel leave the other channel's value column on val.
TEST_F(StripHistory, ValueColumnFollowsFilterAndDerivationSwitches) {
    const struct {
        int16_t use_filtered, deriv;
        int16_t expected; // frame holds val 100, filt 200, deriv 300
        ValueSource source;
    } cases[] = {
        {0, 0, 100, ValueSource::Val},
        {1, 0, 200, ValueSource::Filt},
        {0, 1, 300, ValueSource::Deriv},
        {1, 1, 200, ValueSource::Filt},
    };
    for (auto& c : frame.chan) {
        c.val = 100;
        c.filt = 200;
        c.deriv = 300;
    }
    for (int ch = 0; ch < 2; ++ch) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "channel " << ch << " filt " << c.use_filtered << " deriv " << c.deriv);
            ParaRecord p{};
            // Through the record's bytes: use-filtered at 154 / 302, derivation at 442 / 444.
            para_set_word(p, ch == 0 ? 154 : 302, static_cast<uint16_t>(c.use_filtered));
            para_set_word(p, ch == 0 ? 442 : 444, static_cast<uint16_t>(c.deriv));
            double row[STC_COLS];
            stc_build_row(frame, p, row);
            EXPECT_EQ(live_value_source(p, ch), c.source);
            EXPECT_EQ(row[ch * STC_CHANNEL_COLS + STC_VALUE], c.expected);
            EXPECT_EQ(row[(1 - ch) * STC_CHANNEL_COLS + STC_VALUE], 100.0); // the other channel keeps val
        }
    }
}

TEST(StripConfig, PointsPerScreenAndConfiguredRange) {
    const struct {
        int x_span, points;
    } xs[] = {{XSCALE_FULL, 129}, {XSCALE_MED1, 65}, {XSCALE_MED2, 33}, {XSCALE_FAST, 17}};
    for (const auto& c : xs) EXPECT_EQ(stc_points_per_screen(c.x_span), c.points);

    Traces t = TRACES_INITIAL;
    EXPECT_DOUBLE_EQ(stc_configured_range(t).lower, 0.0);
    EXPECT_DOUBLE_EQ(stc_configured_range(t).upper, 4095.0);
    t.y_span = YSCALE_256;
    EXPECT_DOUBLE_EQ(stc_configured_range(t).upper, 256.0);
}

// The global traces starts with only the value and level-1 columns of both channels shown. A
// level-2 column never becomes visible, even with every flag set.
TEST(StripConfig, InitialTracesShowBothValues) {
    for (int col = 0; col < STC_COLS; ++col) {
        const bool value_or_level1 =
            col % STC_CHANNEL_COLS == STC_VALUE || col % STC_CHANNEL_COLS == STC_LEVEL1;
        EXPECT_EQ(trace_visible(traces, col), value_or_level1) << col;
    }
    Traces t{};
    for (auto& f : t.show_flags) f = 1;
    EXPECT_FALSE(trace_visible(t, STC_LEVEL2));
    EXPECT_FALSE(trace_visible(t, STC_CHANNEL_COLS + STC_LEVEL2));
}

} // namespace
