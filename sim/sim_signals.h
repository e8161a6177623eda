#pragma once
// Signal model of the simulated unit: moving, plausible live values for both channels
// (one step per live frame, so a seed gives the same sequence for the same requests) and
// the oscillograph records that the unit freezes per channel.

#include "sim/sim_params.h"

#include <array>
#include <cstdint>

namespace sim {

inline constexpr int LIVE_WORDS = 36;
inline constexpr int RECORD_SAMPLES = 1024;
inline constexpr int VIDEO_BLOCK_WORDS = 256;

// Word indices of the live frame (72 bytes). Channel B's block is 16 words after A's.
namespace live {
inline constexpr int RESULT = 0, COUNTER = 2, RAW = 4, MAX_RAW = 5, VAL = 6, FILT = 7, DERIV = 8;
inline constexpr int SMOOTH = 9, MIN = 10, MAX = 11, LEVEL1 = 12, LEVEL2 = 13, REFERENCE = 14;
inline constexpr int B_SHIFT = 16;
inline constexpr int SCAN_PERIOD = 32, AD_TIME = 33, ANALOG_OUT = 34, IO_BITS = 35;
} // namespace live

// Record sample word: 12-bit value, IN0, IN1, evaluation begin, evaluation end.
inline constexpr uint16_t SAMPLE_IN0 = 1u << 12, SAMPLE_IN1 = 1u << 13;
inline constexpr uint16_t SAMPLE_EVAL_BEGIN = 1u << 14, SAMPLE_EVAL_END = 1u << 15;

// Small deterministic generator (xorshift32); never returns to 0.
class Rng {
  public:
    explicit Rng(uint32_t seed) : state_(seed * 2654435761u ^ 0x9E3779B9u) {
        if (state_ == 0) state_ = 0x6D2B79F5u;
    }
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint32_t>(hi - lo + 1)); }

  private:
    uint32_t state_;
};

// One frozen oscillograph record as the unit holds it: a ring of 1024 sample words whose
// oldest sample sits at the write position (the slot the unit would have written next).
struct Record {
    std::array<uint16_t, RECORD_SAMPLES> ring{};
    uint16_t write_pos = 0;
    int trigger_index = 0; // chronological index of the trigger sample (tests)
};

class SignalModel {
  public:
    explicit SignalModel(uint32_t seed);

    // Advances the model by one live frame under the given parameter set and writes the
    // 36 words of the frame.
    void step(const ParaSet& ram, uint16_t* frame);

    // Order 29: counters, minimum, maximum and maximum raw value of channel 0 (A) or 1 (B).
    void reset_channel(int ch);
    // Order 28: take the current raw level of each channel as the norm reference.
    void acquire_norm();

    // Freezes a new record for channel ch under the channel's oscillograph settings.
    // windows: evaluation windows in the record (a begin and an end event each).
    void capture_record(int ch, const ParaSet& ram, Record& rec, int windows = 1);

    uint64_t tick() const { return tick_; }

  private:
    struct Channel {
        int32_t counter = 0;
        int raw = 0, max_raw = 0, val = 0, min = 4095, max = 0;
        double filt = 2048, smooth = 2048;
        int prev_val = 2048;
        bool above = false;
        double norm_factor = 1.0;
    };

    int raw_signal(int ch, int power);

    Rng rng_;
    uint64_t tick_ = 0;
    Channel chan_[2];
};

} // namespace sim
