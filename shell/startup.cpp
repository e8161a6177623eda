/*
 * Builds the user interface at start-up, runs it and tears it down. rivev_main registers every
 * callback, installs the resource table, and loads all panels with their first contents, stopping
 * with -1 at the first panel that fails to load. It then locks password protection, shows the main
 * panels, applies the settings file and, when a connection was given on the command line, queues a
 * connect. Next it runs the event loop and discards the panels afterwards. The port list and
 * addresses filled in load_panels are what load_rivev_para later replaces when the file has its
 * own.
 */
#include "shell/startup.h"

#include "access/lock_state.h"
#include "access/tab12_ctrl.h"
#include "display/graph_ctrl.h"
#include "display/osci1_ctrl.h"
#include "display/video_loop.h"
#include "help/tooltips.h"
#include "help/user_help.h"
#include "linearisation/anaout_ctrl.h"
#include "linearisation/tab9_ctrl.h"
#include "link/tab1_ctrl.h"
#include "parameters/gui_update.h"
#include "parameters/para_hwfile.h"
#include "parameters/para_transfer.h"
#include "recorder/recorder.h"
#include "recorder/tab5_ctrl.h"
#include "resources/panel_handles.h"
#include "resources/resource_table.h"
#include "resources/userif.h"
#include "runtime/runtime.h"
#include "runtime/serial_port.h"
#include "shell/panel_select.h"
#include "shell/run_control.h"
#include "shell/settings.h"
#include "shell/version.h"

#include <QApplication>
#include <QFont>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void register_callbacks() {
    register_panel_select_callbacks();
    register_display_callbacks();
    register_osci1_callbacks();
    register_video_callbacks();
    register_run_control_callbacks();
    register_tab1_callbacks(pc_version_str);
    register_tab5_callbacks(pc_version_str);
    register_tab9_callbacks();
    register_anaout_callbacks();
    register_parameter_callbacks();
    register_tab12_callbacks();
    register_help_callbacks();
    register_tooltip_callbacks();
    register_para_transfer_callbacks();
    register_para_hwfile_callbacks(pc_version_str);
}

std::string window_title(const char* suffix) {
    return std::string(pc_version_str) + suffix;
}

// Loads a panel; false ends the start-up.
bool load(int& handle, int parent, int resource) {
    // The handle is written even on failure; only a positive value counts as loaded.
    handle = rt::load_panel(parent, resource);
    return handle > 0;
}

void header(int panel) {
    rt::set_visible(panel, PICT_HEADER, true);
    rt::set_color(panel, DECO_HEADER, rt::Attr::FrameColor, rt::rgb(0, 128, 255));
    print_text(panel, brand_standard);
}

void identifier(int panel, const char* text, rt::Color color) {
    rt::set_text(panel, STRG_IDENTIFIER, text);
    rt::set_color(panel, STRG_IDENTIFIER, rt::Attr::TextColor, color);
}

