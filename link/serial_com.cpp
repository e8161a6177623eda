// The sensor link's transactions and transports.
#include "link/serial_com.h"

#include "resources/panel_handles.h"
#include "resources/userif.h"
#include "runtime/runtime.h"
#include "runtime/serial_port.h"
#include "runtime/tcp_client.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace link_globals {
Connect connect = [] {
    Connect c{};
    c.com_port = 1;
    c.baud_rate = 19200;
    c.tcp_port = 1;
    return c;
}();
} // namespace link_globals
uint8_t data_out[FRAME_RECORD_SIZE];
uint8_t data_in[FRAME_RECORD_SIZE];
Exch exch;
int32_t exch_active = 0;
void (*connection_changed_hook)(Connect& c, int protocol_error) = nullptr;
void (*turnaround_hook)(double seconds) = nullptr;

namespace {

constexpr double SEND_WINDOW_S = 1.0;
constexpr double RECEIVE_WINDOW_S = 2.0;
constexpr int TCP_WRITE_TIMEOUT_MS = 1000;
constexpr int TCP_CONNECT_TIMEOUT_MS = 2000;
constexpr int TCP_READ_TIMEOUT_MS = 2000;
constexpr int LINE_ERRORS_EXCHANGE = rt::COM_STAT_OVERRUN | rt::COM_STAT_FRAMING | rt::COM_STAT_BREAK; // 0xE0
constexpr int LINE_ERRORS_AUTOSEND = LINE_ERRORS_EXCHANGE | rt::COM_STAT_PARITY;                       // 0xF0
// receive_frame has no time limit; between two turns it sleeps at most this long when no
// tick is due (anything that arrives ends the sleep at once).
constexpr double AUTOSEND_IDLE_WAIT_S = 1.0;
// A reply is usually a moment away: for this long a transaction waits on the link alone and
// takes the bytes the instant they come, without a turn of the event loop (no one can see
// a window pause this short). Longer waits go through the event loop.
constexpr double LINK_ONLY_WAIT_S = 0.002;
// However fast bytes keep coming (a slow line trickling a long reply, or a peer that floods
// the link), the event queue is served at least this often during a wait.
constexpr double DISPATCH_MAX_GAP_S = 0.005;

template <std::size_t N> void put_text(char (&dst)[N], const std::string& text) {
    std::snprintf(dst, N, "%s", text.c_str());
}

// exch_active is 1 from step 2 until every return after it.
struct ActiveTransaction {
    ActiveTransaction() { exch_active = 1; }
    ~ActiveTransaction() { exch_active = 0; }
    ActiveTransaction(const ActiveTransaction&) = delete;
    ActiveTransaction& operator=(const ActiveTransaction&) = delete;
};

// A TCP conversation is watched only while a transaction waits for it: in between, bytes
// the unit sends stay in the kernel and wake no one (they are dropped before the next
// request), so a unit that floods the link costs nothing while nobody listens.
struct WatchTcpInput {
    explicit WatchTcpInput(const Connect& c) : handle(c.mode == 1 ? c.tcp_handle : 0) { resume(); }
    ~WatchTcpInput() {
        if (handle != 0) rt::tcp_watch_input(handle, false);
    }
    // Also after the handler found no room: the parser has made room since.
    void resume() const {
        if (handle != 0) rt::tcp_watch_input(handle, true);
    }
    WatchTcpInput(const WatchTcpInput&) = delete;
    WatchTcpInput& operator=(const WatchTcpInput&) = delete;
    unsigned handle;
};

void (*deferred_work)(void*) = nullptr;
void* deferred_context = nullptr;

// Whatever way a transaction ends, deferred work does not stay behind.
struct RunDeferredWorkOnReturn {
    RunDeferredWorkOnReturn() = default;
    ~RunDeferredWorkOnReturn() { run_deferred_work(); }
    RunDeferredWorkOnReturn(const RunDeferredWorkOnReturn&) = delete;
    RunDeferredWorkOnReturn& operator=(const RunDeferredWorkOnReturn&) = delete;
};

void close_all_serial() {
    // Every port the program may have opened, down to slot 0 (a device path); closing a
    // port that is not open is harmless.
    for (int port = rt::COM_MAX_PORT; port >= 0; --port)
        if (rt::com_is_open(port)) rt::close_com(port);
}

void forget_unit(Connect& c) {
    c.sensor_number = 0;
    c.ident_text[0] = '\0';
}

// Reply accepted by the parser (or refused with -5): steps 5.4–5.7 of exchange_frame and
// the matching steps of receive_frame. `latched` is the first user request of the wait.
struct ReplyRequest {
    int order; // request's order, or -1 for receive_frame (which wants order 8)
    uint16_t* words;
    int max;
    int* count;
    int capacity;
};

int take_reply(int parse_result, const FrameParser& parser, const ReplyRequest& r, int* reply_order,
               int* reply_value) {
    const int size = parse_result > 0 ? parse_result : parser.expected_size;
    std::memcpy(data_in, exch.rx_buf, static_cast<std::size_t>(std::min(size, FRAME_RECORD_SIZE)));
    if (parse_result == PARSE_BAD_CRC) return LINK_CRC_ERROR;
    if (size > FRAME_RECORD_SIZE) return LINK_FRAME_TOO_LONG; // data_in got header and value all the same
    *reply_order = frame_order(data_in);
    *reply_value = frame_value(data_in);
    if (r.order < 0) {
        if (*reply_order != 8) return LINK_UNKNOWN_ORDER;
    } else if (*reply_order == 0 && r.order != 0) {
        return LINK_UNKNOWN_ORDER;
    }
    if (r.count) {
        const int words = frame_length(data_in) / 2;
        int n = words;
        if (r.max >= 1 && n > r.max) n = r.max;
        if (r.words) {
            const int room = r.max >= 1 ? r.max : r.capacity;
            const bool too_many = n > room;
            if (too_many) n = room;
            for (int i = 0; i < n; ++i) r.words[i] = get_u16le(data_in + FRAME_HEADER_SIZE + 2 * i);
            *r.count = n;
            if (words < r.max) return LINK_FRAME_SIZE; // the words are copied all the same
            if (too_many) return LINK_FRAME_TOO_LONG;
        } else {
            *r.count = 0;
        }
    }
    return LINK_OK;
}

// One read turn of the serial port: line status, then what waits in the input queue.
// Returns 0, or -7 for a line error in `mask`.
int serial_read_turn(const Connect& c, int mask) {
    const int status = rt::get_com_stat(c.com_port);
    if (status > 0 && (status & mask)) return LINK_WRONG_BAUD;
    const int waiting = rt::com_in_q_len(c.com_port);
    const int room = FRAME_MAX_SIZE - exch.rx_count;
    if (waiting > 0 && room > 0) {
        const int got = rt::com_read(c.com_port, exch.rx_buf + exch.rx_count, std::min(waiting, room));
        if (got > 0) exch.rx_count += got;
    }
    return 0;
}

double last_reply_at = -1; // rt::timer_seconds() when exchange_frame last took a reply

void note_request_out() {
    if (!turnaround_hook || last_reply_at < 0) return;
    const double since = rt::timer_seconds() - last_reply_at;
    if (since < 0.1) turnaround_hook(since);
}

bool wait_on_link_only(const Connect& c, double seconds) {
    return c.mode == 0 ? rt::com_wait_input(c.com_port, seconds) : rt::tcp_wait_input(c.tcp_handle, seconds);
}

bool capacity_ok(const uint16_t* reply_words, int reply_max, const int* reply_count, int capacity) {
    if (capacity >= 0 && reply_max > capacity) return false;
    // "As many words as the reply holds" into a buffer of unknown size: refused.
    if (reply_max == 0 && reply_words && reply_count && capacity < 0) return false;
    return true;
}

} // namespace

