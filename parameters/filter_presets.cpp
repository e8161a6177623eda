/*
 * Maps the filter ring's values to IIR coefficient sets and back. iir_preset copies one of three
 * fixed low-pass sets, iir_shown picks what the ring and check box show, and iir_take writes a
 * ring choice into a filter.
 */
#include "parameters/filter_presets.h"

namespace {

// Initial gain; stages 0..2 as a2, a1, b0, b1, b2; final shift.
constexpr IirFilter presets[3] = {
    {7, {{-15698, 32075, 2, 4, 2}, {-15780, 32155, 2, 5, 2}, {-15974, 32348, 4096, 8192, 4096}}, 1, 0},
    {946,
     {{-9577, 25015, 268, 537, 268}, {-10255, 25564, 362, 724, 362}, {-12008, 26943, 4096, 8192, 4096}},
     1,
     0},
    {267,
     {{-12541, 28657, 75, 150, 75}, {-12957, 29041, 98, 197, 98}, {-13998, 29987, 4095, 8191, 4095}},
     1,
     0},
};

} // namespace

bool iir_preset(int ring_value, IirFilter& out) {
    if (ring_value < IIR_LOWPASS_600 || ring_value > IIR_LOWPASS_100) return false;
    // Ring value 1 picks presets[0]; the range check above keeps the index within 0..2.
    out = presets[ring_value - 1];
    return true;
}

IirShown iir_shown(const IirFilter& filter) {
    if (filter.initial_gain != 0) return {IIR_LEAVE, filter.use_filtered != 0};
    return {IIR_OFF, false};
}

bool iir_take(IirFilter& filter, int ring_value, bool checked) {
    if (ring_value == IIR_OFF) {
        filter.initial_gain = 0;
        filter.use_filtered = 0;
    } else if (iir_preset(ring_value, filter)) {
        // Set after the copy, since the copied preset carries use-filtered 0.
        filter.use_filtered = checked ? 1 : 0;
    }
    return filter.use_filtered != 0;
}
