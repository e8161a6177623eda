#pragma once
// The control unit's parameter set: one 456-byte record covering channel A, channel B and
// the common settings, the field table that describes it, the four global copies and the
// conversions between stored and shown values. Core code: no Qt, no runtime layer.
//
// ParaRecord mirrors the unit's byte image field by field (native integers; the link
// codec below produces the little-endian words). Channel fields 8..155 live in
// ParaChannel, channel B's copy 148 bytes after A's; the few channel fields outside that
// block are pairs indexed 0 = A, 1 = B.
//
// para_fields lists every field once, in the order the parameter file writes them (A
// block, B input source, B block, common settings), followed by the reserved words that
// the file leaves out. The table tiles the record without gaps or overlaps (checked at
// compile time); the link codec, the parameter file and the limit items all walk it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr int PARA_BYTES = 456;
inline constexpr int PARA_WORDS = 228;
inline constexpr int PARA_CHANNEL_BLOCK = 8; // byte offset of channel A's block
inline constexpr int PARA_B_SHIFT = 148;     // channel B's block follows channel A's
inline constexpr int EVENT_COND_WORDS = 3;   // event_condition
inline constexpr int COND_WORDS = 7;         // condition_words
inline constexpr int TEACH_SETS = 4;
inline constexpr int IIR_STAGES = 3;
inline constexpr int OUTPUTS = 3;
inline constexpr int ANAOUT_SCALINGS = 4;

// Teach set: reference and tolerances, 16.16 fixed point.
struct TeachSet {
    int32_t ref;
    int32_t low;
    int32_t high;
};

struct IirStage {
    int16_t a2, a1, b0, b1, b2;
};

struct IirFilter {
    int16_t initial_gain;
    IirStage stage[IIR_STAGES];
    int16_t final_shift;
    int16_t use_filtered; // bool
};

// Bytes 8..155 of the record (channel A) and 156..303 (channel B).
struct ParaChannel {
    int16_t norm; // bool
    int16_t trig1;
    int16_t trig1_hyst;
    int16_t trig2;
    int16_t trig2_hyst;
    uint16_t cond_evalbegin[EVENT_COND_WORDS];
    uint16_t cond_counter[EVENT_COND_WORDS];
    uint16_t cond_timer[EVENT_COND_WORDS];
    uint16_t cond_osc[EVENT_COND_WORDS];
    uint16_t cond_eval[COND_WORDS];
    int16_t evalmode;
    int16_t average;
    int16_t osc_skip;
    int16_t osc_pretrig;
    uint16_t reserved;
    int16_t linear; // bool
    int16_t eval_select;
    int16_t eval_switch;
    TeachSet teach[TEACH_SETS];
    IirFilter iir;
};

struct DirtAccu {
    int16_t level;
    int16_t timeout;
};

// The unit stores OFF before ON.
struct HoldTimes {
    int16_t off;
    int16_t on;
};

struct AnaoutScaling {
    int16_t gain;
    int16_t shift;
    int32_t offset;
};

struct ParaRecord {
    int16_t power[2];
    int16_t timer[2]; // ms, 0 = off
    ParaChannel chan[2];
    int16_t scanrate; // 60 × interval in µs, 0 = maximum rate
    int16_t input_sourceB;
    int16_t norm_timebase;
    int16_t dirt_output; // bool
    DirtAccu dirt[2];
    int16_t ext_teach[2];
    uint16_t cond_out[OUTPUTS][COND_WORDS];
    uint16_t cond_norm[COND_WORDS];
    HoldTimes hold_out[OUTPUTS];
    int16_t anaout_source;
    int16_t anaout_switch;
    AnaoutScaling anaout_scaling[ANAOUT_SCALINGS];
    int16_t prev_samples[2];
    uint16_t cond_autosend[EVENT_COND_WORDS];
    int16_t cntr_effect[2];
    int16_t deriv[2]; // bool
    int16_t poti_usage;
    uint16_t reserved448;
    int16_t timer_mode[2]; // bool
    uint16_t reserved454;
};
using para_record = ParaRecord;