bool load_panels() {
    // mpanel, osci1 and popup1 are top-level panels with parent 0, and the tabs and graphs are
    // children of mpanel.
    if (!load(mpanel, 0, MPANEL)) return false;
    rt::set_panel_title(mpanel, window_title(" - Main"));
    if (!load(osci1, 0, OSCI1)) return false;
    rt::set_panel_title(osci1, window_title(" - Oscillograph"));
    header(mpanel);
    header(osci1);

    if (!load(tab1, mpanel, TAB1)) return false;
    // The port list starts as COM1 and COM2 followed by each detected device not already listed.
    rt::ring_clear(tab1, COMB_SELPORT);
    rt::ring_insert(tab1, COMB_SELPORT, -1, "COM1", 0);
    rt::ring_insert(tab1, COMB_SELPORT, -1, "COM2", 0);
    for (const std::string& device : rt::detected_serial_devices()) {
        // A built-in port is offered by its COM name, once.
        std::string entry = device;
        // A "/dev/ttyS" name becomes COM plus one, so /dev/ttyS0 is COM1 and is not offered twice;
        // other devices are listed by their path.
        if (device.rfind("/dev/ttyS", 0) == 0)
            entry = "COM" + std::to_string(std::atoi(device.c_str() + 9) + 1);
        bool listed = false;
        // Compares against every current label, including the entries added by earlier loop
        // passes.
        for (int i = 0; i < rt::ring_count(tab1, COMB_SELPORT); ++i)
            listed = listed || rt::ring_label(tab1, COMB_SELPORT, i) == entry;
        if (!listed) rt::ring_insert(tab1, COMB_SELPORT, -1, entry, 0);
    }
    rt::ring_set_index(tab1, COMB_SELPORT, 0);
    rt::ring_clear(tab1, COMB_IPADDRESS);
    for (const char* address : DEFAULT_ADDRESSES) rt::ring_insert(tab1, COMB_IPADDRESS, -1, address, 0);
    rt::ring_set_index(tab1, COMB_IPADDRESS, 0);
    rt::set_color(tab1, COMB_SELPORT, rt::Attr::Color, rt::rgb(224, 224, 224));
    rt::set_color(tab1, COMB_IPADDRESS, rt::Attr::Color, rt::rgb(224, 224, 224));
    rt::make_password_field(tab1, PWDC_PASSWORD, '*', 20);
    rt::set_visible(tab1, PWDC_PASSWORD, false);
    rt::set_visible(tab1, DECO4, false);

    if (!load(tab2, mpanel, TAB2)) return false;
    identifier(tab2, "CHANNEL A", rt::rgb(0, 0, 255));
    rt::ring_insert(tab2, RING_CHAN, 0, "1", 0);

    // tab3 is a second instance of the TAB2 resource, told apart from tab2 by its identifier and
    // channel ring entries.
    if (!load(tab3, mpanel, TAB2)) return false;
    identifier(tab3, "CHANNEL B", rt::rgb(0, 102, 0));
    rt::ring_insert(tab3, RING_CHAN, 0, "1", 1);
    rt::ring_insert(tab3, RING_CHAN, 1, "2", 0);
    rt::ring_insert(tab3, RING_CHAN, -1, "OFF", -1);
    rt::ring_set_index(tab3, RING_CHAN, 1);

    if (!load(tab4, mpanel, TAB4)) return false;

    if (!load(tab5, mpanel, TAB5)) return false;
    rt::set_text(tab5, TEXT_TIMEREM, "");
    rt::set_text(tab5, TEXT_RECVALUES, "");
    rt::set_value(tab5, NUMS_TIMEREM, 0.0);
    rt::set_value(tab5, NUMS_RECVALUES, 0.0);
    set_rec_buttons(0, recorder);

    if (!load(tab6, mpanel, TAB6)) return false;

    if (!load(tab7, mpanel, TAB7)) return false;
    identifier(tab7, "GENERAL SETTINGS", rt::rgb(102, 0, 0));

    if (!load(tab8, mpanel, TAB8)) return false;
    rt::set_text(tab8, STRG_IDENTIFIER, "HIDDEN SETTINGS");
    if (!load(tab9, mpanel, TAB9)) return false;
    rt::set_text(tab9, STRG_IDENTIFIER, "LINEARISATION");
    if (!load(tab10, mpanel, TAB10)) return false;
    rt::set_text(tab10, STRG_IDENTIFIER, "HIDDEN SETTINGS");
    if (!load(tab11, mpanel, TAB11)) return false;
    rt::set_text(tab11, STRG_IDENTIFIER, "HIDDEN SETTINGS");

    if (!load(tab12, mpanel, TAB12)) return false;
    rt::set_text(tab12, STRG_IDENTIFIER, "PASSWORD");
    fill_condition_rings();
    for (int c : {STRG_PASSWORD_ENTER, STRG_PASSWORD_NEW, STRG_PASSWORD_CONFIRM})
        rt::make_password_field(tab12, c, '*', 20);

    if (!load(graph1, mpanel, GRAPH1)) return false;
    rt::set_value(osci1, VSLIDE_BACK, 100.0);
    rt::set_value(osci1, HSLIDE_BACK, 100.0);
    rt::set_value(osci1, VSLIDE_FRONT, 0.0);
    rt::set_value(osci1, HSLIDE_FRONT, 0.0);
    init_osci1();
    configure_STC(traces);
    rt::enable_zoom_and_pan(graph1, OSCILLOGPH_A, true);
    rt::enable_zoom_and_pan(graph1, OSCILLOGPH_B, true);
    rt::set_text(graph1, TEXT_STATUSLINE, pc_version_str);

    if (!load(graph2, mpanel, GRAPH2)) return false;
    if (!load(graph3, mpanel, GRAPH3)) return false;
    if (!load(popup1, 0, POPUP1)) return false;

    // Panels are set at fixed offsets: the main tabs at 119, the hidden-settings tabs lower at
    // 145, and the graphs at 63 with left 288.
    for (int p : {tab1, tab2, tab3, tab4, tab5, tab6, tab7, tab9, tab12}) {
        rt::set_panel_attr(p, rt::PanelAttr::Top, 119);
        rt::set_panel_attr(p, rt::PanelAttr::Left, 8);
    }
    for (int p : {tab8, tab10, tab11}) {
        rt::set_panel_attr(p, rt::PanelAttr::Top, 145);
        rt::set_panel_attr(p, rt::PanelAttr::Left, 8);
    }
    for (int p : {graph1, graph2, graph3}) {
        rt::set_panel_attr(p, rt::PanelAttr::Top, 63);
        rt::set_panel_attr(p, rt::PanelAttr::Left, 288);
    }
    return true;
}

// Panels are discarded in reverse load order, so children go before their parent mpanel.
void discard_panels() {
    for (int p : {popup1, graph3, graph2, graph1, tab11, tab10, tab9, tab8, tab7, tab6, tab5, tab4, tab3,
                  tab2, tab1, osci1, mpanel})
        rt::discard_panel(p);
}

} // namespace

// Sets the application's default font to 8 points.
void apply_application_font() {
    QFont font = QApplication::font();
    font.setPointSize(8);
    QApplication::setFont(font);
}

// Returns -1 when a panel fails to load, and 0 once the event loop has ended.
int rivev_main(const StartupOptions& options) {
    register_callbacks();
    rt::set_resource_table(&resource_table());
    if (!load_panels()) return -1;
    // The session starts locked, both in the stored status and on the panels.
    password_lock_status = LOCK_LOCKED;
    password_protection(LOCK_LOCKED);

    rt::display_panel(mpanel);
    rt::set_color(mpanel, CBTN_CONNECT, rt::Attr::Color, rt::rgb(192, 192, 192));
    rt::display_panel(tab1);
    rt::display_panel(graph1);
    rt::set_timer_enabled(graph3, ANI_TIMER, false);

    // The settings are applied only now, because load_rivev_para writes into the controls loaded
    // above.
    choose_rivev_para_file(options.program_dir);
    load_rivev_para(rivev_para_file);
    // A connection given on the command line wins over the settings for this run.

    if (options.connect) {
        // The command-line target is applied after the settings, so it wins. singleShot(0) delays
        // the connect commit until the event loop is running.
        apply_connect_target(*options.connect);
        QTimer::singleShot(0, [] { rt::dispatch_event(tab1, CMDB_TRYCONNECT, rt::EVT_COMMIT); });
    }
    if (options.before_loop) options.before_loop();
    rt::run_user_interface();
    // Runs after run_user_interface returns, when the event loop has ended.
    discard_panels();
    return 0;
}
