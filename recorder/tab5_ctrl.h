#pragma once
// The data recorder panel TAB5 and the column choice POPUP1: the recording mode and its
// button set, choosing the record file, capturing a data set by hand, and plotting a
// recorded column. Starting and stopping a recording is the run loop's (shell/).

int CC_EDIT_SELECTRECMODE(int panel, int control, int event, void* data, int d1, int d2);
int CC_CMDB_SELECTFILE(int panel, int control, int event, void* data, int d1, int d2);
int CC_CMDB_MANUALREC(int panel, int control, int event, void* data, int d1, int d2);
int CC_CMDB_SHOWGRAPH(int panel, int control, int event, void* data, int d1, int d2);
int CC_TAB5(int panel, int control, int event, void* data, int d1, int d2);
// POPUP1: SELECT plots the chosen column, DISCARD (or closing the pop-up) plots nothing.
int CC_CMDB_SELECT(int panel, int control, int event, void* data, int d1, int d2);
int CC_CMDB_DISCARD(int panel, int control, int event, void* data, int d1, int d2);
int CC_POPUP1(int panel, int control, int event, void* data, int d1, int d2);

// Registers the callbacks above; version is the program's title, named in every header.
void register_tab5_callbacks(const char* version);

// The XY graph of column (0 = the first data column) of a record file: its title names the
// column, and says so when the file holds more data lines than the graph takes. False with
// a pop-up when the file cannot be read or holds no column line.
bool show_record_column(const char* path, int column, const char* label);