static_assert(sizeof(ParaChannel) == PARA_B_SHIFT);
static_assert(sizeof(ParaRecord) == PARA_BYTES);
static_assert(offsetof(ParaRecord, chan) == PARA_CHANNEL_BLOCK);
static_assert(offsetof(ParaRecord, scanrate) == 304);
static_assert(offsetof(ParaRecord, cond_out) == 324);
static_assert(offsetof(ParaRecord, hold_out) == 380);
static_assert(offsetof(ParaRecord, anaout_scaling) == 396);
static_assert(offsetof(ParaRecord, cond_autosend) == 432);
static_assert(offsetof(ParaRecord, deriv) == 442);
static_assert(offsetof(ParaRecord, timer_mode) == 450);
static_assert(offsetof(ParaRecord, reserved454) == 454);

// ---- field table -------------------------------------------------------------------------

enum class FieldChannel : uint8_t { A, B, Common };

// How a field appears in the parameter file.
enum class ItemKind : uint8_t {
    None,              // not in the file (reserved words)
    Value,             // integer item `item`
    ValueLimits,       // integer item, then "Max. value" and "Min. value" when limit copies are given
    ValueLimitsOption, // as ValueLimits, then the timer's "Option" text
    ValueModes,        // integer item, then the 22 evaluation-mode names
    Boolean,           // item `item` as "True" / "False"
    Condition,         // bit by bit; cond_kind selects the bits
};

struct ParaField {
    char name[32];    // e.g. "trig1_hystB", "teachA[2].low", "hold_out[0].on"
    char section[48]; // file section; fields sharing a section follow each other
    char item[40];    // the field's item tag; empty for conditions and reserved words
    uint16_t offset;  // byte offset in the record
    uint8_t width;    // bytes: 2, 4, or 6 / 14 for conditions
    bool is_signed;
    FieldChannel channel;
    ItemKind kind;
    int8_t cond_kind; // bit list of a condition section (0, 6, 7, 8); -1 for other fields
};

