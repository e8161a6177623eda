#pragma once
// The hidden settings TAB10 (IIR filter, derivation, previous samples at reset).

int CC_TAB10(int panel, int control, int event, void* data, int d1, int d2);

void register_tab10_callbacks();
