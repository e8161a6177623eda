// Conditions: bit names, texts, parsing, the continuous test and the ring vocabulary.

#include "parameters/conditions.h"
#include "parameters/filter_presets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Spot checks at chosen indices: a shifted entry or a changed spelling in any table fails here.
TEST(ConditionNames, TablesAreSpelledAsTheUnitNamesItsBits) {
    EXPECT_STREQ(reg0_bitstr_stat[0], "IN0 low state");
    EXPECT_STREQ(reg0_bitstr_stat[13], "OUT2 off state");
    EXPECT_STREQ(reg0_bitstr_evnt[9], "OUT0 switching off");
    EXPECT_STREQ(reg1_bitstr_stat[3], "CH A2 over thres.");
    EXPECT_STREQ(reg1_bitstr_evnt[6], "CH B2 falling edge");
    EXPECT_STREQ(reg2_bitstr_stat[2], "RES A in tol +");
    EXPECT_STREQ(reg2_bitstr_stat[9], "while evaluating B");
    EXPECT_STREQ(reg2_bitstr_evnt[5], "RES B -> in tol -");
    EXPECT_STREQ(reg2_bitstr_evnt[8], "on evaluating A");
    EXPECT_STREQ(bitcomb[0], "OR");
    EXPECT_STREQ(bitcomb[3], "NAND");
    EXPECT_STREQ(eval_modes_options[0], "NULL");
    EXPECT_STREQ(eval_modes_options[7], "(A + B) / 2");
    EXPECT_STREQ(eval_modes_options[16], "counter{ A }");
    EXPECT_STREQ(eval_modes_options[21], "raw diff. (wire mode 2)");
}

TEST(ConditionText, EventAndGeneralFormsAsHexGroups) {
    // Event kinds take three words and print them as groups 3 to 5 with zeros around them, so
    // 0x00ab shows as "00AB". Every group has four upper-case hex digits followed by '*'.
    const uint16_t event[3] = {0x0002, 0x00ab, 0x0300};
    EXPECT_EQ(condition_text_of(event, COND_KIND_EVENT), "0000*0000*0000*0002*00AB*0300*0000*");
    EXPECT_EQ(condition_text_of(event, COND_KIND_EVENT_OUT), "0000*0000*0000*0002*00AB*0300*0000*");
    const uint16_t words[7] = {1, 2, 3, 4, 5, 0xFFFF, 3};
    EXPECT_EQ(condition_text_of(words, COND_KIND_STATUS), "0001*0002*0003*0004*0005*FFFF*0003*");
    // Kinds outside the text forms give an empty string rather than a partial text.
    for (int kind : {2, 3, 4, 5, 10, -1}) EXPECT_EQ(condition_text_of(words, kind), "") << kind;
    const uint16_t start[3] = {2, 0, 0};
    const uint16_t status[7] = {2, 0, 0, 0, 0, 0, 0};
    // A span prints the start in its event form, then '>', then the seven status words.
    EXPECT_EQ(span_text(start, status),
              "0000*0000*0000*0002*0000*0000*0000*>0002*0000*0000*0000*0000*0000*0000*");
}

TEST(ConditionContinuous, PairsOfOppositeStatesOrAllToleranceZones) {
    struct Case {
        uint16_t w[7];
        bool continuous;
    };
    // Opposite states are an even bit with the bit above it: 0x0003 is bits 0 and 1, and 0x00C0 is
    // bits 6 and 7. 0x000B is bits 0, 1 and 3, the three zones of RES A; 0x00D0 is bits 4, 6 and 7
    // for RES B. A nonzero word 6 rules continuity out.
    const Case cases[] = {
        {{0x0003, 0, 0, 0, 0, 0, 0}, true},  // IN0 low and high
        {{0x0001, 0, 0, 0, 0, 0, 1}, false}, // AND never counts
        {{0x0003, 0, 0, 0, 0, 0, 1}, false}, // AND: a Special item
        {{0, 0x00C0, 0, 0, 0, 0, 0}, true},  // CH B2 under and over
        {{0x0006, 0, 0, 0, 0, 0, 0}, false}, // bits 1 and 2 are not a pair
        {{0, 0, 0x000B, 0, 0, 0, 0}, true},  // RES A under, in -, over
        {{0, 0, 0x0009, 0, 0, 0, 0}, false}, // out of tolerance only
        {{0, 0, 0x00D0, 0, 0, 0, 0}, true},  // RES B under, in +, over
        {{0, 0, 0x0090, 0, 0, 0, 0}, false},      {{0x00FF, 0x00FF, 0x00FF, 0, 0, 0, 0}, true},
        {{0, 0, 0, 0x0003, 0x0003, 0, 0}, false}, // events never
    };
    for (const Case& c : cases) EXPECT_EQ(condition_is_continuous(c.w), c.continuous) << condition_text(c.w);
}

