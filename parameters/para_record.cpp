/*
 * Holds the global parameter records and the accessors that read or write one field through the
 * field table's byte offsets and widths. Static assertions check at compile time that the table
 * covers the record, that every channel-block A field has a B twin, and that sample entries match
 * the struct layout. para_encode and para_decode turn a record into the unit's word array and
 * back. The remaining helpers convert shown values into stored ones and turn a plausibility reply
 * into a status.
 */
#include "parameters/para_record.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

ParaRecord para_pc{};
ParaRecord para_rd{};
ParaRecord para_min{};
ParaRecord para_max{};
// pt_para_min and pt_para_max stay null until para_take_limits copies para_rd into the matching
// limit record.
ParaRecord* pt_para_min = nullptr;
ParaRecord* pt_para_max = nullptr;

namespace {

// ---- compile-time checks of the field table ----------------------------------------------

// Every byte of the record belongs to exactly one field, and every field starts on a word.
constexpr bool table_tiles_record() {
    // owner counts how many fields claim each byte. A second claim, or a byte no field claims,
    // fails the check, as do odd offsets, odd or zero widths and fields running past PARA_BYTES.
    int owner[PARA_BYTES] = {};
    for (const auto& f : para_fields) {
        if (f.offset % 2 != 0 || f.width % 2 != 0 || f.width == 0) return false;
        if (f.offset + f.width > PARA_BYTES) return false;
        for (int i = 0; i < f.width; ++i)
            if (owner[f.offset + i]++ != 0) return false;
    }
    for (int b : owner)
        if (b != 1) return false;
    return true;
}
static_assert(table_tiles_record(), "field table must cover the 456-byte record exactly once");

// Every channel-A field of the block has its B twin 148 bytes on, of the same shape.
constexpr bool channel_block_twins() {
    for (const auto& a : para_fields) {
        if (a.channel != FieldChannel::A || a.offset < PARA_CHANNEL_BLOCK ||
            a.offset >= PARA_CHANNEL_BLOCK + PARA_B_SHIFT)
            continue;
        // A twin exists only when some field starts exactly at offset + PARA_B_SHIFT. For example,
        // trig1A at 10 pairs with trig1B at 158, as asserted below.
        const int i = para_field_index_at(a.offset + PARA_B_SHIFT);
        if (i < 0) return false;
        const ParaField& b = para_fields[i];
        if (b.channel != FieldChannel::B || b.width != a.width || b.kind != a.kind) return false;
    }
    return true;
}
static_assert(channel_block_twins());

// Looks a field up by name and compares its offset and width. A name missing from the table fails
// the assertion.
constexpr bool field_is(std::string_view name, std::size_t offset, int width) {
    const int i = para_field_index(name);
    return i >= 0 && para_fields[i].offset == offset && para_fields[i].width == width;
}
// The table and the struct must agree; a sample from each kind of field.
static_assert(field_is("powerB", offsetof(ParaRecord, power[1]), 2));
static_assert(field_is("timerA", offsetof(ParaRecord, timer[0]), 2));
static_assert(field_is("normB", offsetof(ParaRecord, chan[1].norm), 2));
static_assert(field_is("trig1A", 10, 2) && field_is("trig1B", 158, 2));
static_assert(field_is("cond_evalA", offsetof(ParaRecord, chan[0].cond_eval), 14));
static_assert(field_is("cond_oscB", offsetof(ParaRecord, chan[1].cond_osc), 6));
static_assert(field_is("reservedA", offsetof(ParaRecord, chan[0].reserved), 2));
static_assert(field_is("reservedB", 212, 2));
static_assert(field_is("teachB[3].high", offsetof(ParaRecord, chan[1].teach[3].high), 4));
static_assert(field_is("iirA.stage[2].a2", offsetof(ParaRecord, chan[0].iir.stage[2].a2), 2));
static_assert(field_is("iirA.use_filtered", 154, 2) && field_is("iirB.use_filtered", 302, 2));
static_assert(field_is("input_sourceB", offsetof(ParaRecord, input_sourceB), 2));
static_assert(field_is("dirt_timeoutB", offsetof(ParaRecord, dirt[1].timeout), 2));
static_assert(field_is("ext_teachB", offsetof(ParaRecord, ext_teach[1]), 2));
static_assert(field_is("cond_out[1]", offsetof(ParaRecord, cond_out[1]), 14));
static_assert(field_is("hold_out[2].off", offsetof(ParaRecord, hold_out[2].off), 2));
static_assert(field_is("anaout_scaling[3].offset", offsetof(ParaRecord, anaout_scaling[3].offset), 4));
static_assert(field_is("prev_samplesB", offsetof(ParaRecord, prev_samples[1]), 2));
static_assert(field_is("cond_autosend", offsetof(ParaRecord, cond_autosend), 6));
static_assert(field_is("cntr_effectB", offsetof(ParaRecord, cntr_effect[1]), 2));
static_assert(field_is("derivB", offsetof(ParaRecord, deriv[1]), 2));
static_assert(field_is("poti_usage", offsetof(ParaRecord, poti_usage), 2));
static_assert(field_is("timer_modeB", offsetof(ParaRecord, timer_mode[1]), 2));

const unsigned char* bytes_of(const ParaRecord& r) {
    return reinterpret_cast<const unsigned char*>(&r);
}
unsigned char* bytes_of(ParaRecord& r) {
    return reinterpret_cast<unsigned char*>(&r);
}

} // namespace

