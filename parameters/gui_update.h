#pragma once
// The parameter record on the panels: update_PARA shows a record on every panel that
// edits it, acquire_PARA takes the panels back into a record. Between the two the panels
// are the working copy; config_timer and the channel-B input ring also write para_pc
// directly.
//
// Panel order, both ways: channel A (tab2), channel B (tab3, then panel_B_mode), teach
// tables (tab4), autosend condition (tab5), oscillograph settings (tab6), general
// settings (tab7), hidden settings (tab8), linearisation (tab9), filter and derivation
// (tab10, then the live-value display choice on GRAPH1), counter coupling (tab11).
//
// A fixed ring given a value it does not offer shows it through a "User" item and gives
// it back unchanged, so a record that is shown and taken back keeps every value nobody
// touched. The conversions that do change a value are the system's own: a timer of 0
// clears its start condition, channel B switched off clears its timer, the scan rate
// comes back as a multiple of 60 µs (0..546 µs), an always-true condition comes back as
// the "Continuous" item's words, the filter ring OFF clears use-filtered.

#include "parameters/para_record.h"

// Shows the record on all panels. May change the record where the panels' rules do (see
// above): pass the record that is being edited (para_pc).
void update_PARA(para_record& record);

// Takes every bound control into the record, in the order of update_PARA. Does nothing
// unless target is 1 (RAM), 2 (EEPROM) or 3 (file). Fields bound to no control keep their
// values.
void acquire_PARA(para_record& record, int target);

// GRAPH1 shows, per channel, the filtered value when the record uses it, else the
// derivation when it uses that, else the value.
void show_live_value_choice(const para_record& record);

// Called by update_PARA after RING_ANALOGOUTMODE shows the record's analog output source:
// the analog output module refills its scaling list and closes the transfer display.
// Null until that module sets it.
extern void (*anaout_shown_hook)(para_record& record);

// Registers the callbacks of the parameter panels (tab2_ctrl ... tab11_ctrl) and of the
// oscillograph settings (tab6_ctrl).
void register_parameter_callbacks();

// Start-up: fills the condition rings of the channel panels (tab2, tab3), the autosend
// ring (tab5), the trigger rings (tab6) and the normalisation ring (tab7).
void fill_condition_rings();
