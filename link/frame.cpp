/*
 * Builds and receives the link's frames: a CRC-8 table generated at compile time, a builder that
 * writes both header CRCs, and a byte accumulator with a resumable parser. frame_feed appends
 * received bytes. parse_frame finds a header and then waits for the whole frame. The caller passes
 * the result size to frame_discard, which drops those bytes and resets the FrameParser for the
 * next frame.
 */
#include "link/frame.h"

#include <array>
#include <cstring>

namespace {
// Each entry is the bitwise reflected CRC of one byte from register 0, shifting right and XORing
// 0x8C whenever the low bit was set.
constexpr std::array<uint8_t, 256> make_crc8_table() {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        uint8_t crc = static_cast<uint8_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint8_t>((crc >> 1) ^ 0x8C) : static_cast<uint8_t>(crc >> 1);
        table[i] = crc;
    }
    return table;
}
constexpr std::array<uint8_t, 256> kCrc8Table = make_crc8_table();
static_assert(kCrc8Table[1] == 0x5E && kCrc8Table[255] == 0x35, "Dallas/Maxim CRC-8 table");
} // namespace

// Spelled out as the plain array the spec names, filled from the generator above.
const uint8_t crc8_array[256] = {
#define R(i) kCrc8Table[i], kCrc8Table[i + 1], kCrc8Table[i + 2], kCrc8Table[i + 3]
#define R16(i) R(i), R(i + 4), R(i + 8), R(i + 12)
    R16(0),   R16(16),  R16(32),  R16(48),  R16(64),  R16(80),  R16(96),  R16(112),
    R16(128), R16(144), R16(160), R16(176), R16(192), R16(208), R16(224), R16(240),
#undef R16
#undef R
};

uint8_t crc8_update_stream(uint8_t crc, const uint8_t* bytes, std::size_t count) {
    // One table lookup per byte; CRC8_INIT must be passed in by the caller.
    for (std::size_t i = 0; i < count; ++i) crc = crc8_array[crc ^ bytes[i]];
    return crc;
}

int build_frame(uint8_t* out, uint8_t order, uint16_t value, const uint16_t* words, int word_count) {
    // FRAME_MAX_PAYLOAD / 2 is 508, so 0..508 words pass; words may be null only for zero words.
    if (out == nullptr || word_count < 0 || word_count > FRAME_MAX_PAYLOAD / 2) return -1;
    if (word_count > 0 && words == nullptr) return -1;
    const int length = 2 * word_count;
    out[0] = FRAME_START;
    out[1] = order;
    put_u16le(out + 2, value);
    put_u16le(out + 4, static_cast<uint16_t>(length));
    for (int i = 0; i < word_count; ++i) put_u16le(out + FRAME_HEADER_SIZE + 2 * i, words[i]);
    // The payload CRC must go into byte 6 before the header CRC, because the header CRC covers
    // bytes 0..6. Byte 7 then holds the CRC of bytes 0..6, and continuing that CRC over byte 7
    // yields table[0], which is 0. The parser relies on that zero.
    out[6] = crc8_update_stream(CRC8_INIT, out + FRAME_HEADER_SIZE, static_cast<std::size_t>(length));
    out[7] = crc8_update_stream(CRC8_INIT, out, 7);
    return FRAME_HEADER_SIZE + length;
}

std::vector<uint8_t> make_frame(uint8_t order, uint16_t value, const std::vector<uint16_t>& words) {
    std::vector<uint8_t> out(FRAME_HEADER_SIZE + 2 * words.size());
    const int n = build_frame(out.data(), order, value, words.data(), static_cast<int>(words.size()));
    // Returns an empty vector when build_frame refuses the count, that is above 508 words.
    if (n < 0) out.clear();
    return out;
}

int frame_feed(uint8_t* buf, int32_t& count, const uint8_t* bytes, int n) {
    // count is kept at 1024 or less: with count 1000 and n 50 only 24 bytes are copied, and at
    // 1024 nothing is taken.
    if (n <= 0 || count >= FRAME_MAX_SIZE) return 0;
    if (n > FRAME_MAX_SIZE - count) n = FRAME_MAX_SIZE - count;
    std::memcpy(buf + count, bytes, static_cast<std::size_t>(n));
    count += n;
    return n;
}

int parse_frame(FrameParser& parser, uint8_t* buf, int32_t& count) {
    if (!parser.header_found) {
        if (count < FRAME_HEADER_SIZE) return PARSE_NEED_MORE;
        int found = -1;
        // A start byte is accepted only if the CRC over its 8 header bytes, including byte 7,
        // comes out 0.
        for (int p = 0; p <= count - FRAME_HEADER_SIZE; ++p) {
            if (buf[p] == FRAME_START && crc8_update_stream(CRC8_INIT, buf + p, FRAME_HEADER_SIZE) == 0) {
                found = p;
                break;
            }
        }
        if (found < 0) {
            // With no header found, the last 8 bytes are moved to the front, so a header whose
            // first bytes arrived in that tail can still be completed. With count 20, bytes 12..19
            // become 0..7.
            std::memmove(buf, buf + count - FRAME_HEADER_SIZE, FRAME_HEADER_SIZE);
            count = FRAME_HEADER_SIZE;
            return PARSE_NEED_MORE;
        }
        if (found > 0) {
            std::memmove(buf, buf + found, static_cast<std::size_t>(count - found));
            count -= found;
        }
        // The length comes from the realigned header at buf[0]. Above 1016 the parser returns
        // -1000 with header_found still false.
        parser.expected_size = frame_length(buf) + FRAME_HEADER_SIZE;
        if (parser.expected_size > FRAME_MAX_SIZE) return PARSE_TOO_LONG;
        parser.header_found = true;
    }
    if (count < parser.expected_size) return PARSE_NEED_MORE;
    const int length = parser.expected_size - FRAME_HEADER_SIZE;
    // Byte 6 holds the payload's CRC; on success the frame stays at the front of buf until
    // frame_discard removes it.
    if (crc8_update_stream(CRC8_INIT, buf + FRAME_HEADER_SIZE, static_cast<std::size_t>(length)) != buf[6])
        return PARSE_BAD_CRC;
    return parser.expected_size;
}

void frame_discard(FrameParser& parser, uint8_t* buf, int32_t& count, int n) {
    if (n > count) n = count;
    if (n > 0) {
        std::memmove(buf, buf + n, static_cast<std::size_t>(count - n));
        count -= n;
    }
    // Clipping n to count means a discard larger than the buffer simply empties it.
    parser = FrameParser{};
}
