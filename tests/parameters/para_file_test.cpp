/*
 * Checks how a ParaRecord turns into INI text and back. Writing must match the checked-in fixture
 * files byte for byte, with or without limit records. Reading those files must rebuild the record,
 * apart from the reserved words and the condition bits a condition kind does not keep. Any item
 * that cannot be taken must leave the whole record as it was and report one problem. The helpers
 * build a realistic record and limit records that differ field by field, then render and parse
 * text, and the fixture folder comes from the PARA_FIXTURE_DIR macro at build time.
 */
#include "parameters/para_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#ifndef PARA_FIXTURE_DIR
#error "PARA_FIXTURE_DIR names the folder of the checked-in parameter files"
#endif

namespace {

// Reads the whole file in binary mode, so the CRLF line ends stay intact for the byte-exact
// comparisons.
std::string fixture(const char* name) {
    std::ifstream in(std::string(PARA_FIXTURE_DIR) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A set as an engineer would keep it: both channels in use, conditions of every kind,
// teach sets, a filter, analog scalings, and reserved words that must stay out of the file.
ParaRecord realistic_record() {
    // Starts from all zeros, so every field not set below is 0; the read-back tests rely on that.
    ParaRecord r{};
    r.power[0] = 2048;
    r.power[1] = 1900;
    r.timer[0] = 150;
    r.timer[1] = 0;
    for (int c = 0; c < 2; ++c) {
        ParaChannel& ch = r.chan[c];
        ch.norm = static_cast<int16_t>(c == 0 ? 1 : 0);
        ch.trig1 = static_cast<int16_t>(2000 + 100 * c);
        ch.trig1_hyst = 50;
        ch.trig2 = 3000;
        ch.trig2_hyst = 25;
        ch.cond_evalbegin[0] = c == 0 ? 0x0002 : 0x0000; // IN0 rising edge
        ch.cond_evalbegin[1] = c == 0 ? 0x0000 : 0x0020; // CH B rising edge
        ch.cond_counter[0] = 0x2208;                     // IN1 rising edge, OUT0 and OUT2 switching off
        ch.cond_counter[1] = 0x0001;
        ch.cond_timer[0] = 0x0020; // TMR0 starting
        ch.cond_osc[1] = 0x0002;
        ch.cond_osc[2] = 0x0003; // register-2 bits are not kept by this kind
        ch.cond_eval[0] = 0x0002;
        ch.cond_eval[1] = 0x0010;
        ch.cond_eval[3] = 0x0001;
        ch.cond_eval[4] = 0x0080;
        ch.cond_eval[6] = static_cast<uint16_t>(c == 0 ? 1 : 3); // AND, NAND
        ch.evalmode = static_cast<int16_t>(c == 0 ? 7 : 21);
        ch.average = 16;
        ch.osc_skip = 1;
        ch.osc_pretrig = 128;
        // This reserved word is never written to the file, so the read-back tests copy it into
        // their target record before comparing.
        ch.reserved = 0x5A5A;
        ch.linear = static_cast<int16_t>(c);
        ch.eval_select = 2;
        ch.eval_switch = -1;
        for (int k = 0; k < TEACH_SETS; ++k) {
            // For k = 0 this is 1000 * 65536 + 32768 = 65,568,768. The low bounds are negative and
            // the high bounds positive, so sign handling of 32-bit words is exercised.
            ch.teach[k].ref = (1000 + 10 * k) * 65536 + 32768;
            ch.teach[k].low = -(50 + k) * 65536;
            ch.teach[k].high = (50 + k) * 65536;
        }
        ch.iir.initial_gain = 946;
        ch.iir.stage[0] = {25015, -9577, 268, 537, 268};
        ch.iir.stage[1] = {25564, -10255, 362, 724, 362};
        ch.iir.stage[2] = {26943, -12008, 4096, 8192, 4096};
        ch.iir.final_shift = 14;
        ch.iir.use_filtered = static_cast<int16_t>(c == 0 ? 1 : 0);
    }
    r.scanrate = 600;
    r.input_sourceB = -1;
    r.norm_timebase = 10;
    r.dirt_output = 1;
    r.dirt[0] = {3500, 600};
    r.dirt[1] = {3400, 700};
    r.ext_teach[0] = 1;
    r.ext_teach[1] = 4;
    r.cond_out[0][2] = 0x0006;
    r.cond_out[0][5] = 0x0100;
    r.cond_out[0][6] = 1;
    r.cond_out[1][2] = 0x0060;
    r.cond_out[2][0] = 0x0002;
    r.cond_out[2][1] = 0x0002;
    r.cond_out[2][6] = 2; // NOR
    r.cond_norm[0] = 0x00FF;
    r.cond_norm[1] = 0x00FF;
    r.cond_norm[2] = 0x00FF; // register 2 is not kept for kind 6
    r.hold_out[0] = {10, 20};
    r.hold_out[1] = {0, 0};
    r.hold_out[2] = {-5, 300};
    r.anaout_source = 11;
    r.anaout_switch = 10;
    for (int k = 0; k < ANAOUT_SCALINGS; ++k)
        r.anaout_scaling[k] = {static_cast<int16_t>(256 + k), static_cast<int16_t>(-k), -70000 * k};
    r.prev_samples[0] = 3;
    r.prev_samples[1] = 4;
    r.cond_autosend[0] = 0x1000; // OUT2 switching on
    r.cntr_effect[0] = -1;
    r.cntr_effect[1] = 1;
    r.deriv[0] = 0;
    r.deriv[1] = 1;
    r.poti_usage = 9;
    r.reserved448 = 0x1234;
    r.timer_mode[0] = 1;
    r.timer_mode[1] = 0;
    r.reserved454 = 0xBEEF;
    return r;
}

// Limits that differ from each other field by field, so a limit written at the wrong
// field shows.
void fill_limits(ParaRecord& lower, ParaRecord& upper) {
    // Condition fields and fields of kind None carry no limits and are skipped. Each other field's
    // limit is moved by its own byte offset, so a limit written under another field's name breaks
    // the fixture match.
    for (const auto& f : para_fields) {
        if (f.kind == ItemKind::Condition || f.kind == ItemKind::None) continue;
        // Four-byte fields use values near the 32-bit bounds and the others use small ones. For
        // powerB the upper limit reads 4002 and the lower -2, as the last test checks, so that
        // field sits at offset 2.
        para_set(lower, f, f.width == 4 ? -0x7FFF0000 - f.offset : -static_cast<int32_t>(f.offset));
        para_set(upper, f, f.width == 4 ? 0x7FFF0000 + f.offset : 4000 + f.offset);
    }
}

// A null limit pointer means that no limit items of that kind are written.
std::string to_text(const ParaRecord& r, const ParaRecord* upper, const ParaRecord* lower) {
    IniDocument ini;
    para_to_ini(ini, r, upper, lower);
    return ini.to_text();
}

// EXPECT rather than ASSERT, so a parse failure is recorded but the partly filled document is
// still returned.
IniDocument parsed(const std::string& text) {
    IniDocument ini;
    EXPECT_TRUE(ini.parse(text));
    return ini;
}

} // namespace

// The output must equal the fixture files byte for byte, including section order, spacing and line
// ends.
TEST(ParaFile, WritesExactlyTheCheckedInFiles) {
    ParaRecord lower{}, upper{};
    fill_limits(lower, upper);
    const ParaRecord r = realistic_record();
    EXPECT_EQ(to_text(r, nullptr, nullptr), fixture("params_plain.ini"));
    EXPECT_EQ(to_text(r, &upper, &lower), fixture("params_limits.ini"));
}

TEST(ParaFile, ReadingTheFilesGivesTheRecordBack) {
    const ParaRecord r = realistic_record();
    for (const char* name : {"params_plain.ini", "params_limits.ini"}) {
        // The fields that are not in the file are preset from r, so the memcmp below only checks
        // what the file really carries.
        ParaRecord back{};
        // The reserved words and the bits a condition does not keep are not in the file.
        back.chan[0].reserved = r.chan[0].reserved;
        back.chan[1].reserved = r.chan[1].reserved;
        back.reserved448 = r.reserved448;
        back.reserved454 = r.reserved454;
        back.chan[0].cond_osc[2] = r.chan[0].cond_osc[2];
        back.chan[1].cond_osc[2] = r.chan[1].cond_osc[2];
        back.cond_norm[2] = r.cond_norm[2];
        // para_from_ini returns 0 when every item was taken.
        ASSERT_EQ(para_from_ini(parsed(fixture(name)), back), 0) << name;
        // Comparing the whole record means that a stray write into any field fails the test.
        EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0) << name;
    }
}

TEST(ParaFile, OnlyTheLimitCopiesGivenAreWritten) {
    ParaRecord lower{};
    const ParaRecord r = realistic_record();
    const std::string none = to_text(r, nullptr, nullptr);
    EXPECT_EQ(none.find("Max. value"), std::string::npos);
    EXPECT_EQ(none.find("Min. value"), std::string::npos);
    const std::string lower_only = to_text(r, nullptr, &lower);
    EXPECT_EQ(lower_only.find("Max. value"), std::string::npos);
    // With a zeroed lower record, each section gets a "Min. value = 0" line after its value.
    // Sections end with CRLF and a blank line.
    EXPECT_NE(lower_only.find("[ChanA Power]\r\nValue = 2048\r\nMin. value = 0\r\n\r\n"), std::string::npos);
    // Limit and option items are never read back into a record.
    ParaRecord back = r;
    // Reading the file with limits into a copy of r must change nothing, because only value items
    // are read back.
    ASSERT_EQ(para_from_ini(parsed(fixture("params_limits.ini")), back), 0);
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
}

TEST(ParaFile, MissingSectionsAndItemsKeepTheFieldsAsTheyWere) {
    const ParaRecord original = realistic_record();
    IniDocument ini = parsed(to_text(original, nullptr, nullptr));
    IniDocument cut;
    for (const auto& s : ini.sections()) {
        // Dropping a whole section leaves every field of that section as it was in r.
        if (s.name == "ChanA IIR Filter") continue; // the whole filter of channel A
        for (const auto& item : s.items) {
            if (s.name == "ChanB Power" || (s.name == "ChanA Timer condition" && item.tag == "TMR0 starting"))
                continue;
            cut.put_raw(s.name, item.tag, item.value);
        }
    }
    ParaRecord r{};
    r.chan[0].iir.initial_gain = 77;
    r.chan[0].iir.stage[1].a1 = -3;
    r.chan[0].iir.use_filtered = 0;
    r.power[1] = 1234;
    r.chan[0].cond_timer[0] = 0x0020 | 0x0001; // the missing bit keeps its 1, the present one is cleared
    ParaRecord expected = original;
    // The whole filter of channel A comes from r, because its section was removed.
    expected.chan[0].iir = r.chan[0].iir;
    expected.power[1] = 1234;
    expected.chan[0].cond_timer[0] = 0x0020;
    // The reserved words and the register-2 bits are not in the file, so they keep r's zeros.
    expected.chan[0].reserved = 0;
    expected.chan[1].reserved = 0;
    expected.reserved448 = 0;
    expected.reserved454 = 0;
    expected.chan[0].cond_osc[2] = 0;
    expected.chan[1].cond_osc[2] = 0;
    expected.cond_norm[2] = 0;
    ASSERT_EQ(para_from_ini(cut, r), 0);
    EXPECT_EQ(std::memcmp(&r, &expected, sizeof r), 0);
}

TEST(ParaFile, CombinationWordOfConditionSections) {
    const struct {
        // Word 6 of a condition holds the combination: 0 for OR, 1 for AND, 2 for NOR and 3 for
        // NAND.
        const char* text; // nullptr: no "Combine conditions by:" item
        uint16_t before;
        uint16_t after;
    } cases[] = {
        {"\"AND\"", 0, 1}, {"\"NOR\"", 0, 2}, {"\"NAND\"", 0, 3}, {"\"OR\"", 3, 0},
        {"\"XOR\"", 2, 0}, {"\"\"", 1, 0},    {"\"and\"", 0, 1},  {nullptr, 3, 3},
    };
    for (const auto& c : cases) {
        IniDocument ini;
        ini.put_bool("Normalisation condition", "IN0 high state", true);
        if (c.text) ini.put_raw("Normalisation condition", "Combine conditions by:", c.text);
        uint16_t words[COND_WORDS] = {0, 0, 0, 0, 0, 0, c.before};
        ASSERT_EQ(inifile2cond(words, 6, ini, "Normalisation condition"), 0);
        EXPECT_EQ(words[6], c.after) << (c.text ? c.text : "(none)");
        // The item present in every case sets bit 0x0002 of word 0 for kind 6, whatever the
        // combination.
        EXPECT_EQ(words[0], 0x0002);
    }
    // A word 6 outside 1..3 is written as OR.
    for (const uint16_t w6 : {0, 4, 5, 0xFFFF}) {
        IniDocument ini;
        const uint16_t words[COND_WORDS] = {0, 0, 0, 0, 0, 0, w6};
        cond2inifile(words, 7, ini, "S");
        std::string text;
        ASSERT_EQ(ini.get_string("S", "Combine conditions by:", text), IniGet::Found);
        // The value read back has no quotes, unlike the raw quoted texts put in above.
        EXPECT_EQ(text, "OR") << w6;
    }
}

TEST(ParaFile, ConditionKindsWriteTheirBitsInOrder) {
    const struct {
        int kind;
        int items;
        const char* first;
        const char* last;
    } cases[] = {
        {0, 16, "IN0 falling edge", "CH B2 rising edge"},
        {8, 22, "IN0 falling edge", "CH B2 rising edge"},
        {6, 33, "IN0 low state", "Combine conditions by:"},
        {7, 53, "IN0 low state", "Combine conditions by:"},
    };
    // All-zero words still write every item of the kind, so the item count depends only on the
    // kind.
    for (const auto& c : cases) {
        IniDocument ini;
        const uint16_t words[COND_WORDS] = {};
        cond2inifile(words, c.kind, ini, "S");
        const auto* s = ini.section("S");
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(static_cast<int>(s->items.size()), c.items) << c.kind;
        EXPECT_EQ(s->items.front().tag, c.first);
        EXPECT_EQ(s->items.back().tag, c.last);
    }
    // Kind 7 puts register 2 after the event words of registers 0 and 1.
    IniDocument ini;
    // Only two bits are set, so exactly the two items at positions 41 and 42 should read True.
    const uint16_t words[COND_WORDS] = {0, 0, 0x0200, 0, 0, 0x0001, 0};
    cond2inifile(words, 7, ini, "S");
    const auto& items = ini.section("S")->items;
    EXPECT_EQ(items[32].tag, "RES A under tol");
    EXPECT_EQ(items[41].tag, "while evaluating B");
    EXPECT_EQ(items[41].value, "True");
    EXPECT_EQ(items[42].tag, "RES A -> under tol");
    EXPECT_EQ(items[42].value, "True");
}

TEST(ParaFile, BooleansAreWrittenTrueForAnyNonZeroAndReadAsOne) {
    ParaRecord r{};
    r.chan[0].norm = 2;
    r.chan[1].iir.use_filtered = -1;
    const std::string text = to_text(r, nullptr, nullptr);
    // The value 2 is written as True.
    EXPECT_NE(text.find("[ChanA Normalisation]\r\nValue = True\r\n"), std::string::npos);
    ParaRecord back{};
    // Reading it back gives 1, not the original 2 or -1.
    ASSERT_EQ(para_from_ini(parsed(text), back), 0);
    EXPECT_EQ(back.chan[0].norm, 1);
    EXPECT_EQ(back.chan[1].iir.use_filtered, 1);
}

TEST(ParaFile, ItemsThatCannotBeTakenLeaveTheWholeRecordAsItWas) {
    const struct {
        const char* section;
        const char* item;
        const char* value;
    } bad[] = {
        {"ChanA Power", "Value", "lots"},
        {"ChanA Power", "Value", "70000"},
        {"ChanA Power", "Value", "-32769"},
        {"ChanA Reference 0", "Value", "4294967296"},
        {"ChanA Normalisation", "Value", "maybe"},
        {"ChanA Timer condition", "IN0 rising edge", "sometimes"},
        {"ChanB IIR Filter", "Stage 1: coeff. a1", "1.5"},
    };
    const ParaRecord original = realistic_record();
    for (const auto& b : bad) {
        IniDocument ini = parsed(to_text(original, nullptr, nullptr));
        // A good item elsewhere in the document must not be applied either, because a failure
        // anywhere leaves the whole record as it was.
        ini.put_int("ChanB Power", "Value", 1); // a good item before or after the bad one
        ini.put_raw(b.section, b.item, b.value);
        ParaRecord r = original;
        std::vector<ParaFileProblem> problems;
        // para_from_ini returns -1 and, when given a vector, adds one problem per bad item with
        // its section and its raw value.
        EXPECT_EQ(para_from_ini(ini, r, &problems), -1) << b.value;
        EXPECT_EQ(std::memcmp(&r, &original, sizeof r), 0) << b.value;
        ASSERT_EQ(problems.size(), 1u) << b.value;
        EXPECT_EQ(problems[0].section, b.section);
        EXPECT_EQ(problems[0].value, b.value);
    }
    // Words written unsigned are taken: 65535 is -1 in a 16-bit field.
    IniDocument ini;
    // A 16-bit field takes values up to 65535, and a 32-bit field up to 4294967295, both stored as
    // the same bit pattern (-1).
    ini.put_int("ChanA Power", "Value", 65535);
    ini.put_int("ChanA Reference 0", "Value", 4294967295LL);
    ParaRecord r{};
    ASSERT_EQ(para_from_ini(ini, r), 0);
    EXPECT_EQ(r.power[0], -1);
    EXPECT_EQ(r.chan[0].teach[0].ref, -1);
}

TEST(ParaFile, ScanRateSectionSavedAsUtf8StillReads) {
    // The section name holds the micro sign encoded in UTF-8, and it must still match the
    // scan-rate field.
    IniDocument ini = parsed("[Scanrate (\xC2\xB5s)]\r\nValue = 1200\r\n");
    ParaRecord r{};
    ASSERT_EQ(para_from_ini(ini, r), 0);
    EXPECT_EQ(r.scanrate, 1200);
}

TEST(ParaFile, FieldTextsForTheTool) {
    const ParaRecord r = realistic_record();
    EXPECT_EQ(para_field_text(r, *para_field("powerA")), "2048");
    EXPECT_EQ(para_field_text(r, *para_field("normA")), "True");
    EXPECT_EQ(para_field_text(r, *para_field("cond_timerA")), "TMR0 starting");
    // A condition's text lists its set items in order, followed by "combined by" and the word from
    // word 6.
    EXPECT_EQ(para_field_text(r, *para_field("cond_evalA")),
              "IN0 high state, CH B1 under thres., IN0 falling edge, CH B2 rising edge combined by AND");
    // With no bits set, the list reads "none".
    EXPECT_EQ(para_field_text(ParaRecord{}, *para_field("cond_norm")), "none combined by OR");
    const IniDocument ini = parsed(fixture("params_limits.ini"));
    const ParaLimitsFromFile limits = para_limits_from_ini(ini);
    const int power = para_field_index("powerB");
    // has_upper and has_lower are indexed by field index. Both are set only where the file carries
    // the matching limit item.
    EXPECT_TRUE(limits.has_upper[power] && limits.has_lower[power]);
    EXPECT_EQ(limits.upper.power[1], 4002);
    EXPECT_EQ(limits.lower.power[1], -2);
    // Condition fields never get limits, so their flags stay false even in the file with limits.
    EXPECT_FALSE(limits.has_upper[para_field_index("cond_evalA")]);
    EXPECT_FALSE(para_field_in_ini(IniDocument{}, *para_field("cond_evalA")));
    EXPECT_TRUE(para_field_in_ini(ini, *para_field("cond_evalA")));
}
