/*
 * Runs the VIDEO acquisition loop. Each pass polls one live frame, and when the poll announces a
 * finished record for A, B or both, that record is read, assembled and drawn. videodata_exchange
 * requests the blocks in the order video_block_orders gives, takes the write position, closes with
 * a live order and passes the buffer to interleave_data. video_loop copies each channel's trigger
 * mode at start; a Once channel drops to -1 after its first record, and the loop ends when both
 * are negative.
 */
#include "display/video_loop.h"

#include "display/graph_ctrl.h"
#include "display/loop_requests.h"
#include "display/osci1_ctrl.h"
#include "display/osci_record.h"
#include "link/orders.h"
#include "link/serial_com.h"
#include "recorder/recorder.h"
#include "resources/panel_handles.h"
#include "resources/status_line.h"
#include "resources/userif.h"
#include "runtime/runtime.h"

#include <cstdio>
#include <cstring>

// While null, send/get transfer requests are skipped, but the loop continues.
void (*video_transfer_request)(int request) = nullptr;
// Counts successfully read records; it is never reset here.
uint64_t video_record_count = 0;

namespace {

// Block orders per channel (row 0 = A, row 1 = B) in request sequence, which is the reading order
// interleave_data expects for that block count.
constexpr uint16_t ORDERS_4[2][4] = {{2, 6, 4, 0}, {3, 7, 5, 1}};
constexpr uint16_t ORDERS_2[2][2] = {{10, 8}, {11, 9}};
constexpr uint16_t ORDERS_1[2][1] = {{8}, {9}};

// A modal pop-up inside the loop dispatches events too; a second loop must not start then.
bool loop_running = false;

struct ChannelView {
    int value_flag; // flag of the trace record that shows the channel's value
    int result;     // record-ready result of the poll for this channel alone
    const char* announcement;
    uint16_t* record;
    int graph; // on GRAPH1
    rt::Color colour;
    PlotHandleList* handles;
};
const ChannelView VIEWS[2] = {
    {2, LINK_VIDEO_A, "Get new video data (CHAN A)", video_dataA, OSCILLOGPH_A, CHAN_A_TRACE, &osci1_gphA},
    {9, LINK_VIDEO_B, "Get new video data  (CHAN B)", video_dataB, OSCILLOGPH_B, CHAN_B_TRACE, &osci1_gphB},
};

void append(char* text, const char* more) {
    const std::size_t used = std::strlen(text);
    // Appends only while at least one character plus the terminator fits; snprintf truncates the
    // rest.
    if (used + 1 < STATUS_TEXT_SIZE) std::snprintf(text + used, STATUS_TEXT_SIZE - used, "%s", more);
}

void show_progress(int panel, int control, const char* text) {
    if (panel != 0 && control != 0) rt::set_text(panel, control, text);
}

int ring_mode(int control) {
    // Returns -1 when the panel or ring is missing, which makes that channel count as off.
    if (tab6 <= 0 || !rt::control_exists(tab6, control)) return -1;
    return static_cast<int>(rt::get_value(tab6, control));
}

int poll_live_frame() {
    uint16_t words[LIVE_WORDS];
    int count = 0;
    const int result =
        exchange_frame(connect, ORD_LIVE, LIVE_VIDEO, nullptr, 0, words, LIVE_WORDS, &count, LIVE_WORDS);
    // rawdata changes only on a complete frame; a short reply keeps the previous values.
    if (count == LIVE_WORDS) live_frame_from_words(words, rawdata);
    return result;
}

void show_polled_frame(void* rate) {
    update_DATA(rawdata, traces);
    static_cast<LoopRate*>(rate)->frame_shown(rt::timer_seconds());
}

int after_request(int result) {
    // Any result but LINK_STOP keeps the loop running; a stop shows the message and returns 0 to
    // end it.
    if (result != LINK_STOP) return 1;
    show_error("Stopped.");
    return 0;
}

// Reads the records the poll announced, for the channels that are on and shown. False
// when a read failed (the loop ends; its text stays in the status line).
bool read_records(int result, int (&mode)[2]) {
    const int block_count = video_block_count(traces.osci_x_span);
    for (int ch = 0; ch < 2; ++ch) {
        const ChannelView& v = VIEWS[ch];
        // Skips channels that are off, whose value trace is hidden, or whose record the poll did
        // not announce. LINK_VIDEO_AB announces both.
        if (mode[ch] < 0 || !traces.show_flags[v.value_flag] ||
            (result != v.result && result != LINK_VIDEO_AB))
            continue;
        std::snprintf(str_data, sizeof str_data, "%s", v.announcement);
        show_status(str_data);
        const int read = videodata_exchange(graph1, TEXT_STATUSLINE, ch, block_count, str_data, &rawdata,
                                            v.record, RECORD_SAMPLES);
        show_status(str_data);
        // A failed read ends the whole loop, so channel B is not read in a pass where channel A
        // failed.
        if (read != 0) return false;
        ++video_record_count;
        if (traces.show_flags[v.value_flag]) {
            update_GRPH(v.record, RECORD_SAMPLES, v.colour, graph1, v.graph, nullptr);
            if (osci_vis == 1) {
                // The x gain is set only in a pass that draws channel A's record.
                if (ch == 0) rt::set_x_gain(osci1, OSCILLOGPH, osci_gain);
                update_GRPH(v.record, RECORD_SAMPLES, v.colour, osci1, OSCILLOGPH, v.handles);
            }
        }
        // Once mode (1) turns into -1 after one record, so the channel is not read again in this
        // loop.
        if (mode[ch] == 1) mode[ch] = -1;
    }
    return true;
}

void video_loop() {
    prep_for_video_curve();
    run = 1;
    loop_buttons_running(CBTN_VIDEO);
    // Modes are read once here, so later ring changes do not reach this loop.
    int mode[2] = {ring_mode(RING_ONCEA), ring_mode(RING_ONCEB)};
    LoopRate rate;
    rate.restart(rt::timer_seconds());
    std::snprintf(str_data, sizeof str_data, "Reading 0 frames per second.");

    while (run > 0) {
        // With both channels off or done, the loop ends before the next poll.
        if (mode[0] < 0 && mode[1] < 0) {
            run_deferred_work();
            show_error("Data aquisiton stopped.");
            break;
        }
        const int result = poll_live_frame();
        // run is cleared first, so any case that does not set it back ends the loop after this
        // pass.
        run = 0;
        switch (result) {
        case LINK_VIDEO_A:
        case LINK_VIDEO_B:
        case LINK_VIDEO_AB:
            // The polled frame is shown (deferred) when the first block request is out.
            if (!read_records(result, mode)) break;
            [[fallthrough]];
        case LINK_OK:
            ++npoints;
            defer_until_request_out(show_polled_frame, &rate);
            run = 1;
            break;
        case LINK_AUTOSEND:
            show_error("Misplaced AUTO frame received.");
            break;
        case LINK_REQ_SEND:
        case LINK_REQ_GET:
            // Whatever the transfer's outcome, its text stays and the loop goes on.
            if (video_transfer_request) {
                video_transfer_request(result);
                show_status(str_data);
                rate.restart(rt::timer_seconds());
            }
            run = 1;
            break;
        case LINK_REQ_NORM:
            run = after_request(request_norm_factor());
            break;
        case LINK_REQ_RESET:
            run = after_request(request_channel_reset());
            break;
        case LINK_REQ_MANUALREC:
        case LINK_REQ_STARTREC:
            show_error("Not allowed in VIDEO mode.");
            break;
        case LINK_REQ_STOPREC:
            show_error("Stopped.");
            break;
        default:
            show_loop_end(result);
            break;
        }
        // A quit request is checked only when the pass kept the loop going; pending deferred work
        // runs before stopping.
        if (run > 0 && rt::quit_requested()) {
            run_deferred_work();
            show_error("Stopped.");
            run = 0;
        }
    }
    // Pending deferred work runs before the buttons return to idle.
    run_deferred_work();
    set_rec_buttons(0, recorder);
    loop_buttons_idle();
}

} // namespace

