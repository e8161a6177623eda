/*
 * Holds the command-set table each request is checked against, and the check itself. Each
 * OrderRule gives an order, the exact number of payload words it carries, a predicate for its
 * value field with a text of the allowed values for reports, and an optional payload test.
 * check_request looks the order up and returns the first failure as one line of text.
 */
#include "sim/sim_protocol.h"

#include "link/orders.h"
#include "sim/sim_params.h"

#include <cstdio>

namespace sim {
namespace {

bool zero(uint16_t v) {
    return v == 0;
}
bool live_value(uint16_t v) {
    return v == LIVE_RUN || v == LIVE_VIDEO || v == LIVE_AFTER_VIDEO_A || v == LIVE_AFTER_VIDEO_B;
}
bool video_block(uint16_t v) {
    return v < VIDEO_BLOCKS;
}
bool reset_channels(uint16_t v) {
    return v == RESET_CHAN_A || v == RESET_CHAN_B || v == RESET_CHAN_BOTH;
}
bool autosend_start(uint16_t v) {
    return v == AUTOSEND_START;
}
bool limits_kind(uint16_t v) {
    return v == LIMITS_LOWER || v == LIMITS_UPPER;
}
bool password_function(uint16_t v) {
    // Besides the four named functions, any value of the form 0xA?FF passes, such as 0xA3FF;
    // 0xA3FE and 0xB0FF do not.
    return v == PW_QUERY || v == PW_VERIFY || v == PW_CHANGE || v == PW_CLEAR || (v & 0xF0FF) == 0xA0FF;
}
bool flash_block(uint16_t v) {
    // The low byte must be 0, so only whole-block numbers pass: 0x1350 fails whatever the range
    // bounds are.
    return v >= LIN_BLOCK_FIRST && v <= LIN_BLOCK_LAST && (v & 0xFF) == 0;
}
bool baud_index(uint16_t v) {
    return v <= BAUD_INDEX_MAX;
}

const char* all_zero(const uint16_t* words, int count) {
    for (int i = 0; i < count; ++i)
        if (words[i] != 0) return "search payload not all zero";
    return nullptr;
}
const char* words_wanted(const uint16_t* words, int count) {
    // count is tested before words[0] is read; an empty payload and a request for 0 words both
    // fail with this text.
    if (count < 1 || words[0] < 1 || words[0] > READ_BLOCK_WORDS) return "words wanted not 1..256";
    return nullptr;
}

// clang-format off
constexpr OrderRule kRules[] = {
    {ORD_WRITE_PARA,   PARA_WORDS,             zero,              "0",                   nullptr},
    {ORD_READ_PARA,    0,                      zero,              "0",                   nullptr},
    {ORD_STORE_EEPROM, 0,                      zero,              "0",                   nullptr},
    {ORD_LOAD_EEPROM,  0,                      zero,              "0",                   nullptr},
    {ORD_SEARCH,       SEARCH_WORDS,           zero,              "0",                   all_zero},
    {ORD_VERSION,      0,                      zero,              "0",                   nullptr},
    {ORD_LIVE,         0,                      live_value,        "252, 3, 84 or 168",   nullptr},
    {ORD_VIDEO,        0,                      video_block,       "0..11",               nullptr},
    {ORD_NORM,         0,                      zero,              "0",                   nullptr},
    {ORD_RESET,        0,                      reset_channels,    "1, 2 or 3",           nullptr},
    {ORD_AUTOSEND,     0,                      autosend_start,    "1",                   nullptr},
    {ORD_LIMITS,       0,                      limits_kind,       "1 or 2",              nullptr},
    {ORD_PASSWORD,     PASSWORD_PAYLOAD_WORDS, password_function, "0..3 or 0xA?FF",      nullptr},
    {ORD_LIN_ANNOUNCE, 0,                      flash_block,       "0x1300..0x1B00",      nullptr},
    {ORD_LIN_WRITE,    256,                    flash_block,       "0x1300..0x1B00",      nullptr},
    {ORD_READ_BLOCK,   1,                      flash_block,       "0x1300..0x1B00",      words_wanted},
    {ORD_BAUD,         0,                      baud_index,        "0..6",                nullptr},
    {ORD_HWINFO,       0,                      zero,              "0",                   nullptr},
};
// clang-format on

} // namespace

// Linear search through kRules; the first entry with a matching order wins, and an order without
// an entry gives null.
const OrderRule* order_rule(uint8_t order) {
    for (const OrderRule& r : kRules)
        if (r.order == order) return &r;
    return nullptr;
}

// Tests run in this order and stop at the first failure: unknown order, payload size, value field,
// payload content. The payload test therefore only sees a payload whose size matches the rule;
// ORD_READ_BLOCK with two words fails on its size before its words-wanted test runs.
std::string check_request(uint8_t order, uint16_t value, const uint16_t* words, int count) {
    char text[160];
    const OrderRule* rule = order_rule(order);
    if (rule == nullptr) {
        std::snprintf(text, sizeof text, "order %d is not in the command set", order);
        return text;
    }
    if (count != rule->words) {
        std::snprintf(text, sizeof text, "order %d with %d payload words, expected %d", order, count, rule->words);
        return text;
    }
    if (!rule->value_ok(value)) {
        // The value is shown in decimal and in four hex digits, e.g. "value 4944 (0x1350)".
        std::snprintf(text, sizeof text, "order %d with value %d (0x%04X), expected %s", order, value, value,
                      rule->values);
        return text;
    }
    if (rule->payload_check != nullptr) {
        if (const char* why = rule->payload_check(words, count)) {
            std::snprintf(text, sizeof text, "order %d: %s", order, why);
            return text;
        }
    }
    return {};
}

} // namespace sim
