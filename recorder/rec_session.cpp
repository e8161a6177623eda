/*
 * Drives recording from the run loop through one RecordingSession and the global record_to_file.
 * rec_loop_begin clears the session, and rec_start reads TAB5, writes the file header and picks
 * the recording state. After that, rec_after_frame, rec_after_autosend_frame and rec_store_manual
 * append data sets to file_pathname using the shared index s.n. A failed store ends the recording
 * and leaves the flag that rec_report_failure turns into a pop-up. The progress readouts are
 * throttled by show_info, and every path that ends a recording calls flush_info first, so the last
 * figures are shown.
 */
#include "recorder/rec_session.h"

#include "link/orders.h"
#include "link/serial_com.h"
#include "recorder/record_file.h"
#include "recorder/recorder.h"
#include "resources/panel_handles.h"
#include "resources/status_line.h"
#include "resources/userif.h"
#include "runtime/runtime.h"

#include <cstdio>

// Set to the session's mode + 2 by rec_start and to 0 by every path that ends a recording.
// rec_after_frame acts only on 2 and 3, and rec_after_autosend_frame only on 5.
int record_to_file = 0;
unsigned record_file_generation = 0;

namespace {

// Used as the total for every mode without a requested count; it is the largest value of a signed
// 16-bit integer.
constexpr uint16_t kUnlimitedTotal = 32767;

// Clamps the control's value to 0..65535, and any fraction is cut off. For example, -3 gives 0,
// 70000 gives 65535 and 12.7 gives 12.
uint16_t tab5_u16(int control) {
    const double v = rt::get_value(tab5, control);
    return v <= 0 ? 0 : v >= 65535 ? 65535 : static_cast<uint16_t>(v);
}

// The progress readouts after a stored set follow at most at the screen's rate (a set per
// frame would rewrite them thousands of times a second); a tick, a start and every end of
// a recording show the exact figures at once.
constexpr double kInfoPeriod = 1.0 / 30;

void show_info(RecordingSession& s, double now, bool at_once) {
    // Skips the update and marks it pending when less than kInfoPeriod has passed since the last
    // one. If now lies before info_shown, for example after a clock jump, the readouts are shown
    // at once.
    if (!at_once && now >= s.info_shown && now - s.info_shown < kInfoPeriod) {
        s.info_pending = true;
        return;
    }
    set_rec_info(s.mode == REC_AUTO_LIMITED ? REC_AUTO_LIMITED : REC_AUTO_UNLIMITED, s.time, s.total_time,
                 s.progress, s.total);
    s.info_shown = now;
    s.info_pending = false;
}

void flush_info(RecordingSession& s) {
    // Shows pending figures with the time they would have had, so info_shown does not move on.
    if (s.info_pending) show_info(s, s.info_shown, true);
}

// Stores data set n of the latest frame; a failure ends the recording (the loop goes on)
// and leaves its pop-up to rec_report_failure.
bool store_data_set(RecordingSession& s) {
    // On success only, s.n advances, so a failed set leaves no gap in the file's indexes. On
    // failure, record_to_file becomes 0, and the next rec_after_frame therefore does nothing.
    if (print_file_dataset(file_pathname, s.n, rawdata) != 0) {
        flush_info(s);
        s.store_failed = true;
        record_to_file = 0;
        set_rec_buttons(0, recorder);
        rt::set_text(tab5, TEXT_TIMEREM, "Record aborted.");
        return false;
    }
    ++s.n;
    return true;
}

void end_recording(RecordingSession& s, const char* text) {
    flush_info(s);
    record_to_file = 0;
    show_rec_end(text, 100.0);
}

// The unit answered: a reply, or a button press that took the reply's place.
bool unit_answered(int code) {
    switch (code) {
    case LINK_OK:
    case LINK_VIDEO_A:
    case LINK_VIDEO_B:
    case LINK_VIDEO_AB:
    case LINK_REQ_SEND:
    case LINK_REQ_GET:
    case LINK_REQ_MANUALREC:
    case LINK_REQ_STARTREC:
    case LINK_REQ_STOPREC:
    case LINK_REQ_NORM:
    case LINK_REQ_RESET:
        return true;
    default:
        return false;
    }
}

} // namespace

void rec_loop_begin(RecordingSession& s, double now) {
    record_to_file = 0;
    // The whole session is reset, including the manual header flag, so a new loop writes the
    // manual header again.
    s = RecordingSession{};
    s.last_store = now;
    s.last_tick = now;
}

