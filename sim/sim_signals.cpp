/*
 * Generates the live values and the frozen oscillograph records of the simulated two-channel unit
 * from one seeded generator and the parameter set in RAM. step advances a shared tick and derives
 * each channel's raw, normalised, filtered, smoothed and counted values. It packs them, with scan
 * timing, analog output and I/O bits, into the 36-word frame. reset_channel and acquire_norm
 * change the per-channel state that later steps read, and capture_record draws a pulse into a ring
 * whose event marks stand on samples that every read delivers. Every random draw comes from rng_,
 * so the order of calls fixes the values produced.
 */
#include "sim/sim_signals.h"

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Clamps to 0..4095 and then truncates toward zero, so 4095.9 gives 4095 and -3 gives 0.
int clamp12(double v) {
    return static_cast<int>(std::clamp(v, 0.0, 4095.0));
}

// Low half goes first: 0x00012345 gives word 0x2345 and then word 0x0001; a negative value keeps
// its two's-complement bits.
void put32(uint16_t* frame, int word, int32_t v) {
    frame[word] = static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFF);
    frame[word + 1] = static_cast<uint16_t>(static_cast<uint32_t>(v) >> 16);
}

} // namespace

SignalModel::SignalModel(uint32_t seed) : rng_(seed) {}

int SignalModel::raw_signal(int ch, int power) {
    // Two superposed waves whose amplitude follows the channel's power setting, plus noise.
    const double t = static_cast<double>(tick_);
    // Power 0 gives amp 600 and power 4095 gives 2238. At 2238 the peak, 2048 + 2238 plus noise,
    // passes 4095 and clamp12 flattens it.
    const double amp = 600.0 + 0.4 * std::clamp(power, 0, 4095);
    const double phase = ch == 0 ? 0.0 : 1.9;
    const double v = 2048.0 + 0.8 * amp * std::sin(kTwoPi * t / 180.0 + phase) +
                     0.2 * amp * std::sin(kTwoPi * t / 47.0 + 2.0 * phase) + rng_.range(-12, 12);
    return clamp12(v);
}

