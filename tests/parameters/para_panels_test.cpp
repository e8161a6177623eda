// The record on the parameter panels: condition rings, fixed rings with "User" items,
// update_PARA / acquire_PARA and the callbacks that tie controls together (offscreen Qt).

#include "display/graph_ctrl.h"
#include "display/live_frame.h"
#include "display/tab6_ctrl.h"
#include "parameters/condition_rings.h"
#include "parameters/gui_update.h"
#include "parameters/tab2_ctrl.h"
#include "resources/panel_handles.h"
#include "resources/resource_table.h"
#include "resources/userif.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Panels are loaded once per process, and the static flag keeps a second suite setup from loading
// them again. tab3 is a second copy of the TAB2 layout. Channel B differs from A only by its
// channel ring: tab2 offers only "1" (0), while tab3 offers "1" (1), "2" (0) and "OFF" (-1), with
// "2" selected.
class ParaPanels : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static bool loaded = false;
        if (loaded) return;
        loaded = true;
        rt::set_resource_table(&resource_table());
        register_parameter_callbacks();
        mpanel = rt::load_panel(0, MPANEL);
        osci1 = rt::load_panel(0, OSCI1);
        tab2 = rt::load_panel(mpanel, TAB2);
        tab3 = rt::load_panel(mpanel, TAB2);
        rt::ring_insert(tab2, RING_CHAN, 0, "1", 0);
        rt::ring_insert(tab3, RING_CHAN, 0, "1", 1);
        rt::ring_insert(tab3, RING_CHAN, 1, "2", 0);
        rt::ring_insert(tab3, RING_CHAN, -1, "OFF", -1);
        rt::ring_set_index(tab3, RING_CHAN, 1);
        tab4 = rt::load_panel(mpanel, TAB4);
        tab5 = rt::load_panel(mpanel, TAB5);
        tab6 = rt::load_panel(mpanel, TAB6);
        tab7 = rt::load_panel(mpanel, TAB7);
        tab8 = rt::load_panel(mpanel, TAB8);
        tab9 = rt::load_panel(mpanel, TAB9);
        tab10 = rt::load_panel(mpanel, TAB10);
        tab11 = rt::load_panel(mpanel, TAB11);
        graph1 = rt::load_panel(mpanel, GRAPH1);
        // Runs after every panel is loaded, since it fills rings on those panels.
        fill_condition_rings();
    }
    // Resets the shared record, the oscillograph scale mode and both channels' oscillograph modes
    // before each test. The controls themselves keep their state between tests, so each test sets
    // up what it checks, mostly through update_PARA.
    void SetUp() override {
        para_pc = ParaRecord{};
        osci_mode = 0;
        set_oszi_mode(0, OSZI_AUTO);
        set_oszi_mode(1, OSZI_AUTO);
    }
};

