/*
 * Panel TAB4: right clicks are swallowed, and the teach buttons copy the live result of the latest
 * frame into their channel's table.
 */
#include "parameters/tab4_ctrl.h"

#include "display/live_frame.h"
#include "resources/panel_handles.h"
#include "resources/userif.h"
#include "runtime/runtime.h"

int CC_TAB4(int, int, int event, void*, int, int) {
    return event == rt::EVT_RIGHT_CLICK ? 1 : 0;
}

int CC_CMDB_TEACH(int panel, int control, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT) return 0;
    // CMDB_TEACHA uses rawdata channel 0 and CMDB_TEACHB channel 1. A commit from any other
    // control does nothing.
    if (control == CMDB_TEACHA)
        rt::table_set_cell(panel, TABL_TEACHA, 1, 1, live_fixed(rawdata.chan[0].result));
    else if (control == CMDB_TEACHB)
        rt::table_set_cell(panel, TABL_TEACHB, 1, 1, live_fixed(rawdata.chan[1].result));
    return 0;
}

void register_tab4_callbacks() {
    rt::register_callback("CC_TAB4", CC_TAB4);
    rt::register_callback("CC_CMDB_TEACH", CC_CMDB_TEACH);
}
