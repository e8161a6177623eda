#pragma once
// The help texts and which of them a right click shows: one table per panel, naming for
// each control its detail text and, where a control has one, its animation. Plain data.
//
// Panels are named by their constants, with TAB3 for channel B's instance of the channel
// panel. Texts are UTF-8 (the runtime's string type), so "µs" shows as it should.

#include "help/help_screen.h"

#include <span>

namespace help {

// Overview texts, one per panel.
extern const char* const descr_panel_main;
extern const char* const descr_panelselector;
extern const char* const descr_panel_connect;
extern const char* const descr_panel_chanA;
extern const char* const descr_panel_chanB;
extern const char* const descr_panel_teachtable;
extern const char* const descr_panel_recorder;
extern const char* const descr_panel_oscillograph;
extern const char* const descr_panel_concernall;
extern const char* const descr_panel_hidden;
extern const char* const descr_panel_linearinfo;
extern const char* const descr_panel_password;
extern const char* const descr_help_on_traces;
extern const char* const descr_help_on_interface;
// The detail text of a panel background and of a control without a text of its own.
extern const char* const descr_click_on_panel;

enum class Animation { None, RawNorm, MinMax, TriggCount };

struct ControlHelp {
    int control;
    const char* detail;                    // nullptr: descr_click_on_panel
    Animation animation = Animation::None; // the prepared record the request starts from
    const char* overview = nullptr;        // nullptr: the panel's overview text
};

struct PanelHelp {
    int panel;
    const char* overview;
    std::span<const ControlHelp> controls;
};

// Every panel with help, in no particular order.
std::span<const PanelHelp> help_tables();

// What a right click on a control (0: the panel background) shows. `shown` is false where a
// right click has another use or the panel is a help page itself.
struct HelpChoice {
    bool shown = false;
    const char* overview = "";
    const char* detail = "";
    const HelpScreen* screen = &std_helpscr_noVisual;
};
HelpChoice choose_help(int panel, int control);

} // namespace help
