#pragma once
// The linearisation panel TAB9: measurement files per channel, their curves and linearity
// error on GRAPH1's OSCILLOGPH_A / OSCILLOGPH_B, the check that generates both tables, the
// transfer of the tables and descriptions to the unit in nine parts, and reading the
// descriptions back. The commands act only while no mode loop runs.

#include "linearisation/lin_table.h"
#include "toolbox/file_paths.h"

#include <cstdint>

// The tables sent to the unit; they change only when a check generates them.
extern int16_t linear_dataA[LIN_ENTRIES];
extern int16_t linear_dataB[LIN_ENTRIES];
// The chosen measurement file of each channel, as chosen (case kept); empty = none.
extern char linear_fileA[PATH_TEXT_SIZE];
extern char linear_fileB[PATH_TEXT_SIZE];

// The fit of the last check per channel (error LinError::None with zero residual for the
// default table or before any check).
extern LinFit linear_fit[2];

// Shows a file's name, description lines and measured curve (x, y on 0..4096, *count
// points) for channel 0 (A) or 1 (B); with no file (nullptr or empty) the default
// description and the straight line. Returns 1, or 0 when the file does not exist or
// cannot be opened ("Could not open specified file!" in the text box for the latter).
int update_linear_info(const char* file, int channel, int16_t* x, int16_t* y, int* count = nullptr);

// Shows a description read from the unit (up to 256 bytes, lines separated by line feeds,
// ending at a zero byte) in the channel's text box. Returns 0 without a text, else 1.
int refresh_linear_info(int channel, const char* text);

// OSCILLOGPH_A and OSCILLOGPH_B in view instead of the strip chart, both on 0..4096 in x
// and y; CMDB_SEND_LIN dimmed.
void prep_for_linear_curve();

// The table generation of one channel with the panel's reaction to an unreadable file
// (pop-up "Error" / "Could not open file"). Arguments and result as get_linear_data.
int generate_linear_data(const char* file, int16_t* table, LinFit* report);

// The nine-part transfer: tables of A (0x1400..0x1700) and B (0x1800..0x1B00), then the
// info block built from the two text boxes (0x1300). Returns 0, or the result code of the
// first transaction that failed (nothing after it is sent).
int send_linear_tables();

int CC_TAB9(int panel, int control, int event, void* data, int d1, int d2);
int CC_CMDB_LOAD_LINFILE(int panel, int control, int event, void* data, int d1, int d2);
int CC_CMDB_CLEAR_LINFILE(int panel, int control, int event, void* data, int d1, int d2);
int CC_CMDB_CHECK_LIN(int panel, int control, int event, void* data, int d1, int d2);
int CC_CMDB_SEND_LIN(int panel, int control, int event, void* data, int d1, int d2);
int CC_CMDB_REFRESH_LIN(int panel, int control, int event, void* data, int d1, int d2);

// Registers the callbacks and shows the descriptions read when a connection is accepted.
void register_tab9_callbacks();
