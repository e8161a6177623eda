/*
 * Keeps the oscillograph controls on panel tab6 in step with the two channels of a parameter
 * record and handles their callbacks. osci_controls maps channel index 0 or 1 to its mode ring,
 * skip count, pretrigger and condition controls, so each routine works by index.
 * show_osci_settings writes the record to the panel and reapplies each mode, and
 * take_osci_settings reads the panel back into the record. Both finish by making osci_mode and the
 * scale switch follow whether the channels match. The callbacks route mode, skip count, master and
 * scale changes through the same helpers.
 */
#include "display/tab6_ctrl.h"

#include "display/graph_ctrl.h"
#include "display/osci1_ctrl.h"
#include "parameters/condition_rings.h"
#include "parameters/para_record.h"
#include "resources/panel_handles.h"
#include "resources/userif.h"
#include "runtime/runtime.h"

namespace {

struct OsciControls {
    int mode, skip, pretrig, cond;
};
// Row 0 is channel A and row 1 is channel B; set_osci_master copies from one row's controls to the
// other's.
constexpr OsciControls osci_controls[2] = {
    {RING_ONCEA, NUMS_TAKESAMPLES_A, NUMS_PRETRIGGER_A, RING_TRIGGERCOND_A},
    {RING_ONCEB, NUMS_TAKESAMPLES_B, NUMS_PRETRIGGER_B, RING_TRIGGERCOND_B},
};

const char* mode_label(int mode) {
    switch (mode) {
    case OSZI_OFF:
        return "Trigger = Off";
    case OSZI_AUTO:
        return "Trigger = Auto";
    default:
        return "Trigger = Once";
    }
}

} // namespace

void set_oszi_mode(int channel, int mode) {
    // An out-of-range channel or mode returns before osci_controls is indexed.
    if (channel < 0 || channel > 1 || mode < OSZI_OFF || mode > OSZI_ONCE) return;
    const OsciControls& c = osci_controls[channel];
    const bool off = mode == OSZI_OFF;
    for (int control : {c.pretrig, c.skip, c.cond}) rt::set_dimmed(tab6, control, off);
    rt::set_label(tab6, c.mode, mode_label(mode));
    rt::set_value(tab6, c.mode, mode);
    // Off forces a skip count of 0. Auto or Once turn a skip of 0 into 1, so skip count and mode
    // never contradict each other.
    if (off)
        rt::set_value(tab6, c.skip, 0);
    else if (control_int16(tab6, c.skip) == 0)
        rt::set_value(tab6, c.skip, 1);
}

void set_osci_master(int master) {
    if (master < 0 || master > 1) return;
    const OsciControls& from = osci_controls[master];
    const OsciControls& to = osci_controls[1 - master];
    rt::set_value(tab6, to.skip, rt::get_value(tab6, from.skip));
    rt::set_value(tab6, to.pretrig, rt::get_value(tab6, from.pretrig));
    uint16_t cond[EVENT_COND_WORDS] = {};
    // The master's condition is parsed from its control and written to the other channel's control
    // only when parsing returns 0. Otherwise the other condition stays as it was.
    if (string2cond(cond, nullptr, COND_KIND_EVENT_OUT, tab6, from.cond, rt::ring_index(tab6, from.cond)) ==
        0)
        cond2string(cond, nullptr, COND_KIND_EVENT_OUT, tab6, to.cond);
}

int test_osci_setting(const para_record& record) {
    const ParaChannel& a = record.chan[0];
    const ParaChannel& b = record.chan[1];
    // Any difference in skip count, pretrigger or any one of the EVENT_COND_WORDS condition words
    // counts as a mismatch.
    if (a.osc_skip != b.osc_skip || a.osc_pretrig != b.osc_pretrig) return 0;
    for (int i = 0; i < EVENT_COND_WORDS; ++i)
        if (a.cond_osc[i] != b.cond_osc[i]) return 0;
    return 1;
}

void osci_scale_follow_settings(const para_record& record) {
    // A mismatch forces osci_mode to 0; a match leaves the current mode, which the switch then
    // shows.
    if (test_osci_setting(record) == 0) osci_mode = 0;
    rt::set_value(osci1, BINS_SCALEX, osci_mode);
}

