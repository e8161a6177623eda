#pragma once
// The sensor link: the connection record, the transports'
// open/close, the transaction exchange_frame, the autosend wait receive_frame, the user
// requests of test_buttons and the link's result codes.
//
// All of it runs on the user-interface thread. The waits block in the event dispatcher
// (rt::wait_for_events) between turns; bytes on the serial port, TCP data, a user event
// or the deadline end a wait, so a transaction keeps the windows alive without spinning.
//
// The connection record is named `connect`. It lives in a namespace so that the linker
// never binds a call of the socket function connect() to it; a file that includes both
// this header and <sys/socket.h> does not compile, so keep socket code out of such files.

#include "link/frame.h"

#include <cstdint>
#include <string>

// ---- connection record ------------------------------------------------------------
struct Connect {
    int32_t connected; // 1 while a link is established; exchange_frame refuses below 1
    int32_t mode;      // 0 RS232, 1 TCP
    int32_t port_open; // 1: a port or TCP conversation must be closed before the next open
    int32_t com_port;  // serial port number (1 after a failure or a close)
    int32_t baud_rate; // bit/s (19200 after a failure or a close)
    int32_t tcp_port;  // 1 after a failed connect
    char host[128];
    uint32_t tcp_handle;
    char status_text[256]; // last connection message (the connection panel's log)
    int32_t sensor_number; // value field of the order-5 reply
    char ident_text[128];  // version text of the unit (order 7)
    // Added for Linux: a device path (/dev/ttyUSB0, /dev/pts/7, ...) used instead of
    // COM<com_port> = /dev/ttyS<com_port-1> when not empty. The caller sets it before
    // init_rs232; texts that print "COM%i" print the path instead. Cleared with com_port
    // after a failed open and by the close-all action.
    char device[256];
};
static_assert(offsetof(Connect, host) == 24 && offsetof(Connect, tcp_handle) == 152 &&
                  offsetof(Connect, status_text) == 156 && offsetof(Connect, sensor_number) == 412 &&
                  offsetof(Connect, ident_text) == 416 && offsetof(Connect, device) == 544,
              "the record keeps its 544-byte layout; device follows it");

namespace link_globals {
extern Connect connect;
}
using link_globals::connect;

// "COM3", or the device path when one is in use: what texts print for "COM%i".
std::string port_label(const Connect& c, int port);
std::string port_label(const Connect& c);

// Baud index (RING_SELBAUD, order 190) → bit/s; -1 outside 0..8.
int baud_rate_of_index(int index);

// ---- link records ----------------------------------------------------------------
extern uint8_t data_out[FRAME_RECORD_SIZE]; // the request as built (header CRC only on the sent copy)
extern uint8_t data_in[FRAME_RECORD_SIZE];  // the last accepted reply, header included
extern Exch exch;                           // receive accumulator; the frame to send is staged here
extern int32_t exch_active;                 // 1 while a transaction or an autosend wait runs

// Called by exchange_frame after a transmit error (-2), with protocol_error 0. The
// connection panel (link/tab1_ctrl) sets it to connect_update_gui; nullptr = nothing.
extern void (*connection_changed_hook)(Connect& c, int protocol_error);

// Called, when set, with the program's own share of a round trip: the seconds from taking
// a complete reply to sending the next request (for requests within 0.1 s of a reply).
// The benchmarks measure with it.
extern void (*turnaround_hook)(double seconds);

// Work that may wait until the next request is on its way (the run loop's display of the
// frame it has just taken): it then runs while the reply travels, instead of between a
// reply and the next request. Deferring again first runs what was pending. The work runs
// once: right after exchange_frame has written its request, when a transaction ends
// without writing one, when receive_frame starts, or when run_deferred_work is called.
void defer_until_request_out(void (*work)(void* context), void* context);
void run_deferred_work();

// ---- link result codes ----------------------------------------------------------------------
enum LinkResult : int {
    LINK_OK = 0,
    LINK_BUSY = 1,
    LINK_AUTOSEND = 2,
    LINK_VIDEO_A = 3,
    LINK_VIDEO_B = 4,
    LINK_VIDEO_AB = 5,
    LINK_CALL_ERROR = -1,
    LINK_SEND_ERROR = -2,
    LINK_SEND_TIMEOUT = -3,
    LINK_RECEIVE_TIMEOUT = -4,
    LINK_CRC_ERROR = -5,
    LINK_STOP = -6,
    LINK_WRONG_BAUD = -7,
    LINK_REQ_SEND = -8,
    LINK_REQ_GET = -9,
    LINK_REQ_MANUALREC = -10,
    LINK_REQ_STARTREC = -11,
    LINK_REQ_STOPREC = -12,
    LINK_FRAME_SIZE = -13,
    LINK_PLAUSIBILITY = -14, // produced by the parameter transfer, not by the link
    LINK_UNKNOWN_ORDER = -15,
    LINK_REQ_NORM = -16,
    LINK_NO_CONNECTION = -17,
    LINK_REQ_RESET = -18,
    // A reply longer than the receiver can take, i.e.
    // more than 512 payload bytes (data_in holds 520 bytes), or, with reply_max 0, more
    // words than the caller's buffer holds. Never overflows: data_in gets the first 520
    // bytes (header and value field intact); the caller gets as many words as fit.
    LINK_FRAME_TOO_LONG = -19,
    LINK_HEADER_TOO_LONG = -1000, // a header announced more than 1016 payload bytes
};

// Status-line message of a code ("" for codes that have none: success codes, user
// requests, -14, -1000); short upper-case text for the connection log ("" likewise).
const char* link_result_message(int code);
const char* link_result_short_text(int code);

// ---- transports ------------------------------------------------------------------
// action 1 opens COM<port> (or c.device) at the indexed rate; any other action closes all.
// Returns the new `connected`. Port outside 0..255 or index outside 0..8: nothing happens.
int init_rs232(Connect& c, int port, int baud_index, int action);
// Returns 1 connected, 0 failed. action is not used (every caller passes 1).
int init_tcp(Connect& c, int port, const char* host, int action);
// The TCP client's event handler; data is &exch. Appends data-ready bytes to rx_buf.
int tcp_callback(unsigned handle, int event, int error, void* data);

// ---- transactions -----------------------------------------------------------------
// reply_capacity: how many words reply_words can hold. Needed when reply_max is 0 ("as
// many words as the reply holds") and a reply is wanted (reply_words and reply_count not
// null): without it the call returns -1 and sends nothing. With reply_max 0 a reply of
// more words than the capacity copies `capacity` words and returns -19. When given with
// reply_max >= 1, reply_max must not exceed it (-1).
inline constexpr int REPLY_CAPACITY_UNKNOWN = -1;

int exchange_frame(Connect& c, int order, int value, const uint16_t* request_words, int request_count,
                   uint16_t* reply_words, int reply_max, int* reply_count,
                   int reply_capacity = REPLY_CAPACITY_UNKNOWN);

// Waits without a time limit for a frame the unit sends on its own (autosend, order 8).
// tick (may be null) is called every tick_interval seconds (0 = never). Serial and TCP.
int receive_frame(Connect& c, void (*tick)(), double tick_interval, uint16_t* reply_words, int reply_max,
                  int* reply_count, int reply_capacity = REPLY_CAPACITY_UNKNOWN);

// Takes the next event from the user-event queue without waiting and maps it to a user
// request code (0: none or not a request). The out-parameters (may be null) receive the
// event's panel handle, control and event type (0 when the queue was empty).
int test_buttons(int* panel, int* control, int* event);
