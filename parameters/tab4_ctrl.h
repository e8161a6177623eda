#pragma once
// The teach tables TAB4.

int CC_TAB4(int panel, int control, int event, void* data, int d1, int d2);
// CMDB_TEACHA / CMDB_TEACHB: the channel's live result of the last frame into the
// reference cell (row 1, column 1) of its table; the record follows at the next acquire_PARA.
int CC_CMDB_TEACH(int panel, int control, int event, void* data, int d1, int d2);

void register_tab4_callbacks();
