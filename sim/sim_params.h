#pragma once
// The simulated unit's knowledge of its own parameter set: the 456-byte record as 228
// little-endian words, the factory defaults, the lower and upper limit tables and the
// plausibility check. The unit only needs the byte offsets of the fields it acts on and
// the width of every field (16 or 32 bits) for the check; everything else is carried as
// opaque words.

#include <array>
#include <cstdint>

namespace sim {

inline constexpr int PARA_BYTES = 456;
inline constexpr int PARA_WORDS = PARA_BYTES / 2;

// Channel B's copy of the fields in bytes 8..155 lies this far after channel A's.
inline constexpr int PARA_B_SHIFT = 148;

// Byte offsets of the fields the unit itself uses (channel A; B where it is not A + 148).
namespace off {
inline constexpr int POWER_A = 0, POWER_B = 2;
inline constexpr int TIMER_A = 4, TIMER_B = 6;
inline constexpr int NORM = 8;
inline constexpr int TRIG1 = 10, TRIG1_HYST = 12, TRIG2 = 14, TRIG2_HYST = 16;
inline constexpr int COND_EVALBEGIN = 18, COND_COUNTER = 24, COND_TIMER = 30, COND_OSC = 36;
inline constexpr int COND_EVAL = 42;
inline constexpr int EVALMODE = 56, AVERAGE = 58, OSC_SKIP = 60, OSC_PRETRIG = 62;
inline constexpr int RESERVED_A = 64, LINEAR = 66, EVAL_SELECT = 68, EVAL_SWITCH = 70;
inline constexpr int TEACH = 72; // 4 sets of (reference, low tolerance, high tolerance), s32 each
inline constexpr int IIR = 120;  // 18 words
inline constexpr int SCANRATE = 304, INPUT_SOURCE_B = 306, NORM_TIMEBASE = 308, DIRT_OUTPUT = 310;
inline constexpr int DIRT_LEVEL_A = 312, DIRT_TIMEOUT_A = 314, DIRT_LEVEL_B = 316, DIRT_TIMEOUT_B = 318;
inline constexpr int EXT_TEACH_A = 320, EXT_TEACH_B = 322;
inline constexpr int COND_OUT0 = 324, COND_OUT1 = 338, COND_OUT2 = 352, COND_NORM = 366;
inline constexpr int HOLD_OUT = 380; // k: off at 380 + 4k, on at 382 + 4k
inline constexpr int ANAOUT_SOURCE = 392, ANAOUT_SWITCH = 394;
inline constexpr int ANAOUT_SCALING = 396; // k: gain, shift (s16), offset (s32) at 396 + 8k
inline constexpr int PREV_SAMPLES_A = 428, PREV_SAMPLES_B = 430;
inline constexpr int COND_AUTOSEND = 432;
inline constexpr int CNTR_EFFECT_A = 438, CNTR_EFFECT_B = 440;
inline constexpr int DERIV_A = 442, DERIV_B = 444, POTI_USAGE = 446, RESERVED_448 = 448;
inline constexpr int TIMER_MODE_A = 450, TIMER_MODE_B = 452, RESERVED_454 = 454;
} // namespace off

// One parameter set in the unit's byte image (little-endian words, as on the link).
struct ParaSet {
    std::array<uint16_t, PARA_WORDS> words{};

    int16_t s16(int byte_offset) const { return static_cast<int16_t>(words[byte_offset / 2]); }
    int32_t s32(int byte_offset) const {
        return static_cast<int32_t>(static_cast<uint32_t>(words[byte_offset / 2]) |
                                    (static_cast<uint32_t>(words[byte_offset / 2 + 1]) << 16));
    }
    void set16(int byte_offset, int v) { words[byte_offset / 2] = static_cast<uint16_t>(v); }
    void set32(int byte_offset, int32_t v) {
        words[byte_offset / 2] = static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFF);
        words[byte_offset / 2 + 1] = static_cast<uint16_t>(static_cast<uint32_t>(v) >> 16);
    }
    bool operator==(const ParaSet&) const = default;
};

// The field widths of the record: true for the first word of each 32-bit field.
bool para_is_wide(int word_index);

// Number of fields (a 32-bit field counts once) whose signed value lies outside
// [lower, upper] of the same field.
int plausibility_count(const ParaSet& set, const ParaSet& lower, const ParaSet& upper);

// Factory set and limit tables. Every field of the factory set lies inside the limits.
const ParaSet& para_defaults();
const ParaSet& para_lower_limits();
const ParaSet& para_upper_limits();

} // namespace sim
