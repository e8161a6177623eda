/*
 * Switches the main panel between its tab panels and shuts the program down. A selector commit
 * hides all twelve tabs, resets the selector colours, marks the pressed button and shows its tab.
 * It then sets the password cover and resets the same tab1 and tab9 controls every time. CC_MPANEL
 * fits the stripchart to the panel, and on close it stops a running loop through the event queue
 * before storing the settings and quitting.
 */
#include "shell/panel_select.h"

#include "access/lock_state.h"
#include "access/tab12_ctrl.h"
#include "display/graph_ctrl.h"
#include "linearisation/anaout_ctrl.h"
#include "parameters/gui_update.h"
#include "resources/userif.h"
#include "resources/panel_handles.h"
#include "shell/settings.h"
#include "runtime/runtime.h"

namespace {

// IDLE is the colour of every selector; SELECTED marks the pressed one.
constexpr rt::Color IDLE{224, 224, 224};
constexpr rt::Color SELECTED{192, 192, 192};

// The eleven buttons recoloured on each selection; CBTN_PASSWORD_UNLOCK is not among them and is
// never marked.
constexpr int SELECTOR_BUTTONS[] = {CBTN_CONNECT,  CBTN_CHANA,   CBTN_CHANB,        CBTN_TEACHTABLE,
                                    CBTN_RECORDER, CBTN_LINEAR,  CBTN_OSCILLOGRAPH, CBTN_CONCERNALL,
                                    CBTN_HIDDEN1,  CBTN_HIDDEN2, CBTN_HIDDEN3};

// Maps a button to the tab it shows; any other control gives 0, and then no tab is shown.
int panel_of_button(int control) {
    switch (control) {
    case CBTN_CONNECT:
        return tab1;
    case CBTN_CHANA:
        return tab2;
    case CBTN_CHANB:
        return tab3;
    case CBTN_TEACHTABLE:
        return tab4;
    case CBTN_RECORDER:
        return tab5;
    case CBTN_OSCILLOGRAPH:
        return tab6;
    case CBTN_CONCERNALL:
        return tab7;
    case CBTN_HIDDEN1:
        return tab8;
    case CBTN_LINEAR:
        return tab9;
    case CBTN_HIDDEN2:
        return tab10;
    case CBTN_HIDDEN3:
        return tab11;
    case CBTN_PASSWORD_UNLOCK:
        return tab12;
    default:
        return 0;
    }
}

bool is_hidden_settings_button(int control) {
    return control == CBTN_HIDDEN1 || control == CBTN_HIDDEN2 || control == CBTN_HIDDEN3;
}

void shutdown() {
    rt::suspend_timer_callbacks();
    // A loop running inside a button callback polls the queue: the programmer event and
    // the key press on STOP end it before the settings are stored.
    rt::post_user_event(mpanel, CBTN_STOP, rt::EVT_PROGRAMMER);
    rt::process_system_events();
    if (!rt::is_dimmed(mpanel, CBTN_STOP)) {
        rt::set_active_control(mpanel, CBTN_STOP);
        rt::fake_keystroke(rt::KEY_VIRTUAL);
        rt::process_system_events();
    }
    // The settings file keeps the set as the panels hold it.
    acquire_PARA(para_pc, 3);
    store_rivev_para(rivev_para_file);
    rt::quit_user_interface(0);
}

} // namespace

int CC_PANELSELECT(int panel, int control, int event, void*, int, int) {
    // Only commits act; every other event returns 0 at once.
    if (event != rt::EVT_COMMIT) return 0;
    for (int p : {tab1, tab2, tab3, tab4, tab5, tab6, tab7, tab8, tab9, tab10, tab11, tab12})
        rt::hide_panel(p);
    for (int b : SELECTOR_BUTTONS) rt::set_color(panel, b, rt::Attr::Color, IDLE);
    // Pressing anything but the three hidden-settings buttons hides those three again; pressing
    // one of them leaves them visible.
    if (!is_hidden_settings_button(control))
        for (int b : {CBTN_HIDDEN1, CBTN_HIDDEN2, CBTN_HIDDEN3}) rt::set_visible(panel, b, false);
    if (control != CBTN_PASSWORD_UNLOCK) rt::set_color(panel, control, rt::Attr::Color, SELECTED);
    // A control with no tab (0) leaves every tab hidden.
    if (int shown = panel_of_button(control)) rt::display_panel(shown);
    // The connection and password panels close the cover; every other panel shows it as
    // the lock stands.
    const bool closes = control == CBTN_CONNECT || control == CBTN_PASSWORD_UNLOCK;
    password_protection(closes ? LOCK_LOCKED : password_lock_status);

    rt::set_visible(tab1, PWDC_PASSWORD, false);
    rt::set_visible(tab1, DECO4, false);
    rt::set_visible(tab1, DECO3, true);
    rt::set_visible(tab1, TEXT_PANELID, true);
    rt::set_dimmed(tab9, CMDB_SEND_LIN, true);
    set_anaout_transfer(0, 0, 0, nullptr, nullptr, 0);
    return 0;
}

int CC_MPANEL(int panel, int, int event, void*, int, int) {
    switch (event) {
    // A double click restores the panel to 790 by 548 and, like a resize, reconfigures the
    // stripchart for the new size.
    case rt::EVT_LEFT_DOUBLE_CLICK:
        rt::set_panel_attr(panel, rt::PanelAttr::Height, 548);
        rt::set_panel_attr(panel, rt::PanelAttr::Width, 790);
        configure_STC(traces);
        break;
    case rt::EVT_PANEL_SIZE:
        configure_STC(traces);
        break;
    // Closing the window runs shutdown(), which ends in quit_user_interface only after the
    // settings are stored.
    case rt::EVT_CLOSE:
        shutdown();
        break;
    default:
        break;
    }
    return 0;
}

void register_panel_select_callbacks() {
    rt::register_callback("CC_PANELSELECT", CC_PANELSELECT);
    rt::register_callback("CC_MPANEL", CC_MPANEL);
}