void defer_until_request_out(void (*work)(void*), void* context) {
    run_deferred_work();
    deferred_work = work;
    deferred_context = context;
}

void run_deferred_work() {
    void (*work)(void*) = deferred_work;
    deferred_work = nullptr; // the work may defer more
    if (work) work(deferred_context);
}

std::string port_label(const Connect& c, int port) {
    if (c.device[0] != '\0') return c.device;
    return "COM" + std::to_string(port);
}
std::string port_label(const Connect& c) {
    return port_label(c, c.com_port);
}

int baud_rate_of_index(int index) {
    static const int rates[] = {9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600, 750000};
    return index >= 0 && index <= 8 ? rates[index] : -1;
}

const char* link_result_message(int code) {
    switch (code) {
    case LINK_BUSY:
        return "Transmit busy.";
    case LINK_CALL_ERROR:
        return "Function call error.";
    case LINK_SEND_ERROR:
        return "Error while sending.";
    case LINK_SEND_TIMEOUT:
        return "Timeout while sending.";
    case LINK_RECEIVE_TIMEOUT:
        return "Timeout while receiving.";
    case LINK_CRC_ERROR:
        return "CRC8 error on received frame.";
    case LINK_STOP:
        return "Stopped by user.";
    case LINK_WRONG_BAUD:
        return "Wrong baudrate.";
    case LINK_FRAME_SIZE:
        return "Not enough bytes in received frame.";
    case LINK_UNKNOWN_ORDER:
        return "Unknown order number.";
    case LINK_NO_CONNECTION:
        return "No connection established with control unit.";
    case LINK_FRAME_TOO_LONG:
        return "Received frame too long.";
    default:
        return "";
    }
}

