/*
 * Holds the recorder's shared state and the panel-side functions the run loop calls. A mode's
 * button set is copied from a table of (visible, dimmed) pairs that follows the order of
 * rec_controls, and set_rec_buttons applies it to TAB5. Headers and data sets are built by the
 * record_file functions and appended through one RecordAppender, which keeps the file open until
 * close_record_file. Data sets check the file at most every 50 ms, timed by last_verified, which
 * close_record_file resets.
 */
#include "recorder/recorder.h"

#include "link/serial_com.h"
#include "recorder/record_file.h"
#include "resources/panel_handles.h"
#include "resources/status_line.h"
#include "resources/userif.h"
#include "runtime/runtime.h"

#include <cstdio>
#include <ctime>
#include <string>

// The position of each control here is its column in every row of kSets, so moving or adding a
// control means changing both together.
const int rec_controls[REC_CONTROL_COUNT] = {EDIT_SELECTRECMODE, EDIT_INTERVAL,   EDIT_NBRRECORDS,
                                             RING_AUTOSENDCOND,  CMDB_STARTREC,   CMDB_STOPREC,
                                             CMDB_MANUALREC,     CMDB_SELECTFILE, CMDB_SHOWGRAPH};

namespace {

// (visible, dimmed) per control of rec_controls, per mode.
constexpr int kSets[4][REC_CONTROL_COUNT][2] = {
    // AUTO LIMITED
    {{1, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 0}, {1, 0}, {0, 0}, {1, 0}, {1, 0}},
    // AUTO UNLIMITED
    {{1, 0}, {1, 0}, {1, 1}, {1, 1}, {1, 0}, {1, 0}, {0, 0}, {1, 0}, {1, 0}},
    // MANUAL RECORDING
    {{1, 0}, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 0}},
    // AUTO TRIGGERED
    {{1, 0}, {1, 1}, {1, 1}, {1, 0}, {1, 0}, {1, 0}, {0, 0}, {1, 0}, {1, 0}},
};

// Stays empty until set_recorder_program_version runs, and the header then names an empty software
// text.
const char* program_version = "";

// The record file stays open while a recording stores set after set.
RecordAppender appender;
double last_verified = -1.0;

// The time of day of a data set; formatted again only when the second has changed.
const char* time_of_day_now() {
    // -1 matches no normal reading of std::time, so the first call always formats the text.
    static std::time_t shown = -1;
    static char text[16] = "";
    const std::time_t now = std::time(nullptr);
    if (now != shown) {
        record_time_text(text, sizeof text);
        shown = now;
    }
    // The buffer is static and shared, rewritten when the second changes; record_data_line uses it
    // at once.
    return text;
}

} // namespace

RecorderRecord rec_button_set(int mode) {
    // A mode such as 7 or -1 falls back to AUTO LIMITED, so kSets is never indexed outside its
    // four rows.
    if (mode < 0 || mode > 3) mode = 0;
    RecorderRecord rec{};
    rec.mode = mode;
    for (int i = 0; i < REC_CONTROL_COUNT; ++i) {
        rec.controls[i].visible = kSets[mode][i][0];
        rec.controls[i].dimmed = kSets[mode][i][1];
    }
    return rec;
}

RecorderRecord recorder = rec_button_set(0);
TimeRecord trem{};
char file_pathname[FILE_PATHNAME_SIZE] = "";

void set_recorder_program_version(const char* version) {
    program_version = version ? version : "";
}

int print_file_header(const char* path, int mode, unsigned count, unsigned interval) {
    RecordHeaderInfo info;
    char text[32];
    record_date_text(text, sizeof text);
    info.date = text;
    record_time_text(text, sizeof text);
    info.time = text;
    info.port = port_label(connect);
    info.baud_rate = connect.baud_rate;
    info.software = program_version;
    info.unit = connect.ident_text;
    // The panel id is read only once the panel handle exists; otherwise it stays empty, which the
    // header writes as "No ID entered".
    if (tab1 > 0) info.panel_id = rt::get_text(tab1, TEXT_PANELID);
    const std::string header = record_header_text(info, mode, count, interval);
    // Always checked (verify defaults to true), so a deleted or read-only file fails before the
    // first data set is stored.
    return appender.append(path, header.data(), header.size());
}

