/*
 * Moves a para_record between the parameter panels and back: each show_ function writes one group
 * of fields into its panel's controls, and the matching take_ function reads the same controls
 * into the same fields, so update_PARA and acquire_PARA visit the panels in matching order.
 * Condition rings go through cond2string, span2string and string2cond with a ConditionKind per
 * field, and numeric rings through enlist_short_with_test and control_int16. Per-channel control
 * ids sit in two-element arrays indexed by channel, with index 0 for A. fill_condition_rings gives
 * the condition rings their items, and register_parameter_callbacks ties update_PARA to the
 * loading of para_pc.
 */
#include "parameters/gui_update.h"

#include "display/tab6_ctrl.h"
#include "link/identification.h"
#include "parameters/condition_rings.h"
#include "parameters/filter_presets.h"
#include "parameters/tab10_ctrl.h"
#include "parameters/tab11_ctrl.h"
#include "parameters/tab2_ctrl.h"
#include "parameters/tab4_ctrl.h"
#include "parameters/tab7_ctrl.h"
#include "parameters/tab8_ctrl.h"
#include "resources/panel_handles.h"
#include "resources/userif.h"
#include "runtime/runtime.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

// Null until the analog output module sets it; show_general calls it only when it is set, right
// after the analog output source ring has been given its value.
void (*anaout_shown_hook)(para_record& record) = nullptr;