const char* link_result_short_text(int code) {
    switch (code) {
    case LINK_BUSY:
        return "TRANSMIT BUSY";
    case LINK_CALL_ERROR:
        return "FUNCTION CALL ERROR";
    case LINK_SEND_ERROR:
        return "ERROR WHILE SENDING";
    case LINK_SEND_TIMEOUT:
        return "TIMEOUT WHILE SENDING";
    case LINK_RECEIVE_TIMEOUT:
        return "TIMEOUT WHILE RECEIVING";
    case LINK_CRC_ERROR:
        return "CRC8 ERROR ON FRAME";
    case LINK_STOP:
        return "STOPPED BY USER";
    case LINK_WRONG_BAUD:
        return "WRONG BAUDRATE";
    case LINK_FRAME_SIZE:
        return "FRAME SIZE ERROR";
    case LINK_UNKNOWN_ORDER:
        return "UNKNOWN ORDER NUMBER";
    case LINK_NO_CONNECTION:
        return "NO CONNECTION";
    case LINK_FRAME_TOO_LONG:
        return "FRAME TOO LONG";
    default:
        return "";
    }
}

// ---- transports --------------------------------------------------------------------------------

int init_rs232(Connect& c, int port, int baud_index, int action) {
    if (action != 1) {
        rt::tcp_disconnect(c.tcp_handle);
        close_all_serial();
        c.connected = 0;
        c.mode = 0;
        c.port_open = 0;
        c.com_port = 1;
        c.baud_rate = 19200;
        c.device[0] = '\0';
        put_text(c.status_text, "ALL CONNECTIONS CLOSED");
        forget_unit(c);
        return 0;
    }
    if (c.port_open == 1) {
        if (c.mode == 1)
            rt::tcp_disconnect(c.tcp_handle);
        else if (c.mode == 0)
            close_all_serial();
    }
    if (port < 0 || port > 255 || baud_index < 0 || baud_index > 8) return c.connected;

    const int bits = baud_rate_of_index(baud_index);
    const std::string label = port_label(c, port);
    const int rc = rt::open_com_config(port, c.device, bits, 0, 8, 1, 4096, 4096);
    if (rc == 0) {
        rt::set_com_time(port, 10.0);
        rt::com_flush_in(port);
        rt::com_flush_out(port);
        rt::set_cts_mode(port, false);
        rt::set_x_mode(port, false);
        c.connected = 1;
        c.mode = 0;
        c.port_open = 1;
        c.com_port = port;
        c.baud_rate = bits;
        put_text(c.status_text,
                 "RIVEV CONNECTED TO " + label + "\nb:" + std::to_string(bits) + " d:8 s:1 p:none");
    } else {
        switch (rc) {
        case rt::COM_ERR_NO_PORT:
            put_text(c.status_text, "NO SERIAL PORT ON: " + label);
            break;
        case rt::COM_ERR_NOT_OPEN:
            put_text(c.status_text, "PORT " + label + " NOT OPEN");
            break;
        case rt::COM_ERR_INVALID_PORT:
            put_text(c.status_text, "INVALID NUMBER: " + label);
            break;
        case rt::COM_ERR_PERMISSION:
            put_text(c.status_text,
                     "NO PERMISSION TO OPEN " + label +
                         "\nADD THE USER TO THE GROUP 'dialout'\n(sudo usermod -aG dialout $USER,"
                         " THEN LOG IN AGAIN)");
            break;
        default:
            put_text(c.status_text, "UNKNOWN ERROR ON: " + label);
            break;
        }
        c.connected = 0;
        c.mode = 0;
        c.port_open = 0;
        c.com_port = 1;
        c.baud_rate = 19200;
        c.device[0] = '\0';
    }
    forget_unit(c);
    return c.connected;
}