// A record in which every bound field holds a value its control offers, and every
// unbound field and reserved word a distinct value of its own.
ParaRecord realistic_record() {
    ParaRecord r{};
    uint16_t words[PARA_WORDS];
    // Every word gets its own value (word 0 is 0x1000, word 1 is 0x1025), so a field taken from
    // the wrong place shows up. The bound fields are then overwritten below with values their
    // controls offer.
    for (int i = 0; i < PARA_WORDS; ++i) words[i] = static_cast<uint16_t>(0x1000 + 37 * i);
    para_decode(words, r);

    for (int ch = 0; ch < 2; ++ch) {
        ParaChannel& c = r.chan[ch];
        r.power[ch] = static_cast<int16_t>(300 + ch);
        r.timer[ch] = static_cast<int16_t>(250 + ch);
        r.timer_mode[ch] = 1 - ch;
        c.norm = static_cast<int16_t>(ch);
        c.trig1 = static_cast<int16_t>(2000 + ch);
        c.trig1_hyst = static_cast<int16_t>(40 + ch);
        const uint16_t timer_cond[3] = {static_cast<uint16_t>(ch ? 0x0008 : 0x0002), 0, 0};
        std::memcpy(c.cond_timer, timer_cond, sizeof timer_cond);
        const uint16_t counter[3] = {static_cast<uint16_t>(ch ? 0x2000 : 0x0200), 0, 0};
        std::memcpy(c.cond_counter, counter, sizeof counter);
        const uint16_t osc[3] = {0, static_cast<uint16_t>(ch ? 0x0010 : 0x0002), 0};
        std::memcpy(c.cond_osc, osc, sizeof osc);
        // "while IN1 low" (A) and "CH A rising edge --> CH A falling edge" (B).
        const uint16_t begin[3] = {static_cast<uint16_t>(ch ? 0 : 0x0004),
                                   static_cast<uint16_t>(ch ? 0x0002 : 0), 0};
        const uint16_t eval[7] = {static_cast<uint16_t>(ch ? 0 : 0x0004), 0, 0, 0,
                                  static_cast<uint16_t>(ch ? 0x0001 : 0), 0, 0};
        std::memcpy(c.cond_evalbegin, begin, sizeof begin);
        std::memcpy(c.cond_eval, eval, sizeof eval);
        c.evalmode = static_cast<int16_t>(7 + ch);
        c.average = static_cast<int16_t>(ch ? 1024 : 16);
        c.osc_skip = static_cast<int16_t>(3 + ch);
        c.osc_pretrig = static_cast<int16_t>(100 + ch);
        c.linear = static_cast<int16_t>(ch);
        // 98304 is 1.5 in 16.16 fixed point, which is what the teach table shows for channel A's
        // reference.
        c.teach[0] = {static_cast<int32_t>(98304 + ch), -65536, 1234567};
        c.iir.initial_gain = 946; // left as set
        c.iir.use_filtered = static_cast<int16_t>(ch);
        r.ext_teach[ch] = static_cast<int16_t>(ch ? 4 : 1);
        r.dirt[ch] = {static_cast<int16_t>(500 + ch), static_cast<int16_t>(60 + ch)};
        r.prev_samples[ch] = static_cast<int16_t>(5 + ch);
        r.cntr_effect[ch] = static_cast<int16_t>(ch ? -1 : 1);
        r.deriv[ch] = static_cast<int16_t>(1 - ch);
    }
    const uint16_t out_a[7] = {0, 0, 0x0006, 0, 0, 0x0100, 1}; // "dyn. on CH A in tol."
    const uint16_t out_b[7] = {0, 0, 0x0090, 0, 0, 0, 0};      // "while CH B out of tol"
    std::memcpy(r.cond_out[0], out_a, sizeof out_a);
    std::memcpy(r.cond_out[1], out_b, sizeof out_b);
    r.hold_out[0].on = 20;
    r.hold_out[1].on = 10000;
    r.input_sourceB = 0;
    r.scanrate = 600;
    r.norm_timebase = 12;
    r.dirt_output = 1;
    const uint16_t norm[7] = {0x0008, 0, 0, 0, 0, 0, 0}; // "while IN1 high"
    std::memcpy(r.cond_norm, norm, sizeof norm);
    r.anaout_source = 6;
    r.anaout_switch = 10;
    const uint16_t autosend[3] = {0, 0x0020, 0}; // "CH B rising edge"
    std::memcpy(r.cond_autosend, autosend, sizeof autosend);
    r.poti_usage = 9;
    return r;
}

TEST_F(ParaPanels, RealisticRecordSurvivesShowAndTake) {
    ParaRecord shown = realistic_record();
    const ParaRecord original = shown;
    update_PARA(shown);
    EXPECT_EQ(0, std::memcmp(&shown, &original, sizeof shown)) << "showing changed the record";
    ParaRecord taken{};
    // taken is a byte copy of original and is not used again.
    std::memcpy(&taken, &original, sizeof taken);
    // Unbound fields are not touched: start from a record whose bound fields differ.
    ParaRecord scratch = original;
    for (int ch = 0; ch < 2; ++ch) {
        scratch.power[ch] = 0;
        scratch.chan[ch].cond_eval[0] = 0x7777;
        scratch.chan[ch].average = 3;
        scratch.chan[ch].teach[0].ref = 0;
    }
    scratch.scanrate = 0;
    scratch.cond_out[0][6] = 3;
    // With target 1, every bound field changed above must be taken back from the controls, the
    // scan rate and teach reference included.
    acquire_PARA(scratch, 1);
    // Compares word by word at even byte offsets. para_field_index_at gives -1 for bytes that
    // belong to no field, and otherwise the failure message names the field.
    for (int i = 0; i < PARA_BYTES; i += 2) {
        const int field = para_field_index_at(i);
        EXPECT_EQ(para_word(scratch, i), para_word(original, i))
            << "byte " << i << (field >= 0 ? std::string(" ") + para_fields[field].name : std::string());
    }
    // Nothing flagged a User item or a Special item on the way.
    for (int p : {tab2, tab3})
        for (int ring : {RING_STARTTIMER, RING_COUNTEVENTS, RING_OUTPUT, RING_EVALCOND})
            EXPECT_EQ(rt::ring_label(p, ring, rt::ring_index(p, ring)).find("Special"), std::string::npos)
                << ring;
    // Evaluation mode 7 shows the "( A + B ) / 2" item.
    EXPECT_EQ(rt::ring_label(tab2, RING_EVALMODE, rt::ring_index(tab2, RING_EVALMODE)), "( A + B ) / 2");
    EXPECT_EQ(rt::ring_label(tab3, RING_EVALCOND, rt::ring_index(tab3, RING_EVALCOND)),
              "CH A rising edge --> CH A falling edge");
    EXPECT_EQ(rt::get_value(osci1, BINS_SCALEX), 0); // the channels record differently
}

