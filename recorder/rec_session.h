#pragma once
// Recording inside the run loop: starting each mode, the timed storing after every polled
// frame, storing autosend frames, capturing by hand, stopping. The loop (shell/) owns one
// RecordingSession per activation and calls these at the moments named below.

#include "recorder/rec_time.h"

#include <cstdint>

// 0 not recording; 2 "AUTO LIMITED", 3 "AUTO UNLIMITED", 4 "MANUAL RECORDING", 5 "AUTO
// TRIGGERED" (the mode + 2). Reset at every loop start.
extern int record_to_file;

// Goes up whenever a record file is chosen (and emptied): a header written into the file
// before does not count for the new one.
extern unsigned record_file_generation;

struct RecordingSession {
    uint16_t mode = 0;
    uint16_t interval = 0; // seconds between data sets
    uint16_t count = 0;    // requested data sets
    // Data sets remaining ("AUTO LIMITED") or stored (the other modes), and the requested
    // count or 32767.
    uint16_t progress = 0;
    uint16_t total = 0;
    // Index of the next data set. Counts upward without wrapping: a manual recording may
    // pass 32767 data sets, and every one keeps its own number.
    uint32_t n = 0;
    // The record file generation the manual header was written for; none yet when the
    // flag is false.
    bool manual_header_written = false;
    unsigned manual_header_generation = 0;
    TimeRecord total_time{};
    TimeRecord time{}; // remaining ("AUTO LIMITED") or elapsed time
    double last_store = 0.0;
    double last_tick = 0.0;
    int autosend_frames = 0;
    // When the progress readouts were last shown, and whether newer figures wait.
    double info_shown = 0.0;
    bool info_pending = false;
    // A data set could not be stored: the recording has ended, its pop-up is still to come.
    bool store_failed = false;
};

// At loop start: not recording; the store and tick times start now.
void rec_loop_begin(RecordingSession& s, double now);
// Starts recording with TAB5's mode, interval and count (CMDB_STARTREC at loop start, or
// request -11). Returns the loop state that follows: 1 poll, 2 wait for the frames the
// unit sends on its own ("AUTO TRIGGERED" with autosend started), 0 end the loop (the
// autosend start failed or was stopped).
int rec_start(RecordingSession& s);
// After each polled frame (result 0, 3, 4, 5): the timed storing of "AUTO LIMITED" and
// "AUTO UNLIMITED" and their time display (the readouts follow a set per frame at the
// screen's rate; every end of the recording shows the exact figures). It may run while the next request's
// reply travels (it shows no pop-up itself); now is when the frame came.
void rec_after_frame(RecordingSession& s, double now);
// After each transaction: the pop-up of a data set that could not be stored ("File
// error!" / "Record aborted."), once.
void rec_report_failure(RecordingSession& s);
// After each autosend frame (result 2): stores it while "AUTO TRIGGERED" records.
void rec_after_autosend_frame(RecordingSession& s);
// Request -10: the manual header once per loop and record file, then one data set of the
// latest frame. Returns 1 to go on polling, 0 when the header could not be written (the
// loop ends).
int rec_store_manual(RecordingSession& s);
// Request -12.
void rec_stop_by_user(RecordingSession& s);
// At loop end: not recording, the recorder's buttons back to idle.
void rec_loop_end(RecordingSession& s);
