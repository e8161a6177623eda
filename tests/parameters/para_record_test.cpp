/*
 * Checks the parameter record layer against fixed expectations. The para_fields table names each
 * field of the unit's parameter block with its byte offset, width, channel, file section, item tag
 * and kind. para_decode and para_encode convert between a PARA_WORDS array of 16-bit words and a
 * ParaRecord, and para_get, para_set, para_word and para_set_word give access to a record by table
 * entry or by offset. The file also checks the teach, scan-rate and timer conversions,
 * plausibility_check's status text, and para_take_limits, which copies para_rd into para_min or
 * para_max. Offsets are in bytes, so a field's first word is words[offset / 2], and 32-bit fields
 * keep their low word first.
 */
#include "parameters/para_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// One expected row of para_fields, looked up by name. offset is in bytes from the start of the
// record, and width is in bytes: 2 for one word, 4 for a 32-bit value, 6 or 14 for condition
// blocks. An empty section with ItemKind::None marks a reserved word that no file section carries.
struct FieldCase {
    const char* name;
    int offset;
    int width;
    FieldChannel channel;
    const char* section;
    ItemKind kind;
};

// A and B twins side by side, the fields outside the channel block with both offsets, and
// the common fields whose file section sits in a channel's part of the file.
const FieldCase field_cases[] = {
    {"powerA", 0, 2, FieldChannel::A, "ChanA Power", ItemKind::ValueLimits},
    {"powerB", 2, 2, FieldChannel::B, "ChanB Power", ItemKind::ValueLimits},
    {"timerA", 4, 2, FieldChannel::A, "ChanA Timer", ItemKind::ValueLimitsOption},
    {"timerB", 6, 2, FieldChannel::B, "ChanB Timer", ItemKind::ValueLimitsOption},
    {"normA", 8, 2, FieldChannel::A, "ChanA Normalisation", ItemKind::Boolean},
    {"normB", 156, 2, FieldChannel::B, "ChanB Normalisation", ItemKind::Boolean},
    {"trig1A", 10, 2, FieldChannel::A, "ChanA Trigger 1", ItemKind::ValueLimits},
    {"trig1B", 158, 2, FieldChannel::B, "ChanB Trigger 1", ItemKind::ValueLimits},
    {"trig2_hystB", 164, 2, FieldChannel::B, "ChanB Trigger 2 hysteresis", ItemKind::ValueLimits},
    {"cond_evalbeginA", 18, 6, FieldChannel::A, "ChanA Eval begin./Reset condition", ItemKind::Condition},
    {"cond_counterB", 172, 6, FieldChannel::B, "ChanB Counter condition", ItemKind::Condition},
    {"cond_timerB", 178, 6, FieldChannel::B, "ChanB Timer condition", ItemKind::Condition},
    {"cond_oscA", 36, 6, FieldChannel::A, "ChanA Oscillograph record cond.", ItemKind::Condition},
    {"cond_evalA", 42, 14, FieldChannel::A, "ChanA Evaluation condition", ItemKind::Condition},
    {"cond_evalB", 190, 14, FieldChannel::B, "ChanB Evaluation condition", ItemKind::Condition},
    {"evalmodeB", 204, 2, FieldChannel::B, "ChanB Evaluation mode", ItemKind::ValueModes},
    {"averageA", 58, 2, FieldChannel::A, "ChanA averaging", ItemKind::Value},
    {"osc_pretrigB", 210, 2, FieldChannel::B, "ChanB Oscillograph pretrigger", ItemKind::ValueLimits},
    {"linearB", 214, 2, FieldChannel::B, "ChanB linearisation", ItemKind::Boolean},
    {"eval_switchA", 70, 2, FieldChannel::A, "ChanA Evaluation setting switch", ItemKind::Value},
    {"teachA[0].ref", 72, 4, FieldChannel::A, "ChanA Reference 0", ItemKind::ValueLimits},
    {"teachA[2].low", 100, 4, FieldChannel::A, "ChanA Low tolerance 2", ItemKind::ValueLimits},
    {"teachB[0].high", 228, 4, FieldChannel::B, "ChanB High tolerance 0", ItemKind::ValueLimits},
    {"teachB[3].ref", 256, 4, FieldChannel::B, "ChanB Reference 3", ItemKind::ValueLimits},
    {"iirA.initial_gain", 120, 2, FieldChannel::A, "ChanA IIR Filter", ItemKind::Value},
    {"iirA.stage[1].a2", 132, 2, FieldChannel::A, "ChanA IIR Filter", ItemKind::Value},
    {"iirB.stage[2].a1", 292, 2, FieldChannel::B, "ChanB IIR Filter", ItemKind::Value},
    {"iirB.stage[0].b2", 278, 2, FieldChannel::B, "ChanB IIR Filter", ItemKind::Value},
    {"iirA.final_shift", 152, 2, FieldChannel::A, "ChanA IIR Filter", ItemKind::Value},
    {"iirA.use_filtered", 154, 2, FieldChannel::A, "ChanA IIR Filter", ItemKind::Boolean},
    {"iirB.use_filtered", 302, 2, FieldChannel::B, "ChanB IIR Filter", ItemKind::Boolean},
    {"reservedA", 64, 2, FieldChannel::A, "", ItemKind::None},
    {"reservedB", 212, 2, FieldChannel::B, "", ItemKind::None},
    {"input_sourceB", 306, 2, FieldChannel::B, "ChanB Input source", ItemKind::ValueLimits},
    {"dirt_levelA", 312, 2, FieldChannel::A, "ChanA Dirt accumulation upper level", ItemKind::ValueLimits},
    {"dirt_levelB", 316, 2, FieldChannel::B, "ChanB Dirt accumulation upper level", ItemKind::ValueLimits},
    {"dirt_timeoutA", 314, 2, FieldChannel::A, "ChanA Dirt accumulation timeout", ItemKind::ValueLimits},
    {"dirt_timeoutB", 318, 2, FieldChannel::B, "ChanB Dirt accumulation timeout", ItemKind::ValueLimits},
    {"ext_teachA", 320, 2, FieldChannel::A, "ChanA External teach mode", ItemKind::ValueLimits},
    {"ext_teachB", 322, 2, FieldChannel::B, "ChanB External teach mode", ItemKind::ValueLimits},
    {"prev_samplesA", 428, 2, FieldChannel::A, "ChanA Include prev. samples at reset", ItemKind::ValueLimits},
    {"prev_samplesB", 430, 2, FieldChannel::B, "ChanB Include prev. samples at reset", ItemKind::ValueLimits},
    {"cntr_effectA", 438, 2, FieldChannel::A, "ChanA Counter effect on ChanB Counter", ItemKind::ValueLimits},
    {"cntr_effectB", 440, 2, FieldChannel::B, "ChanB Counter effect on ChanA Counter", ItemKind::ValueLimits},
    {"derivA", 442, 2, FieldChannel::A, "ChanA Derivation", ItemKind::Boolean},
    {"derivB", 444, 2, FieldChannel::B, "ChanB Derivation", ItemKind::Boolean},
    {"timer_modeA", 450, 2, FieldChannel::A, "ChanA Timer Mode", ItemKind::Boolean},
    {"timer_modeB", 452, 2, FieldChannel::B, "ChanB Timer Mode", ItemKind::Boolean},
    {"scanrate", 304, 2, FieldChannel::Common, "Scanrate (\xB5s)", ItemKind::ValueLimits},
    {"norm_timebase", 308, 2, FieldChannel::Common, "Normalisation timebase (s)", ItemKind::ValueLimits},
    {"dirt_output", 310, 2, FieldChannel::Common, "Dirt accumulation output", ItemKind::Boolean},
    {"cond_out[0]", 324, 14, FieldChannel::Common, "Output 0 condition", ItemKind::Condition},
    {"cond_out[1]", 338, 14, FieldChannel::Common, "Output 1 condition", ItemKind::Condition},
    {"cond_out[2]", 352, 14, FieldChannel::Common, "Output 2 condition", ItemKind::Condition},
    {"cond_norm", 366, 14, FieldChannel::Common, "Normalisation condition", ItemKind::Condition},
    {"hold_out[0].off", 380, 2, FieldChannel::Common, "Output 0 min. OFF holdtime", ItemKind::ValueLimits},
    {"hold_out[0].on", 382, 2, FieldChannel::Common, "Output 0 min. ON holdtime", ItemKind::ValueLimits},
    {"hold_out[1].on", 386, 2, FieldChannel::Common, "Output 1 min. ON holdtime", ItemKind::ValueLimits},
    {"hold_out[2].off", 388, 2, FieldChannel::Common, "Output 2 min. OFF holdtime", ItemKind::ValueLimits},
    {"anaout_source", 392, 2, FieldChannel::Common, "Analog output source", ItemKind::ValueLimits},
    {"anaout_switch", 394, 2, FieldChannel::Common, "Analog output switch", ItemKind::Value},
    {"anaout_scaling[0].gain", 396, 2, FieldChannel::Common, "Analog output scaling 0", ItemKind::Value},
    {"anaout_scaling[2].shift", 414, 2, FieldChannel::Common, "Analog output scaling 2", ItemKind::Value},
    {"anaout_scaling[3].offset", 424, 4, FieldChannel::Common, "Analog output scaling 3", ItemKind::Value},
    {"cond_autosend", 432, 6, FieldChannel::Common, "Autosend condition", ItemKind::Condition},
    {"poti_usage", 446, 2, FieldChannel::Common, "Usage of Potentiometer", ItemKind::ValueLimits},
    {"reserved448", 448, 2, FieldChannel::Common, "", ItemKind::None},
    {"reserved454", 454, 2, FieldChannel::Common, "", ItemKind::None},
};