// Both raw signals are drawn on every step, even when B is off or copies A, so the generator
// advances the same way whatever the source setting.
void SignalModel::step(const ParaSet& ram, uint16_t* frame) {
    ++tick_;
    const int source_b = ram.s16(off::INPUT_SOURCE_B);
    const int raw_a = raw_signal(0, ram.s16(off::POWER_A));
    const int raw_b_own = raw_signal(1, ram.s16(off::POWER_B));
    const bool b_off = source_b == -1;

    for (int ch = 0; ch < 2; ++ch) {
        Channel& c = chan_[ch];
        const int s = ch * PARA_B_SHIFT;
        uint16_t* w = frame + ch * live::B_SHIFT;
        // With source -1 channel B's 16 words are zeroed and its channel state is left as it was.
        if (ch == 1 && b_off) {
            for (int i = 0; i < live::B_SHIFT; ++i) w[i] = 0;
            continue;
        }
        c.raw = ch == 0 ? raw_a : (source_b == 1 ? raw_a : raw_b_own);
        c.max_raw = std::max(c.max_raw, c.raw);
        c.prev_val = c.val;
        // Normalisation multiplies raw by the factor from acquire_norm, which stays 1.0 until that
        // order has run.
        c.val = ram.s16(off::NORM + s) != 0 ? clamp12(c.raw * c.norm_factor) : c.raw;
        c.min = std::min(c.min, c.val);
        c.max = std::max(c.max, c.val);
        // filt follows val with weight 1/4 per step; smooth uses the AVERAGE depth clamped to
        // 1..256, so depth 1 follows val exactly.
        c.filt += (c.val - c.filt) / 4.0;
        const double depth = std::clamp<int>(ram.s16(off::AVERAGE + s), 1, 256);
        c.smooth += (c.val - c.smooth) / depth;
        // A rise of val by 100 gives 2048 + 400 = 2448; steps beyond ±512 clamp to 0 or 4095.
        const int deriv = clamp12(2048.0 + 4.0 * (c.val - c.prev_val));

        // The counter counts rising crossings of trigger level 1 (with hysteresis).
        const int trig1 = ram.s16(off::TRIG1 + s);
        // A negative hysteresis counts as 0. With level 2000 and hysteresis 50 the counter rises
        // when val passes 2050 and re-arms only below 1950.
        const int hyst = std::max<int>(0, ram.s16(off::TRIG1_HYST + s));
        if (!c.above && c.val > trig1 + hyst) {
            c.above = true;
            ++c.counter;
        } else if (c.above && c.val < trig1 - hyst) {
            c.above = false;
        }

        // During channel A's pass, b still holds B's values from the previous step, because B is
        // updated later in the loop.
        const Channel& a = chan_[0];
        const Channel& b = chan_[1];
        double result;
        // Modes 0, 1 and any unknown value give A's val. Mode 8 with A=1000 and B=3000 gives
        // 4095*1000/4000 = 1023.75; mode 9 with equal values gives 2047.5; mode 20 gives 2048
        // while normalisation is off.
        switch (ram.s16(off::EVALMODE + s)) {
        case 2:
            result = b.val;
            break;
        case 3:
            result = a.min;
            break;
        case 4:
            result = b.min;
            break;
        case 5:
            result = a.max;
            break;
        case 6:
            result = b.max;
            break;
        case 7:
            result = (a.val + b.val) / 2.0;
            break;
        case 8:
            result = a.val + b.val > 0 ? 4095.0 * a.val / (a.val + b.val) : 0.0;
            break;
        case 9:
            result = (b.val - a.val + 4095) / 2.0;
            break;
        case 10:
            result = 4095.0 - a.smooth;
            break;
        case 11:
            result = a.smooth;
            break;
        case 12:
            result = 4095.0 - b.smooth;
            break;
        case 13:
            result = b.smooth;
            break;
        case 14:
            result = a.max - a.min;
            break;
        case 15:
            result = b.max - b.min;
            break;
        case 16:
            result = a.counter;
            break;
        case 17:
            result = b.counter;
            break;
        case 18:
            result = deriv;
            break;
        case 19:
            result = deriv;
            break;
        case 20:
            result = c.raw > 0 ? 2048.0 * c.val / c.raw : 0.0;
            break;
        case 21:
            result = a.raw - b.raw + 2048;
            break;
        default:
            result = a.val;
            break;
        }

        // The result is sent as 16.16 fixed point: 1023.75 becomes 67092480.
        put32(w, live::RESULT, static_cast<int32_t>(result * 65536.0));
        put32(w, live::COUNTER, c.counter);
        w[live::RAW] = static_cast<uint16_t>(c.raw);
        w[live::MAX_RAW] = static_cast<uint16_t>(c.max_raw);
        w[live::VAL] = static_cast<uint16_t>(c.val);
        w[live::FILT] = static_cast<uint16_t>(clamp12(c.filt));
        w[live::DERIV] = static_cast<uint16_t>(deriv);
        w[live::SMOOTH] = static_cast<uint16_t>(clamp12(c.smooth));
        w[live::MIN] = static_cast<uint16_t>(c.min);
        w[live::MAX] = static_cast<uint16_t>(c.max);
        w[live::LEVEL1] = static_cast<uint16_t>(clamp12(trig1));
        w[live::LEVEL2] = static_cast<uint16_t>(clamp12(ram.s16(off::TRIG2 + s)));
        put32(w, live::REFERENCE, ram.s32(off::TEACH + s));
    }

    const int scanrate = ram.s16(off::SCANRATE);
    // A scan rate of zero or less is reported as 600.
    frame[live::SCAN_PERIOD] = static_cast<uint16_t>(scanrate > 0 ? scanrate : 600);
    frame[live::AD_TIME] = static_cast<uint16_t>(270 + rng_.range(0, 30));

    const Channel& a = chan_[0];
    const Channel& b = chan_[1];
    double aout;
    // Unknown analog-output sources fall back to A's val.
    switch (ram.s16(off::ANAOUT_SOURCE)) {
    case 1:
        aout = b.val;
        break;
    case 2:
        aout = a.filt;
        break;
    case 3:
        aout = b.filt;
        break;
    case 4:
        aout = a.smooth;
        break;
    case 5:
        aout = b.smooth;
        break;
    default:
        aout = a.val;
        break;
    }
    frame[live::ANALOG_OUT] = static_cast<uint16_t>(clamp12(aout));

    // Bits 0 and 1 compare with trigger level 1 without hysteresis. Bit 2 toggles every 200 ticks
    // while DIRT_OUTPUT is set, and bits 8 and 9 are square waves with half-periods of 40 and 65
    // ticks.
    uint16_t io = 0;
    if (a.val > ram.s16(off::TRIG1)) io |= 0x0001;
    if (!b_off && b.val > ram.s16(off::TRIG1 + PARA_B_SHIFT)) io |= 0x0002;
    if (ram.s16(off::DIRT_OUTPUT) != 0 && (tick_ / 200) % 2 == 1) io |= 0x0004;
    if ((tick_ / 40) % 2 == 1) io |= 0x0100;
    if ((tick_ / 65) % 2 == 1) io |= 0x0200;
    frame[live::IO_BITS] = io;
}