TEST_F(ParaPanels, AcquireTakesNothingForOtherTargets) {
    ParaRecord r = realistic_record();
    update_PARA(r);
    ParaRecord untouched{};
    // Targets 0, 4 and -1 take nothing, so the all-zero record must stay all zero.
    for (int target : {0, 4, -1}) {
        acquire_PARA(untouched, target);
        const ParaRecord zero{};
        EXPECT_EQ(0, std::memcmp(&untouched, &zero, sizeof zero)) << target;
    }
}

TEST_F(ParaPanels, FixedRingsCarryValuesTheyDoNotOfferThroughOneUserItem) {
    ParaRecord r = realistic_record();
    r.chan[0].evalmode = 25;
    r.chan[0].average = 3;
    r.chan[1].norm = 7;
    r.hold_out[0].on = 15;
    r.ext_teach[0] = 3;
    r.dirt_output = 2;
    r.anaout_switch = 4;
    r.poti_usage = 12;
    r.cntr_effect[0] = 5;
    r.input_sourceB = 1;
    const ParaRecord original = r;
    update_PARA(r);
    // An evaluation mode the ring does not offer (25) is shown through one "User" item added at
    // the end, which brings the ring to 22 items.
    EXPECT_EQ(rt::ring_label(tab2, RING_EVALMODE, rt::ring_index(tab2, RING_EVALMODE)), "User");
    const int modes = rt::ring_count(tab2, RING_EVALMODE);
    EXPECT_EQ(modes, 22);

    // A later mode of 26 replaces the User item instead of adding one.
    r.chan[0].evalmode = 26;
    update_PARA(r);
    // The second unlisted mode reuses the same User item, so the count stays the same and the
    // ring's value becomes 26.
    EXPECT_EQ(rt::ring_count(tab2, RING_EVALMODE), modes);
    EXPECT_EQ(rt::get_value(tab2, RING_EVALMODE), 26);
    r.chan[0].evalmode = 25;
    update_PARA(r);

    ParaRecord taken = original;
    // Only the evaluation mode is zeroed. Acquiring with target 3 must restore 25 from the User
    // item and write the other unusual values back unchanged.
    std::memset(&taken.chan[0].evalmode, 0, sizeof taken.chan[0].evalmode);
    acquire_PARA(taken, 3);
    EXPECT_EQ(0, std::memcmp(&taken, &original, sizeof taken));
}