void show_osci_settings(para_record& record) {
    for (int ch = 0; ch < 2; ++ch) {
        const OsciControls& c = osci_controls[ch];
        const ParaChannel& p = record.chan[ch];
        rt::set_value(tab6, c.skip, p.osc_skip);
        rt::set_value(tab6, c.pretrig, p.osc_pretrig);
        cond2string(p.cond_osc, nullptr, COND_KIND_EVENT_OUT, tab6, c.cond);
        // A stored skip count of 0 shows as Off. Otherwise the ring's current value is applied
        // again, since the mode is not kept in the record.
        set_oszi_mode(ch, p.osc_skip == 0 ? OSZI_OFF : static_cast<int>(rt::get_value(tab6, c.mode)));
    }
    // Markers are placed after the pretriggers have been written to the panel.
    place_pretrigger_markers();
    osci_scale_follow_settings(record);
}

void take_osci_settings(para_record& record) {
    for (int ch = 0; ch < 2; ++ch) {
        const OsciControls& c = osci_controls[ch];
        ParaChannel& p = record.chan[ch];
        p.osc_skip = control_int16(tab6, c.skip);
        p.osc_pretrig = control_int16(tab6, c.pretrig);
        string2cond(p.cond_osc, nullptr, COND_KIND_EVENT_OUT, tab6, c.cond, rt::ring_index(tab6, c.cond));
    }
    // The scale switch is checked again against the record just taken.
    osci_scale_follow_settings(record);
}

// ---- callbacks ---------------------------------------------------------------------------

int CC_TAB6(int, int, int event, void*, int, int) {
    // Every callback in this file returns 1 for a right click and 0 for any other event.
    return event == rt::EVT_RIGHT_CLICK ? 1 : 0;
}

int CC_RING_ONCE(int panel, int control, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT) return 0;
    const int mode = static_cast<int>(rt::get_value(panel, control));
    // Channel B is forced Off when para_pc.input_sourceB is -1, whatever the ring chose.
    if (control == RING_ONCEA)
        set_oszi_mode(0, mode);
    else if (control == RING_ONCEB)
        set_oszi_mode(1, para_pc.input_sourceB == -1 ? OSZI_OFF : mode);
    return 0;
}

int CC_NUMS_TAKESAMPLES(int panel, int control, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT) return 0;
    // Only a skip count committed as 0 switches the channel Off; any nonzero value leaves the mode
    // unchanged.
    if (control_int16(panel, control) != 0) return 0;
    if (control == NUMS_TAKESAMPLES_A)
        set_oszi_mode(0, OSZI_OFF);
    else if (control == NUMS_TAKESAMPLES_B)
        set_oszi_mode(1, OSZI_OFF);
    return 0;
}

int CC_CBTN_MASTER(int, int control, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT) return 0;
    if (control == CBTN_MASTER_A)
        set_osci_master(0);
    else if (control == CBTN_MASTER_B)
        set_osci_master(1);
    return 0;
}

int CC_BINS_SCALEX(int panel, int control, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT) return 0;
    const int wanted = rt::get_value(panel, control) != 0 ? 1 : 0;
    // Switching to milliseconds is refused while para_pc's channels differ; switching back to
    // samples is always accepted.
    if (wanted == 1 && test_osci_setting(para_pc) == 0) {
        osci_mode = 0;
        rt::popups().message(
            "Setting mismatch",
            "Oscillograph cannot be scaled in \nmilliseconds because the settings \nof chan A "
            "and B do not match. Set \nthe parameter to identical values \n(by using the 'A = "
            "master' or the \n'B = master' buttons), update the \ncontrol unit and restart the "
            "'VIDEO' \nmode.");
        // The switch is put back to samples so the panel agrees with osci_mode = 0.
        rt::set_value(panel, control, 0);
    } else {
        osci_mode = wanted;
    }
    return 0;
}

void register_tab6_callbacks() {
    rt::register_callback("CC_BINS_SCALEX", CC_BINS_SCALEX);
    rt::register_callback("CC_TAB6", CC_TAB6);
    rt::register_callback("CC_RING_ONCE", CC_RING_ONCE);
    rt::register_callback("CC_NUMS_TAKESAMPLES", CC_NUMS_TAKESAMPLES);
    rt::register_callback("CC_CBTN_MASTER", CC_CBTN_MASTER);
}
