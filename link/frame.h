#pragma once
// The sensor link's frame protocol: CRC-8, the frame builder and the
// resumable receive parser. Core code: plain functions over byte buffers, no Qt, no
// runtime layer. The PC side (link/serial_com) and the simulated unit (sim/) share it.
//
// Frame (both directions, multi-byte fields little-endian):
//   0 start 0x55 | 1 order | 2..3 value | 4..5 length (payload bytes) | 6 payload CRC |
//   7 header CRC (over bytes 0..6) | 8.. payload
// CRC-8: reflected 0x31 (0x8C, Dallas/Maxim), initial value 0xAA, no final XOR. Because
// there is no final XOR, the CRC from 0xAA over a correct header including its CRC is 0:
// that is how the receiver finds frame starts.

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr uint8_t FRAME_START = 0x55;
inline constexpr uint8_t CRC8_INIT = 0xAA;
inline constexpr int FRAME_HEADER_SIZE = 8;
inline constexpr int FRAME_MAX_WORDS = 256;   // most words the PC sends (and data_in holds)
inline constexpr int FRAME_RECORD_SIZE = 520; // data_out / data_in: header + 512 bytes
inline constexpr int FRAME_MAX_SIZE = 1024;   // largest frame the receiver accepts
inline constexpr int FRAME_MAX_PAYLOAD = FRAME_MAX_SIZE - FRAME_HEADER_SIZE; // 1016
inline constexpr int RX_BUF_SIZE = 1032; // rx_buf; rx_count never exceeds 1024

// Result codes of the parser (the link's result codes).
inline constexpr int PARSE_NEED_MORE = 0;
inline constexpr int PARSE_TOO_LONG = -1000; // header announced more than 1016 payload bytes
inline constexpr int PARSE_BAD_CRC = -5;     // payload CRC wrong

// ---- CRC-8 -----------------------------------------------------------------------------
// Entry i is the CRC of the single byte i with register 0.
extern const uint8_t crc8_array[256];
inline uint8_t crc8_update_byte(uint8_t crc, uint8_t byte) {
    return crc8_array[crc ^ byte];
}
uint8_t crc8_update_stream(uint8_t crc, const uint8_t* bytes, std::size_t count);

// ---- little-endian fields ----------------------------------------------------------------
inline uint16_t get_u16le(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline void put_u16le(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline uint8_t frame_order(const uint8_t* frame) {
    return frame[1];
}
inline uint16_t frame_value(const uint8_t* frame) {
    return get_u16le(frame + 2);
}
inline uint16_t frame_length(const uint8_t* frame) {
    return get_u16le(frame + 4);
}

// ---- builder -----------------------------------------------------------------------------
// Writes the complete frame (header with both CRCs, then the words little-endian) into
// out, which must hold 8 + 2 × word_count bytes. word_count may be 0..508 (the largest
// frame a receiver accepts; the PC itself sends at most 256 words, which exchange_frame
// checks). Returns the frame size, or -1 for a bad count or a null buffer.
int build_frame(uint8_t* out, uint8_t order, uint16_t value, const uint16_t* words, int word_count);
// Same, returning the bytes (tests, simulator; not for per-frame paths).
std::vector<uint8_t> make_frame(uint8_t order, uint16_t value, const std::vector<uint16_t>& words = {});

// ---- receive accumulator and parser -------------------------------------------------------
// The receive accumulator (`exch`): the frame to send is staged in rx_buf too.
struct Exch {
    uint8_t rx_buf[RX_BUF_SIZE];
    int32_t rx_count;
};
static_assert(sizeof(Exch) == 1036, "exch is 1036 bytes");

// Appends at most FRAME_MAX_SIZE − count bytes (reads are capped so that the count never
// exceeds 1024). Returns the number of bytes taken.
int frame_feed(uint8_t* buf, int32_t& count, const uint8_t* bytes, int n);
inline int frame_feed(Exch& e, const uint8_t* bytes, int n) {
    return frame_feed(e.rx_buf, e.rx_count, bytes, n);
}

// Resumable parser state: whether a header was found in the buffer, and the size it
// announced. Reset it (= FrameParser{}) whenever the buffer is emptied.
struct FrameParser {
    bool header_found = false;
    int expected_size = 0; // length + 8, valid once header_found
};

// One turn of exchange_frame's steps 5.3–5.4 over buf[0..count):
// - no header yet and count >= 8: scan p = 0..count−8 for a 0x55 at which the CRC-8 from
//   0xAA over the 8 bytes p..p+7 is 0. At the first such p the bytes from p on move to
//   the front (count −= p) and the header is found; its length + 8 > 1024 → -1000. No
//   such p: only the last 8 bytes are kept (moved to the front, count := 8).
// - header found and count >= expected size: the frame is complete at buf[0..size);
//   payload CRC from 0xAA compared with byte 6: unequal → -5, equal → the size (> 0).
// Returns PARSE_NEED_MORE (0) when more bytes are needed. After a non-zero result the
// parser state stays as it is (the frame is still at the front of buf); a caller that
// goes on (the simulator) calls frame_discard.
int parse_frame(FrameParser& parser, uint8_t* buf, int32_t& count);
inline int parse_frame(FrameParser& parser, Exch& e) {
    return parse_frame(parser, e.rx_buf, e.rx_count);
}

// Removes the first n bytes (n clipped to count) and resets the parser: after a frame
// or a -5 discard expected_size bytes; after -1000 discard 1 byte to resynchronise.
void frame_discard(FrameParser& parser, uint8_t* buf, int32_t& count, int n);
inline void frame_discard(FrameParser& parser, Exch& e, int n) {
    frame_discard(parser, e.rx_buf, e.rx_count, n);
}