TEST_F(ParaPanels, ConditionRingsSelectNeverContinuousOrOneSpecialItem) {
    const int ring = RING_OUTPUT;
    fill_conditions(tab2, ring, CSET_OUTPUT_A);
    const int count = rt::ring_count(tab2, ring);
    // The output set for channel A fills the ring with 12 fixed items.
    ASSERT_EQ(count, 12);

    const uint16_t never[7] = {};
    // All-zero words select index 0.
    EXPECT_EQ(cond2string(never, nullptr, COND_KIND_OUTPUT, tab2, ring), 0);

    // IN0 low and high with OR: always true; the ring gets a Continuous item.
    const uint16_t both[7] = {0x0003, 0, 0, 0, 0, 0, 0};
    char text[COND_TEXT_SIZE];
    const int cont = cond2string(both, text, COND_KIND_OUTPUT, tab2, ring);
    // The text is each of the seven words in four hex digits followed by '*'.
    EXPECT_STREQ(text, "0003*0000*0000*0000*0000*0000*0000*");
    // An always-true condition gets a Continuous item added at index count, just past the fixed
    // items.
    EXPECT_EQ(cont, count);
    EXPECT_EQ(rt::ring_label(tab2, ring, cont), "Continuous");
    // Taking it back gives the Continuous item's words.
    uint16_t back[7] = {};
    ASSERT_EQ(string2cond(back, nullptr, COND_KIND_OUTPUT, tab2, ring, rt::ring_index(tab2, ring)), 0);
    // The Continuous item carries its own words (0x00FF in words 0 and 2), not the 0x0003 it was
    // built from.
    EXPECT_EQ(back[0], 0x00FF);
    EXPECT_EQ(back[2], 0x00FF);

    // The same bits with AND: a Special item; a second one replaces it.
    const uint16_t and_both[7] = {0x0003, 0, 0, 0, 0, 0, 1};
    const int special = cond2string(and_both, nullptr, COND_KIND_OUTPUT, tab2, ring);
    EXPECT_EQ(rt::ring_label(tab2, ring, special), "Special");
    // Count + 2, because the Continuous item stays and the Special item is added after it.
    EXPECT_EQ(rt::ring_count(tab2, ring), count + 2);
    const uint16_t other[7] = {0x0100, 0, 0, 0, 0, 0, 0};
    const int special2 = cond2string(other, nullptr, COND_KIND_OUTPUT, tab2, ring);
    // A second special condition rewrites the one Special item instead of adding another.
    EXPECT_EQ(rt::ring_count(tab2, ring), count + 2);
    EXPECT_EQ(rt::ring_text_value(tab2, ring, special2), "0100*0000*0000*0000*0000*0000*0000*");
    // Continuous again removes the Special item.
    EXPECT_EQ(cond2string(both, nullptr, COND_KIND_OUTPUT, tab2, ring), count);
    // Selecting Continuous again drops the Special item, leaving only the Continuous item added.
    EXPECT_EQ(rt::ring_count(tab2, ring), count + 1);

    // No ring, or a kind that builds no text: -1 and no selection change.
    EXPECT_EQ(cond2string(both, text, COND_KIND_OUTPUT, 0, 0), -1);
    // The span-end kind builds no ring text, so it returns -1 like a missing ring.
    EXPECT_EQ(cond2string(both, nullptr, COND_KIND_SPAN_END, tab2, ring), -1);

    // A label over 127 characters stops the walk without change.
    rt::ring_insert_text(tab2, ring, -1, std::string(128, 'L'), "0000*");
    const int before = rt::ring_count(tab2, ring);
    EXPECT_EQ(cond2string(and_both, nullptr, COND_KIND_OUTPUT, tab2, ring), -1);
    EXPECT_EQ(rt::ring_count(tab2, ring), before);

    // Values of 128 characters or more are refused; so are negative indexes.
    rt::ring_insert_text(tab2, ring, -1, "long", std::string(128, '0'));
    uint16_t w[7] = {9, 9, 9, 9, 9, 9, 9};
    // The last item's value is 128 characters long, so string2cond returns -1 and the words stay
    // untouched.
    EXPECT_EQ(string2cond(w, nullptr, COND_KIND_OUTPUT, tab2, ring, rt::ring_count(tab2, ring) - 1), -1);
    EXPECT_EQ(string2cond(w, nullptr, COND_KIND_OUTPUT, tab2, ring, -1), -1);
    EXPECT_EQ(w[0], 9);

    // Refilling the ring removes the Continuous item and the long test items, so later tests see
    // the fixed 12.
    fill_conditions(tab2, ring, CSET_OUTPUT_A);
    EXPECT_EQ(rt::ring_count(tab2, ring), count);
}