const uint16_t* video_block_orders(int channel, int block_count, int* blocks) {
    // Any channel other than 0 is treated as B. *blocks tells how many orders the row holds, or 0
    // with null for an unsupported count.
    const int ch = channel == 0 ? 0 : 1;
    *blocks = block_count;
    switch (block_count) {
    case 4:
        return ORDERS_4[ch];
    case 2:
        return ORDERS_2[ch];
    case 1:
        return ORDERS_1[ch];
    default:
        *blocks = 0;
        return nullptr;
    }
}

int videodata_exchange(int panel, int control, int channel, int block_count, char* text, LiveFrame* live,
                       uint16_t* dest, int count) {
    int blocks = 0;
    const uint16_t* orders = video_block_orders(channel, block_count, &blocks);
    if (!orders) {
        std::snprintf(text, STATUS_TEXT_SIZE, "Function call error.");
        show_progress(panel, control, text);
        return LINK_CALL_ERROR;
    }
    // Filled in request order, with block k at offset 256·k.
    uint16_t buffer[RECORD_SAMPLES];
    for (int k = 0; k < blocks; ++k) {
        int got = 0;
        const int result =
            exchange_frame(connect, ORD_VIDEO, orders[k], nullptr, 0, buffer + RECORD_BLOCK_WORDS * k,
                           RECORD_BLOCK_WORDS, &got, RECORD_BLOCK_WORDS);
        if (result != 0) {
            const int code = switch_status(result, text);
            show_progress(panel, control, text);
            return code;
        }
        // Each received block adds a dot to the progress text.
        append(text, ".");
        show_progress(panel, control, text);
    }
    append(text, ". ");
    show_progress(panel, control, text);
    // The write position is read after the last block and before the closing live order.
    const int start = frame_value(data_in);

    const uint16_t closing = channel == 0 ? LIVE_AFTER_VIDEO_A : LIVE_AFTER_VIDEO_B;
    uint16_t words[LIVE_WORDS];
    int got = 0;
    const int result =
        live ? exchange_frame(connect, ORD_LIVE, closing, nullptr, 0, words, LIVE_WORDS, &got, LIVE_WORDS)
             : exchange_frame(connect, ORD_LIVE, closing, nullptr, 0, nullptr, 0, nullptr);
    if (live && got == LIVE_WORDS) live_frame_from_words(words, *live);
    const int code = switch_status(result, text);
    show_progress(panel, control, text);
    // A record whose write position lies outside it is not taken: the previous one stays.
    if (code == 0) interleave_data(block_count, buffer, dest, count, start);
    return code;
}

int CC_CBTN_VIDEO(int, int, int event, void*, int, int) {
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    // Ignored while exch_active is nonzero or a loop already runs; the flag is cleared when
    // video_loop returns.
    if (event != rt::EVT_COMMIT || exch_active != 0 || loop_running) return 0;
    loop_running = true;
    video_loop();
    loop_running = false;
    return 0;
}

void register_video_callbacks() {
    rt::register_callback("CC_CBTN_VIDEO", CC_CBTN_VIDEO);
}
