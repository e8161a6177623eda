/*
 * Builds the unit's factory parameter set and its lower and upper limit tables once, and counts
 * the fields of a set that lie outside those limits. wide_field_start fixes the layout: the teach
 * words of both channels and each analog-output scaling offset are 32-bit fields, every other word
 * is a 16-bit field. The Tables constructor first opens every field to the full range of its
 * width, then build narrows the fields the unit knows, so an unnamed field accepts any value and
 * defaults to 0. plausibility_count walks the same layout.
 */
#include "sim/sim_params.h"

#include <climits>

namespace sim {
namespace {

// First words of the 32-bit fields: the four teach sets of each channel and the offsets
// of the four analog-output scalings.
constexpr bool wide_field_start(int word) {
    // Works in bytes: word 36 is byte 72, channel A's first teach word, so it starts a wide field,
    // while word 37 (byte 74) is its upper half and does not. Channel B's teach block starts at
    // byte 220; the scaling offsets sit at bytes 400, 408, 416 and 424.
    const int byte = 2 * word;
    for (int base : {off::TEACH, off::TEACH + PARA_B_SHIFT})
        if (byte >= base && byte < base + 48 && (byte - base) % 4 == 0) return true;
    for (int k = 0; k < 4; ++k)
        if (byte == off::ANAOUT_SCALING + 8 * k + 4) return true;
    return false;
}

struct Tables {
    ParaSet defaults, lower, upper;

    Tables() {
        // Fields without a range of their own accept every value of their width.
        for (int w = 0; w < PARA_WORDS; ++w) {
            if (wide_field_start(w)) {
                lower.set32(2 * w, INT32_MIN);
                upper.set32(2 * w, INT32_MAX);
                ++w;
            } else {
                lower.set16(2 * w, SHRT_MIN);
                upper.set16(2 * w, SHRT_MAX);
            }
        }
        build();
    }

    // Values are stored as their low 16 bits, so a negative limit such as -32768 reads back
    // correctly through s16.
    void field(int offset, int def, int lo, int hi) {
        defaults.set16(offset, def);
        lower.set16(offset, lo);
        upper.set16(offset, hi);
    }
    void field32(int offset, int32_t def, int32_t lo, int32_t hi) {
        defaults.set32(offset, def);
        lower.set32(offset, lo);
        upper.set32(offset, hi);
    }
    // A field of the channel block 8..155 and its channel-B twin.
    void chan(int offset_a, int def_a, int def_b, int lo, int hi) {
        field(offset_a, def_a, lo, hi);
        field(offset_a + PARA_B_SHIFT, def_b, lo, hi);
    }
    // Event condition: register-0, register-1 and register-2 event bits.
    void event_cond(int offset, int w0, int w1, int w2) {
        // Each upper limit is the largest value the word's bits allow, so a word holding more,
        // e.g. 0x4000 in the first word, fails the plausibility check.
        field(offset, w0, 0, 0x3FFF);
        field(offset + 2, w1, 0, 0x00FF);
        field(offset + 4, w2, 0, 0x03FF);
    }
    // General condition: three status words, three event words, combination 0..3.
    void cond(int offset, const std::array<int, 7>& w) {
        // Seven words take 14 bytes, the spacing of COND_OUT0, COND_OUT1, COND_OUT2 and COND_NORM
        // (324, 338, 352, 366).
        static constexpr int masks[7] = {0x3FFF, 0x00FF, 0x03FF, 0x3FFF, 0x00FF, 0x03FF, 3};
        for (int i = 0; i < 7; ++i) field(offset + 2 * i, w[i], 0, masks[i]);
    }