int init_tcp(Connect& c, int port, const char* host, int action) {
    (void)action; // passed as 1 by every caller, not otherwise used
    if (c.port_open == 1) {
        if (c.mode == 1)
            rt::tcp_disconnect(c.tcp_handle);
        else if (c.mode == 0)
            close_all_serial();
    }
    rt::tcp_disconnect(c.tcp_handle);
    const std::string host_text = host ? host : "";
    // The connect serves the event loop while the name is looked up and the server
    // answers: meanwhile the link counts as busy, so no callback starts a transaction or
    // a second connect under it.
    const int32_t was_active = exch_active;
    exch_active = 1;
    const int handle = rt::tcp_connect(host_text, port, TCP_CONNECT_TIMEOUT_MS, tcp_callback, &exch);
    exch_active = was_active;
    forget_unit(c);
    if (handle > 0) {
        rt::tcp_watch_input(static_cast<unsigned>(handle), false); // watched by the transactions
        c.tcp_handle = static_cast<uint32_t>(handle);
        c.connected = 1;
        c.mode = 1;
        c.port_open = 1;
        put_text(c.host, host_text);
        c.tcp_port = port;
        put_text(c.status_text, "RIVEV CONNECTED TO SERVER\n\"" + std::string(c.host) +
                                    "\"\nvia PORT:" + std::to_string(port));
        return 1;
    }
    c.connected = 0;
    c.mode = 1;
    c.port_open = 0;
    c.host[0] = '\0';
    c.tcp_port = 1;
    put_text(c.status_text, "COULD NOT CONNECT TO SERVER");
    return 0;
}

int tcp_callback(unsigned handle, int event, int error, void* data) {
    (void)error;
    if (event != rt::TCP_DATAREADY || data == nullptr) return 0;
    Exch& e = *static_cast<Exch*>(data);
    const int room = FRAME_MAX_SIZE - e.rx_count;
    if (room <= 0) return 0;
    const int got = rt::tcp_read(handle, e.rx_buf + e.rx_count, room, TCP_READ_TIMEOUT_MS);
    if (got > 0) e.rx_count += got;
    return 0;
}

// ---- transactions --------------------------------------------------------------------------------

