/*
 * Computes the analog output's transfer curve in the same integer steps as anaout_output, and
 * converts between the record's factor form and the two end points of its line in the 4095 × 4095
 * box. factor_to_xy and xy_to_factor are the two directions used by the transfer display and the
 * point entry. anaout_factor_for_mode fills a factor from a teach set's reference for the preset
 * modes. anaout_plan decides which mode each of the four factors gets when the source or the
 * scaling choice changes; no state is kept between calls.
 */
#include "linearisation/anaout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// NaN fails the first test and so maps to the minimum, like values at or below it; values within
// range are truncated toward zero by the cast.
int32_t clamp_i32(double v) {
    if (!(v > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (v >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

// Rounding to the nearest integer, halves away from zero.
int32_t round_away(double v) {
    return clamp_i32(std::round(v));
}

// The slope as factor_to_xy reads it: m shifted by e, over 32768.
double slope_of(const AnaoutScaling& f) {
    // A positive shift scales exactly in double, capped at 62 so ldexp stays bounded. A negative
    // shift shifts the integer gain right, so the dropped bits are lost here too: gain 16385 with
    // shift −1 gives 8192 / 32768 = 0.25.
    if (f.shift >= 0) return std::ldexp(static_cast<double>(f.gain), std::min<int>(f.shift, 62)) / 32768.0;
    const int right = std::min(-f.shift, 31);
    return static_cast<double>(static_cast<int32_t>(f.gain) >> right) / 32768.0;
}

} // namespace

int anaout_output(const AnaoutScaling& f, int x) {
    // An int times a 16-bit gain always fits in 64 bits.
    const int64_t product = static_cast<int64_t>(x) * f.gain;
    // Example: gain 16384, shift 1 (NO SCALE), x = 1000: product 16384000, s = 14, and 16384000 >>
    // 14 = 1000, so the output equals the input.
    const int s = 15 - f.shift;
    int64_t v;
    if (s >= 0) {
        // Right-shifting a negative product rounds toward minus infinity; the cap at 62 keeps the
        // shift defined.
        v = product >> std::min(s, 62);
    } else if (-s <= 31) {
        v = product * (int64_t{1} << -s);
    } else {
        // Shifts beyond 31 are saturated to ±2^40, which the clip below turns into 4095 or 0
        // whatever the int32 offset is.
        v = product > 0 ? (int64_t{1} << 40) : product < 0 ? -(int64_t{1} << 40) : 0;
    }
    v += f.offset;
    return static_cast<int>(std::clamp<int64_t>(v, 0, ANAOUT_MAX));
}

void factor_to_xy(const AnaoutScaling& f, XYPoint& first, XYPoint& second) {
    first = XYPoint{};
    second = XYPoint{};
    const double s = slope_of(f);
    const double b = f.offset;
    const double y_end = b + ANAOUT_MAX * s;
    if (s == 0.0) return;
    // Rejects a line lying wholly below 0 or wholly above 4095 across the input range.
    if (!((b >= 0 || y_end >= 0) && (b <= ANAOUT_MAX || y_end <= ANAOUT_MAX))) return;
    const bool b_in = b >= 0 && b <= ANAOUT_MAX, end_in = y_end >= 0 && y_end <= ANAOUT_MAX;
    // For a rising line, a start above 4095 is already excluded above, so first is always set.
    // Example: slope 2, offset −2048 gives y_end = 6142, first = (1024, 0) and second =
    // (round(6143 / 2) = 3072, 4095).
    if (s > 0) {
        if (b_in)
            first = {0, round_away(b)};
        else if (b < 0)
            first = {round_away(-b / s), 0};
        if (end_in)
            second = {ANAOUT_MAX, round_away(y_end)};
        else if (y_end > ANAOUT_MAX)
            second = {round_away((ANAOUT_MAX - b) / s), ANAOUT_MAX};
    } else {
        // A falling line mirrors the rising case: it enters through the left edge or y = 4095 and
        // leaves through the right edge or y = 0.
        if (end_in)
            second = {ANAOUT_MAX, round_away(y_end)};
        else if (y_end < 0)
            second = {round_away(-b / s), 0};
        if (b_in)
            first = {0, round_away(b)};
        else if (b > ANAOUT_MAX)
            first = {round_away((ANAOUT_MAX - b) / s), ANAOUT_MAX};
    }
}

void xy_to_factor(AnaoutScaling& f, const XYPoint& first, const XYPoint& second) {
    // A horizontal line would need slope 0 and a vertical one an infinite slope; both give the
    // all-zero factor.
    if (first.y == second.y || first.x == second.x) {
        f = AnaoutScaling{};
        return;
    }
    double s = static_cast<double>(second.y - first.y) / static_cast<double>(second.x - first.x);
    // The offset is taken from the unnormalised slope, before the loop below rescales s.
    const int32_t offset = clamp_i32(std::trunc(first.y - s * first.x));
    int e = 0;
    // Normalises |s| into [0.5, 1) while counting the binary exponent. Example: (0, 0) and (4095,
    // 4095) give s = 1, halved once to 0.5, so gain 16384 and shift 1, the NO SCALE factor.
    if (std::fabs(s) >= 1.0) {
        while (std::fabs(s) >= 1.0) {
            s /= 2.0;
            ++e;
        }
    } else {
        while (std::fabs(s) < 0.5) {
            s *= 2.0;
            --e;
        }
    }
    // With |s| below 1, s · 32768 stays within int16.
    f.gain = static_cast<int16_t>(std::trunc(s * 32768.0));
    f.shift = static_cast<int16_t>(e);
    f.offset = offset;
}

ToleranceWindow tolerance_window(const TeachSet& ref) {
    ToleranceWindow w;
    // The sums are done in 64 bits because a 16.16 reference plus a tolerance can exceed int32.
    // Example: reference 2000 with tolerances of 100 each gives lo = 1900 and hi = 2100.
    const int64_t lower = std::max<int64_t>(int64_t{ref.ref} - ref.low, 0);
    const int64_t upper = std::min<int64_t>(int64_t{ref.ref} + ref.high, int64_t{ANAOUT_MAX} << 16);
    w.lower = static_cast<int32_t>(std::clamp<int64_t>(lower, INT32_MIN, INT32_MAX));
    w.upper = static_cast<int32_t>(std::clamp<int64_t>(upper, INT32_MIN, INT32_MAX));
    w.lo = w.lower >> 16;
    w.hi = w.upper >> 16;
    return w;
}

bool anaout_factor_for_mode(int mode, const TeachSet& ref, AnaoutScaling& f) {
    const int32_t r = ref.ref >> 16;
    auto set = [&f](int gain, int shift, int64_t offset) {
        f.gain = static_cast<int16_t>(gain);
        f.shift = static_cast<int16_t>(shift);
        f.offset = static_cast<int32_t>(offset);
    };
    switch (mode) {
    case ANAOUT_ZERO:
        set(0, 0, 0);
        return true;
    case ANAOUT_NO_SCALE:
        set(16384, 1, 0);
        return true;
    case ANAOUT_ZOOM_TOLERANCE: {
        const ToleranceWindow w = tolerance_window(ref);
        const int width = w.hi - w.lo;
        if (w.upper == w.lower || width <= 0) return false;
        // The largest power of two below the width's share of full scale: s = t / width lies
        // in [0.5, 1). t is halved as a real number, so that a window one code wide gets
        // t = 0.5 instead of 0 (an integer halving would make its slope 0).
        int e = 0;
        // Example: width 200 halves t from 4096 five times to 128, so e = 5, s = 0.64, gain 20971
        // (slope ≈ 4096 / 200) and offset trunc(−0.64 · 1900) · 32 = −38912. Input 1900 then gives
        // 0 and input 2100 gives 4094.
        double t = 4096.0;
        while (width <= t) {
            ++e;
            t /= 2.0;
        }
        const double s = t / width;
        set(static_cast<int>(std::trunc(32768.0 * s)), e,
            static_cast<int64_t>(std::trunc(-s * w.lo)) * (1 << e));
        return true;
    }
    case ANAOUT_REF_X1:
        set(16384, 1, ANAOUT_MID - int64_t{r});
        return true;
    case ANAOUT_REF_X2:
        set(16384, 2, ANAOUT_MID - 2 * int64_t{r});
        return true;
    case ANAOUT_REF_X4:
        set(16384, 3, ANAOUT_MID - 4 * int64_t{r});
        return true;
    // The inverted modes store the gain bit pattern 0xC000 (−16384).
    case ANAOUT_INV_X1:
        set(-16384, 1, ANAOUT_MID + int64_t{r});
        return true;
    case ANAOUT_INV_X2:
        set(-16384, 2, ANAOUT_MID + 2 * int64_t{r});
        return true;
    case ANAOUT_INV_X4:
        set(-16384, 3, ANAOUT_MID + 4 * int64_t{r});
        return true;
    default:
        // ANAOUT_MANUAL also lands here, so a manual factor is left untouched.
        return false;
    }
}

std::vector<ZoomItem> zoom_list(int kind) {
    if (kind != 1) return {{"NO SCALE", ANAOUT_NO_SCALE}};
    return {{"NO SCALE", ANAOUT_NO_SCALE},         {"ZOOM TOLERANCE", ANAOUT_ZOOM_TOLERANCE},
            {"REF -> 5V, Gain:x1", ANAOUT_REF_X1}, {"REF -> 5V, Gain:x2", ANAOUT_REF_X2},
            {"REF -> 5V, Gain:x4", ANAOUT_REF_X4}, {"REF -> 5V, Inv.:x1", ANAOUT_INV_X1},
            {"REF -> 5V, Inv.:x2", ANAOUT_INV_X2}, {"REF -> 5V, Inv.:x4", ANAOUT_INV_X4}};
}

int zoom_list_kind(int source) {
    return source == ANAOUT_RESULT_A || source == ANAOUT_RESULT_B ? 1 : 0;
}

AnaoutPlan anaout_plan(bool scaling_changed, int source, int k) {
    AnaoutPlan p;
    auto put = [&p](int i, int mode, int channel = 0) { p.f[i] = FactorPlan{mode, channel}; };
    // Every factor starts as NO SCALE, and the cases below override only the ones their source
    // uses.
    for (int i = 0; i < ANAOUT_SCALINGS; ++i) put(i, ANAOUT_NO_SCALE);
    // A source change: MANUAL keeps a factor as it was, and the ring gets the list for the new
    // source.
    if (!scaling_changed) {
        p.list = zoom_list_kind(source);
        switch (source) {
        case 0:
            put(0, ANAOUT_ZERO), put(1, ANAOUT_MANUAL), put(2, ANAOUT_MANUAL), put(3, ANAOUT_ZERO);
            break;
        case ANAOUT_RESULT_A:
            put(0, ANAOUT_MANUAL), put(1, ANAOUT_MANUAL);
            break;
        case ANAOUT_RESULT_B:
            put(0, ANAOUT_MANUAL, 1);
            break;
        default:
            break;
        }
        return p;
    }
    // A scaling change: mode k goes to the source's factors, on channel B for the second one (or
    // the only one for RESULT B). list stays −1, so the ring keeps its entries.
    switch (source) {
    case 0:
        put(0, ANAOUT_ZERO), put(1, k), put(2, k, 1);
        break;
    case ANAOUT_RESULT_A:
        put(0, k), put(1, k, 1);
        break;
    case ANAOUT_RESULT_B:
        put(0, k, 1);
        break;
    default:
        break;
    }
    return p;
}