TEST_F(ParaPanels, SpanRingReadsTheWhileItemWithBothKinds) {
    const int i = 25;
    // Index 25 of the evaluation ring is the "while IN0 high" item.
    ASSERT_EQ(rt::ring_label(tab2, RING_EVALCOND, i), "while IN0 high");
    uint16_t start[3] = {7, 7, 7}, status[7] = {7, 7, 7, 7, 7, 7, 7};
    // A span item is read both as a 3-word start and as a 7-word status. Each read sets bit 0x0002
    // in word 0 and clears the other words (the 7s).
    ASSERT_EQ(string2cond(start, nullptr, COND_KIND_SPAN_START, tab2, RING_EVALCOND, i), 0);
    ASSERT_EQ(string2cond(status, nullptr, COND_KIND_SPAN_END, tab2, RING_EVALCOND, i), 0);
    const uint16_t expect_start[3] = {2, 0, 0};
    const uint16_t expect_status[7] = {2, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(start, expect_start, sizeof start));
    EXPECT_EQ(0, std::memcmp(status, expect_status, sizeof status));
    // The all-zero start with a continuous status selects the span ring's Continuous item.
    const uint16_t zero[3] = {};
    const uint16_t always[7] = {0x0030, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(span2string(zero, always, nullptr, tab2, RING_EVALCOND), 0);
}

TEST_F(ParaPanels, TimerOfZeroSwitchesTheTimerOffAndClearsItsCondition) {
    ParaRecord r = realistic_record();
    r.timer[0] = 0;
    // A timer of 0 switches the timer ring off, dims its controls, shows "Never" on the start ring
    // and clears cond_timer[0] in the record. The realistic record keeps non-zero timers, so
    // showing it changes nothing.
    update_PARA(r);
    EXPECT_EQ(rt::get_value(tab2, RING_TIMER), 0);
    EXPECT_EQ(rt::get_value(tab2, NUMS_TIMER), 0);
    EXPECT_TRUE(rt::is_dimmed(tab2, NUMS_TIMER));
    EXPECT_TRUE(rt::is_dimmed(tab2, RING_STARTTIMER));
    EXPECT_TRUE(rt::is_dimmed(tab2, CHKB_TIMER_ONCE));
    EXPECT_EQ(rt::ring_label(tab2, RING_STARTTIMER, rt::ring_index(tab2, RING_STARTTIMER)), "Never");
    EXPECT_EQ(r.chan[0].cond_timer[0], 0);
    ParaRecord taken = realistic_record();
    // The taken record keeps its timer mode, and its timer and timer condition come back as 0.
    acquire_PARA(taken, 1);
    EXPECT_EQ(taken.timer[0], 0);
    EXPECT_EQ(taken.chan[0].cond_timer[0], 0);
    EXPECT_EQ(taken.timer_mode[0], r.timer_mode[0]);

    // Switching the timer on undims its controls with 1 ms; 0 ms typed on channel A or B
    // switches it off again, as does "Never".
    for (int panel : {tab2, tab3}) {
        // Value -1 on the timer ring switches it on. The callbacks run only on the commit event,
        // so each value change is followed by a dispatch.
        rt::set_value(panel, RING_TIMER, -1);
        rt::dispatch_event(panel, RING_TIMER, rt::EVT_COMMIT);
        EXPECT_FALSE(rt::is_dimmed(panel, NUMS_TIMER));
        EXPECT_EQ(rt::get_value(panel, NUMS_TIMER), 1);
        rt::set_value(panel, NUMS_TIMER, 0);
        rt::dispatch_event(panel, NUMS_TIMER, rt::EVT_COMMIT);
        EXPECT_EQ(rt::get_value(panel, RING_TIMER), 0) << panel;
        EXPECT_TRUE(rt::is_dimmed(panel, NUMS_TIMER));

        rt::set_value(panel, RING_TIMER, -1);
        rt::dispatch_event(panel, RING_TIMER, rt::EVT_COMMIT);
        rt::ring_set_index(panel, RING_STARTTIMER, 0); // "Never"
        rt::dispatch_event(panel, RING_STARTTIMER, rt::EVT_COMMIT);
        EXPECT_EQ(rt::get_value(panel, RING_TIMER), 0);
    }
}

TEST_F(ParaPanels, ScanRateShownAsSetOrMax) {
    ParaRecord r = realistic_record();
    r.scanrate = 600;
    update_PARA(r);
    // A rate of 600 shows as SET (-1) with 600 / 60 = 10 in the numeric.
    EXPECT_EQ(rt::get_value(tab7, RING_SCANSETTING), -1);
    EXPECT_EQ(rt::get_value(tab7, NUMS_SCANRATE), 10);
    EXPECT_FALSE(rt::is_dimmed(tab7, NUMS_SCANRATE));
    r.scanrate = 0;
    update_PARA(r);
    EXPECT_EQ(rt::get_value(tab7, RING_SCANSETTING), 0);
    // Rate 0 selects MAX (0). The numeric then shows 20 and is dimmed, and acquiring gives 0 again
    // whatever the record held before (123 here).
    EXPECT_EQ(rt::get_value(tab7, NUMS_SCANRATE), 20);
    EXPECT_TRUE(rt::is_dimmed(tab7, NUMS_SCANRATE));
    ParaRecord taken = r;
    taken.scanrate = 123;
    acquire_PARA(taken, 2);
    EXPECT_EQ(taken.scanrate, 0);

    // SET: 50 µs, operable; the record takes 60 × the interval.
    rt::set_value(tab7, RING_SCANSETTING, -1);
    rt::dispatch_event(tab7, RING_SCANSETTING, rt::EVT_COMMIT);
    EXPECT_EQ(rt::get_value(tab7, NUMS_SCANRATE), 50);
    EXPECT_FALSE(rt::is_dimmed(tab7, NUMS_SCANRATE));
    acquire_PARA(taken, 2);
    // SET shows 50 by default, and the record takes 60 * 50 = 3000.
    EXPECT_EQ(taken.scanrate, 3000);
    // An odd rate comes back as a multiple of 60.
    r.scanrate = 601;
    update_PARA(r);
    acquire_PARA(taken, 2);
    // 601 is shown as 601 / 60 = 10, truncated, so it comes back as 600.
    EXPECT_EQ(taken.scanrate, 600);
}

TEST_F(ParaPanels, ChannelBOffDimsItsControlsAndClearsItsTimer) {
    ParaRecord r = realistic_record();
    update_PARA(r);
    // The channel ring's callback writes into para_pc, so para_pc is loaded with the shown record
    // first.
    para_pc = r;
    rt::set_value(tab3, RING_CHAN, -1);
    rt::dispatch_event(tab3, RING_CHAN, rt::EVT_COMMIT);
    // Switching channel B off sets its input source to -1, clears its timer and all its
    // timer-condition words, and dims its controls on the teach, graph and oscillograph panels
    // too.
    EXPECT_EQ(para_pc.input_sourceB, -1);
    EXPECT_EQ(para_pc.timer[1], 0);
    for (uint16_t w : para_pc.chan[1].cond_timer) EXPECT_EQ(w, 0);
    for (int c : {NUMS_POWER, NUMS_TRIGGER, NUMR_HYSTERESIS, RING_TIMER, NUMS_TIMER, RING_STARTTIMER,
                  CHKB_TIMER_ONCE, RING_COUNTEVENTS, RING_NORM, RING_OUTPUT, RING_EVALCOND, RING_EVALFROM,
                  RING_EVALTO, RING_AVERAGE, RING_EVALMODE, RING_HOLDTIME, CMDB_RESET})
        EXPECT_TRUE(rt::is_dimmed(tab3, c)) << c;
    for (int c : {RING_EXTTEACH_B, TABL_TEACHB, CMDB_TEACHB}) EXPECT_TRUE(rt::is_dimmed(tab4, c)) << c;
    for (int c : {NUMR_RESULTB, NUMR_VALB, NUMR_DERIVB}) EXPECT_TRUE(rt::is_dimmed(graph1, c)) << c;
    EXPECT_EQ(rt::get_value(tab6, RING_ONCEB), OSZI_OFF);
    EXPECT_TRUE(rt::is_dimmed(tab6, NUMS_TAKESAMPLES_B));
    EXPECT_FALSE(rt::is_dimmed(tab2, NUMS_POWER)); // channel A untouched

    // Input 1: power stays dimmed, the rest comes back.
    rt::set_value(tab3, RING_CHAN, 1);
    rt::dispatch_event(tab3, RING_CHAN, rt::EVT_COMMIT);
    // On input 1, channel B's power stays dimmed while the other controls come back. The timer
    // numeric stays dimmed because the timer was cleared when the channel was switched off.
    EXPECT_TRUE(rt::is_dimmed(tab3, NUMS_POWER));
    EXPECT_FALSE(rt::is_dimmed(tab3, NUMS_TRIGGER));
    EXPECT_FALSE(rt::is_dimmed(tab4, TABL_TEACHB));
    EXPECT_TRUE(rt::is_dimmed(tab3, NUMS_TIMER)); // its timer is 0 now
    rt::set_value(tab3, RING_CHAN, 0);
    rt::dispatch_event(tab3, RING_CHAN, rt::EVT_COMMIT);
    EXPECT_FALSE(rt::is_dimmed(tab3, NUMS_POWER));
}

TEST_F(ParaPanels, TeachCellsAreFixedPointAndBadCellsKeepTheField) {
    ParaRecord r = realistic_record();
    update_PARA(r);
    // Row 1 is teach set 0. Column 1 holds the reference and column 3, written below, the low
    // bound.
    EXPECT_EQ(rt::table_cell(tab4, TABL_TEACHA, 1, 1), 1.5);
    struct Cell {
        const char* text;
        int32_t stored;
    };
    const Cell cells[] = {
        {"1.5", 98304},       {"-2.25", -147456}, {"0.00001", 0}, {"1e12", INT32_MAX}, {"-1e12", INT32_MIN},
        {"abc", 777},         {"", 777},          {"12abc", 777}, {"nan", 777},        {" 3 ", 3 * 65536},
        {"-0.99999", -65535},
    };
    for (const Cell& c : cells) {
        rt::table_set_cell_text(tab4, TABL_TEACHA, 1, 3, c.text);
        ParaRecord taken = r;
        taken.chan[0].teach[0].low = 777;
        acquire_PARA(taken, 3);
        EXPECT_EQ(taken.chan[0].teach[0].low, c.stored) << c.text;
    }
    // TEACH A puts the live result into the reference cell.
    rawdata.chan[0].result = 3 * 65536 + 32768;
    rt::dispatch_event(tab4, CMDB_TEACHA, rt::EVT_COMMIT);
    EXPECT_EQ(rt::table_cell(tab4, TABL_TEACHA, 1, 1), 3.5);
    // Clears the live frame so that later tests do not see this result.
    rawdata = LiveFrame{};
}

TEST_F(ParaPanels, FilterRingAndLiveValueChoice) {
    ParaRecord r = realistic_record();
    r.chan[0].iir.initial_gain = 0;
    r.chan[0].iir.use_filtered = 1;
    r.deriv[0] = 1;
    r.chan[1].iir.use_filtered = 1;
    update_PARA(r);
    // A gain of 0 shows the filter as OFF (0) with the box cleared, even though the record's
    // use_filtered flag is 1. Channel B's gain of 946 shows as -1.
    EXPECT_EQ(rt::get_value(tab10, RING_IIR_FILTER_A), 0);
    EXPECT_EQ(rt::get_value(tab10, CHKB_USE_FILT_A), 0);
    EXPECT_EQ(rt::get_value(tab10, RING_IIR_FILTER_B), -1);
    EXPECT_EQ(rt::get_value(tab10, CHKB_USE_FILT_B), 1);
    // The record's flags decide the live numerics: A still uses its filtered value here.
    EXPECT_TRUE(rt::is_visible(graph1, NUMR_FILTA));
    EXPECT_FALSE(rt::is_visible(graph1, NUMR_VALA));
    EXPECT_TRUE(rt::is_visible(graph1, NUMR_FILTB));

    ParaRecord taken = r;
    acquire_PARA(taken, 1);
    // With the ring at OFF, acquiring clears use_filtered. Channel B's filter must come back byte
    // for byte unchanged.
    EXPECT_EQ(taken.chan[0].iir.use_filtered, 0); // OFF clears it
    EXPECT_EQ(0, std::memcmp(&taken.chan[1].iir, &r.chan[1].iir, sizeof r.chan[1].iir));

    // A preset with the box ticked.
    rt::set_value(tab10, RING_IIR_FILTER_A, 3);
    rt::set_value(tab10, CHKB_USE_FILT_A, 1);
    acquire_PARA(taken, 1);
    // Preset 3 loads its own gain and coefficients, for example 267 and a stage-2 b1 of 8191.
    EXPECT_EQ(taken.chan[0].iir.initial_gain, 267);
    EXPECT_EQ(taken.chan[0].iir.stage[2].b1, 8191);
    EXPECT_EQ(taken.chan[0].iir.use_filtered, 1);
    EXPECT_EQ(rt::get_value(tab10, CHKB_USE_FILT_A), 1);

    taken.chan[0].iir.use_filtered = 0;
    taken.deriv[0] = 1;
    show_live_value_choice(taken);
    // Without the filtered value, a set deriv flag shows the derivative. With deriv at 0, the
    // plain value is shown.
    EXPECT_TRUE(rt::is_visible(graph1, NUMR_DERIVA));
    EXPECT_FALSE(rt::is_visible(graph1, NUMR_FILTA));
    taken.deriv[0] = 0;
    show_live_value_choice(taken);
    EXPECT_TRUE(rt::is_visible(graph1, NUMR_VALA));
    EXPECT_FALSE(rt::is_visible(graph1, NUMR_DERIVA));
}

TEST_F(ParaPanels, OscillographModesSkipCountsAndMasters) {
    ParaRecord r = realistic_record();
    r.chan[0].osc_skip = 0;
    update_PARA(r);
    // A skip count of 0 shows the channel as Off, relabels its ring and dims the pretrigger.
    EXPECT_EQ(rt::get_value(tab6, RING_ONCEA), OSZI_OFF);
    EXPECT_EQ(rt::get_label(tab6, RING_ONCEA), "Trigger = Off");
    EXPECT_TRUE(rt::is_dimmed(tab6, NUMS_PRETRIGGER_A));
    // Channel B keeps its mode (Auto at start) and its skip count.
    EXPECT_EQ(rt::get_value(tab6, RING_ONCEB), OSZI_AUTO);
    EXPECT_EQ(rt::get_value(tab6, NUMS_TAKESAMPLES_B), 4);

    // Off -> Once turns a skip count of 0 into 1.
    rt::set_value(tab6, RING_ONCEA, OSZI_ONCE);
    rt::dispatch_event(tab6, RING_ONCEA, rt::EVT_COMMIT);
    EXPECT_EQ(rt::get_label(tab6, RING_ONCEA), "Trigger = Once");
    // Going from Off to Once turns a skip count of 0 into 1.
    EXPECT_EQ(rt::get_value(tab6, NUMS_TAKESAMPLES_A), 1);
    EXPECT_FALSE(rt::is_dimmed(tab6, RING_TRIGGERCOND_A));
    // Loading keeps the mode of a channel that records.
    r.chan[0].osc_skip = 9;
    update_PARA(r);
    // Loading the record again keeps the Once mode, since the channel is recording, and shows the
    // new skip count.
    EXPECT_EQ(rt::get_value(tab6, RING_ONCEA), OSZI_ONCE);
    EXPECT_EQ(rt::get_value(tab6, NUMS_TAKESAMPLES_A), 9);

    // A skip count of 0 typed in switches the channel off.
    rt::set_value(tab6, NUMS_TAKESAMPLES_B, 0);
    rt::dispatch_event(tab6, NUMS_TAKESAMPLES_B, rt::EVT_COMMIT);
    EXPECT_EQ(rt::get_value(tab6, RING_ONCEB), OSZI_OFF);
    EXPECT_TRUE(rt::is_dimmed(tab6, RING_TRIGGERCOND_B));

    // Channel B switched off in para_pc stays Off whatever its ring is set to.
    para_pc.input_sourceB = -1;
    rt::set_value(tab6, RING_ONCEB, OSZI_AUTO);
    rt::dispatch_event(tab6, RING_ONCEB, rt::EVT_COMMIT);
    // With para_pc's channel B switched off, the ring is forced back to Off whatever is picked.
    EXPECT_EQ(rt::get_value(tab6, RING_ONCEB), OSZI_OFF);
    para_pc.input_sourceB = 0;
    rt::set_value(tab6, RING_ONCEB, OSZI_AUTO);
    rt::dispatch_event(tab6, RING_ONCEB, rt::EVT_COMMIT);
    // Going from Off to Auto with a skip count of 0 sets it to 1, as with Once.
    EXPECT_EQ(rt::get_value(tab6, NUMS_TAKESAMPLES_B), 1);

    // A = master: B's settings become A's, and the record's channels then match.
    rt::dispatch_event(tab6, CBTN_MASTER_A, rt::EVT_COMMIT);
    ParaRecord taken = r;
    osci_mode = 1;
    acquire_PARA(taken, 1);
    EXPECT_EQ(taken.chan[1].osc_skip, 9);
    EXPECT_EQ(taken.chan[1].osc_pretrig, 100);
    EXPECT_EQ(taken.chan[1].cond_osc[1], 0x0002);
    // test_osci_setting returns 1 when both channels record alike. cond_osc[2] counts in that
    // comparison even though the parameter file does not keep it.
    EXPECT_EQ(test_osci_setting(taken), 1);
    EXPECT_EQ(osci_mode, 1);
    // Settings that differ force the time axis back to samples.
    taken.chan[1].cond_osc[2] = 1;
    EXPECT_EQ(test_osci_setting(taken), 0);
    osci_scale_follow_settings(taken);
    // With differing settings, the scale mode drops back to samples (0) and the scale button is
    // reset.
    EXPECT_EQ(osci_mode, 0);
    EXPECT_EQ(rt::get_value(osci1, BINS_SCALEX), 0);
}

TEST_F(ParaPanels, EvalModeUserItemsReplaceEachOther) {
    // A value missing from the list returns -1 and is held by one User item at the end.
    EXPECT_EQ(enlist_short_with_test(tab3, RING_EVALMODE, 25), -1);
    const int n = rt::ring_count(tab3, RING_EVALMODE);
    EXPECT_EQ(rt::ring_label(tab3, RING_EVALMODE, n - 1), "User");
    EXPECT_EQ(enlist_short_with_test(tab3, RING_EVALMODE, 26), -1);
    EXPECT_EQ(rt::ring_count(tab3, RING_EVALMODE), n);
    EXPECT_EQ(rt::get_value(tab3, RING_EVALMODE), 26);
    // A listed value returns its index (3 is at index 2). After that, 26 is found in the User item
    // that is still there.
    EXPECT_EQ(enlist_short_with_test(tab3, RING_EVALMODE, 3), 2);
    EXPECT_EQ(enlist_short_with_test(tab3, RING_EVALMODE, 26), n - 1); // the User item holds it
}

} // namespace