int test_buttons(int* panel, int* control, int* event) {
    int p = 0, c = 0, e = 0;
    const bool got = rt::get_user_event(&p, &c, &e);
    if (panel) *panel = got ? p : 0;
    if (control) *control = got ? c : 0;
    if (event) *event = got ? e : 0;
    if (!got) return 0;
    const bool commit = e == rt::EVT_COMMIT;
    if (p == mpanel && (commit || e == rt::EVT_PROGRAMMER)) {
        switch (c) {
        case CBTN_STOP:
        case CBTN_VIDEO:
        case CBTN_GO:
            return LINK_STOP;
        case CBTN_SEND:
            return LINK_REQ_SEND;
        case CBTN_GET:
            return LINK_REQ_GET;
        default:
            return 0;
        }
    }
    if (!commit) return 0;
    if (p == tab5) {
        if (c == CMDB_STARTREC) return LINK_REQ_STARTREC;
        if (c == CMDB_MANUALREC) return LINK_REQ_MANUALREC;
        if (c == CMDB_STOPREC) return LINK_REQ_STOPREC;
    }
    if (p == tab7 && c == CMDB_NORM_NOW) return LINK_REQ_NORM;
    if ((p == tab2 || p == tab3) && c == CMDB_RESET) return LINK_REQ_RESET;
    if (p == tab9) {
        switch (c) {
        case CMDB_CLEAR_LINFILE_A:
        case CMDB_CLEAR_LINFILE_B:
        case CMDB_LOAD_LINFILE_A:
        case CMDB_LOAD_LINFILE_B:
        case CMDB_SEND_LIN:
        case CMDB_CHECK_LIN:
        case CMDB_REFRESH_LIN:
            return LINK_STOP;
        default:
            return 0;
        }
    }
    return 0;
}

