/*
 * Callbacks of the general settings panel. Most of them only swallow a right click. The
 * scan-setting ring fixes and dims or frees the scan rate field. The norm button sends one order
 * over the link, but only while no exchange and no loop is running. The result is shown in the
 * status line.
 */
#include "parameters/tab7_ctrl.h"

#include "link/orders.h"
#include "link/serial_com.h"
#include "resources/status_line.h"
#include "resources/userif.h"
#include "runtime/runtime.h"

#include <cstdio>

namespace {

// Returns 1 for a right click so it goes no further, and 0 for every other event.
int help_only(int event) {
    return event == rt::EVT_RIGHT_CLICK ? 1 : 0;
}

} // namespace

int CC_TAB7(int, int, int event, void*, int, int) {
    return help_only(event);
}

int CC_RING_SCANSETTING(int panel, int control, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT) return 0;
    // Any non-zero ring value counts as set. The scan rate is overwritten on every commit, so an
    // earlier entry in NUMS_SCANRATE is lost when the ring changes.
    const bool set = rt::get_value(panel, control) != 0;
    rt::set_value(panel, NUMS_SCANRATE, set ? 50 : 20);
    rt::set_dimmed(panel, NUMS_SCANRATE, !set);
    return 0;
}

int CC_CMDB_NORM_NOW(int, int, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    // A running loop takes the press from the queue and orders the norm factor itself.
    if (event != rt::EVT_COMMIT || exch_active != 0 || run != 0) return 0;
    std::snprintf(str_data, sizeof str_data, "Ordering unit to acquire norm factor ... ");
    show_status(str_data);
    // The norm order carries the value 0 and no payload or reply buffer. switch_status gets the
    // result together with the text already in str_data.
    const int result = exchange_frame(connect, ORD_NORM, 0, nullptr, 0, nullptr, 0, nullptr);
    switch_status(result, str_data);
    show_status(str_data);
    return 0;
}

int CC_NUMS_SCANRATE(int, int, int event, void*, int, int) {
    return help_only(event);
}
int CC_NUMS_NORMTIMECONSTANT(int, int, int event, void*, int, int) {
    return help_only(event);
}
int CC_RING_DIRTOUTPUT(int, int, int event, void*, int, int) {
    return help_only(event);
}
int CC_RING_NORMCOND1(int, int, int event, void*, int, int) {
    return help_only(event);
}

void register_tab7_callbacks() {
    rt::register_callback("CC_TAB7", CC_TAB7);
    rt::register_callback("CC_RING_SCANSETTING", CC_RING_SCANSETTING);
    rt::register_callback("CC_CMDB_NORM_NOW", CC_CMDB_NORM_NOW);
    rt::register_callback("CC_NUMS_SCANRATE", CC_NUMS_SCANRATE);
    rt::register_callback("CC_NUMS_NORMTIMECONSTANT", CC_NUMS_NORMTIMECONSTANT);
    rt::register_callback("CC_RING_DIRTOUTPUT", CC_RING_DIRTOUTPUT);
    rt::register_callback("CC_RING_NORMCOND1", CC_RING_NORMCOND1);
}
