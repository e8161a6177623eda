/*
 * Checks how the unit's 36-word reply becomes a LiveFrame and back again, and how live_decode
 * turns a frame into shown values: the counter limit, the fixed-point results, the LED bits and
 * the timing readouts. Each decode case fills only the words under test through Words, at byte
 * offsets, leaving the rest zero. It then runs live_frame_from_words and live_decode in that order
 * and compares the LiveShown fields. live_osci_gain is checked on its own with direct arguments.
 */
#include "display/live_frame.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Frames are built as the unit's 36 reply words, so the word layout is tested with them.
struct Words {
    uint16_t w[LIVE_WORDS] = {};
    // Stores the low 16 bits at word byte/2 and the high 16 bits in the next word. Offsets are
    // given in bytes, so they must be even to land on the intended word.
    Words& put32(int byte, int32_t v) {
        w[byte / 2] = static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFF);
        w[byte / 2 + 1] = static_cast<uint16_t>(static_cast<uint32_t>(v) >> 16);
        return *this;
    }
    Words& put16(int byte, int v) {
        w[byte / 2] = static_cast<uint16_t>(v);
        return *this;
    }
};

LiveShown decode(const Words& words) {
    LiveFrame f{};
    live_frame_from_words(words.w, f);
    LiveShown s{};
    live_decode(f, s);
    return s;
}

TEST(LiveDecode, CountersAreShownUpTo4095) {
    const struct {
        int32_t counter;
        int32_t shown;
    } cases[] = {{0, 0},        {4095, 4095}, {4096, 4095},      {5000, 4095},
                 {70000, 4095}, {-3, -3},     {-100000, -100000}};
    for (const auto& c : cases) {
        // Counter A sits at byte 4 and counter B at byte 36, because channel B's block starts 32
        // bytes after channel A's.
        const LiveShown s = decode(Words{}.put32(4, c.counter).put32(36, c.counter));
        EXPECT_EQ(s.chan[0].counter, c.shown) << c.counter;
        EXPECT_EQ(s.chan[1].counter, c.shown) << c.counter;
    }
}

TEST(LiveDecode, FieldsOfBothChannels) {
    Words w;
    // 98304 / 65536 = 1.5, and -32768 / 65536 = -0.5, the results the test expects.
    w.put32(0, 98304)
        .put16(8, 1)
        .put16(10, 2)
        .put16(12, 3)
        .put16(14, 4)
        .put16(16, -5)
        .put16(18, 6)
        .put16(20, 7)
        .put16(22, 8);
    w.put32(32, -32768).put16(40, 11).put16(42, 12).put16(44, 13).put16(46, 14).put16(48, 15).put16(50, 16);
    // Byte 54 holds max B and byte 68 the analog output; the words in between stay zero.
    w.put16(52, 17).put16(54, 4000).put16(68, 2047);
    const LiveShown s = decode(w);
    const LiveChannelShown& a = s.chan[0];
    const LiveChannelShown& b = s.chan[1];
    EXPECT_DOUBLE_EQ(a.result, 1.5);
    EXPECT_EQ(a.raw, 1);
    EXPECT_EQ(a.max_raw, 2);
    EXPECT_EQ(a.val, 3);
    EXPECT_EQ(a.filt, 4);
    EXPECT_EQ(a.deriv, -5);
    EXPECT_EQ(a.smooth, 6);
    EXPECT_EQ(a.min, 7);
    EXPECT_EQ(a.max, 8);
    EXPECT_DOUBLE_EQ(b.result, -0.5);
    EXPECT_EQ(b.raw, 11);
    EXPECT_EQ(b.max_raw, 12);
    EXPECT_EQ(b.val, 13);
    EXPECT_EQ(b.filt, 14);
    EXPECT_EQ(b.deriv, 15);
    EXPECT_EQ(b.smooth, 16);
    EXPECT_EQ(b.min, 17);
    EXPECT_EQ(b.max, 4000);
    EXPECT_EQ(s.analog_out, 2047);
}

TEST(LiveDecode, Leds) {
    // The cases fit this mapping: bit 0 is OUT0, bit 1 OUT1, bit 2 OUT2, bit 8 IN0 and bit 9 IN1.
    // A lit LED reads -1 and a dark one 0, so 0x0200 lights only IN1.
    const struct {
        int io_bits;
        int in0, in1, out0, out1, out2;
    } cases[] = {
        {0x0301, -1, -1, -1, 0, 0},
        {0x0000, 0, 0, 0, 0, 0},
        {0x0006, 0, 0, 0, -1, -1},
        {0x0200, 0, -1, 0, 0, 0},
        {static_cast<int16_t>(0xFCF8), 0, 0, 0, 0, 0}, // bits that have no LED
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.io_bits);
        const LiveShown s = decode(Words{}.put16(70, c.io_bits));
        EXPECT_EQ(s.led_in0, c.in0);
        EXPECT_EQ(s.led_in1, c.in1);
        EXPECT_EQ(s.led_out0, c.out0);
        EXPECT_EQ(s.led_out1, c.out1);
        EXPECT_EQ(s.led_out2, c.out2);
    }
}

TEST(LiveDecode, TimingReadouts) {
    // The expectations fit kHz = 60000 / scan_period and µs = ad_time / 60. With 65535 both words
    // are read as unsigned, and a zero period yields 0 instead of a division.
    const struct {
        int scan_period, ad_time;
        double khz, us;
    } cases[] = {
        {60000, 600, 1.0, 10.0},
        {600, 30, 100.0, 0.5},
        {65535, 65535, 60000.0 / 65535, 65535 / 60.0}, // unsigned, not negative
        {0, 0, 0.0, 0.0},                              // no period reported: nothing to divide by
    };
    for (const auto& c : cases) {
        const LiveShown s = decode(Words{}.put16(64, c.scan_period).put16(66, c.ad_time));
        EXPECT_DOUBLE_EQ(s.frequency_khz, c.khz) << c.scan_period;
        EXPECT_DOUBLE_EQ(s.routtime_us, c.us) << c.ad_time;
    }
}

TEST(LiveFrameWords, RoundTripKeepsEveryWord) {
    Words w;
    // Every word is distinct and has its top bit set, so a word that is dropped, swapped or
    // sign-extended on the way back shows up in the memcmp.
    for (int i = 0; i < LIVE_WORDS; ++i) w.w[i] = static_cast<uint16_t>(0x8000 + 0x0301 * i);
    LiveFrame f{};
    live_frame_from_words(w.w, f);
    uint16_t back[LIVE_WORDS];
    live_frame_to_words(f, back);
    EXPECT_EQ(std::memcmp(back, w.w, sizeof back), 0);
    // Channel B's reference is built from words 30 and 31, low word first, the same order put32
    // uses.
    EXPECT_EQ(f.chan[1].reference, static_cast<int32_t>(w.w[30] | static_cast<uint32_t>(w.w[31]) << 16));
    EXPECT_EQ(f.chan[1].level2, static_cast<int16_t>(w.w[29]));
}

TEST(LiveOsciGain, MillisecondsPerSample) {
    // Mode 0 yields 1.0 whatever the other arguments are. In mode 1 the results fit skip × period
    // / 60000, so 4 × 600 / 60000 = 0.04.
    EXPECT_DOUBLE_EQ(live_osci_gain(0, 7, 600), 1.0);
    EXPECT_DOUBLE_EQ(live_osci_gain(1, 10, 6000), 1.0);
    EXPECT_DOUBLE_EQ(live_osci_gain(1, 1, 60000), 1.0);
    EXPECT_DOUBLE_EQ(live_osci_gain(1, 4, 600), 0.04);
}

} // namespace