int exchange_frame(Connect& c, int order, int value, const uint16_t* request_words, int request_count,
                   uint16_t* reply_words, int reply_max, int* reply_count, int reply_capacity) {
    const RunDeferredWorkOnReturn deferred_work_runs;
    // 1. Early returns change nothing.
    if (exch_active == 1) return LINK_BUSY;
    if (c.connected < 1) return LINK_NO_CONNECTION;
    if (request_count < 0 || request_count > FRAME_MAX_WORDS || reply_max < 0 ||
        reply_max > FRAME_MAX_WORDS || (request_count > 0 && request_words == nullptr) ||
        (reply_max > 0 && reply_words == nullptr) ||
        !capacity_ok(reply_words, reply_max, reply_count, reply_capacity))
        return LINK_CALL_ERROR;

    // 2.–3. Build data_out; the transmitted copy (with the header CRC) is staged in rx_buf.
    ActiveTransaction active;
    const int size = build_frame(exch.rx_buf, static_cast<uint8_t>(order), static_cast<uint16_t>(value),
                                 request_words, request_count);
    std::memcpy(data_out, exch.rx_buf, 7);
    std::memcpy(data_out + FRAME_HEADER_SIZE, exch.rx_buf + FRAME_HEADER_SIZE,
                static_cast<std::size_t>(size - FRAME_HEADER_SIZE));

    // 4. Send. Only the first user request of the whole transaction is latched; later
    // presses stay in the queue.
    int latched = 0;
    int ev_panel, ev_control, ev_event;
    auto poll_buttons = [&] {
        if (latched == 0) latched = test_buttons(&ev_panel, &ev_control, &ev_event);
    };
    if (c.mode == 0) {
        const int port = c.com_port;
        rt::com_flush_in(port);
        rt::com_flush_out(port);
        note_request_out();
        const int written = rt::com_write(port, exch.rx_buf, size);
        const int error = rt::return_rs232_err();
        run_deferred_work();
        if (written < 0 || error < 0) {
            const std::string label = port_label(c, port);
            const int code = written < 0 ? written : error;
            switch (code) {
            case rt::COM_ERR_NO_PORT:
                put_text(c.status_text, "NO SERIAL PORT FOUND ON: " + label);
                break;
            case rt::COM_ERR_NOT_OPEN:
                put_text(c.status_text, "PORT: " + label + " IS NOT OPEN");
                break;
            case rt::COM_ERR_INVALID_PORT:
                put_text(c.status_text, "INVALID NUMBER: " + label);
                break;
            default:
                put_text(c.status_text, "UNKNOWN ERROR ON: " + label);
                break;
            }
            c.connected = 0;
            c.port_open = 1; // the next open closes the port
            c.com_port = 1;
            c.baud_rate = 19200;
            c.device[0] = '\0';
            forget_unit(c);
            if (connection_changed_hook) connection_changed_hook(c, 0);
            return LINK_SEND_ERROR;
        }
        // Wait for the output queue to drain. Nothing signals "drained", so sleep about
        // as long as the queued bytes need on the wire (10 bits a byte), at least 1 ms.
        const double start = rt::timer_seconds();
        double elapsed = 0;
        int queued = 0;
        for (;;) {
            poll_buttons();
            queued = rt::com_out_q_len(port);
            elapsed = rt::timer_seconds() - start;
            // A queue that cannot be read (the device hung up) will not drain either.
            if (queued <= 0 || elapsed > SEND_WINDOW_S) break;
            const double wire = queued > 0 && c.baud_rate > 0 ? queued * 10.0 / c.baud_rate : 0.001;
            if (wire <= LINK_ONLY_WAIT_S)
                rt::sleep_seconds(wire);
            else
                rt::wait_for_events(std::min(wire, std::max(0.001, SEND_WINDOW_S - elapsed)));
        }
        if (queued != 0 || elapsed > SEND_WINDOW_S) return LINK_SEND_TIMEOUT;
    } else if (c.mode == 1) {
        // As the serial port flushes its input: a frame left from before (an autosend frame
        // still on its way) must not pass for this order's reply.
        rt::tcp_discard_input(c.tcp_handle);
        note_request_out();
        const int written = rt::tcp_write(c.tcp_handle, exch.rx_buf, size, TCP_WRITE_TIMEOUT_MS);
        run_deferred_work();
        if (written < 0) {
            put_text(c.status_text, rt::tcp_error_text(written));
            c.connected = 0;
            c.port_open = 1;
            forget_unit(c);
            if (connection_changed_hook) connection_changed_hook(c, 0);
            return LINK_SEND_ERROR;
        }
    } else {
        return LINK_CALL_ERROR;
    }

    // 5. Receive: bytes that arrived before now are discarded.
    std::memset(&exch, 0, sizeof exch);
    FrameParser parser;
    const WatchTcpInput watch(c);
    const double start = rt::timer_seconds();
    double last_served = start;
    // Set when bytes have just come in on the link: that turn goes straight to them. The
    // buttons were looked at while the reply was on its way, and the next transaction
    // looks again; looking now would put a turn of the event loop (and any redraw that is
    // due) between a complete reply and the next request. Bytes that keep coming do not
    // keep the event queue waiting longer than DISPATCH_MAX_GAP_S, though.
    bool bytes_just_came = false;
    for (;;) {
        const double now = rt::timer_seconds();
        if (now - start >= RECEIVE_WINDOW_S) break;
        if (!bytes_just_came || now - last_served >= DISPATCH_MAX_GAP_S) {
            if (latched == 0)
                poll_buttons();
            else
                rt::process_system_events();
            last_served = now;
        }
        bytes_just_came = false;
        // The link was closed from a callback while this transaction waited (DISCONNECT).
        if (c.connected < 1) return LINK_NO_CONNECTION;
        watch.resume();
        if (c.mode == 0) {
            if (int rc = serial_read_turn(c, LINE_ERRORS_EXCHANGE); rc != 0) return rc;
        }
        // TCP: the data-ready handler appended to exch while test_buttons served the queue.
        const int parsed = parse_frame(parser, exch);
        if (parsed == PARSE_TOO_LONG) return LINK_HEADER_TOO_LONG;
        if (parsed != PARSE_NEED_MORE) {
            int reply_order = 0, reply_value = 0;
            const ReplyRequest request{order & 0xFF, reply_words, reply_max, reply_count, reply_capacity};
            if (int rc = take_reply(parsed, parser, request, &reply_order, &reply_value); rc != LINK_OK)
                return rc;
            if (turnaround_hook) last_reply_at = rt::timer_seconds();
            int result = reply_order == 8 && reply_value >= 1 && reply_value <= 3 ? reply_value + 2 : LINK_OK;
            if (latched != 0) result = latched;
            return result;
        }
        // Nothing complete: block until bytes, a user event or the end of the window.
        double remaining = RECEIVE_WINDOW_S - (rt::timer_seconds() - start);
        if (remaining > 0 && wait_on_link_only(c, std::min(remaining, LINK_ONLY_WAIT_S))) {
            bytes_just_came = true;
            continue;
        }
        remaining = RECEIVE_WINDOW_S - (rt::timer_seconds() - start);
        if (remaining > 0) {
            rt::wait_for_events(remaining);
            last_served = rt::timer_seconds();
        }
    }
    // 6. A latched user request is dropped with the time-out.
    return LINK_RECEIVE_TIMEOUT;
}

