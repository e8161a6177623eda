// CRC-8, frame builder and receive parser.
#include "link/frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(Crc8, CheckValueAbc) {
    const uint8_t abc[] = {'a', 'b', 'c'};
    // The CRC starts from 0xAA, and the whole-buffer update and the byte-by-byte update must give
    // the same 0xDE over "abc".
    EXPECT_EQ(crc8_update_stream(0xAA, abc, 3), 0xDE);
    uint8_t crc = 0xAA;
    for (uint8_t b : abc) crc = crc8_update_byte(crc, b);
    EXPECT_EQ(crc, 0xDE);
}

TEST(Crc8, TableEntryIsCrcOfSingleByteFromZero) {
    for (int i = 0; i < 256; ++i) {
        uint8_t crc = static_cast<uint8_t>(i);
        // Each table entry is recomputed bit by bit: shift right and XOR 0x8C whenever the bit
        // shifted out was 1.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0x8C : crc >> 1;
        EXPECT_EQ(crc8_array[i], crc) << "entry " << i;
    }
}

// One make_frame call (order, value and payload words) together with the exact bytes it must
// produce.
struct FrameExample {
    const char* name;
    uint8_t order;
    uint16_t value;
    std::vector<uint16_t> words;
    Bytes expected;
};

class FrameExamples : public ::testing::TestWithParam<FrameExample> {};

TEST_P(FrameExamples, BuildsTheDocumentedBytes) {
    const FrameExample& ex = GetParam();
    EXPECT_EQ(make_frame(ex.order, ex.value, ex.words), ex.expected);
    // A correct header checks to 0 over its 8 bytes: that is how frame starts are found.
    EXPECT_EQ(crc8_update_stream(CRC8_INIT, ex.expected.data(), 8), 0);
}

// The read_block example shows the layout: 0x55, order 184 (0xB8), value 0x1300 little-endian,
// payload length 2 in bytes little-endian, payload CRC 0x57, header CRC 0x07, then the word 0x0100
// as 0x00 0x01.
INSTANTIATE_TEST_SUITE_P(
    Part1_1, FrameExamples,
    ::testing::Values(FrameExample{"search", 5, 0, {}, {0x55, 0x05, 0x00, 0x00, 0x00, 0x00, 0xAA, 0x3C}},
                      FrameExample{"live", 8, 0x00FC, {}, {0x55, 0x08, 0xFC, 0x00, 0x00, 0x00, 0xAA, 0xF1}},
                      FrameExample{"reset", 29, 3, {}, {0x55, 0x1D, 0x03, 0x00, 0x00, 0x00, 0xAA, 0x88}},
                      FrameExample{"read_block",
                                   184,
                                   0x1300,
                                   {0x0100},
                                   {0x55, 0xB8, 0x00, 0x13, 0x02, 0x00, 0x57, 0x07, 0x00, 0x01}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuildFrame, SizesAndLimits) {
    std::vector<uint16_t> words(256, 0x1234);
    // The buffer is sized for the largest payload, 508 words, which makes a 1024-byte frame.
    Bytes out(8 + 2 * 508);
    // 256 words give 8 + 2*256 = 520 bytes, and the length field holds 512 because it counts
    // bytes, not words.
    EXPECT_EQ(build_frame(out.data(), 1, 0, words.data(), 256), 520); // 256 words: 520 bytes
    EXPECT_EQ(get_u16le(out.data() + 4), 512);
    EXPECT_EQ(build_frame(out.data(), 1, 0, nullptr, 0), 8);
    EXPECT_EQ(out[6], 0xAA); // empty payload: payload CRC is the initial value
    // A null payload with a non-zero count, a negative count, and more than 508 words all return
    // -1.
    EXPECT_EQ(build_frame(out.data(), 1, 0, nullptr, 1), -1);
    EXPECT_EQ(build_frame(out.data(), 1, 0, words.data(), -1), -1);
    std::vector<uint16_t> big(509);
    EXPECT_EQ(build_frame(out.data(), 1, 0, big.data(), 509), -1);
}

// ---- parser ------------------------------------------------------------------------------------

// Feeds bytes in pieces of `piece` and runs the parser after each, as exchange_frame does
// on each turn. Returns the first non-zero result, or 0.
struct Feeder {
    // The Exch holds the receive buffer and count; the parser keeps its scan state between calls,
    // so both must live across feeds.
    Exch e{};
    FrameParser parser;
    int feed(const Bytes& bytes, std::size_t piece) {
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            const int n = static_cast<int>(std::min(piece, bytes.size() - at));
            frame_feed(e, bytes.data() + at, n);
            // A frame size or an error code ends the feed; bytes after that point are not
            // delivered.
            if (int r = parse_frame(parser, e); r != PARSE_NEED_MORE) return r;
        }
        return PARSE_NEED_MORE;
    }
};

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Order 8 with 36 words is 8 + 72 = 80 bytes, which is the 80 expected by the parser cases.
Bytes live_reply(uint16_t value = 0) {
    std::vector<uint16_t> words(36);
    for (int i = 0; i < 36; ++i) words[i] = static_cast<uint16_t>(i * 257);
    return make_frame(8, value, words);
}

struct ParseCase {
    const char* name;
    Bytes stream;
    std::size_t piece;
    int expected; // result code, or the frame size
};

class ParserCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParserCases, Result) {
    const ParseCase& c = GetParam();
    Feeder f;
    EXPECT_EQ(f.feed(c.stream, c.piece), c.expected);
}

