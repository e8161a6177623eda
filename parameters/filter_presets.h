#pragma once
// The IIR filter settings of a channel as the filter ring offers them: leave the record's
// coefficients, switch the filter off, or one of three low-pass presets. Core code.

#include "parameters/para_record.h"

// Values of RING_IIR_FILTER_A / RING_IIR_FILTER_B.
inline constexpr int IIR_LEAVE = -1;
inline constexpr int IIR_OFF = 0;
inline constexpr int IIR_LOWPASS_600 = 1; // f_s / 600
inline constexpr int IIR_LOWPASS_10 = 2;  // f_s / 10
inline constexpr int IIR_LOWPASS_100 = 3; // f_s / 100

// The preset of ring value 1..3 (use_filtered left 0); false for any other value.
bool iir_preset(int ring_value, IirFilter& out);

// What the ring and the check box show for a record's filter: a filter with a non-zero
// initial gain is left as set (and its use-filtered flag shown), any other is off.
struct IirShown {
    int ring;
    bool use_filtered;
};
IirShown iir_shown(const IirFilter& filter);

// Takes the ring and the check box into the filter: LEAVE keeps all 18 words, OFF clears
// the initial gain and use-filtered, a preset writes its coefficients and use-filtered :=
// checked. Returns the resulting use-filtered flag (the check box shows it afterwards).
// Unknown ring values change nothing.
bool iir_take(IirFilter& filter, int ring_value, bool checked);