namespace para_detail {

// One line of the field description. Names and texts may hold {c} (the field's channel
// letter), {o} (the other channel's letter) and {n} (the output that the channel's
// panel switches: 0 for A, 1 for B).
struct FieldPattern {
    const char* name;
    const char* section;
    const char* item;
    uint16_t offset_a;
    uint16_t offset_b;
    uint8_t width;
    ItemKind kind;
    int8_t cond_kind = -1;
    bool common = false; // common field that the file groups with a channel
};

constexpr uint16_t twin(uint16_t a) {
    return static_cast<uint16_t>(a + PARA_B_SHIFT);
}

constexpr FieldPattern val(const char* n, const char* s, uint16_t a, uint16_t b, ItemKind k,
                           uint8_t width = 2) {
    return {n, s, "Value", a, b, width, k};
}
constexpr FieldPattern item(const char* n, const char* s, const char* tag, uint16_t a, uint16_t b, ItemKind k,
                            uint8_t width = 2) {
    return {n, s, tag, a, b, width, k};
}
constexpr FieldPattern cond(const char* n, const char* s, uint16_t a, uint16_t b, int kind,
                            bool common = false) {
    const uint8_t width = kind == 0 || kind == 8 ? 2 * EVENT_COND_WORDS : 2 * COND_WORDS;
    return {n, s, "", a, b, width, ItemKind::Condition, static_cast<int8_t>(kind), common};
}

constexpr ItemKind V = ItemKind::Value;
constexpr ItemKind VL = ItemKind::ValueLimits;
constexpr ItemKind B = ItemKind::Boolean;

// The channel part of the file, written once for A and once for B.
inline constexpr FieldPattern channel_patterns[] = {
    val("power{c}", "Chan{c} Power", 0, 2, VL),
    val("trig1{c}", "Chan{c} Trigger 1", 10, twin(10), VL),
    val("trig1_hyst{c}", "Chan{c} Trigger 1 hysteresis", 12, twin(12), VL),
    val("trig2{c}", "Chan{c} Trigger 2", 14, twin(14), VL),
    val("trig2_hyst{c}", "Chan{c} Trigger 2 hysteresis", 16, twin(16), VL),
    val("timer{c}", "Chan{c} Timer", 4, 6, ItemKind::ValueLimitsOption),
    cond("cond_timer{c}", "Chan{c} Timer condition", 30, twin(30), 0),
    item("timer_mode{c}", "Chan{c} Timer Mode", "Run Timer without retriggering", 450, 452, B),
    cond("cond_counter{c}", "Chan{c} Counter condition", 24, twin(24), 8),
    val("norm{c}", "Chan{c} Normalisation", 8, twin(8), B),
    cond("cond_out[{n}]", "Output {n} condition", 324, 338, 7, true),
    {"hold_out[{n}].on", "Output {n} min. ON holdtime", "Value", 382, 386, 2, VL, -1, true},
    {"hold_out[{n}].off", "Output {n} min. OFF holdtime", "Value", 380, 384, 2, VL, -1, true},
    cond("cond_evalbegin{c}", "Chan{c} Eval begin./Reset condition", 18, twin(18), 0),
    cond("cond_eval{c}", "Chan{c} Evaluation condition", 42, twin(42), 6),
    val("evalmode{c}", "Chan{c} Evaluation mode", 56, twin(56), ItemKind::ValueModes),
    val("eval_select{c}", "Chan{c} Evaluation setting select", 68, twin(68), VL),
    val("eval_switch{c}", "Chan{c} Evaluation setting switch", 70, twin(70), V),
    val("teach{c}[0].ref", "Chan{c} Reference 0", 72, twin(72), VL, 4),
    val("teach{c}[0].low", "Chan{c} Low tolerance 0", 76, twin(76), VL, 4),
    val("teach{c}[0].high", "Chan{c} High tolerance 0", 80, twin(80), VL, 4),
    val("teach{c}[1].ref", "Chan{c} Reference 1", 84, twin(84), VL, 4),
    val("teach{c}[1].low", "Chan{c} Low tolerance 1", 88, twin(88), VL, 4),
    val("teach{c}[1].high", "Chan{c} High tolerance 1", 92, twin(92), VL, 4),
    val("teach{c}[2].ref", "Chan{c} Reference 2", 96, twin(96), VL, 4),
    val("teach{c}[2].low", "Chan{c} Low tolerance 2", 100, twin(100), VL, 4),
    val("teach{c}[2].high", "Chan{c} High tolerance 2", 104, twin(104), VL, 4),
    val("teach{c}[3].ref", "Chan{c} Reference 3", 108, twin(108), VL, 4),
    val("teach{c}[3].low", "Chan{c} Low tolerance 3", 112, twin(112), VL, 4),
    val("teach{c}[3].high", "Chan{c} High tolerance 3", 116, twin(116), VL, 4),
    val("average{c}", "Chan{c} averaging", 58, twin(58), V),
    val("linear{c}", "Chan{c} linearisation", 66, twin(66), B),
    cond("cond_osc{c}", "Chan{c} Oscillograph record cond.", 36, twin(36), 8),
    val("osc_skip{c}", "Chan{c} Oscillograph skip count", 60, twin(60), VL),
    val("osc_pretrig{c}", "Chan{c} Oscillograph pretrigger", 62, twin(62), VL),
    // The file names a1 before a2, although the record holds a2 first.
    item("iir{c}.initial_gain", "Chan{c} IIR Filter", "Initial gain", 120, twin(120), V),
    item("iir{c}.stage[0].a1", "Chan{c} IIR Filter", "Stage 0: coeff. a1", 124, twin(124), V),
    item("iir{c}.stage[0].a2", "Chan{c} IIR Filter", "Stage 0: coeff. a2", 122, twin(122), V),
    item("iir{c}.stage[0].b0", "Chan{c} IIR Filter", "Stage 0: coeff. b0", 126, twin(126), V),
    item("iir{c}.stage[0].b1", "Chan{c} IIR Filter", "Stage 0: coeff. b1", 128, twin(128), V),
    item("iir{c}.stage[0].b2", "Chan{c} IIR Filter", "Stage 0: coeff. b2", 130, twin(130), V),
    item("iir{c}.stage[1].a1", "Chan{c} IIR Filter", "Stage 1: coeff. a1", 134, twin(134), V),
    item("iir{c}.stage[1].a2", "Chan{c} IIR Filter", "Stage 1: coeff. a2", 132, twin(132), V),
    item("iir{c}.stage[1].b0", "Chan{c} IIR Filter", "Stage 1: coeff. b0", 136, twin(136), V),
    item("iir{c}.stage[1].b1", "Chan{c} IIR Filter", "Stage 1: coeff. b1", 138, twin(138), V),
    item("iir{c}.stage[1].b2", "Chan{c} IIR Filter", "Stage 1: coeff. b2", 140, twin(140), V),
    item("iir{c}.stage[2].a1", "Chan{c} IIR Filter", "Stage 2: coeff. a1", 144, twin(144), V),
    item("iir{c}.stage[2].a2", "Chan{c} IIR Filter", "Stage 2: coeff. a2", 142, twin(142), V),
    item("iir{c}.stage[2].b0", "Chan{c} IIR Filter", "Stage 2: coeff. b0", 146, twin(146), V),
    item("iir{c}.stage[2].b1", "Chan{c} IIR Filter", "Stage 2: coeff. b1", 148, twin(148), V),
    item("iir{c}.stage[2].b2", "Chan{c} IIR Filter", "Stage 2: coeff. b2", 150, twin(150), V),
    item("iir{c}.final_shift", "Chan{c} IIR Filter", "Final shift value", 152, twin(152), V),
    item("iir{c}.use_filtered", "Chan{c} IIR Filter", "Use filtered value instead of value", 154, twin(154),
         B),
    val("ext_teach{c}", "Chan{c} External teach mode", 320, 322, VL),
    val("dirt_level{c}", "Chan{c} Dirt accumulation upper level", 312, 316, VL),
    val("dirt_timeout{c}", "Chan{c} Dirt accumulation timeout", 314, 318, VL),
    val("prev_samples{c}", "Chan{c} Include prev. samples at reset", 428, 430, VL),
    item("deriv{c}", "Chan{c} Derivation", "Use derivation value instead of value", 442, 444, B),
    val("cntr_effect{c}", "Chan{c} Counter effect on Chan{o} Counter", 438, 440, VL),
};

// Channel B's input source sits between the two channel parts of the file.
inline constexpr FieldPattern input_source_pattern = val("input_sourceB", "ChanB Input source", 306, 306, VL);

// Common settings, after channel B. The µ of the scan-rate section is the single byte
// 0xB5 of the Western code page, as the files have always been written.
inline constexpr FieldPattern common_patterns[] = {
    val("scanrate", "Scanrate (\xB5s)", 304, 304, VL),
    val("norm_timebase", "Normalisation timebase (s)", 308, 308, VL),
    cond("cond_norm", "Normalisation condition", 366, 366, 6),
    val("anaout_source", "Analog output source", 392, 392, VL),
    val("anaout_switch", "Analog output switch", 394, 394, V),
    item("anaout_scaling[0].gain", "Analog output scaling 0", "Gain", 396, 396, V),
    item("anaout_scaling[0].shift", "Analog output scaling 0", "Shift", 398, 398, V),
    item("anaout_scaling[0].offset", "Analog output scaling 0", "Offset", 400, 400, V, 4),
    item("anaout_scaling[1].gain", "Analog output scaling 1", "Gain", 404, 404, V),
    item("anaout_scaling[1].shift", "Analog output scaling 1", "Shift", 406, 406, V),
    item("anaout_scaling[1].offset", "Analog output scaling 1", "Offset", 408, 408, V, 4),
    item("anaout_scaling[2].gain", "Analog output scaling 2", "Gain", 412, 412, V),
    item("anaout_scaling[2].shift", "Analog output scaling 2", "Shift", 414, 414, V),
    item("anaout_scaling[2].offset", "Analog output scaling 2", "Offset", 416, 416, V, 4),
    item("anaout_scaling[3].gain", "Analog output scaling 3", "Gain", 420, 420, V),
    item("anaout_scaling[3].shift", "Analog output scaling 3", "Shift", 422, 422, V),
    item("anaout_scaling[3].offset", "Analog output scaling 3", "Offset", 424, 424, V, 4),
    cond("cond_autosend", "Autosend condition", 432, 432, 8),
    val("dirt_output", "Dirt accumulation output", 310, 310, B),
    cond("cond_out[2]", "Output 2 condition", 352, 352, 7),
    val("hold_out[2].on", "Output 2 min. ON holdtime", 390, 390, VL),
    val("hold_out[2].off", "Output 2 min. OFF holdtime", 388, 388, VL),
    val("poti_usage", "Usage of Potentiometer", 446, 446, VL),
};

// Reserved words: carried unchanged, never in the file.
inline constexpr FieldPattern reserved_channel_pattern = {"reserved{c}", "", "", 64, twin(64), 2,
                                                          ItemKind::None};
inline constexpr FieldPattern reserved_common_patterns[] = {
    {"reserved448", "", "", 448, 448, 2, ItemKind::None},
    {"reserved454", "", "", 454, 454, 2, ItemKind::None},
};

template <std::size_t N> constexpr void expand(char (&dst)[N], const char* pattern, int channel) {
    std::size_t o = 0;
    for (const char* p = pattern; *p != '\0' && o + 1 < N; ++p) {
        if (p[0] == '{' && p[1] != '\0' && p[2] == '}') {
            char c = p[1];
            if (c == 'c')
                dst[o++] = channel == 1 ? 'B' : 'A';
            else if (c == 'o')
                dst[o++] = channel == 1 ? 'A' : 'B';
            else if (c == 'n')
                dst[o++] = channel == 1 ? '1' : '0';
            p += 2;
            continue;
        }
        dst[o++] = *p;
    }
    dst[o] = '\0';
}

// channel: 0 = A, 1 = B, -1 = common.
constexpr ParaField make_field(const FieldPattern& p, int channel) {
    ParaField f{};
    expand(f.name, p.name, channel);
    expand(f.section, p.section, channel);
    expand(f.item, p.item, channel);
    f.offset = channel == 1 ? p.offset_b : p.offset_a;
    f.width = p.width;
    f.is_signed = p.kind != ItemKind::Condition && p.kind != ItemKind::None;
    f.channel = channel < 0 || p.common ? FieldChannel::Common
                : channel == 1          ? FieldChannel::B
                                        : FieldChannel::A;
    f.kind = p.kind;
    f.cond_kind = p.cond_kind;
    return f;
}

// Writes the table into out[0..cap) (cap 0 only counts); returns the count. Kept free of
// pointer tests, which some compilers cannot evaluate at compile time under sanitizers.
constexpr int build_para_fields(ParaField* out, int cap) {
    int n = 0;
    auto add = [&](const FieldPattern& p, int channel) {
        if (n < cap) out[n] = make_field(p, channel);
        ++n;
    };
    for (const auto& p : channel_patterns) add(p, 0);
    add(input_source_pattern, 1);
    for (const auto& p : channel_patterns) add(p, 1);
    for (const auto& p : common_patterns) add(p, -1);
    add(reserved_channel_pattern, 0);
    add(reserved_channel_pattern, 1);
    for (const auto& p : reserved_common_patterns) add(p, -1);
    return n;
}

template <int N> constexpr std::array<ParaField, N> make_para_fields() {
    std::array<ParaField, N> a{};
    build_para_fields(a.data(), N);
    return a;
}

} // namespace para_detail