int print_file_dataset(const char* path, uint32_t index, const LiveFrame& frame) {
    char line[RECORD_LINE_MAX];
    const std::size_t length = record_data_line(line, sizeof line, index, time_of_day_now(), frame);
    if (length == 0) return -1;
    // At a set per frame the file is asked about its name and mode every 50 ms, not for
    // every line: a file deleted or made read-only ends the recording within that time.
    const double now = rt::timer_seconds();
    // Example: last check at 10.00 s, now 10.03 s: no check; at 10.06 s: checked. A reading below
    // the last one (a timer that went back) also checks, or checks would stop until the timer
    // caught up.
    const bool verify = now - last_verified >= 0.05 || now < last_verified;
    if (verify) last_verified = now;
    return appender.append(path, line, length, verify);
}

void close_record_file() {
    appender.close();
    // So the next recording's first data set is checked again.
    last_verified = -1.0;
}

void set_rec_buttons(int running, const RecorderRecord& rec) {
    for (int i = 0; i < REC_CONTROL_COUNT; ++i) {
        const int control = rec_controls[i];
        rt::set_visible(tab5, control, rec.controls[i].visible != 0);
        // STOP RECORD stays usable while recording.
        const bool dimmed = rec.controls[i].dimmed != 0 || (running == 1 && control != CMDB_STOPREC);
        rt::set_dimmed(tab5, control, dimmed);
    }
    rt::set_color(tab5, CMDB_STARTREC, rt::Attr::Color,
                  running == 1 ? rt::rgb(255, 0, 0) : rt::rgb(224, 224, 224));
}

void set_rec_info(int kind, const TimeRecord& remaining_time, const TimeRecord& total_time, unsigned progress,
                  unsigned total) {
    // rec_data is reused for both texts, so each set_text must come before the buffer is written
    // again.
    rem_time_to_str(remaining_time, rec_data, sizeof rec_data);
    rt::set_text(tab5, TEXT_TIMEREM, rec_data);
    if (kind == 0) {
        rt::set_value(tab5, NUMS_TIMEREM, rem_time_to_perc(remaining_time, total_time));
        std::snprintf(rec_data, sizeof rec_data, "%u of %u remaining ...", progress, total);
    } else {
        // Other kinds have no total, so the bar stands full.
        rt::set_value(tab5, NUMS_TIMEREM, 100.0);
        std::snprintf(rec_data, sizeof rec_data, "%u data recorded ...", progress);
    }
    rt::set_text(tab5, TEXT_RECVALUES, rec_data);
    // Whole percent, as the readout has always shown it.
    const long done = total == 0 ? 100 : 100 - static_cast<long>(progress) * 100 / static_cast<long>(total);
    rt::set_value(tab5, NUMS_RECVALUES, static_cast<double>(done));
}

void show_rec_end(const char* text, double percent) {
    // running 0 puts back the current mode's set, undoing the dimming of the recording.
    set_rec_buttons(0, recorder);
    rt::set_text(tab5, TEXT_TIMEREM, text);
    rt::set_value(tab5, NUMS_TIMEREM, percent);
    rt::set_value(tab5, NUMS_RECVALUES, percent);
}

void waiting_for_auto_frame() {
    // trem counts up one second per call; the same text goes to TAB5 and to the status line of
    // graph1.
    inc_sec_on_struct(trem);
    rem_time_to_str(trem, rec_data, 63);
    rt::set_text(tab5, TEXT_TIMEREM, rec_data);
    rt::set_text(graph1, TEXT_STATUSLINE, rec_data);
}
