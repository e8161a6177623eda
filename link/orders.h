#pragma once
// The orders the PC sends to the control unit, the value-field codes that go with them and
// the small payloads that belong to the link itself (search, password, version text, block
// read). Header-only and free of Qt, so that the simulated unit uses the same numbers.
// Every payload is an array of 16-bit words; the frame builder puts each word low byte
// first on the wire.

#include <cstddef>
#include <cstdint>
#include <string_view>

// ---- order numbers -----------------------------------------------------------------------
inline constexpr uint8_t ORD_WRITE_PARA = 1;   // payload: the 228 words of a parameter record
inline constexpr uint8_t ORD_READ_PARA = 2;    // reply: 228 words
inline constexpr uint8_t ORD_STORE_EEPROM = 3; // unit's RAM set into its EEPROM
inline constexpr uint8_t ORD_LOAD_EEPROM = 4;  // unit's EEPROM set into its RAM
inline constexpr uint8_t ORD_SEARCH = 5;     // payload: SEARCH_WORDS zero words; reply value = sensor number
inline constexpr uint8_t ORD_VERSION = 7;    // reply: NUL-terminated text, see version_text
inline constexpr uint8_t ORD_LIVE = 8;       // reply: the 36-word live frame
inline constexpr uint8_t ORD_VIDEO = 9;      // value: block number; reply: 256 words
inline constexpr uint8_t ORD_NORM = 28;      // acquire the norm factor
inline constexpr uint8_t ORD_RESET = 29;     // value: RESET_CHAN_*
inline constexpr uint8_t ORD_AUTOSEND = 30;  // value: AUTOSEND_START
inline constexpr uint8_t ORD_LIMITS = 104;   // value: LIMITS_*; reply: 228 words
inline constexpr uint8_t ORD_PASSWORD = 128; // value: PW_*; payload: password_payload
inline constexpr uint8_t ORD_LIN_ANNOUNCE = 180; // value: block address
inline constexpr uint8_t ORD_LIN_WRITE = 182;    // value: block address; payload: 256 words
inline constexpr uint8_t ORD_READ_BLOCK = 184;   // value: block address; payload: read_block_request
inline constexpr uint8_t ORD_BAUD = 190;         // value: baud index 0..6
inline constexpr uint8_t ORD_HWINFO = 194;       // reply: 256 words

// ---- value fields ------------------------------------------------------------------------
inline constexpr int SEARCH_WORDS = 16;

// Order 8: the run loop asks for a plain live frame; the video loop uses the other three.
inline constexpr uint16_t LIVE_RUN = 0x00FC;
inline constexpr uint16_t LIVE_VIDEO = 3;
inline constexpr uint16_t LIVE_AFTER_VIDEO_A = 84;
inline constexpr uint16_t LIVE_AFTER_VIDEO_B = 168;

inline constexpr int VIDEO_BLOCKS = 12; // order-9 block numbers 0..11

inline constexpr uint16_t RESET_CHAN_A = 1;
inline constexpr uint16_t RESET_CHAN_B = 2;
inline constexpr uint16_t RESET_CHAN_BOTH = 3;

inline constexpr uint16_t AUTOSEND_START = 1;

inline constexpr uint16_t LIMITS_LOWER = 1;
inline constexpr uint16_t LIMITS_UPPER = 2;

inline constexpr uint16_t PW_QUERY = 0;
inline constexpr uint16_t PW_VERIFY = 1;
inline constexpr uint16_t PW_CHANGE = 2;
inline constexpr uint16_t PW_CLEAR = 3;
// Clearing with the master password. The code only has to differ from the four plain codes
// and agree with the unit; 0xA0FF cannot be produced by a small counter or a stray byte.
inline constexpr uint16_t PW_CLEAR_MASTER = 0xA0FF;

// Order-128 reply values. 1000 answers a query with "protection active" and a verify or a
// master clear with "password accepted".
inline constexpr uint16_t PW_REPLY_OK = 1000;
inline constexpr uint16_t PW_REPLY_NO_PROTECTION = 1001;
inline constexpr uint16_t PW_REPLY_WRONG = 1002;
inline constexpr uint16_t PW_REPLY_STORED = 1003;

// Linearisation flash blocks; the first one also holds the two 256-byte descriptions.
inline constexpr uint16_t LIN_BLOCK_FIRST = 0x1300;
inline constexpr uint16_t LIN_BLOCK_LAST = 0x1B00;
inline constexpr uint16_t READ_BLOCK_WORDS = 256;

inline constexpr int BAUD_INDEX_MAX = 6;

// ---- payloads ----------------------------------------------------------------------------
inline constexpr int PASSWORD_FIELD_BYTES = 32;
inline constexpr int PASSWORD_PAYLOAD_WORDS = 32;

// Order 128: two NUL-padded 32-byte strings (bytes 0..31 and 32..63) as 32 words, byte 2i
// in the low half of word i. A text ends at its first NUL; longer texts are cut at 32
// bytes (the password fields hold at most 20 characters).
inline void password_payload(std::string_view first, std::string_view second, uint16_t* words) {
    uint8_t bytes[2 * PASSWORD_FIELD_BYTES] = {};
    auto put = [&bytes](std::string_view text, int at) {
        for (std::size_t i = 0; i < text.size() && i < PASSWORD_FIELD_BYTES && text[i] != '\0'; ++i)
            bytes[at + static_cast<int>(i)] = static_cast<uint8_t>(text[i]);
    };
    put(first, 0);
    put(second, PASSWORD_FIELD_BYTES);
    for (int i = 0; i < PASSWORD_PAYLOAD_WORDS; ++i)
        words[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}

// Order 7: the reply words taken as bytes in order (low byte first), up to the first NUL.
// Writes at most cap − 1 characters and always terminates the text (when cap > 0);
// returns the text's length.
inline int version_text(const uint16_t* words, int word_count, char* text, std::size_t cap) {
    if (text == nullptr || cap == 0) return 0;
    if (words == nullptr) word_count = 0;
    std::size_t n = 0;
    for (int i = 0; i < 2 * word_count && n + 1 < cap; ++i) {
        const uint16_t w = words[i / 2];
        const char c = static_cast<char>(i % 2 == 0 ? (w & 0xFF) : (w >> 8));
        if (c == '\0') break;
        text[n++] = c;
    }
    text[n] = '\0';
    return static_cast<int>(n);
}

// Order 184: the one payload word is the number of words wanted.
inline void read_block_request(uint16_t* words, uint16_t words_wanted = READ_BLOCK_WORDS) {
    words[0] = words_wanted;
}