// Copies the current read set into the chosen limit record and sets its pointer. Any other kind
// returns -1 and changes nothing.
int para_take_limits(int kind) {
    if (kind == PARA_LIMITS_LOWER) {
        para_min = para_rd;
        pt_para_min = &para_min;
        return 0;
    }
    if (kind == PARA_LIMITS_UPPER) {
        para_max = para_rd;
        pt_para_max = &para_max;
        return 0;
    }
    return -1;
}

int32_t para_get(const ParaRecord& record, const ParaField& field) {
    const unsigned char* p = bytes_of(record) + field.offset;
    // 32-bit fields are always read as signed. 16-bit fields follow is_signed, so the word 0xFFFF
    // yields -1 or 65535.
    if (field.width == 4) {
        int32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    if (field.is_signed) {
        int16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void para_set(ParaRecord& record, const ParaField& field, int32_t value) {
    unsigned char* p = bytes_of(record) + field.offset;
    if (field.width == 4) {
        std::memcpy(p, &value, sizeof value);
        return;
    }
    // Word fields keep only their low 16 bits: 65535 and -1 both store 0xFFFF.
    const auto low = static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu);
    std::memcpy(p, &low, sizeof low);
}

uint16_t para_word(const ParaRecord& record, int byte_offset) {
    uint16_t w;
    std::memcpy(&w, bytes_of(record) + byte_offset, sizeof w);
    return w;
}

void para_set_word(ParaRecord& record, int byte_offset, uint16_t word) {
    std::memcpy(bytes_of(record) + byte_offset, &word, sizeof word);
}

// Walks the table rather than copying the image so that the words come out the same on a
// host of either byte order: only 32-bit fields need splitting into low and high word.
void para_encode(const ParaRecord& record, uint16_t* words) {
    for (const auto& f : para_fields) {
        // Offsets are even, as the compile-time check demands, so offset/2 is the field's first
        // word index.
        const int w = f.offset / 2;
        if (f.width == 4) {
            const auto v = static_cast<uint32_t>(para_get(record, f));
            words[w] = static_cast<uint16_t>(v & 0xFFFFu);
            // A 32-bit field goes out low word first: 0x00012345 becomes the words 0x2345 and then
            // 0x0001.
            words[w + 1] = static_cast<uint16_t>(v >> 16);
        } else {
            // Word and condition fields copy their words unchanged, in host order.
            for (int i = 0; i < f.width / 2; ++i) words[w + i] = para_word(record, f.offset + 2 * i);
        }
    }
}

void para_decode(const uint16_t* words, ParaRecord& record) {
    for (const auto& f : para_fields) {
        const int w = f.offset / 2;
        if (f.width == 4) {
            // Reassembles the value low word first, the inverse of para_encode.
            const uint32_t v = words[w] | (static_cast<uint32_t>(words[w + 1]) << 16);
            para_set(record, f, static_cast<int32_t>(v));
        } else {
            for (int i = 0; i < f.width / 2; ++i) para_set_word(record, f.offset + 2 * i, words[w + i]);
        }
    }
}

int32_t teach_stored(double shown) {
    // Scales by 65536 and truncates toward zero: 1.5 becomes 98304 and -0.25 becomes -16384. NaN
    // gives 0, and values beyond the int32 range are clamped to its ends.
    const double x = std::trunc(shown * 65536.0);
    if (std::isnan(x)) return 0;
    if (x >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (x <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

// Both keep the low 16 bits, as the unit's field does: the panels' ranges keep the values
// inside the field; whatever comes from elsewhere is stored as the unit would store it.
int16_t scanrate_stored(bool set, int interval_us) {
    if (!set) return 0;
    // For example, 100 us gives 6000, while 1100 us gives 66000, whose low 16 bits are 464.
    return static_cast<int16_t>(static_cast<uint16_t>(60u * static_cast<uint32_t>(interval_us)));
}

int16_t timer_stored(bool on, int time_ms) {
    if (!on) return 0;
    // For example, 40000 ms keeps its low 16 bits and reads back as -25536.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(time_ms)));
}

int plausibility_check(uint16_t reply_value, int transaction_result, char* status_text, std::size_t cap) {
    // A failed transaction is returned as it is, whatever the reply holds. A zero reply on success
    // returns 0. Otherwise the error count is written to status_text when there is one with room,
    // and PARA_PLAUSIBILITY_ERRORS is returned.
    if (reply_value == 0 || transaction_result != 0) return transaction_result;
    if (status_text != nullptr && cap > 0)
        std::snprintf(status_text, cap, "%u plausibility check errors!", static_cast<unsigned>(reply_value));
    return PARA_PLAUSIBILITY_ERRORS;
}
