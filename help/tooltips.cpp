/*
 * Switches every tooltip in the tooltip table on or off together. set_all maps each entry's panel
 * constant to its panel handle and sets either the entry's text or the empty text. The HELP button
 * callback toggles help_status and the button colour before calling it.
 */
#include "help/tooltips.h"

#include "help/tooltip_table.h"
#include "resources/panel_handles.h"
#include "resources/userif.h"
#include "runtime/runtime.h"

int help_status = 0;

namespace {

// Only the panels that appear in the tooltip table have a case; any other constant yields 0.
int handle_of(int panel) {
    switch (panel) {
    case MPANEL:
        return mpanel;
    case GRAPH1:
        return graph1;
    case TAB1:
        return tab1;
    case TAB2:
        return tab2;
    case TAB3:
        return tab3;
    case TAB4:
        return tab4;
    case TAB5:
        return tab5;
    case TAB6:
        return tab6;
    case TAB7:
        return tab7;
    case TAB8:
        return tab8;
    case TAB9:
        return tab9;
    case TAB10:
        return tab10;
    default:
        return 0;
    }
}

void set_all(bool on) {
    for (const help::Tooltip& t : help::tooltip_table())
        rt::set_tooltip(handle_of(t.panel), t.control, on ? t.text : "");
}

} // namespace

void init_tooltips() {
    set_all(true);
}

void quit_tooltips() {
    set_all(false);
}

int CC_CBTN_HELP(int panel, int, int event, void*, int, int) {
    if (event != rt::EVT_COMMIT) return 0;
    // help_status 0 means off. One press darkens the button to grey 192 and sets the tooltips; the
    // next press restores grey 224 and clears them.
    if (help_status == 0) {
        help_status = 1;
        rt::set_color(panel, CBTN_HELP, rt::Attr::Color, rt::rgb(192, 192, 192));
        init_tooltips();
    } else {
        help_status = 0;
        rt::set_color(panel, CBTN_HELP, rt::Attr::Color, rt::rgb(224, 224, 224));
        quit_tooltips();
    }
    rt::set_active_control(panel, CBTN_CONNECT);
    return 0;
}

void register_tooltip_callbacks() {
    rt::register_callback("CC_CBTN_HELP", CC_CBTN_HELP);
}
