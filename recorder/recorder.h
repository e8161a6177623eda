#pragma once
// The data recorder's state and its panel-side functions: the button sets of TAB5, the
// progress readouts, the header and data sets written to the record file, and the tick of
// the autosend wait. The run loop (shell/) calls them through rec_session.h.

#include "display/live_frame.h"
#include "recorder/rec_time.h"

#include <cstddef>
#include <cstdint>

// The controls of TAB5 whose state depends on the mode, in this order.
inline constexpr int REC_CONTROL_COUNT = 9;
extern const int rec_controls[REC_CONTROL_COUNT];

struct RecorderRecord {
    int32_t mode; // 0..3 as EDIT_SELECTRECMODE
    struct {
        int32_t visible;
        int32_t dimmed;
    } controls[REC_CONTROL_COUNT];
};
// The button set of a mode (0..3); any other mode gives mode 0's set.
RecorderRecord rec_button_set(int mode);

extern RecorderRecord recorder; // starts with mode 0's set
extern TimeRecord trem;         // waiting time of "AUTO TRIGGERED"

inline constexpr std::size_t FILE_PATHNAME_SIZE = 272;
// The record file's full path as chosen (its case is kept); empty: no file chosen.
extern char file_pathname[FILE_PATHNAME_SIZE];

// The program's version text, named in every header. Set once at start-up.
void set_recorder_program_version(const char* version);

// Appends a header block for mode (0..3) to the record file. 0, or -1 when the path is
// empty, the file does not exist or it cannot be written (nothing is written then).
int print_file_header(const char* path, int mode, unsigned count, unsigned interval);
// Appends one data set with the time of day now. 0, or -1 as above.
int print_file_dataset(const char* path, uint32_t index, const LiveFrame& frame);

// The header and data sets keep the file open between them; this closes it (loop end).
void close_record_file();

// Shows the button set; running 1 dims every control but CMDB_STOPREC and colours
// CMDB_STARTREC red.
void set_rec_buttons(int running, const RecorderRecord& rec);
// TEXT_TIMEREM, NUMS_TIMEREM, TEXT_RECVALUES and NUMS_RECVALUES for a recording of kind
// (the mode): kind 0 shows what remains, the others what was recorded.
void set_rec_info(int kind, const TimeRecord& remaining_time, const TimeRecord& total_time, unsigned progress,
                  unsigned total);
// Ends the display of a recording: the button set idle, text in TEXT_TIMEREM, both
// progress readouts at percent.
void show_rec_end(const char* text, double percent);

// Tick of the autosend wait (every second): the waiting time trem counts up on TAB5 and
// in the status line.
void waiting_for_auto_frame();