int rec_start(RecordingSession& s) {
    s.mode = tab5_u16(EDIT_SELECTRECMODE);
    s.interval = tab5_u16(EDIT_INTERVAL);
    s.count = tab5_u16(EDIT_NBRRECORDS);
    int next_run = 1;
    int header = -1;
    // Each mode writes its own header. record_to_file is set only when the header was written, so
    // a failed header leaves the loop polling with nothing recorded.
    switch (s.mode) {
    case REC_AUTO_LIMITED:
        s.progress = s.total = s.count;
        header = print_file_header(file_pathname, REC_AUTO_LIMITED, s.count, s.interval);
        if (header == 0) record_to_file = 2;
        break;
    case REC_AUTO_UNLIMITED:
    case REC_MANUAL:
        s.total = kUnlimitedTotal;
        s.progress = 0;
        header = print_file_header(file_pathname, s.mode, kUnlimitedTotal, s.interval);
        if (header == 0) record_to_file = s.mode + 2;
        break;
    case REC_AUTO_TRIGGERED:
        s.total = kUnlimitedTotal;
        s.progress = 0;
        header = print_file_header(file_pathname, REC_AUTO_TRIGGERED, kUnlimitedTotal, s.interval);
        // For AUTO TRIGGERED a failed header skips the autosend start. next_run is then still 1,
        // and the header pop-up below follows.
        if (header != 0) break;
        record_to_file = 5;
        trem = TimeRecord{};
        s.autosend_frames = 0;
        {
            const int result =
                exchange_frame(connect, ORD_AUTOSEND, AUTOSEND_START, nullptr, 0, nullptr, 0, nullptr);
            if (result == LINK_STOP) {
                // A stop press came with the answer: the loop ends as for any stop.
                record_to_file = 0;
                show_error("Stopped.");
                return 0;
            }
            if (!unit_answered(result)) {
                // No answer (or a wrong one): the unit sends nothing on its own.
                rt::popups().message("Communication error!", "Starting autosend failed.");
                record_to_file = 0;
                return 0;
            }
        }
        // Only a started autosend switches the loop to waiting for frames the unit sends on its
        // own.
        next_run = 2;
        break;
    default:
        // An unknown mode records nothing and keeps polling, with no pop-up.
        return 1;
    }
    // Reached after a failed header of any mode. next_run is 1 here, because the triggered path
    // sets 2 only after its header succeeded.
    if (header != 0) {
        rt::popups().message("File error!", "No file selected.");
        record_to_file = 0;
        return next_run;
    }
    s.n = 0;
    // Example: interval 5 and count 100 give a total of 500 s, shown as 0 d 0 h 8 min 20 s. AUTO
    // LIMITED starts time at that total. The other modes have progress 0, so time starts at zero
    // and counts up.
    recset_to_struct(s.total_time, s.interval, s.total);
    recset_to_struct(s.time, s.interval, s.progress);
    s.info_pending = false;
    s.info_shown = rt::timer_seconds();
    set_rec_info(s.mode, s.time, s.total_time, s.progress, s.total);
    set_rec_buttons(1, recorder);
    return next_run;
}

void rec_after_frame(RecordingSession& s, double now) {
    const double since_store = now - s.last_store;
    const double since_tick = now - s.last_tick;
    if (record_to_file == 2) {
        if (s.progress > 0) {
            // The comparison is strict, and last_store becomes the frame's time, not a planned
            // time. So two sets are at least interval seconds apart, and interval 0 stores a set
            // at every frame.
            if (since_store > s.interval) {
                if (!store_data_set(s)) return;
                --s.progress;
                show_info(s, now, false);
                s.last_store = now;
            }
            if (since_tick > 1.0) {
                // The remaining time stops at zero; it never turns over to 23:59:59.
                if (s.interval != 0 && time_record_seconds(s.time) > 0) {
                    dec_sec_on_struct(s.time);
                    show_info(s, now, true);
                }
                s.last_tick = now;
            }
        }
        // This is also checked when progress started at 0 (count 0). The recording then ends at
        // the first frame and stores nothing.
        if (s.progress == 0) end_recording(s, "All data recorded.");
    } else if (record_to_file == 3) {
        // progress counts stored sets up to total (32767). The end is reported on the frame after
        // the last set was stored.
        if (s.progress < s.total) {
            if (since_store > s.interval) {
                if (!store_data_set(s)) return;
                ++s.progress;
                show_info(s, now, false);
                s.last_store = now;
            }
            if (since_tick > 1.0) {
                // Elapsed time grows without a limit here; only the set count ends this mode.
                inc_sec_on_struct(s.time);
                show_info(s, now, true);
                s.last_tick = now;
            }
        } else {
            end_recording(s, "Max. nunber of data.");
        }
    }
}

void rec_after_autosend_frame(RecordingSession& s) {
    if (record_to_file != 5) return;
    // Each autosend frame is stored without interval timing. Once total is reached, the next frame
    // ends the recording and is not stored.
    if (s.progress >= s.total) {
        end_recording(s, "Max. nunber of data.");
        return;
    }
    if (!store_data_set(s)) return;
    ++s.progress;
    std::snprintf(rec_data, sizeof rec_data, "%u data recorded ...", static_cast<unsigned>(s.progress));
    rt::set_text(tab5, TEXT_RECVALUES, rec_data);
}

void rec_report_failure(RecordingSession& s) {
    if (!s.store_failed) return;
    // The flag is cleared before the pop-up, so the message appears only once per failure.
    s.store_failed = false;
    rt::popups().message("File error!", "Record aborted.");
}

int rec_store_manual(RecordingSession& s) {
    // The header is written again when record_file_generation has changed since the last header,
    // which is when a new file was chosen. It is written once when this session has none yet.
    if (!s.manual_header_written || s.manual_header_generation != record_file_generation) {
        s.manual_header_written = true;
        s.manual_header_generation = record_file_generation;
        if (print_file_header(file_pathname, REC_MANUAL, 0, 0) != 0) {
            rt::popups().message("File error!", "No file selected.");
            return 0;
        }
    }
    std::snprintf(str_data, sizeof str_data, "Storing data ... ");
    show_status(str_data);
    // The index goes up with each stored set only, so the file's indexes have no gaps.
    if (print_file_dataset(file_pathname, s.n, rawdata) == 0) {
        ++s.n;
        std::snprintf(str_data, sizeof str_data, "Storing data ... Success.");
    } else {
        std::snprintf(str_data, sizeof str_data, "Failure! No file selected.");
    }
    show_status(str_data);
    // A data set that could not be stored is only reported in the status line; the loop keeps
    // polling.
    return 1;
}

void rec_stop_by_user(RecordingSession& s) {
    flush_info(s);
    record_to_file = 0;
    show_rec_end("Stopped by user.", 0.0);
}

void rec_loop_end(RecordingSession& s) {
    flush_info(s);
    // Nothing records without the loop.
    record_to_file = 0;
    // The record file is closed only here, when the loop ends, not at each recording's end.
    close_record_file();
    set_rec_buttons(0, recorder);
}
