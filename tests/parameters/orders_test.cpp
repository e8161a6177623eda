/*
 * Checks how the order helpers lay out bytes. password_payload packs two texts into fixed,
 * NUL-padded 32-byte fields, two bytes per word with the low byte first. version_text unpacks the
 * same byte order into a C string, bounded by the word count, the buffer and the first NUL.
 * payload_bytes and words_of convert between words and bytes in each direction for the checks.
 */
#include "link/orders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Flattens the payload low byte first, so the word 'a' | ('b' << 8) becomes "ab" and the expected
// strings can be written in reading order.
std::string payload_bytes(const uint16_t* words) {
    std::string s;
    for (int i = 0; i < PASSWORD_PAYLOAD_WORDS; ++i) {
        s += static_cast<char>(words[i] & 0xFF);
        s += static_cast<char>(words[i] >> 8);
    }
    return s;
}

TEST(PasswordPayload, TwoNulPaddedFieldsInByteOrder) {
    uint16_t w[PASSWORD_PAYLOAD_WORDS];
    // "abc" fills word 0 with 'a' and 'b' and the low byte of word 1 with 'c'; the second field
    // starts at word 16, byte 32, after 29 NUL bytes of padding.
    password_payload("abc", "secret", w);
    EXPECT_EQ(w[0], 'a' | ('b' << 8));
    EXPECT_EQ(w[1], 'c');
    EXPECT_EQ(w[16], 's' | ('e' << 8));
    const std::string bytes = payload_bytes(w);
    EXPECT_EQ(bytes, std::string("abc") + std::string(29, '\0') + "secret" + std::string(26, '\0'));

    password_payload("", "", w);
    EXPECT_EQ(payload_bytes(w), std::string(64, '\0'));
}

TEST(PasswordPayload, LongTextsAreCutAtTheirField) {
    uint16_t w[PASSWORD_PAYLOAD_WORDS];
    const std::string first(40, 'x');
    // The 40 'x' are cut to the 32 bytes of the first field, so "n" still starts the second field
    // at byte 32.
    password_payload(first, "n", w);
    const std::string bytes = payload_bytes(w);
    EXPECT_EQ(bytes.substr(0, 32), std::string(32, 'x'));
    EXPECT_EQ(bytes.substr(32), "n" + std::string(31, '\0'));
    // A text ends at its NUL even inside a longer view.
    password_payload(std::string_view("ab\0cd", 5), "", w);
    EXPECT_EQ(w[1], 0);
}

// Inverse of payload_bytes: byte i goes to word i / 2, low byte when i is even; an odd byte count
// leaves the high byte of the last word zero.
std::vector<uint16_t> words_of(const std::string& bytes) {
    std::vector<uint16_t> w((bytes.size() + 1) / 2, 0);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        w[i / 2] |= static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) << (i % 2 ? 8 : 0));
    return w;
}

TEST(VersionText, BytesInOrderUpToNul) {
    char text[128];
    // 21 bytes give 11 words; the result 16 is the length before the NUL, and "junk" after it is
    // not copied.
    auto w = words_of(std::string("R-OPT-MOD7 V4.05\0junk", 21));
    EXPECT_EQ(version_text(w.data(), static_cast<int>(w.size()), text, sizeof text), 16);
    EXPECT_STREQ(text, "R-OPT-MOD7 V4.05");

    // Odd length: the NUL sits in the high byte of the last word.
    w = words_of(std::string("V4.1\0", 5) + "Z");
    version_text(w.data(), static_cast<int>(w.size()), text, sizeof text);
    EXPECT_STREQ(text, "V4.1");
}

TEST(VersionText, BoundedByWordsAndCapacity) {
    char text[8];
    auto w = words_of("ABCDEFGHIJKL"); // no NUL at all
    // Two words give four characters; with all six words the 8-byte buffer caps the text at 7
    // characters plus its terminator, and zero words give an empty string and 0.
    EXPECT_EQ(version_text(w.data(), 2, text, sizeof text), 4);
    EXPECT_STREQ(text, "ABCD");
    EXPECT_EQ(version_text(w.data(), static_cast<int>(w.size()), text, sizeof text), 7);
    EXPECT_STREQ(text, "ABCDEFG");
    EXPECT_EQ(version_text(w.data(), 0, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
}

} // namespace