inline constexpr int PARA_FIELD_COUNT = para_detail::build_para_fields(nullptr, 0);
inline constexpr std::array<ParaField, PARA_FIELD_COUNT> para_fields =
    para_detail::make_para_fields<PARA_FIELD_COUNT>();

// Index into para_fields of the field of that name, or -1.
constexpr int para_field_index(std::string_view name) {
    for (int i = 0; i < PARA_FIELD_COUNT; ++i)
        if (name == para_fields[i].name) return i;
    return -1;
}

// Index of the field that starts at that byte offset, or -1.
constexpr int para_field_index_at(int offset) {
    for (int i = 0; i < PARA_FIELD_COUNT; ++i)
        if (para_fields[i].offset == offset) return i;
    return -1;
}

// The field of that name, or null.
constexpr const ParaField* para_field(std::string_view name) {
    const int i = para_field_index(name);
    return i < 0 ? nullptr : &para_fields[i];
}

// ---- global copies -----------------------------------------------------------------------
// para_pc: the set as edited on the PC. para_rd: every read from the unit or a file lands
// here first. para_min / para_max: the unit's limits; pt_para_min / pt_para_max stay null
// until the corresponding limit read has succeeded, and are never reset.
extern ParaRecord para_pc;
extern ParaRecord para_rd;
extern ParaRecord para_min;
extern ParaRecord para_max;
extern ParaRecord* pt_para_min;
extern ParaRecord* pt_para_max;