// From normA on, each channel B field sits 148 bytes after its A twin: 8 to 156, 42 to 190, and
// teach set 0 high at 80 to 228. The two power words and the two timer words instead lie side by
// side at 0 to 6, and the common block starts at 304.
TEST(ParaFields, OffsetsWidthsChannelsAndSections) {
    for (const auto& c : field_cases) {
        SCOPED_TRACE(c.name);
        const ParaField* f = para_field(c.name);
        // ASSERT ends the whole test on a missing name, because f is dereferenced just below;
        // cases after it go unchecked.
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->offset, c.offset);
        EXPECT_EQ(f->width, c.width);
        EXPECT_EQ(f->channel, c.channel);
        EXPECT_STREQ(f->section, c.section);
        EXPECT_EQ(f->kind, c.kind);
    }
}

// cond_kind differs per field rather than per width: the 6-byte conditions here are 0 or 8, the
// 14-byte ones 6 or 7. No condition field is signed.
TEST(ParaFields, ConditionKindsAndItemTags) {
    struct Case {
        const char* name;
        int cond_kind;
    } conds[] = {{"cond_timerA", 0},   {"cond_evalbeginB", 0}, {"cond_counterA", 8}, {"cond_oscB", 8},
                 {"cond_autosend", 8}, {"cond_evalA", 6},      {"cond_norm", 6},     {"cond_out[1]", 7}};
    for (const auto& c : conds) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(para_field(c.name)->cond_kind, c.cond_kind);
        EXPECT_FALSE(para_field(c.name)->is_signed);
    }
    // item is the key under the section. IIR coefficients carry their stage number in it, while
    // the analog output scaling parts carry only their own name.
    EXPECT_STREQ(para_field("trig1A")->item, "Value");
    EXPECT_STREQ(para_field("iirB.stage[1].b0")->item, "Stage 1: coeff. b0");
    EXPECT_STREQ(para_field("iirA.use_filtered")->item, "Use filtered value instead of value");
    EXPECT_STREQ(para_field("derivB")->item, "Use derivation value instead of value");
    EXPECT_STREQ(para_field("timer_modeA")->item, "Run Timer without retriggering");
    EXPECT_STREQ(para_field("anaout_scaling[1].offset")->item, "Offset");
    // Teach tolerances are signed 32-bit fields.
    EXPECT_TRUE(para_field("teachA[1].low")->is_signed);
}