// The header CRC is computed over the first 7 bytes, so the header qualifies and only its length
// decides the outcome. Length 1016 makes a 1024-byte frame and waits for more; 1018 would make
// 1026 and is too long.
Bytes header_with_length(uint16_t length) {
    Bytes h = {0x55, 0x09, 0x00, 0x00, static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8),
               0xAA};
    h.push_back(crc8_update_stream(CRC8_INIT, h.data(), 7));
    return h;
}

Bytes bad_header_crc() {
    Bytes f = live_reply();
    // Corrupting the header CRC makes the parser skip this frame and find the good reply that
    // follows.
    f[7] ^= 0x01;
    return f;
}

Bytes bad_payload_crc() {
    Bytes f = live_reply();
    // Byte 20 lies inside the payload, which starts at byte 8, so the header still qualifies but
    // the payload CRC does not match.
    f[20] ^= 0x40;
    return f;
}

Bytes prefix(const Bytes& b, std::size_t n) {
    return Bytes(b.begin(), b.begin() + static_cast<long>(n));
}

// The noise holds lone 0x55 bytes and the start of a live header, none of which may be taken as a
// frame start.
const Bytes kNoise = {0x00, 0x55, 0x13, 0x55, 0x55, 0xFF, 0x55, 0x08, 0xFC, 0x00, 0x00, 0x55, 0xAA};