TEST(ConditionParse, KindsSelectTheHalfAndTheWords) {
    const std::string span = "0000*0000*0000*0002*0000*0000*0000*>0002*0000*0000*0000*0000*0000*0000*";
    uint16_t start[3] = {9, 9, 9};
    // The span-start kind reads groups 3 to 5 before '>', so start[0] becomes 2 from "0002".
    ASSERT_EQ(parse_condition_text(span, COND_KIND_SPAN_START, start), 0);
    EXPECT_EQ(start[0], 2);
    EXPECT_EQ(start[1], 0);
    EXPECT_EQ(start[2], 0);
    uint16_t status[7] = {9, 9, 9, 9, 9, 9, 9};
    // The span-end kind reads the seven groups after '>'.
    ASSERT_EQ(parse_condition_text(span, COND_KIND_SPAN_END, status), 0);
    const uint16_t expect_status[7] = {2, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(status, expect_status, sizeof status));

    // Fewer than seven groups read the missing ones as 0.
    uint16_t seven[7] = {9, 9, 9, 9, 9, 9, 9};
    ASSERT_EQ(parse_condition_text("0002*0000", COND_KIND_STATUS, seven), 0);
    const uint16_t expect_seven[7] = {2, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(seven, expect_seven, sizeof seven));
    uint16_t ev[3] = {9, 9, 9};
    ASSERT_EQ(parse_condition_text("0002*0000", COND_KIND_EVENT, ev), 0);
    EXPECT_EQ(ev[0], 0); // words 0..2 of an event come from groups 3..5
    EXPECT_EQ(ev[2], 0);

    // A plain text read with the span kinds: the start reads the groups, the end nothing.
    uint16_t untouched[7] = {7, 7, 7, 7, 7, 7, 7};
    // With no '>' the end half is empty: parsing succeeds and the words keep their old values.
    ASSERT_EQ(parse_condition_text("0001*0002*0003*0004*0005*0006*0007*", COND_KIND_SPAN_END, untouched), 0);
    EXPECT_EQ(untouched[0], 7);
    uint16_t from_plain[3] = {};
    // The start kind reads groups 3 to 5 of a plain text, so it gets 4, 5 and 6.
    ASSERT_EQ(parse_condition_text("0001*0002*0003*0004*0005*0006*0007*", COND_KIND_SPAN_START, from_plain),
              0);
    EXPECT_EQ(from_plain[0], 4);
    EXPECT_EQ(from_plain[2], 6);
    // Lower case and short groups are read as hex.
    uint16_t lower[7] = {};
    ASSERT_EQ(parse_condition_text("ff*a*0*1", COND_KIND_OUTPUT, lower), 0);
    EXPECT_EQ(lower[0], 0xFF);
    EXPECT_EQ(lower[1], 0xA);
    EXPECT_EQ(lower[3], 1);
}

TEST(ConditionParse, TextsThatDoNotParseAreRefusedWithoutChange) {
    // Refused texts: empty, a non-hex group, an empty group, five digits, a 'G' after '>', a space
    // and a minus sign. Each returns -1, and all seven words must still hold 5.
    const char* bad[] = {"", "XYZ*", "0000**0000*", "00000*", "0002*0000*>0000*G000*", "12 3*", "-001*"};
    for (const char* text : bad) {
        uint16_t w[7] = {5, 5, 5, 5, 5, 5, 5};
        EXPECT_EQ(parse_condition_text(text, COND_KIND_STATUS, w), -1) << text;
        for (uint16_t x : w) EXPECT_EQ(x, 5) << text;
    }
    // Only the first 127 characters count: a bad tail beyond them is not seen.
    const std::string head = "0001*0002*0003*0004*0005*0006*0007*";
    // The '*' padding brings the text to exactly COND_TEXT_MAX characters, so "garbage" starts
    // past the limit while the seventh group 7 is still read.
    const std::string long_text = head + std::string(COND_TEXT_MAX - head.size(), '*') + "garbage";
    uint16_t w[7] = {};
    EXPECT_EQ(parse_condition_text(long_text, COND_KIND_STATUS, w), 0);
    EXPECT_EQ(w[6], 7);
}