    void build() {
        field(off::POWER_A, 2000, 0, 4095);
        field(off::POWER_B, 1800, 0, 4095);
        field(off::TIMER_A, 0, 0, 30000);
        field(off::TIMER_B, 0, 0, 30000);

        chan(off::NORM, 0, 0, 0, 1);
        chan(off::TRIG1, 2048, 2048, 0, 4095);
        chan(off::TRIG1_HYST, 40, 40, 0, 2047);
        chan(off::TRIG2, 3000, 3000, 0, 4095);
        chan(off::TRIG2_HYST, 40, 40, 0, 2047);
        for (int ch = 0; ch < 2; ++ch) {
            const int s = ch * PARA_B_SHIFT;
            const int rising = ch == 0 ? 0x0002 : 0x0020;      // "CH A1/B1 rising edge"
            event_cond(off::COND_EVALBEGIN + s, 0x0002, 0, 0); // IN0 rising edge
            event_cond(off::COND_COUNTER + s, 0, rising, 0);
            event_cond(off::COND_TIMER + s, 0, 0, 0); // never
            event_cond(off::COND_OSC + s, 0, rising, 0);
            cond(off::COND_EVAL + s, {0x0002, 0, 0, 0, 0, 0, 0}); // while IN0 high
        }
        chan(off::EVALMODE, 1, 2, 1, 21);
        chan(off::AVERAGE, 16, 16, 1, 16384);
        chan(off::OSC_SKIP, 1, 1, 0, 1000);
        chan(off::OSC_PRETRIG, 256, 256, 0, 1023);
        chan(off::LINEAR, 0, 0, 0, 1);
        chan(off::EVAL_SELECT, 0, 0, 0, 15);
        chan(off::EVAL_SWITCH, 0, 0, 0, 15);
        for (int ch = 0; ch < 2; ++ch) {
            const int s = ch * PARA_B_SHIFT;
            static constexpr int refs[4] = {2048, 1024, 3072, 0};
            for (int k = 0; k < 4; ++k) {
                const int base = off::TEACH + s + 12 * k;
                // Each teach value keeps its 12-bit number in the upper half: reference 2048 is
                // stored as 2048 << 16 = 134217728, and the limit 4095 << 16 = 268369920 still
                // fits in int32_t.
                field32(base, refs[k] << 16, 0, 4095 << 16);
                field32(base + 4, 200 << 16, 0, 4095 << 16);
                field32(base + 8, 200 << 16, 0, 4095 << 16);
            }
            // Filter: unity gain, three pass-through stages (b0 = 1.0 in Q14), shift 14.
            const int iir = off::IIR + s;
            field(iir, 1, -32768, 32767);
            for (int k = 0; k < 3; ++k) field(iir + 6 + 10 * k, 16384, -32768, 32767);
            field(iir + 32, 14, 0, 15);
            field(iir + 34, 0, 0, 1);
        }

        field(off::SCANRATE, 600, 0, 30000);
        field(off::INPUT_SOURCE_B, 0, -1, 1);
        field(off::NORM_TIMEBASE, 10, 1, 3600);
        field(off::DIRT_OUTPUT, 0, 0, 1);
        field(off::DIRT_LEVEL_A, 3500, 0, 4095);
        field(off::DIRT_TIMEOUT_A, 100, 0, 32767);
        field(off::DIRT_LEVEL_B, 3500, 0, 4095);
        field(off::DIRT_TIMEOUT_B, 100, 0, 32767);
        field(off::EXT_TEACH_A, 0, 0, 4);
        field(off::EXT_TEACH_B, 0, 0, 4);
        cond(off::COND_OUT0, {0, 0x0002, 0, 0, 0, 0, 0}); // while CH A over threshold
        cond(off::COND_OUT1, {0, 0x0020, 0, 0, 0, 0, 0}); // while CH B over threshold
        cond(off::COND_OUT2, {0, 0, 0, 0, 0, 0, 0});
        cond(off::COND_NORM, {0, 0, 0, 0, 0, 0, 0});
        for (int k = 0; k < 3; ++k) {
            field(off::HOLD_OUT + 4 * k, 0, 0, 10000);
            field(off::HOLD_OUT + 4 * k + 2, 0, 0, 10000);
        }
        field(off::ANAOUT_SOURCE, 0, 0, 11);
        field(off::ANAOUT_SWITCH, 0, 0, 10);
        // Only the gain word gets a default; the scaling's limits stay at the full width set in
        // the constructor, so any gain, shift or offset passes the check.
        for (int k = 0; k < 4; ++k) defaults.set16(off::ANAOUT_SCALING + 8 * k, 1);
        field(off::PREV_SAMPLES_A, 0, 0, 255);
        field(off::PREV_SAMPLES_B, 0, 0, 255);
        event_cond(off::COND_AUTOSEND, 0, 0x0002, 0);
        field(off::CNTR_EFFECT_A, 0, -1, 1);
        field(off::CNTR_EFFECT_B, 0, -1, 1);
        field(off::DERIV_A, 0, 0, 1);
        field(off::DERIV_B, 0, 0, 1);
        field(off::POTI_USAGE, 0, 0, 9);
        field(off::TIMER_MODE_A, 0, 0, 1);
        field(off::TIMER_MODE_B, 0, 0, 1);
        // The reserved words are the unit's own: distinct and non-zero, so that a program
        // that drops or mixes them up on a round trip is caught.
        defaults.set16(off::RESERVED_A, 0x5A01);
        defaults.set16(off::RESERVED_A + PARA_B_SHIFT, 0x5A02);
        defaults.set16(off::RESERVED_448, 0x5A03);
        defaults.set16(off::RESERVED_454, 0x5A04);
    }
};

// Built on the first call; C++ runs the initialisation of a function-local static only once, even
// if several threads reach it together.
const Tables& tables() {
    static const Tables t;
    return t;
}

} // namespace

bool para_is_wide(int word_index) {
    return wide_field_start(word_index);
}

// Compares signed values: a 16-bit word 0xFFFF reads as -1 and so fails a field limited to
// 0..4095. A teach field out of range counts 1 although it spans two words, as w skips the second
// one.
int plausibility_count(const ParaSet& set, const ParaSet& lower, const ParaSet& upper) {
    int count = 0;
    for (int w = 0; w < PARA_WORDS; ++w) {
        const int byte = 2 * w;
        if (wide_field_start(w)) {
            const int32_t v = set.s32(byte);
            if (v < lower.s32(byte) || v > upper.s32(byte)) ++count;
            ++w;
        } else {
            const int16_t v = set.s16(byte);
            if (v < lower.s16(byte) || v > upper.s16(byte)) ++count;
        }
    }
    return count;
}

// These return references into the one static Tables, valid for the rest of the program.
const ParaSet& para_defaults() {
    return tables().defaults;
}
const ParaSet& para_lower_limits() {
    return tables().lower;
}
const ParaSet& para_upper_limits() {
    return tables().upper;
}

} // namespace sim