// The file writer walks the table and opens a section whenever the name changes: each
// section must therefore come in one run, in the file's order.
TEST(ParaFields, FileOrderKeepsSectionsTogether) {
    // closed holds every section already left. Meeting one of them again means the writer would
    // open it a second time. Reserved rows are skipped because their section is empty.
    std::set<std::string> closed;
    std::string current;
    std::vector<std::string> order;
    for (const auto& f : para_fields) {
        if (f.kind == ItemKind::None) continue;
        if (current != f.section) {
            ASSERT_EQ(closed.count(f.section), 0u) << f.section << " appears twice";
            if (!current.empty()) closed.insert(current);
            current = f.section;
            order.push_back(current);
        }
    }
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(order.front(), "ChanA Power");
    EXPECT_EQ(order.back(), "Usage of Potentiometer");
    // Channel B's input source opens channel B's part; a1 is named before a2.
    auto at = [&](const char* s) { return std::find(order.begin(), order.end(), s) - order.begin(); };
    // File order is not offset order. Channel A's part ends with its counter effect; channel B's
    // part then starts with its input source (offset 306) before its power (offset 2); and the
    // common part starts with the scan rate after B's counter effect.
    EXPECT_EQ(at("ChanB Input source") + 1, at("ChanB Power"));
    EXPECT_EQ(at("ChanA Counter effect on ChanB Counter") + 1, at("ChanB Input source"));
    EXPECT_EQ(at("ChanB Counter effect on ChanA Counter") + 1, at("Scanrate (\xB5s)"));
    // Pointer differences from para_fields.data() are table indices, so this checks the row order
    // of two coefficients that share one section.
    EXPECT_LT(para_field("iirA.stage[0].a1") - para_fields.data(),
              para_field("iirA.stage[0].a2") - para_fields.data());
}

