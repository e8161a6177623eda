#pragma once
// The help window: the text page GRAPH2 and the animation page GRAPH3, which take the place
// of the live data panel GRAPH1 while help is shown; the right-click help of every panel.

#include "help/help_screen.h"

extern help::HelpScreen active_helpscr; // the record shown
extern int tick_cntr;                   // the animation's tick count

// Puts a record on the help pages and starts the animation timer.
void init_helpscr(const help::HelpScreen* record);

// The help request for a right click on a control (0: the panel background): shows the text
// page with the panel's overview and the control's detail text. Returns 1 when it showed
// help, 0 where a right click is left to the control (the help pages themselves, the
// zoomable video graphs).
int show_context_help(int panel, int control);

int CC_ANI_TIMER(int panel, int control, int event, void* data, int d1, int d2);
int CC_CBTN_RUNSTOP(int panel, int control, int event, void* data, int d1, int d2);
int CC_CMDB_HELP_SWICH(int panel, int control, int event, void* data, int d1, int d2);
int CC_CMDB_HELP_CLOSE(int panel, int control, int event, void* data, int d1, int d2);

// Registers the help pages' callbacks and answers every right click with context help.
void register_help_callbacks();
