#pragma once
// The channel panels: tab2 (channel A) and tab3 (channel B), two instances of TAB2.

#include "parameters/para_record.h"

// Sets up channel B's controls for an input source: -1 off (every channel B control
// dimmed, its timer cleared in record, its oscillograph Off), 1 input 1 (power dimmed),
// 0 its own input; other sources change nothing. osc_mode points to the oscillograph mode
// to apply to channel B, or is null for the current value of RING_ONCEB.
void panel_B_mode(para_record& record, int source, const int* osc_mode);

// Dims (off) or undims a channel panel's timer controls; off also clears that channel's
// timer and timer condition in record and shows them (the ring selects "Never", the timer
// ring OFF).
void config_timer(int panel, bool off, para_record& record);

int CC_TAB2(int panel, int control, int event, void* data, int d1, int d2);
int CC_TAB3(int panel, int control, int event, void* data, int d1, int d2);
// RING_TIMER, NUMS_TIMER and RING_STARTTIMER of either channel panel.
int CC_RING_TIMER(int panel, int control, int event, void* data, int d1, int d2);
// RING_CHAN of channel B: input_sourceB of para_pc, then panel_B_mode.
int CC_RING_CHAN(int panel, int control, int event, void* data, int d1, int d2);
// Orders the unit to reset the panel's channel (order 29, value 1 for A, 2 for B).
int CC_CMDB_RESET(int panel, int control, int event, void* data, int d1, int d2);

void register_tab2_callbacks();
