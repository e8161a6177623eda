#pragma once
// The main panel's selector buttons, its own callback and the shutdown sequence.

void register_panel_select_callbacks();

int CC_PANELSELECT(int panel, int control, int event, void* data, int d1, int d2);
int CC_MPANEL(int panel, int control, int event, void* data, int d1, int d2);