// Order-104 value of each limit copy.
inline constexpr int PARA_LIMITS_LOWER = 1;
inline constexpr int PARA_LIMITS_UPPER = 2;

// Copies para_rd into para_min (PARA_LIMITS_LOWER) or para_max (PARA_LIMITS_UPPER) and sets
// its pointer. Returns 0, or -1 for any other kind (nothing changes).
int para_take_limits(int kind);

// ---- field access ------------------------------------------------------------------------
// Value of a 16- or 32-bit field, sign-extended when the field is signed. Not for
// conditions (use para_word).
int32_t para_get(const ParaRecord& record, const ParaField& field);
// Stores a value into a 16- or 32-bit field; 16-bit fields keep the low 16 bits.
void para_set(ParaRecord& record, const ParaField& field, int32_t value);
// Word at an even byte offset 0..454 (any field, condition words included).
uint16_t para_word(const ParaRecord& record, int byte_offset);
void para_set_word(ParaRecord& record, int byte_offset, uint16_t word);

// ---- link codec --------------------------------------------------------------------------
// The record as the 228 payload words of orders 1, 2 and 104: word i holds bytes 2i, 2i+1
// of the unit's little-endian image; 32-bit fields low word first. Every word, the reserved
// ones included, goes through unchanged.
void para_encode(const ParaRecord& record, uint16_t* words);
void para_decode(const uint16_t* words, ParaRecord& record);