int receive_frame(Connect& c, void (*tick)(), double tick_interval, uint16_t* reply_words, int reply_max,
                  int* reply_count, int reply_capacity) {
    run_deferred_work();
    if (exch_active == 1) return LINK_BUSY;
    if (c.connected < 1) return LINK_NO_CONNECTION;
    if (reply_max < 0 || reply_max > FRAME_MAX_WORDS || (reply_max > 0 && reply_words == nullptr) ||
        !capacity_ok(reply_words, reply_max, reply_count, reply_capacity))
        return LINK_CALL_ERROR;
    if (c.mode != 0 && c.mode != 1) return LINK_CALL_ERROR;

    ActiveTransaction active;
    std::memset(&exch, 0, sizeof exch);
    FrameParser parser;
    const WatchTcpInput watch(c);
    int latched = 0;
    int ev_panel, ev_control, ev_event;
    double last_tick = rt::timer_seconds();
    for (;;) {
        const double now = rt::timer_seconds();
        if (tick_interval != 0 && now - last_tick >= tick_interval) {
            if (tick) tick();
            last_tick = now;
        }
        if (latched == 0) latched = test_buttons(&ev_panel, &ev_control, &ev_event);
        if (latched == LINK_STOP || latched == LINK_REQ_STARTREC || latched == LINK_REQ_STOPREC)
            return LINK_STOP;
        if (c.connected < 1) return LINK_NO_CONNECTION; // closed from a callback meanwhile
        watch.resume();
        // On TCP the bytes come through the data-ready handler (tcp_callback) into exch, as
        // in exchange_frame; there is no line status to read.
        if (c.mode == 0) {
            if (int rc = serial_read_turn(c, LINE_ERRORS_AUTOSEND); rc != 0) return rc;
        }
        const int parsed = parse_frame(parser, exch);
        if (parsed == PARSE_TOO_LONG) return LINK_HEADER_TOO_LONG;
        if (parsed != PARSE_NEED_MORE) {
            int reply_order = 0, reply_value = 0;
            const ReplyRequest request{-1, reply_words, reply_max, reply_count, reply_capacity};
            if (int rc = take_reply(parsed, parser, request, &reply_order, &reply_value); rc != LINK_OK)
                return rc;
            // A press of CBTN_SEND or CBTN_GET while waiting is discarded.
            if (latched != 0 && latched != LINK_REQ_SEND && latched != LINK_REQ_GET) return latched;
            return LINK_AUTOSEND;
        }
        double pause = AUTOSEND_IDLE_WAIT_S;
        if (tick_interval > 0) pause = std::min(pause, last_tick + tick_interval - rt::timer_seconds());
        rt::wait_for_events(std::max(pause, 0.001));
    }
}