namespace {

// Channel 0 is on tab2; any other channel number maps to tab3.
int channel_panel(int channel) {
    return channel == 0 ? tab2 : tab3;
}

// ---- channel panels ----------------------------------------------------------------------

void show_channel(para_record& r, int ch) {
    const int p = channel_panel(ch);
    ParaChannel& c = r.chan[ch];
    rt::set_value(p, NUMS_POWER, r.power[ch]);
    rt::set_value(p, NUMS_TRIGGER, c.trig1);
    rt::set_value(p, NUMR_HYSTERESIS, c.trig1_hyst);

    // Any timer that is not 0 is on: its value comes back through the ring's ON (-1),
    // all bits.
    const bool timer_on = r.timer[ch] != 0;
    rt::set_value(p, RING_TIMER, timer_on ? -1 : 0);
    if (timer_on) {
        rt::set_value(p, NUMS_TIMER, r.timer[ch]);
        // The start condition ring is written only for a running timer; with the timer off it
        // keeps whatever item it had, and take_channel still reads it back.
        cond2string(r.chan[ch].cond_timer, nullptr, COND_KIND_EVENT, p, RING_STARTTIMER);
    }
    // Shown also while the timer is off (then dimmed), so that it comes back as it was.
    rt::set_value(p, CHKB_TIMER_ONCE, r.timer_mode[ch] != 0 ? 1 : 0);

    // Kind 8 stores the counter condition as an event_condition, so its ring shows the general
    // form with status words 0 and combination OR.
    cond2string(c.cond_counter, nullptr, COND_KIND_EVENT_OUT, p, RING_COUNTEVENTS);
    enlist_short_with_test(p, RING_NORM, c.norm);
    cond2string(r.cond_out[ch], nullptr, COND_KIND_OUTPUT, p, RING_OUTPUT);
    enlist_short_with_test(p, RING_HOLDTIME, r.hold_out[ch].on);
    // The evaluation span is one ring item: the begin event before ">" and the evaluation
    // condition after it. take_channel splits it back with kinds 3 and 5.
    span2string(c.cond_evalbegin, c.cond_eval, nullptr, p, RING_EVALCOND);
    enlist_short_with_test(p, RING_EVALMODE, c.evalmode);
    enlist_short_with_test(p, RING_AVERAGE, c.average);
}

void take_condition(uint16_t* words, int kind, int panel, int ring) {
    // The ring's current item index is passed so that string2cond reads that item's value text.
    string2cond(words, nullptr, kind, panel, ring, rt::ring_index(panel, ring));
}

void take_channel(para_record& r, int ch) {
    const int p = channel_panel(ch);
    ParaChannel& c = r.chan[ch];
    r.power[ch] = control_int16(p, NUMS_POWER);
    c.trig1 = control_int16(p, NUMS_TRIGGER);
    c.trig1_hyst = control_int16(p, NUMR_HYSTERESIS);
    // The ring's ON value -1 has all bits set, so the AND yields the numeric: ON with 250 gives
    // 250, while OFF (0) gives 0 whatever the numeric holds.
    r.timer[ch] = static_cast<int16_t>(control_int16(p, RING_TIMER) & control_int16(p, NUMS_TIMER));
    take_condition(c.cond_timer, COND_KIND_EVENT, p, RING_STARTTIMER);
    r.timer_mode[ch] = rt::get_value(p, CHKB_TIMER_ONCE) != 0 ? 1 : 0;
    take_condition(c.cond_counter, COND_KIND_EVENT_OUT, p, RING_COUNTEVENTS);
    c.norm = control_int16(p, RING_NORM);
    take_condition(r.cond_out[ch], COND_KIND_OUTPUT, p, RING_OUTPUT);
    r.hold_out[ch].on = control_int16(p, RING_HOLDTIME);
    // Both halves come from the same ring item: kind 3 reads the start event into cond_evalbegin,
    // and kind 5 reads the condition after ">" into cond_eval.
    take_condition(c.cond_evalbegin, COND_KIND_SPAN_START, p, RING_EVALCOND);
    take_condition(c.cond_eval, COND_KIND_SPAN_END, p, RING_EVALCOND);
    c.evalmode = control_int16(p, RING_EVALMODE);
    c.average = control_int16(p, RING_AVERAGE);
}

// ---- teach tables ------------------------------------------------------------------------

constexpr int teach_tables[2] = {TABL_TEACHA, TABL_TEACHB};
constexpr int ext_teach_rings[2] = {RING_EXTTEACH_A, RING_EXTTEACH_B};

void show_teach(const para_record& r) {
    for (int ch = 0; ch < 2; ++ch) {
        // Only teach set 0 of each channel is on the tables: row 1, with columns 1 to 3 for
        // reference, high and low.
        const TeachSet& t = r.chan[ch].teach[0];
        rt::table_set_cell(tab4, teach_tables[ch], 1, 1, teach_shown(t.ref));
        rt::table_set_cell(tab4, teach_tables[ch], 1, 2, teach_shown(t.high));
        rt::table_set_cell(tab4, teach_tables[ch], 1, 3, teach_shown(t.low));
        enlist_short_with_test(tab4, ext_teach_rings[ch], r.ext_teach[ch]);
    }
}

// A cell that holds no number (or not only a number) leaves the field as it is; numbers
// beyond the field's range saturate.
void take_teach_cell(int table, int column, int32_t& field) {
    const std::string text = rt::table_cell_text(tab4, table, 1, column);
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    // strtod skips leading white space, and the loop after it skips trailing spaces and tabs, so "
    // 1.5 " is taken as 1.5.
    const double v = std::strtod(begin, &end);
    while (end != nullptr && (*end == ' ' || *end == '\t')) ++end;
    // These cases leave the field unchanged: an empty cell (end == begin), trailing text such as
    // "1.5x", and NaN.
    if (end == begin || end == nullptr || *end != '\0' || std::isnan(v)) return;
    field = teach_stored(v);
}

void take_teach(para_record& r) {
    for (int ch = 0; ch < 2; ++ch) {
        TeachSet& t = r.chan[ch].teach[0];
        take_teach_cell(teach_tables[ch], 1, t.ref);
        take_teach_cell(teach_tables[ch], 2, t.high);
        take_teach_cell(teach_tables[ch], 3, t.low);
        r.ext_teach[ch] = control_int16(tab4, ext_teach_rings[ch]);
    }
}

// ---- general and hidden settings ---------------------------------------------------------

void show_general(para_record& r) {
    // A stored scan rate of 0 means not set: the ring shows OFF and the numeric shows 20, dimmed.
    // Any other value shows ON (-1) and the converted rate.
    const bool set = r.scanrate != 0;
    rt::set_value(tab7, RING_SCANSETTING, set ? -1 : 0);
    rt::set_value(tab7, NUMS_SCANRATE, set ? scanrate_shown(r.scanrate) : 20);
    rt::set_dimmed(tab7, NUMS_SCANRATE, !set);
    rt::set_value(tab7, NUMS_NORMTIMECONST, r.norm_timebase);
    cond2string(r.cond_norm, nullptr, COND_KIND_STATUS, tab7, RING_NORMCOND1);
    enlist_short_with_test(tab7, RING_DIRTOUTPUT, r.dirt_output);
    enlist_short_with_test(tab7, RING_ANALOGOUTMODE, r.anaout_source);
    if (anaout_shown_hook != nullptr) anaout_shown_hook(r);
}

void take_general(para_record& r) {
    r.scanrate =
        scanrate_stored(control_int16(tab7, RING_SCANSETTING) != 0, control_int16(tab7, NUMS_SCANRATE));
    r.norm_timebase = control_int16(tab7, NUMS_NORMTIMECONST);
    take_condition(r.cond_norm, COND_KIND_STATUS, tab7, RING_NORMCOND1);
    r.dirt_output = control_int16(tab7, RING_DIRTOUTPUT);
    r.anaout_source = control_int16(tab7, RING_ANALOGOUTMODE);
}

constexpr int dirt_level[2] = {NUMR_DIRT_LEVEL_A, NUMR_DIRT_LEVEL_B};
constexpr int dirt_time[2] = {NUMR_DIRT_TIME_A, NUMR_DIRT_TIME_B};

void show_hidden(const para_record& r) {
    for (int ch = 0; ch < 2; ++ch) {
        rt::set_value(tab8, dirt_level[ch], r.dirt[ch].level);
        rt::set_value(tab8, dirt_time[ch], r.dirt[ch].timeout);
    }
    enlist_short_with_test(tab8, RING_SWITCH_ANAOUT, r.anaout_switch);
    enlist_short_with_test(tab8, RING_USAGE_OF_POTI, r.poti_usage);
}

void take_hidden(para_record& r) {
    for (int ch = 0; ch < 2; ++ch) {
        r.dirt[ch].level = control_int16(tab8, dirt_level[ch]);
        r.dirt[ch].timeout = control_int16(tab8, dirt_time[ch]);
    }
    r.anaout_switch = control_int16(tab8, RING_SWITCH_ANAOUT);
    r.poti_usage = control_int16(tab8, RING_USAGE_OF_POTI);
}

constexpr int use_linear[2] = {CHKB_USE_LINEAR_A, CHKB_USE_LINEAR_B};

// ---- filter, derivation, counter coupling ------------------------------------------------

constexpr int filter_ring[2] = {RING_IIR_FILTER_A, RING_IIR_FILTER_B};
constexpr int use_filt[2] = {CHKB_USE_FILT_A, CHKB_USE_FILT_B};
constexpr int use_deriv[2] = {CHKB_USE_DERIV_A, CHKB_USE_DERIV_B};
constexpr int prev_samples[2] = {NUMR_RESET_PREVDAT_A, NUMR_RESET_PREVDAT_B};

void show_filter(const para_record& r) {
    for (int ch = 0; ch < 2; ++ch) {
        const IirShown shown = iir_shown(r.chan[ch].iir);
        // iir_shown yields LEAVE for any filter with a non-zero initial gain, so a preset's
        // coefficients are never matched back to a preset item.
        rt::set_value(tab10, filter_ring[ch], shown.ring);
        rt::set_value(tab10, use_filt[ch], shown.use_filtered ? 1 : 0);
        rt::set_value(tab10, use_deriv[ch], r.deriv[ch] != 0 ? 1 : 0);
        rt::set_value(tab10, prev_samples[ch], r.prev_samples[ch]);
    }
    show_live_value_choice(r);
}

void take_filter(para_record& r) {
    for (int ch = 0; ch < 2; ++ch) {
        // The check box is rewritten with the result because OFF clears use-filtered and a preset
        // sets it from the box; with LEAVE the record's own flag comes back.
        const bool used = iir_take(r.chan[ch].iir, control_int16(tab10, filter_ring[ch]),
                                   rt::get_value(tab10, use_filt[ch]) != 0);
        rt::set_value(tab10, use_filt[ch], used ? 1 : 0);
        r.deriv[ch] = rt::get_value(tab10, use_deriv[ch]) != 0 ? 1 : 0;
        r.prev_samples[ch] = control_int16(tab10, prev_samples[ch]);
    }
}

// cntr_effectA is counter A's effect on counter B.
constexpr int counter_ring[2] = {RNGS_CNTR_AonB, RNGS_CNTR_BonA};

} // namespace