// ---- conversions between stored and shown values ----------------------------------------
// Teach values are 16.16 fixed point.
inline double teach_shown(int32_t stored) {
    return stored / 65536.0;
}
// Truncates toward zero; values beyond the 32-bit range saturate, NaN gives 0.
int32_t teach_stored(double shown);

// Scan interval in µs for a stored scan rate (integer division); 0 means maximum rate.
inline int scanrate_shown(int16_t stored) {
    return stored / 60;
}
// The stored scan rate: 60 × interval when the rate is set, 0 at maximum rate. The product
// is kept in the 16-bit field (its low 16 bits); intervals up to SCANRATE_MAX_US read back.
int16_t scanrate_stored(bool set, int interval_us);
inline constexpr int SCANRATE_MAX_US = 32767 / 60;

// The stored timer: the time in ms when the timer is on, 0 when it is off, kept in the
// 16-bit field (its low 16 bits).
int16_t timer_stored(bool on, int time_ms);

// ---- plausibility ------------------------------------------------------------------------
inline constexpr int PARA_PLAUSIBILITY_ERRORS = -14;

// After a parameter transaction: reply_value is the value field of the unit's reply (the
// number of plausibility errors it found). When it is non-zero and the transaction
// succeeded (result 0), status_text (capacity cap) becomes e.g. "3 plausibility check
// errors!" and the result is -14; otherwise the transaction's own result is returned and
// the text is left alone.
int plausibility_check(uint16_t reply_value, int transaction_result, char* status_text, std::size_t cap);