INSTANTIATE_TEST_SUITE_P(
    Part1_1, ParserCases,
    ::testing::Values(ParseCase{"whole_reply", live_reply(), 1000, 80},
                      ParseCase{"byte_by_byte", live_reply(), 1, 80},
                      ParseCase{"three_byte_pieces", live_reply(), 3, 80},
                      ParseCase{"noise_and_lone_0x55_before", concat({kNoise, live_reply()}), 5, 80},
                      ParseCase{"noise_in_one_piece", concat({kNoise, live_reply()}), 1000, 80},
                      ParseCase{"partial_reply_waits", prefix(live_reply(), 40), 7, PARSE_NEED_MORE},
                      ParseCase{"length_1016_waits", header_with_length(1016), 8, PARSE_NEED_MORE},
                      ParseCase{"length_1018_too_long", header_with_length(1018), 8, PARSE_TOO_LONG},
                      ParseCase{"bad_header_crc_skipped", concat({bad_header_crc(), live_reply()}), 4, 80},
                      ParseCase{"bad_payload_crc", bad_payload_crc(), 9, PARSE_BAD_CRC},
                      ParseCase{"empty_payload_reply", make_frame(29, 3), 2, 8},
                      ParseCase{"only_noise", Bytes(300, 0x55), 17, PARSE_NEED_MORE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Parser, FrameIsAtTheFrontAfterNoise) {
    Feeder f;
    const Bytes reply = live_reply(2);
    ASSERT_EQ(f.feed(concat({kNoise, reply}), 6), 80);
    EXPECT_EQ(0, std::memcmp(f.e.rx_buf, reply.data(), reply.size()));
    EXPECT_EQ(frame_value(f.e.rx_buf), 2);
}

// After bytes 0..99 with no qualifying header, only 8 bytes remain, holding the values 92 to 99.
TEST(Parser, KeepsOnlyTheLastEightBytesWhenNoHeaderQualifies) {
    Feeder f;
    Bytes noise(100);
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(f.feed(noise, 100), PARSE_NEED_MORE);
    EXPECT_EQ(f.e.rx_count, 8);
    EXPECT_EQ(f.e.rx_buf[0], 92);
    EXPECT_EQ(f.e.rx_buf[7], 99);
}

TEST(Parser, ReplySplitOverManyFeedsWithHeaderAcrossTheKeptTail) {
    // Noise, then a reply whose header starts inside the last 8 bytes of a feed.
    Feeder f;
    Bytes noise(21, 0x11);
    const Bytes stream = concat({noise, live_reply()});
    // With 21 noise bytes and pieces of 23, the first piece ends two bytes into the reply's
    // header, so the header is completed by the next feed.
    EXPECT_EQ(f.feed(stream, 23), 80);
}

// 508 words make 8 + 1016 = 1024 bytes, the largest frame the parser accepts.
TEST(Parser, ExactlyOneKiloByteFrameIsAccepted) {
    std::vector<uint16_t> words(508, 0xBEEF);
    const Bytes big = make_frame(9, 1, words);
    ASSERT_EQ(big.size(), 1024u);
    Feeder f;
    EXPECT_EQ(f.feed(big, 100), 1024);
}

TEST(Parser, FeedIsCappedAt1024Bytes) {
    Exch e{};
    Bytes lots(2000, 0x00);
    // frame_feed takes only what fits in the 1024-byte buffer and returns that count. Once the
    // buffer is full it takes 0, which Peer::received uses to stop.
    EXPECT_EQ(frame_feed(e, lots.data(), 2000), 1024);
    EXPECT_EQ(e.rx_count, 1024);
    EXPECT_EQ(frame_feed(e, lots.data(), 10), 0);
}

TEST(Parser, DiscardResynchronisesForASecondFrame) {
    // What the simulator does with a stream of requests: frame, discard, next frame.
    Feeder f;
    const Bytes a = make_frame(5, 0, std::vector<uint16_t>(16));
    const Bytes b = make_frame(8, 0xFC);
    frame_feed(f.e, concat({a, b}).data(), static_cast<int>(a.size() + b.size()));
    // Frame a is 8 + 32 = 40 bytes, so the parser reports 40. Discarding those bytes brings b to
    // the front of the buffer.
    ASSERT_EQ(parse_frame(f.parser, f.e), static_cast<int>(a.size()));
    EXPECT_EQ(frame_order(f.e.rx_buf), 5);
    frame_discard(f.parser, f.e, static_cast<int>(a.size()));
    ASSERT_EQ(parse_frame(f.parser, f.e), 8);
    EXPECT_EQ(frame_order(f.e.rx_buf), 8);
    frame_discard(f.parser, f.e, 8);
    EXPECT_EQ(f.e.rx_count, 0);
    EXPECT_EQ(parse_frame(f.parser, f.e), PARSE_NEED_MORE);
}

TEST(Parser, DiscardOneByteAfterTooLongHeaderFindsTheNextFrame) {
    Feeder f;
    const Bytes stream = concat({header_with_length(2000), live_reply()});
    frame_feed(f.e, stream.data(), static_cast<int>(stream.size()));
    ASSERT_EQ(parse_frame(f.parser, f.e), PARSE_TOO_LONG);
    // Dropping the single 0x55 of the too-long header lets the next scan find the reply behind it.
    frame_discard(f.parser, f.e, 1);
    EXPECT_EQ(parse_frame(f.parser, f.e), 80);
}

} // namespace
