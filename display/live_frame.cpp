/*
 * Converts between the unit's 36-word live reply and LiveFrame, and derives the figures the live
 * panel shows. Each channel takes a 16-word block, and the four frame-wide words follow both
 * blocks at word 32. The static assertions tie each word index to its byte offset in the
 * structures. Decoding fills caller-owned structures field by field.
 */
#include "display/live_frame.h"

LiveFrame rawdata{};

namespace {

// Low word first: words 0 and 1 give 65536, which the 16.16 result format reads as 1.0.
int32_t join(const uint16_t* w) {
    return static_cast<int32_t>(w[0] | (static_cast<uint32_t>(w[1]) << 16));
}

// Inverse of join: -1 becomes two words of 65535, and join turns them back into -1.
void split(int32_t v, uint16_t* w) {
    const auto u = static_cast<uint32_t>(v);
    w[0] = static_cast<uint16_t>(u & 0xFFFFu);
    w[1] = static_cast<uint16_t>(u >> 16);
}

// Word indexes within a channel's 16-word block.
enum : int { W_RESULT = 0, W_COUNTER = 2, W_RAW = 4, W_REFERENCE = 14, CHANNEL_WORDS = 16 };
enum : int { W_SCAN_PERIOD = 32, W_AD_TIME = 33, W_ANALOG_OUT = 34, W_IO_BITS = 35 };
// Each word index times 2 must equal the field's byte offset, so the word layout and the struct
// layout cannot drift apart unnoticed.
static_assert(offsetof(LiveChannel, counter) == 2 * W_COUNTER && offsetof(LiveChannel, raw) == 2 * W_RAW);
static_assert(offsetof(LiveChannel, reference) == 2 * W_REFERENCE &&
              sizeof(LiveChannel) == 2 * CHANNEL_WORDS);
static_assert(offsetof(LiveFrame, scan_period) == 2 * W_SCAN_PERIOD &&
              offsetof(LiveFrame, io_bits) == 2 * W_IO_BITS);

// Words 4 to 13 carry the ten 16-bit fields in the order in which LiveChannel declares them; the
// pointer table keeps that order, so one loop reads all ten.
void channel_from_words(const uint16_t* w, LiveChannel& c) {
    c.result = join(w + W_RESULT);
    c.counter = join(w + W_COUNTER);
    int16_t* const shorts[] = {&c.raw,    &c.max_raw, &c.val, &c.filt,   &c.deriv,
                               &c.smooth, &c.min,     &c.max, &c.level1, &c.level2};
    // Each word is reinterpreted as signed, so 65535 is read as -1.
    for (int i = 0; i < 10; ++i) *shorts[i] = static_cast<int16_t>(w[W_RAW + i]);
    c.reference = join(w + W_REFERENCE);
}

void channel_to_words(const LiveChannel& c, uint16_t* w) {
    split(c.result, w + W_RESULT);
    split(c.counter, w + W_COUNTER);
    const int16_t shorts[] = {c.raw,    c.max_raw, c.val, c.filt,   c.deriv,
                              c.smooth, c.min,     c.max, c.level1, c.level2};
    for (int i = 0; i < 10; ++i) w[W_RAW + i] = static_cast<uint16_t>(shorts[i]);
    split(c.reference, w + W_REFERENCE);
}

void channel_shown(const LiveChannel& c, LiveChannelShown& s) {
    s.raw = c.raw;
    s.max_raw = c.max_raw;
    s.val = c.val;
    s.min = c.min;
    s.max = c.max;
    s.filt = c.filt;
    s.deriv = c.deriv;
    s.smooth = c.smooth;
    s.counter = live_counter_shown(c.counter);
    s.result = live_fixed(c.result);
}

// The LED controls take -1 for lit and 0 for dark, so a set bit maps to -1 and not to 1.
int led(int io_bits, int bit) {
    return (io_bits & bit) != 0 ? -1 : 0;
}

} // namespace

void live_frame_from_words(const uint16_t* words, LiveFrame& frame) {
    channel_from_words(words, frame.chan[0]);
    channel_from_words(words + CHANNEL_WORDS, frame.chan[1]);
    // The two timing words stay unsigned, while the analog output and the I/O word are
    // reinterpreted as signed 16-bit values.
    frame.scan_period = words[W_SCAN_PERIOD];
    frame.ad_time = words[W_AD_TIME];
    frame.analog_out = static_cast<int16_t>(words[W_ANALOG_OUT]);
    frame.io_bits = static_cast<int16_t>(words[W_IO_BITS]);
}

void live_frame_to_words(const LiveFrame& frame, uint16_t* words) {
    channel_to_words(frame.chan[0], words);
    channel_to_words(frame.chan[1], words + CHANNEL_WORDS);
    words[W_SCAN_PERIOD] = frame.scan_period;
    words[W_AD_TIME] = frame.ad_time;
    words[W_ANALOG_OUT] = static_cast<uint16_t>(frame.analog_out);
    words[W_IO_BITS] = static_cast<uint16_t>(frame.io_bits);
}

void live_decode(const LiveFrame& frame, LiveShown& shown) {
    channel_shown(frame.chan[0], shown.chan[0]);
    channel_shown(frame.chan[1], shown.chan[1]);
    // ad_time counts in 1/60 µs: 120 gives 2.0 µs.
    shown.routtime_us = frame.ad_time / 60.0;
    // The scan period in 1/60 µs gives the rate in kHz: 600 gives 60000 / 600 = 100 kHz.
    shown.frequency_khz = frame.scan_period != 0 ? 60000.0 / frame.scan_period : 0.0;
    shown.analog_out = frame.analog_out;
    shown.led_in0 = led(frame.io_bits, IO_IN0);
    shown.led_in1 = led(frame.io_bits, IO_IN1);
    shown.led_out0 = led(frame.io_bits, IO_OUT0);
    shown.led_out1 = led(frame.io_bits, IO_OUT1);
    shown.led_out2 = led(frame.io_bits, IO_OUT2);
}

double live_osci_gain(int osci_mode, int16_t osc_skipA, uint16_t scan_period) {
    // In mode 0 the time axis is the sample index, so the gain stays 1.0 whatever the skip count
    // or scan period.
    if (osci_mode == 0) return 1.0;
    return osc_skipA * static_cast<double>(scan_period) / 60000.0;
}