// Min and max restart from the current val, not from 4095 and 0. Clearing above means a val that
// is still past the level counts once more on the next step.
void SignalModel::reset_channel(int ch) {
    Channel& c = chan_[ch];
    c.counter = 0;
    c.max_raw = c.raw;
    c.min = c.val;
    c.max = c.val;
    c.above = false;
}

// Raw 2048 gives a factor of 1.5. Raw 0 is taken as 1, giving 3072, so the division never sees
// zero. A channel that is switched off keeps its last raw.
void SignalModel::acquire_norm() {
    // The norm reference maps the present raw level to three quarters of full scale.
    for (Channel& c : chan_) c.norm_factor = 3072.0 / std::max(1, c.raw);
}

void SignalModel::capture_record(int ch, const ParaSet& ram, Record& rec, int windows) {
    const int s = ch * PARA_B_SHIFT;
    // Pretrigger is clamped to 0..1023 and skip is at least 1.
    const int pretrig = std::clamp<int>(ram.s16(off::OSC_PRETRIG + s), 0, RECORD_SAMPLES - 1);
    const int skip = std::max<int>(1, ram.s16(off::OSC_SKIP + s));
    // Chronological sample i lands in ring slot (write_pos + i) % 1024, so a random write_pos
    // varies where the record starts in the ring.
    rec.write_pos = static_cast<uint16_t>(rng_.range(0, RECORD_SAMPLES - 1));
    // Events stand on samples of the first phase, which every read delivers (the coarse
    // reads skip the others): the trigger moves back by up to three samples for that
    // (round to the end of the record at its very start).
    const auto first_phase = [&](int i) {
        // Moves i back to the nearest index whose ring slot is a multiple of 4. With write_pos 6,
        // i 1000 becomes 998 (slot 1004); with write_pos 2, i 1 gives -2 and wraps to 1022 (slot
        // 0).
        const int back = i - (rec.write_pos + i) % 4;
        return back >= 0 ? back : back + RECORD_SAMPLES;
    };
    // Pretrigger 0 puts the trigger at or just before the last sample.
    const int trig = first_phase(RECORD_SAMPLES - 1 - pretrig);
    const int eval_end = first_phase(std::min(trig + 150, RECORD_SAMPLES - 1));
    const int in0_phase = rng_.range(0, 255), in1_phase = rng_.range(0, 399);
    const double base = 700.0 + rng_.range(0, 400);
    const double height = 1800.0 + rng_.range(0, 900);
    // A pulse that rises at the trigger and decays again; the skip count stretches it.
    const double rise = 25.0 / skip, fall = 180.0 / skip;

    rec.trigger_index = trig;
    for (int i = 0; i < RECORD_SAMPLES; ++i) {
        double v = base + 40.0 * std::sin(kTwoPi * i / 97.0) + rng_.range(-10, 10);
        if (i >= trig) {
            const double dt = i - trig;
            v += height * (1.0 - std::exp(-dt / std::max(rise, 1.0))) * std::exp(-dt / std::max(fall, 8.0));
        }
        uint16_t word = static_cast<uint16_t>(clamp12(v));
        // IN0 and IN1 are square waves with 128- and 200-sample halves and random phases.
        if (((i + in0_phase) / 128) % 2 == 1) word |= SAMPLE_IN0;
        if (((i + in1_phase) / 200) % 2 == 1) word |= SAMPLE_IN1;
        if (windows <= 1) {
            if (i == trig) word |= SAMPLE_EVAL_BEGIN;
            if (i == eval_end) word |= SAMPLE_EVAL_END;
        }
        rec.ring[(rec.write_pos + i) % RECORD_SAMPLES] = word;
    }
    if (windows > 1) {
        // Evaluation windows one after the other from the trigger on, wrapping round the
        // record: each begins at the start of its period and ends half a period later. More
        // windows than first-phase samples stand on every sample, so that a full read shows
        // far more end events than a coarse one can.
        const int n = std::min(windows, RECORD_SAMPLES);
        // Four windows give period 256, with ends 128 samples after each begin. Above 256 windows
        // the marks go on exact positions, not on the first phase.
        const int period = RECORD_SAMPLES / n;
        const auto place = [&](int i) { return n > RECORD_SAMPLES / 4 ? i : first_phase(i); };
        for (int j = 0; j < n; ++j) {
            const int begin = place((trig + j * period) % RECORD_SAMPLES);
            const int end = place((trig + j * period + period / 2) % RECORD_SAMPLES);
            // OR keeps the value and input bits; windows that land on the same slot simply set the
            // bit again.
            rec.ring[(rec.write_pos + begin) % RECORD_SAMPLES] |= SAMPLE_EVAL_BEGIN;
            rec.ring[(rec.write_pos + end) % RECORD_SAMPLES] |= SAMPLE_EVAL_END;
        }
    }
}

} // namespace sim
