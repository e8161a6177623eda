/*
 * Keeps the strip chart's 128-row history of live frames and derives the y range shown. stc_append
 * shifts the history up one row and then lets stc_build_row fill the newest row from both channels
 * of the frame. stc_bounds then averages every row of each visible column that takes part,
 * producing the range.
 */
#include "display/strip_history.h"

#include <algorithm>
#include <cstring>

StcHistory stc_data{};
Traces traces = TRACES_INITIAL;

ValueSource live_value_source(const ParaRecord& para, int channel) {
    // The filter check comes first, so a channel with both filter output and derivation on shows
    // the filtered value.
    if (para.chan[channel].iir.use_filtered != 0) return ValueSource::Filt;
    if (para.deriv[channel] != 0) return ValueSource::Deriv;
    return ValueSource::Val;
}

StcRange stc_configured_range(const Traces& t) {
    return {t.y_floor, std::min(t.y_floor + t.y_span, STC_Y_MAX)};
}

void stc_build_row(const LiveFrame& frame, const ParaRecord& para, double* row) {
    for (int ch = 0; ch < 2; ++ch) {
        const LiveChannel& c = frame.chan[ch];
        const TeachSet& teach = para.chan[ch].teach[0];
        double* r = row + ch * STC_CHANNEL_COLS;
        int16_t value = c.val;
        switch (live_value_source(para, ch)) {
        case ValueSource::Filt:
            value = c.filt;
            break;
        case ValueSource::Deriv:
            value = c.deriv;
            break;
        case ValueSource::Val:
            break;
        }
        r[STC_RAW] = c.raw;
        r[STC_MAX_RAW] = c.max_raw;
        r[STC_VALUE] = value;
        r[STC_LEVEL1] = c.level1;
        r[STC_LEVEL2] = c.level2;
        r[STC_MIN] = c.min;
        r[STC_MAX] = c.max;
        r[STC_COUNTER] = live_counter_shown(c.counter);
        r[STC_RESULT] = live_fixed(c.result);
        r[STC_REFERENCE] = live_fixed(c.reference);
        // In double: the 32-bit sum of reference and tolerance may overflow.
        r[STC_TOL_HIGH] = (static_cast<double>(c.reference) + teach.high) / 65536.0;
        r[STC_TOL_LOW] = (static_cast<double>(c.reference) - teach.low) / 65536.0;
    }
}

StcRange stc_bounds(const StcHistory& history, const Traces& t) {
    // The bounds start inverted so the first qualifying mean sets both. With no qualifying column,
    // lower stays 4095 and upper stays 0.
    double lower = STC_Y_MAX;
    double upper = 0.0;
    for (int col = 0; col < STC_COLS; ++col) {
        if (!trace_styles[col].takes_part || !trace_visible(t, col)) continue;
        double sum = 0.0;
        for (int row = 0; row < STC_ROWS; ++row) sum += history[row][col];
        const double mean = sum / STC_ROWS;
        lower = std::min(lower, mean);
        upper = std::max(upper, mean);
    }
    lower -= t.y_span;
    upper += t.y_span;
    // Example with no column: y_span 1024 gives lower 3071 and upper 1024, which cross, so the
    // range becomes 2046.5..2047.5. y_span 4096 gives −1..4096, no crossing, clamped to 0..4095.
    if (upper < lower) {
        upper = (lower + upper) / 2.0;
        lower = upper - 1.0;
    }
    return {std::max(lower, 0.0), std::min(upper, STC_Y_MAX)};
}

StcRange stc_append(StcHistory& history, const LiveFrame& frame, const ParaRecord& para, const Traces& t) {
    // Rows are contiguous doubles, so one block move shifts rows 1..127 onto 0..126. Row 127 is
    // then overwritten by the new frame.
    std::memmove(&history[0][0], &history[1][0], sizeof(double) * STC_COLS * (STC_ROWS - 1));
    stc_build_row(frame, para, history[STC_ROWS - 1]);
    return stc_bounds(history, t);
}
