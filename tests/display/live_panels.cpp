/*
 * Loads the live display's panels once per test program, registering the callbacks as start-up
 * does, and puts the display's shared state back between tests. load_live_panels sets the resource
 * table and registers the callbacks before any panel is loaded. It loads MPANEL and OSCI1 at top
 * level, then the tabs and GRAPH1 inside MPANEL, and finally initialises OSCI1 and the strip
 * chart. reset_live_display restores the globals and the trace controls, then reconfigures the
 * chart from the restored trace record.
 */
#include "tests/display/live_panels.h"

#include "display/graph_ctrl.h"
#include "link/tab1_ctrl.h"
#include "display/osci1_ctrl.h"
#include "display/video_loop.h"
#include "parameters/para_record.h"
#include "resources/panel_handles.h"
#include "resources/resource_table.h"
#include "resources/userif.h"
#include "runtime/runtime.h"
#include "shell/panel_select.h"
#include "shell/run_control.h"

#include <cstring>

void load_live_panels() {
    // Later calls return at once, so panel handles, plots and control values carry over from one
    // test to the next; each fixture calls reset_live_display to undo that state.
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    rt::set_resource_table(&resource_table());
    register_panel_select_callbacks();
    register_display_callbacks();
    register_run_control_callbacks();
    register_tab1_callbacks("R-OPT-MOD7 Rudaz E4.05");
    register_osci1_callbacks();
    register_video_callbacks();
    // MPANEL must be loaded first, because its handle is the parent every tab and GRAPH1 is loaded
    // into.
    mpanel = rt::load_panel(0, MPANEL);
    osci1 = rt::load_panel(0, OSCI1);
    tab1 = rt::load_panel(mpanel, TAB1);
    tab2 = rt::load_panel(mpanel, TAB2);
    tab3 = rt::load_panel(mpanel, TAB2);
    tab5 = rt::load_panel(mpanel, TAB5);
    tab6 = rt::load_panel(mpanel, TAB6);
    tab7 = rt::load_panel(mpanel, TAB7);
    tab9 = rt::load_panel(mpanel, TAB9);
    graph1 = rt::load_panel(mpanel, GRAPH1);
    init_osci1();
    configure_STC(traces);
}

void reset_live_display() {
    traces = TRACES_INITIAL;
    std::memset(&stc_data, 0, sizeof stc_data);
    para_pc = ParaRecord{};
    rawdata = LiveFrame{};
    osci_mode = 0;
    osci_gain = 1.0;
    // The controls are set through set_value alone, with no commit dispatched, so no callback runs
    // here. configure_STC at the end applies the restored record to the chart instead.
    for (int panel : {graph1, osci1}) {
        for (int box :
             {CHKB_RAWA, CHKB_EXTA, CHKB_CNTRA, CHKB_RESULTA, CHKB_RAWB, CHKB_EXTB, CHKB_CNTRB, CHKB_RESULTB})
            rt::set_value(panel, box, 0);
        rt::set_value(panel, CHKB_VALA, 1);
        rt::set_value(panel, CHKB_VALB, 1);
        rt::set_value(panel, RING_POPUP_YSCALE, YSCALE_FULL);
        rt::set_value(panel, RING_POPUP_XSCALE, XSCALE_FULL);
    }
    configure_STC(traces);
}