void show_live_value_choice(const para_record& r) {
    struct Numerics {
        int val, filt, deriv;
    };
    constexpr Numerics numerics[2] = {{NUMR_VALA, NUMR_FILTA, NUMR_DERIVA},
                                      {NUMR_VALB, NUMR_FILTB, NUMR_DERIVB}};
    for (int ch = 0; ch < 2; ++ch) {
        // Exactly one of the three numerics is visible per channel. Filtered wins over derivation,
        // so deriv = 1 with use_filtered = 1 still shows the filtered value.
        const bool filt = r.chan[ch].iir.use_filtered != 0;
        const bool deriv = !filt && r.deriv[ch] != 0;
        rt::set_visible(graph1, numerics[ch].filt, filt);
        rt::set_visible(graph1, numerics[ch].deriv, deriv);
        rt::set_visible(graph1, numerics[ch].val, !filt && !deriv);
    }
}

void update_PARA(para_record& r) {
    show_channel(r, 0);
    // config_timer runs right after channel A's controls are set and is told whether A's timer is
    // 0.
    config_timer(tab2, r.timer[0] == 0, r);
    show_channel(r, 1);
    enlist_short_with_test(tab3, RING_CHAN, r.input_sourceB);
    panel_B_mode(r, r.input_sourceB, nullptr);
    show_teach(r);
    cond2string(r.cond_autosend, nullptr, COND_KIND_EVENT_OUT, tab5, RING_AUTOSENDCOND);
    show_osci_settings(r);
    show_general(r);
    show_hidden(r);
    for (int ch = 0; ch < 2; ++ch) rt::set_value(tab9, use_linear[ch], r.chan[ch].linear != 0 ? 1 : 0);
    show_filter(r);
    for (int ch = 0; ch < 2; ++ch) enlist_short_with_test(tab11, counter_ring[ch], r.cntr_effect[ch]);
}