TEST(ConditionParse, EveryTextRoundTripsForItsKind) {
    const uint16_t words[7] = {0x1234, 0xFFFF, 0x0000, 0x8001, 0x00FF, 0x3FF, 3};
    for (int kind : {0, 1, 6, 7, 8, 9}) {
        uint16_t back[7] = {};
        // Only the first condition_kind_words(kind) words are compared, since a kind may carry
        // fewer than seven.
        ASSERT_EQ(parse_condition_text(condition_text_of(words, kind), kind, back), 0);
        const int n = condition_kind_words(kind);
        EXPECT_EQ(0, std::memcmp(back, words, n * sizeof(uint16_t))) << kind;
    }
}

// flags selects the item set, count is its expected size, and index picks the item whose label and
// value text are checked.
struct SetCase {
    int flags;
    int count;
    int index;
    const char* label;
    const char* value;
};

TEST(ConditionItems, EverySetTheProgramUses) {
    // Values use the same text forms as above. "Continuous" is 00FF in the three status words, and
    // a span item joins its start and end with '>'.
    const SetCase cases[] = {
        {CSET_START_TIMER, 13, 0, "Never", "0000*0000*0000*0000*0000*0000*0000*"},
        {CSET_START_TIMER, 13, 1, "IN0 rising edge", "0000*0000*0000*0002*0000*0000*0000*"},
        {CSET_START_TIMER, 13, 12, "CH B falling edge", "0000*0000*0000*0000*0010*0000*0000*"},
        {CSET_EVAL_TO, 25, 0, "Continuous", "00FF*00FF*00FF*0000*0000*0000*0000*"},
        {CSET_EVAL_TO, 25, 13, "while IN0 high", "0002*0000*0000*0000*0000*0000*0000*"},
        {CSET_COUNTER, 19, 0, "Never", "0000*0000*0000*0000*0000*0000*0000*"},
        {CSET_COUNTER, 19, 13, "OUT0 switch. on", "0000*0000*0000*0200*0000*0000*0000*"},
        {CSET_COUNTER, 19, 18, "OUT2 switch. off", "0000*0000*0000*1000*0000*0000*0000*"},
        {CSET_OUTPUT_A, 12, 1, "while CH A in tol.", "0000*0000*0006*0000*0000*0000*0000*"},
        {CSET_OUTPUT_A, 12, 5, "dyn. on CH A in tol.", "0000*0000*0006*0000*0000*0100*0001*"},
        {CSET_OUTPUT_A, 12, 11, "single p. on CH A over tol.", "0000*0000*0000*0000*0000*0008*0000*"},
        {CSET_OUTPUT_B, 12, 2, "while CH B out of tol", "0000*0000*0090*0000*0000*0000*0000*"},
        {CSET_OUTPUT_B, 12, 6, "dyn. on CH B under tol.", "0000*0000*0010*0000*0000*0100*0001*"},
        {CSET_OUTPUT_B, 12, 8, "single p. on CH B in tol.", "0000*0000*0000*0000*0000*0060*0000*"},
        {CSET_EVAL_SPAN, 37, 0, "Continuous",
         "0000*0000*0000*0000*0000*0000*0000*>00FF*00FF*00FF*0000*0000*0000*0000*"},
        {CSET_EVAL_SPAN, 37, 1, "on IN0 falling edge",
         "0000*0000*0000*0000*0000*0000*0000*>0000*0000*0000*0001*0000*0000*0000*"},
        {CSET_EVAL_SPAN, 37, 13, "IN0 rising edge --> IN0 falling edge",
         "0000*0000*0000*0002*0000*0000*0000*>0000*0000*0000*0001*0000*0000*0000*"},
        {CSET_EVAL_SPAN, 37, 25, "while IN0 high",
         "0000*0000*0000*0002*0000*0000*0000*>0002*0000*0000*0000*0000*0000*0000*"},
        {CSET_EVAL_SPAN, 37, 36, "while CH B under thres",
         "0000*0000*0000*0000*0010*0000*0000*>0000*0010*0000*0000*0000*0000*0000*"},
        {CSET_NORM, 26, 0, "Never", "0000*0000*0000*0000*0000*0000*0000*"},
        {CSET_NORM, 26, 1, "Continuous", "00FF*00FF*00FF*0000*0000*0000*0000*"},
        {CSET_NORM, 26, 2, "IN0 rising edge", "0000*0000*0000*0002*0000*0000*0000*"},
        {CSET_NORM, 26, 25, "while CH B under thres.", "0000*0010*0000*0000*0000*0000*0000*"},
        // Both continuous groups: the span form is left out.
        {CSET_CONTINUOUS | CSET_SPAN_CONTINUOUS, 1, 0, "Continuous", "00FF*00FF*00FF*0000*0000*0000*0000*"},
    };
    for (const SetCase& c : cases) {
        const auto items = condition_items(c.flags);
        // The size is asserted first, so items[c.index] is never read past the end of a shorter
        // list.
        ASSERT_EQ(static_cast<int>(items.size()), c.count) << std::hex << c.flags;
        EXPECT_EQ(items[c.index].label, c.label) << std::hex << c.flags;
        EXPECT_EQ(items[c.index].value, c.value) << std::hex << c.flags;
    }
    // No flags give no items.
    EXPECT_TRUE(condition_items(0).empty());
}

