#pragma once
// The hidden settings TAB8 (dirt accumulation, analog output switch, potentiometer).

int CC_TAB8(int panel, int control, int event, void* data, int d1, int d2);
int CC_RING_SWITCH_ANAOUT(int panel, int control, int event, void* data, int d1, int d2);

void register_tab8_callbacks();
