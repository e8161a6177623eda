#include "shell/run_control.h"

#include "display/loop_requests.h"
#include "display/video_loop.h"
#include "link/orders.h"
#include "link/serial_com.h"
#include "link/tab1_ctrl.h"
#include "parameters/para_transfer.h"
#include "recorder/rec_session.h"
#include "recorder/recorder.h"
#include "resources/panel_handles.h"
#include "resources/userif.h"
#include "runtime/runtime.h"

#include <cstdio>

namespace {

// A modal pop-up inside the loop also dispatches events while no transaction is in
// progress; a second loop must not start inside the first one then.
bool loop_running = false;

// SEND (-8) or GET (-9) between two polls, for the run loop and the video loop alike.
void transfer_request(int request) {
    if (request == LINK_REQ_SEND)
        parameter_send_to_target();
    else
        parameter_get_from_target();
}

// One poll: the reply lands in rawdata whenever it was complete, also when a button press
// made during the wait replaced the transaction's result.
int poll_live_frame(uint16_t (&words)[LIVE_WORDS]) {
    int count = 0;
    const int result =
        exchange_frame(connect, ORD_LIVE, LIVE_RUN, nullptr, 0, words, LIVE_WORDS, &count, LIVE_WORDS);
    if (count == LIVE_WORDS) live_frame_from_words(words, rawdata);
    return result;
}

// The autosend wait: the frame lands in rawdata whenever one came, also when a request
// took the result's place; the waiting time counts up once a second meanwhile.
int wait_autosend_frame(uint16_t (&words)[LIVE_WORDS]) {
    int count = 0;
    const int result =
        receive_frame(connect, waiting_for_auto_frame, 1.0, words, LIVE_WORDS, &count, LIVE_WORDS);
    if (count == LIVE_WORDS) live_frame_from_words(words, rawdata);
    return result;
}

void show_autosend_frame(int frames, const LoopRate& rate) {
    update_DATA(rawdata, traces);
    std::snprintf(str_data, sizeof str_data, "%i autosend frames received.", frames);
    show_status(str_data);
    rt::set_value(graph1, NUMR_STATUSLEFT, 100.0 - rate.busy_counter);
}

// A request's own transaction may take a stop press (or the shutdown's programmer event)
// from the queue; the loop ends then instead of swallowing it.
int after_request(int result) {
    if (result != LINK_STOP) return 1;
    show_error("Stopped.");
    return 0;
}

struct PolledFrame {
    LoopRate* rate;
    RecordingSession* rec;
    double received; // when the frame came
};

// The display of a polled frame, and the timed recording of it, wait until the next poll's
// request is on its way: both then take place while its reply travels.
void show_polled_frame(void* context) {
    const PolledFrame& frame = *static_cast<PolledFrame*>(context);
    update_DATA(rawdata, traces);
    frame.rate->frame_shown(rt::timer_seconds());
    rec_after_frame(*frame.rec, frame.received);
}

void run_loop(bool start_recording) {
    prep_for_stripchart();
    RecordingSession rec;
    rec_loop_begin(rec, rt::timer_seconds());
    run = 1;
    if (start_recording) run = rec_start(rec);
    loop_buttons_running(CBTN_GO);
    LoopRate rate;
    rate.restart(rt::timer_seconds());
    // A start does not reset these: the first timed store follows one interval after now.
    rec.last_store = rec.last_tick = rt::timer_seconds();
    std::snprintf(str_data, sizeof str_data, "Reading 0 frames per second.");

    PolledFrame polled{&rate, &rec, 0.0};
    uint16_t words[LIVE_WORDS];
    while (run > 0) {
        const int result = run == 2 ? wait_autosend_frame(words) : poll_live_frame(words);
        run = 0;
        switch (result) {
        case LINK_OK:
        case LINK_VIDEO_A:
        case LINK_VIDEO_B:
        case LINK_VIDEO_AB:
            ++npoints;
            // rawdata keeps this frame until the next poll returns, and the display and
            // timed recording of it run while that poll's reply travels (or when the loop
            // ends).
            polled.received = rt::timer_seconds();
            defer_until_request_out(show_polled_frame, &polled);
            run = 1;
            break;
        case LINK_AUTOSEND:
            ++npoints;
            ++rec.autosend_frames;
            show_autosend_frame(rec.autosend_frames, rate);
            run = 2;
            rec_after_autosend_frame(rec);
            break;
        case LINK_REQ_SEND:
        case LINK_REQ_GET:
            // Whatever the transfer's outcome, its text stays and the loop goes on.
            transfer_request(result);
            show_status(str_data);
            rate.restart(rt::timer_seconds());
            run = 1;
            break;
        case LINK_REQ_MANUALREC:
            run = rec_store_manual(rec);
            rate.restart(rt::timer_seconds());
            break;
        case LINK_REQ_STARTREC:
            run = rec_start(rec);
            break;
        case LINK_REQ_STOPREC:
            rec_stop_by_user(rec);
            run = 1;
            break;
        case LINK_REQ_NORM:
            run = after_request(request_norm_factor());
            break;
        case LINK_REQ_RESET:
            run = after_request(request_channel_reset());
            break;
        default:
            show_loop_end(result);
            break;
        }
        // A data set that could not be stored (maybe while this transaction waited).
        rec_report_failure(rec);
        // The window is closing: no further poll, whatever the last transaction took from
        // the queue.
        if (run > 0 && rt::quit_requested()) {
            run_deferred_work(); // the last frame is shown before the status says so
            show_error("Stopped.");
            run = 0;
        }
    }
    // The deferred display points at this loop's `rate`: nothing of it may outlive the loop.
    run_deferred_work();
    rec_report_failure(rec);
    rec_loop_end(rec);
    loop_buttons_idle();
    // The link went while the loop ran (DISCONNECT, a transmit error): what needs it stays
    // dimmed, as after any lost link.
    if (connect.connected < 1) set_link_controls_dimmed(true);
}

} // namespace

int CC_CBTN_RUN(int panel, int control, int event, void*, int, int) {
    // A right click asks for the button's help and starts nothing.
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT || exch_active != 0 || loop_running) return 0;
    loop_running = true;
    run_loop(panel == tab5 && control == CMDB_STARTREC);
    loop_running = false;
    return 0;
}

int CC_CBTN_STOP(int panel, int control, int event, void*, int d1, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    // A key that operates the button counts as a press; one that moves the focus (Tab,
    // an arrow) does not.
    const bool key = event == rt::EVT_KEYPRESS && rt::key_operates_button(d1);
    // TAB5's CMDB_STOPREC only hands its press on to the loop (request -12).
    if ((event != rt::EVT_COMMIT && !key) || panel != mpanel || control != CBTN_STOP) return 0;
    set_rec_buttons(0, recorder);
    loop_buttons_idle();
    if (connect.connected < 1) set_link_controls_dimmed(true);
    show_error("Stopped.");
    run = 0;
    // A running loop learns of a press from the queue, where only commits go by
    // themselves: the key is queued as the commit it stands for, so the loop ends exactly
    // as after a click. The key is not handed on to the button (it would press it again).
    if (key) {
        rt::post_user_event(panel, control, rt::EVT_COMMIT);
        return 1;
    }
    return 0;
}

void register_run_control_callbacks() {
    rt::register_callback("CC_CBTN_RUN", CC_CBTN_RUN);
    video_transfer_request = transfer_request;
    rt::register_callback("CC_CBTN_STOP", CC_CBTN_STOP);
}
