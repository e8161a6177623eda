#pragma once
// The general settings TAB7 (scan rate, normalisation, dirt output; the analog output
// has its own module).

int CC_TAB7(int panel, int control, int event, void* data, int d1, int d2);
// SET: NUMS_SCANRATE 50 µs, operable; MAX: 20, dimmed.
int CC_RING_SCANSETTING(int panel, int control, int event, void* data, int d1, int d2);
// Orders the unit to acquire its norm factor (order 28).
int CC_CMDB_NORM_NOW(int panel, int control, int event, void* data, int d1, int d2);
int CC_NUMS_SCANRATE(int panel, int control, int event, void* data, int d1, int d2);
int CC_NUMS_NORMTIMECONSTANT(int panel, int control, int event, void* data, int d1, int d2);
int CC_RING_DIRTOUTPUT(int panel, int control, int event, void* data, int d1, int d2);
int CC_RING_NORMCOND1(int panel, int control, int event, void* data, int d1, int d2);

void register_tab7_callbacks();
