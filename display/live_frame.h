#pragma once
// The live data frame that the unit returns for order 8 (and sends on its own in autosend
// mode), the global rawdata that holds the latest one, and its decoding into the values
// that the live panel shows. Core code: no Qt, no runtime layer; decoding allocates
// nothing, since it runs for every frame.

#include <cstddef>
#include <cstdint>

inline constexpr int LIVE_WORDS = 36;
inline constexpr int LIVE_BYTES = 72;
inline constexpr int LIVE_CHANNEL_BYTES = 32; // channel B's block follows channel A's
inline constexpr int32_t LIVE_COUNTER_SHOWN_MAX = 4095;

// One channel's block; result and reference are 16.16 fixed point.
struct LiveChannel {
    int32_t result;
    int32_t counter;
    int16_t raw;
    int16_t max_raw;
    int16_t val;
    int16_t filt;
    int16_t deriv;
    int16_t smooth;
    int16_t min;
    int16_t max;
    int16_t level1;
    int16_t level2;
    int32_t reference;
};

struct LiveFrame {
    LiveChannel chan[2];
    uint16_t scan_period; // 1/60 µs
    uint16_t ad_time;     // 1/60 µs
    int16_t analog_out;
    int16_t io_bits;
};
using live_frame = LiveFrame;

static_assert(sizeof(LiveChannel) == LIVE_CHANNEL_BYTES);
static_assert(sizeof(LiveFrame) == LIVE_BYTES);
static_assert(offsetof(LiveChannel, counter) == 4);
static_assert(offsetof(LiveChannel, raw) == 8);
static_assert(offsetof(LiveChannel, smooth) == 18);
static_assert(offsetof(LiveChannel, level2) == 26);
static_assert(offsetof(LiveChannel, reference) == 28);
static_assert(offsetof(LiveFrame, chan[1]) == 32);
static_assert(offsetof(LiveFrame, scan_period) == 64);
static_assert(offsetof(LiveFrame, ad_time) == 66);
static_assert(offsetof(LiveFrame, analog_out) == 68);
static_assert(offsetof(LiveFrame, io_bits) == 70);

// io_bits
inline constexpr int IO_OUT0 = 1 << 0;
inline constexpr int IO_OUT1 = 1 << 1;
inline constexpr int IO_OUT2 = 1 << 2; // dirt accumulation output
inline constexpr int IO_IN0 = 1 << 8;
inline constexpr int IO_IN1 = 1 << 9;

// The latest frame received; written by the run and video loops, read by the display and
// the recorder.
extern LiveFrame rawdata;

// The frame from the 36 reply words (32-bit fields low word first), and back (the
// simulated unit builds its replies with it).
void live_frame_from_words(const uint16_t* words, LiveFrame& frame);
void live_frame_to_words(const LiveFrame& frame, uint16_t* words);

// What the numerics and LEDs show for one channel.
struct LiveChannelShown {
    int raw;
    int max_raw;
    int val;
    int min;
    int max;
    int filt;
    int deriv;
    int smooth;
    int32_t counter; // at most 4095; negative counts are shown as they are
    double result;
};

struct LiveShown {
    LiveChannelShown chan[2];
    double routtime_us;
    // 0.0 while the unit reports no scan period: there is no frequency to show, and a
    // readout of 0 kHz says so without an infinity or a stale value.
    double frequency_khz;
    int analog_out;
    // -1 lit, 0 dark
    int led_in0;
    int led_in1;
    int led_out0;
    int led_out1;
    int led_out2;
};

inline int32_t live_counter_shown(int32_t counter) {
    return counter > LIVE_COUNTER_SHOWN_MAX ? LIVE_COUNTER_SHOWN_MAX : counter;
}
inline double live_fixed(int32_t v) {
    return v / 65536.0;
}

void live_decode(const LiveFrame& frame, LiveShown& shown);

// Milliseconds per oscillograph sample: 1.0 in oscillograph mode 0, else channel A's skip
// count × the scan period.
double live_osci_gain(int osci_mode, int16_t osc_skipA, uint16_t scan_period);