namespace {

// Keeps the last message's title and text so the test can read them. It answers no to every
// confirm and returns an empty file name.
struct RecordingPopups : rt::Popups {
    std::string title, text;
    void message(std::string_view t, std::string_view x) override {
        title = t;
        text = x;
    }
    bool confirm(std::string_view, std::string_view) override { return false; }
    std::string file_select(const rt::FileRequest&) override { return {}; }
    void xy_graph(std::string_view, const std::vector<double>&, const std::vector<double>&) override {}
};

TEST_F(ParaPanels, MillisecondScaleOnlyWhileTheChannelsRecordAlike) {
    RecordingPopups popups;
    rt::set_popups(&popups);
    para_pc = realistic_record(); // skip counts 3 and 4
    // The button's value alone does nothing; its callback runs on the commit event dispatched
    // next.
    rt::set_value(osci1, BINS_SCALEX, 1);
    rt::dispatch_event(osci1, BINS_SCALEX, rt::EVT_COMMIT);
    EXPECT_EQ(osci_mode, 0);
    // Skip counts 3 and 4 differ, so the scaling is refused, the button is reset to 0 and a
    // "Setting mismatch" message is shown.
    EXPECT_EQ(rt::get_value(osci1, BINS_SCALEX), 0);
    EXPECT_EQ(popups.title, "Setting mismatch");
    EXPECT_EQ(popups.text.substr(0, 35), "Oscillograph cannot be scaled in \nm");

    // With both channels alike, the same click switches to milliseconds without any message.
    para_pc.chan[1] = para_pc.chan[0];
    popups.title.clear();
    rt::set_value(osci1, BINS_SCALEX, 1);
    rt::dispatch_event(osci1, BINS_SCALEX, rt::EVT_COMMIT);
    EXPECT_EQ(osci_mode, 1);
    EXPECT_EQ(popups.title, "");
    // Unregisters the local popups object before it is destroyed at the end of the test.
    rt::set_popups(nullptr);
}

} // namespace