TEST(FilterPresets, ShowAndTake) {
    IirFilter f{};
    for (int i = 0; i < 3; ++i) f.stage[i] = {11, 12, 13, 14, 15};
    f.initial_gain = 5;
    f.final_shift = 9;
    f.use_filtered = 1;
    const IirFilter original = f;
    // With the stages left as they are, the ring shows LEAVE; the check box follows use_filtered.
    EXPECT_EQ(iir_shown(f).ring, IIR_LEAVE);
    EXPECT_TRUE(iir_shown(f).use_filtered);

    // LEAVE keeps all 18 words, whatever the check box says.
    EXPECT_TRUE(iir_take(f, IIR_LEAVE, false));
    EXPECT_EQ(0, std::memcmp(&f, &original, sizeof f));

    // Presets.
    struct Preset {
        int ring;
        int16_t gain, s0a2, s1b1, s2b2;
    };
    // Each preset gets a fresh copy of original. Four coefficients and final_shift 1 are
    // spot-checked, and the returned flag follows the check box argument.
    for (const Preset& p : {Preset{1, 7, -15698, 5, 4096}, Preset{2, 946, -9577, 724, 4096},
                            Preset{3, 267, -12541, 197, 4095}}) {
        IirFilter g = original;
        EXPECT_FALSE(iir_take(g, p.ring, false));
        EXPECT_EQ(g.initial_gain, p.gain);
        EXPECT_EQ(g.stage[0].a2, p.s0a2);
        EXPECT_EQ(g.stage[1].b1, p.s1b1);
        EXPECT_EQ(g.stage[2].b2, p.s2b2);
        EXPECT_EQ(g.final_shift, 1);
        EXPECT_TRUE(iir_take(g, p.ring, true));
        EXPECT_EQ(g.use_filtered, 1);
    }

    // OFF clears the gain and use-filtered only.
    IirFilter off = original;
    // OFF returns false even when the box is ticked, and it leaves stage coefficients such as
    // stage[1].a1 at 12.
    EXPECT_FALSE(iir_take(off, IIR_OFF, true));
    EXPECT_EQ(off.initial_gain, 0);
    EXPECT_EQ(off.use_filtered, 0);
    EXPECT_EQ(off.stage[1].a1, 12);
    EXPECT_EQ(iir_shown(off).ring, IIR_OFF);
    EXPECT_FALSE(iir_shown(off).use_filtered);

    // A value the ring does not offer changes nothing.
    IirFilter odd = original;
    // Ring 7 matches no preset; only the unchanged bytes are checked, not the result.
    iir_take(odd, 7, false);
    EXPECT_EQ(0, std::memcmp(&odd, &original, sizeof odd));
}

} // namespace
