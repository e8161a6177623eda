#pragma once
// The hidden settings TAB11 (counter coupling).

int CC_TAB11(int panel, int control, int event, void* data, int d1, int d2);

void register_tab11_callbacks();
