#pragma once
// The oscillograph settings panel TAB6: per channel the trigger mode (Off, Auto, Once:
// not part of the parameter record, it steers the video loop), the skip count ("take
// samples", 0 = recording off), the pretrigger and the trigger condition; the master
// buttons copy one channel's settings to the other.

#include "parameters/para_record.h"

// Values of RING_ONCEA / RING_ONCEB.
inline constexpr int OSZI_OFF = -1;
inline constexpr int OSZI_AUTO = 0;
inline constexpr int OSZI_ONCE = 1;

// channel 0 = A, 1 = B. Off dims the channel's skip count, pretrigger and condition and
// sets the skip count to 0; Auto and Once undim them and turn a skip count of 0 into 1.
// The mode ring shows the mode in its label ("Trigger = Off", ...). Other modes are ignored.
void set_oszi_mode(int channel, int mode);

// master 0 = A, 1 = B: the other channel's skip count, pretrigger and trigger condition
// become the master's.
void set_osci_master(int master);

// 1 when both channels of the record have the same skip count, pretrigger and trigger
// condition, else 0.
int test_osci_setting(const para_record& record);

// The oscillograph's time axis can read milliseconds only while both channels record
// alike: osci_mode goes to 0 when the record's channels differ, and BINS_SCALEX shows it.
void osci_scale_follow_settings(const para_record& record);

// The oscillograph part of update_PARA / acquire_PARA: skip counts, pretriggers and
// trigger conditions of both channels. Showing puts a channel with skip count 0 to Off and
// applies the other channels' current mode again.
void show_osci_settings(para_record& record);
void take_osci_settings(para_record& record);

int CC_TAB6(int panel, int control, int event, void* data, int d1, int d2);
int CC_RING_ONCE(int panel, int control, int event, void* data, int d1, int d2);
int CC_NUMS_TAKESAMPLES(int panel, int control, int event, void* data, int d1, int d2);
int CC_CBTN_MASTER(int panel, int control, int event, void* data, int d1, int d2);
// BINS_SCALEX on OSCI1: milliseconds only while para_pc's channels record alike; otherwise
// the "Setting mismatch" message and the switch goes back to samples.
int CC_BINS_SCALEX(int panel, int control, int event, void* data, int d1, int d2);

void register_tab6_callbacks();