// A record whose every byte differs, so that a field read from the wrong place shows.
void fill_pattern(uint16_t* words) {
    // Word i is 0x1000 + i * 0x0101, so its low byte is i and its high byte 0x10 + i, both modulo
    // 256. For example, word 36, at byte 72, is 0x3424.
    for (int i = 0; i < PARA_WORDS; ++i) words[i] = static_cast<uint16_t>(0x1000 + i * 0x0101);
}

TEST(ParaCodec, WordsLandInTheNamedFields) {
    uint16_t words[PARA_WORDS];
    fill_pattern(words);
    // teachA[0].ref spans words 36 and 37. With the low word first they make 0x00018000, which is
    // 98304, or 1.5 in teach units. Setting the top bit of the low word checks that it is not
    // sign-extended into the high half.
    words[72 / 2] = 0x8000; // teachA[0].ref low word
    words[74 / 2] = 0x0001; // high word
    // prev_samplesA at byte 428 is a signed 16-bit field, so 0xFFFE must decode as -2.
    words[428 / 2] = 0xFFFE;
    ParaRecord r{};
    para_decode(words, r);

    EXPECT_EQ(r.chan[0].teach[0].ref, 0x18000);
    EXPECT_EQ(r.prev_samples[0], -2);
    EXPECT_EQ(r.chan[1].trig1, static_cast<int16_t>(words[158 / 2]));
    EXPECT_EQ(r.chan[1].iir.use_filtered, static_cast<int16_t>(words[302 / 2]));
    // Conditions are kept as raw words: index 6 of the 14-byte block at 42 is byte 42 + 12 = 54.
    EXPECT_EQ(r.chan[0].cond_eval[6], words[54 / 2]);
    EXPECT_EQ(r.hold_out[1].on, static_cast<int16_t>(words[386 / 2]));
    // The 32-bit offset at 424 is rebuilt the same way, with the low word at 424 and the high word
    // at 426.
    EXPECT_EQ(r.anaout_scaling[3].offset,
              static_cast<int32_t>(words[424 / 2] | static_cast<uint32_t>(words[426 / 2]) << 16));
    EXPECT_EQ(r.scanrate, static_cast<int16_t>(words[304 / 2]));
    // Every signed one-word field in the table must come back from para_get as the int16 of its
    // word, which ties the table's offsets to the decoder's layout.
    for (const auto& f : para_fields) {
        if (f.width != 2 || !f.is_signed) continue;
        EXPECT_EQ(para_get(r, f), static_cast<int16_t>(words[f.offset / 2])) << f.name;
    }
}

