#pragma once
// Tooltips: off at start, switched on and off together by the main panel's HELP button.

extern int help_status; // 1 while the tooltips are on

void init_tooltips(); // sets the tooltip of every control in the tooltip table
void quit_tooltips(); // sets the same tooltips to the empty text, which removes them

int CC_CBTN_HELP(int panel, int control, int event, void* data, int d1, int d2);

void register_tooltip_callbacks();