void acquire_PARA(para_record& r, int target) {
    // Any other target returns before a control is read, leaving the record untouched.
    if (target < 1 || target > 3) return;
    take_channel(r, 0);
    take_channel(r, 1);
    r.input_sourceB = control_int16(tab3, RING_CHAN);
    take_teach(r);
    take_condition(r.cond_autosend, COND_KIND_EVENT_OUT, tab5, RING_AUTOSENDCOND);
    take_osci_settings(r);
    take_general(r);
    take_hidden(r);
    for (int ch = 0; ch < 2; ++ch) r.chan[ch].linear = rt::get_value(tab9, use_linear[ch]) != 0 ? 1 : 0;
    take_filter(r);
    for (int ch = 0; ch < 2; ++ch) r.cntr_effect[ch] = control_int16(tab11, counter_ring[ch]);
}

void fill_condition_rings() {
    for (int p : {tab2, tab3}) {
        fill_conditions(p, RING_STARTTIMER, CSET_START_TIMER);
        fill_conditions(p, RING_COUNTEVENTS, CSET_COUNTER);
        // CSET_OUTPUT_A carries Never and channel A's tolerance, single-pulse and dynamic groups;
        // CSET_OUTPUT_B carries the same groups for channel B.
        fill_conditions(p, RING_OUTPUT, p == tab2 ? CSET_OUTPUT_A : CSET_OUTPUT_B);
        fill_conditions(p, RING_EVALFROM, CSET_START_TIMER);
        fill_conditions(p, RING_EVALTO, CSET_EVAL_TO);
        // 0x21C0 combines span edges, span states, the Continuous span and spans on an event.
        fill_conditions(p, RING_EVALCOND, CSET_EVAL_SPAN);
    }
    fill_conditions(tab5, RING_AUTOSENDCOND, CSET_COUNTER);
    fill_conditions(tab6, RING_TRIGGERCOND_B, CSET_COUNTER);
    fill_conditions(tab6, RING_TRIGGERCOND_A, CSET_COUNTER);
    fill_conditions(tab7, RING_NORMCOND1, CSET_NORM);
}

void register_parameter_callbacks() {
    // Loading para_pc shows it again on every panel.
    para_pc_loaded_hook = [] { update_PARA(para_pc); };
    register_tab2_callbacks();
    register_tab4_callbacks();
    register_tab6_callbacks();
    register_tab7_callbacks();
    register_tab8_callbacks();
    register_tab10_callbacks();
    register_tab11_callbacks();
}