// Decode followed by encode must reproduce all PARA_WORDS words, apart from the one field changed
// in between.
TEST(ParaCodec, EveryWordSurvivesDecodeAndEncode) {
    uint16_t in[PARA_WORDS];
    fill_pattern(in);
    ParaRecord r{};
    para_decode(in, r);
    // What the panels never touch (reserved words, teach sets 1..3) must come back as read.
    r.chan[0].trig1 = 1234;
    uint16_t out[PARA_WORDS];
    para_encode(r, out);
    for (int i = 0; i < PARA_WORDS; ++i) {
        // Byte 10 is trig1A, word 5. Every other word, reserved ones included, must match the
        // input.
        const uint16_t expected = i == 10 / 2 ? 1234 : in[i];
        EXPECT_EQ(out[i], expected) << "word " << i;
    }
    // Reserved words are held raw in the record, which is how encode can write them back.
    EXPECT_EQ(r.chan[0].reserved, in[64 / 2]);
    EXPECT_EQ(r.chan[1].reserved, in[212 / 2]);
    EXPECT_EQ(r.reserved448, in[448 / 2]);
    EXPECT_EQ(r.reserved454, in[454 / 2]);
}

// para_set writes a one-word field as its low 16 bits: 0x12345 becomes 0x2345, and -3 is stored as
// 0xFFFD, which para_get sign-extends back to -3.
TEST(ParaAccess, SetKeepsLow16BitsAndGetExtendsSign) {
    ParaRecord r{};
    const ParaField& trig = *para_field("trig1B");
    para_set(r, trig, 0x12345);
    EXPECT_EQ(r.chan[1].trig1, 0x2345);
    para_set(r, trig, -3);
    EXPECT_EQ(para_get(r, trig), -3);
    // A width-4 field takes the full 32-bit value.
    para_set(r, *para_field("teachB[1].high"), -100000);
    EXPECT_EQ(r.chan[1].teach[1].high, -100000);
    // para_set_word addresses any word by byte offset: 324 + 12 is word 6 of cond_out[0].
    para_set_word(r, 324 + 12, 0xF00D);
    EXPECT_EQ(r.cond_out[0][6], 0xF00D);
    EXPECT_EQ(para_word(r, 324 + 12), 0xF00D);
    EXPECT_EQ(r.chan[1].trig1, -3); // neighbours untouched
}

