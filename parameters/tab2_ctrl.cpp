/*
 * Keeps the two channel panels, tab2 for channel A and tab3 for channel B, in step with the
 * parameter record. config_timer and panel_B_mode dim or undim controls to match the timer state
 * and channel B's input source. When something is switched off, they also clear the matching
 * fields of the record they are given. The callbacks write into the shared para_pc. The reset
 * button sends one order over the link, but only while no loop runs. Every callback returns 1 for
 * a right click, which swallows it, and 0 otherwise.
 */
#include "parameters/tab2_ctrl.h"

#include "display/tab6_ctrl.h"
#include "link/orders.h"
#include "link/serial_com.h"
#include "parameters/condition_rings.h"
#include "resources/panel_handles.h"
#include "resources/status_line.h"
#include "resources/userif.h"
#include "runtime/runtime.h"

#include <cstdio>

// The three timer controls are dimmed first on any panel. Only tab2 and tab3 then clear a record
// channel; any other panel ends after the dimming.
void config_timer(int panel, bool off, para_record& record) {
    for (int control : {NUMS_TIMER, RING_STARTTIMER, CHKB_TIMER_ONCE}) rt::set_dimmed(panel, control, off);
    if (!off) return;
    int ch = -1;
    // The channel index follows the panel: tab2 writes record.timer[0] and chan[0], tab3 writes
    // timer[1] and chan[1].
    if (panel == tab2)
        ch = 0;
    else if (panel == tab3)
        ch = 1;
    if (ch < 0) return;
    record.timer[ch] = 0;
    rt::set_value(panel, NUMS_TIMER, 0);
    for (uint16_t& w : record.chan[ch].cond_timer) w = 0;
    cond2string(record.chan[ch].cond_timer, nullptr, COND_KIND_EVENT, panel, RING_STARTTIMER);
    rt::set_value(panel, RING_TIMER, 0);
}

// The oscillograph mode is read before the source is checked. For an unknown source the function
// returns with nothing changed, so that read has no effect.
void panel_B_mode(para_record& record, int source, const int* osc_mode) {
    int mode = osc_mode != nullptr ? *osc_mode : static_cast<int>(rt::get_value(tab6, RING_ONCEB));
    if (source == -1) mode = OSZI_OFF;
    if (source != -1 && source != 0 && source != 1) return;

    const bool off = source == -1;
    rt::set_dimmed(tab3, NUMS_POWER, source != 0);
    for (int c : {NUMS_TRIGGER, NUMR_HYSTERESIS, RING_TIMER}) rt::set_dimmed(tab3, c, off);
    // The timer controls stay dimmed while channel B is off or its record timer is 0, so a zero
    // timer stays cleared when the channel comes back.
    config_timer(tab3, off || record.timer[1] == 0, record);
    for (int c : {RING_COUNTEVENTS, RING_NORM, RING_OUTPUT, RING_EVALCOND, RING_EVALFROM, RING_EVALTO,
                  RING_AVERAGE, RING_EVALMODE, RING_HOLDTIME, CMDB_RESET})
        rt::set_dimmed(tab3, c, off);
    for (int c : {RING_EXTTEACH_B, TABL_TEACHB, CMDB_TEACHB}) rt::set_dimmed(tab4, c, off);
    for (int c : {NUMR_RESULTB, NUMR_SMOOTHB, NUMR_CNTRB, NUMR_RAWB, NUMR_MAXrB, NUMR_VALB, NUMR_MAXB,
                  NUMR_FILTB, NUMR_MINB, NUMR_DERIVB})
        rt::set_dimmed(graph1, c, off);
    // Channel index 1 passes channel B's mode on, which is forced to OSZI_OFF for source -1.
    set_oszi_mode(1, mode);
}

// ---- callbacks ---------------------------------------------------------------------------

int CC_TAB2(int, int, int event, void*, int, int) {
    // A right click returns 1 and is swallowed; every other event returns 0.
    return event == rt::EVT_RIGHT_CLICK ? 1 : 0;
}

int CC_TAB3(int, int, int event, void*, int, int) {
    return event == rt::EVT_RIGHT_CLICK ? 1 : 0;
}

int CC_RING_TIMER(int panel, int control, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT || (panel != tab2 && panel != tab3)) return 0;
    const bool on = rt::get_value(panel, RING_TIMER) != 0;
    const int time = control_int16(panel, NUMS_TIMER);
    // start begins non-zero, so it counts as Never only when string2cond writes all three words as
    // 0.
    uint16_t start[EVENT_COND_WORDS] = {1, 0, 0};
    string2cond(start, nullptr, COND_KIND_EVENT, panel, RING_STARTTIMER,
                rt::ring_index(panel, RING_STARTTIMER));
    const bool never = start[0] == 0 && start[1] == 0 && start[2] == 0;

    switch (control) {
    case RING_TIMER:
        config_timer(panel, !on, para_pc);
        // Turning the ring on only undims the controls. Setting the time to 1 keeps it off the
        // value 0, which the NUMS_TIMER case treats as a timer that is off.
        if (on) rt::set_value(panel, NUMS_TIMER, 1);
        break;
    case RING_STARTTIMER:
        if (never) config_timer(panel, true, para_pc);
        break;
    case NUMS_TIMER:
        // A timer of 0 ms is a timer that is off, on either channel.
        if (time == 0) config_timer(panel, true, para_pc);
        break;
    default:
        break;
    }
    return 0;
}

int CC_RING_CHAN(int panel, int, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT || panel != tab3) return 0;
    // The source is stored in para_pc before panel_B_mode, because that function reads
    // record.timer from the same record.
    para_pc.input_sourceB = control_int16(tab3, RING_CHAN);
    panel_B_mode(para_pc, para_pc.input_sourceB, nullptr);
    return 0;
}

int CC_CMDB_RESET(int panel, int, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    // A running loop takes the press from the queue and orders the reset itself.
    if (event != rt::EVT_COMMIT || exch_active != 0 || run != 0) return 0;
    const bool a = panel == tab2;
    if (!a && panel != tab3) return 0;
    // str_data is filled with the request first. The same buffer then goes to switch_status with
    // the link's result and is shown a second time.
    std::snprintf(str_data, sizeof str_data, "Ordering unit to reset channel %s ... ", a ? "A" : "B");
    show_status(str_data);
    const int result =
        exchange_frame(connect, ORD_RESET, a ? RESET_CHAN_A : RESET_CHAN_B, nullptr, 0, nullptr, 0, nullptr);
    switch_status(result, str_data);
    show_status(str_data);
    return 0;
}

void register_tab2_callbacks() {
    rt::register_callback("CC_TAB2", CC_TAB2);
    rt::register_callback("CC_TAB3", CC_TAB3);
    rt::register_callback("CC_RING_TIMER", CC_RING_TIMER);
    rt::register_callback("CC_RING_CHAN", CC_RING_CHAN);
    rt::register_callback("CC_CMDB_RESET", CC_CMDB_RESET);
}