// teach_stored multiplies by 65536, truncates toward zero, clamps to the int32 range and maps NaN
// to 0. For example, -2.99999 * 65536 = -196607.3 gives -196607, and 1e9 * 65536 saturates.
TEST(ParaConversions, TeachValues) {
    const struct {
        double shown;
        int32_t stored;
    } cases[] = {
        {1.5, 98304},
        {-1.5, -98304},
        {0.0, 0},
        {1.0 / 65536.0 * 0.9, 0},  // below one step truncates to 0
        {-1.0 / 65536.0 * 0.9, 0}, // toward zero, not down
        {-2.99999, -196607},
        {1e9, std::numeric_limits<int32_t>::max()},
        {-1e9, std::numeric_limits<int32_t>::min()},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(teach_stored(c.shown), c.stored) << c.shown;
    EXPECT_DOUBLE_EQ(teach_shown(98304), 1.5);
    EXPECT_DOUBLE_EQ(teach_shown(-32768), -0.5);
}

TEST(ParaConversions, ScanRateAndTimer) {
    // scanrate_shown divides the stored value by 60 and drops the remainder, so 600 and 659 both
    // show 10.
    EXPECT_EQ(scanrate_shown(600), 10);
    EXPECT_EQ(scanrate_shown(659), 10);
    EXPECT_EQ(scanrate_shown(0), 0);
    // scanrate_stored gives 0 when not set, and otherwise us * 60 wrapped into int16. So 546 * 60
    // = 32760 fits, 1092 * 60 = 65520 wraps to -16, and 1093 * 60 = 65580 wraps to 44.
    const struct {
        bool set;
        int us;
        int16_t stored;
    } cases[] = {
        {true, 10, 600},    {true, 50, 3000},    {false, 50, 0},
        {true, 546, 32760}, {true, 600, -29536}, // 36000 kept in the 16-bit field, as the unit keeps it
        {true, 1092, -16},  {true, 1093, 44},
    };
    for (const auto& c : cases) EXPECT_EQ(scanrate_stored(c.set, c.us), c.stored) << c.set << " " << c.us;
    // When enabled, timer_stored keeps the value modulo 65536 as an int16: 40000 - 65536 = -25536,
    // and 65543 wraps to 7. Disabled gives 0.
    EXPECT_EQ(timer_stored(true, 250), 250);
    EXPECT_EQ(timer_stored(false, 250), 0);
    EXPECT_EQ(timer_stored(true, 40000), -25536);
    EXPECT_EQ(timer_stored(true, 65536 + 7), 7);
}

// plausibility_check returns a nonzero transaction result unchanged and leaves the text alone.
// Otherwise, a zero count returns 0, and a positive count overwrites the text with the count
// message and returns -14.
TEST(ParaPlausibility, CountBecomesStatusTextAndMinus14) {
    char text[256] = "Sending to RAM ... OK";
    EXPECT_EQ(plausibility_check(3, 0, text, sizeof text), -14);
    EXPECT_STREQ(text, "3 plausibility check errors!");
    EXPECT_EQ(plausibility_check(65535, 0, text, sizeof text), -14);
    EXPECT_STREQ(text, "65535 plausibility check errors!");

    std::strcpy(text, "unchanged");
    EXPECT_EQ(plausibility_check(0, 0, text, sizeof text), 0);
    EXPECT_EQ(plausibility_check(3, -5, text, sizeof text), -5); // a failed transaction keeps its own code
    EXPECT_EQ(plausibility_check(0, -4, text, sizeof text), -4);
    EXPECT_STREQ(text, "unchanged");

    // The message is cut to the buffer and stays terminated: eight bytes hold seven characters and
    // the terminating null.
    char small[8];
    EXPECT_EQ(plausibility_check(12, 0, small, sizeof small), -14);
    EXPECT_STREQ(small, "12 plau");
}

// para_take_limits copies para_rd into para_min or para_max and only then points pt_para_min or
// pt_para_max at it. A selector other than the two constants returns -1 and changes nothing.
TEST(ParaLimits, PointersStayNullUntilTheirOwnRead) {
    EXPECT_EQ(pt_para_min, nullptr);
    EXPECT_EQ(pt_para_max, nullptr);
    EXPECT_EQ(para_take_limits(3), -1);
    EXPECT_EQ(pt_para_min, nullptr);

    para_rd.chan[0].trig1 = 7;
    EXPECT_EQ(para_take_limits(PARA_LIMITS_LOWER), 0);
    EXPECT_EQ(pt_para_min, &para_min);
    EXPECT_EQ(pt_para_max, nullptr);
    EXPECT_EQ(para_min.chan[0].trig1, 7);

    para_rd.chan[0].trig1 = 4000;
    EXPECT_EQ(para_take_limits(PARA_LIMITS_UPPER), 0);
    EXPECT_EQ(pt_para_max, &para_max);
    EXPECT_EQ(para_max.chan[0].trig1, 4000);
    // para_min holds its own copy, so the later read of para_rd into para_max leaves it at 7.
    EXPECT_EQ(para_min.chan[0].trig1, 7);
}

} // namespace
