#pragma once
// Serial ports on POSIX termios, addressed by port number. Port n is COM<n>, the device /dev/ttyS<n-1>,
// unless the open names a device path (/dev/ttyUSB0, /dev/serial/by-id/..., a pseudo-terminal /dev/pts/7):
// then the number is only the slot under which that device is known until it is closed.
//
// Ports are raw, 8N1 (or as asked), no flow control and non-blocking: reads return only
// what is waiting. Any bit rate is accepted (termios2/BOTHER), 750000 included.
// While a port is open a QSocketNotifier watches its descriptor, so that bytes arriving
// wake rt::wait_for_events(). It fires once and is re-armed when the program next looks
// at the input queue (com_in_q_len, com_read, com_flush_in), so bytes that nobody reads
// (between transactions) never keep the event loop busy.
//
// Every call sets the error that return_rs232_err() reports (0 after success).

#include <string>
#include <vector>

namespace rt {

enum ComError : int {
    COM_ERR_UNKNOWN = -1,        // unknown system error
    COM_ERR_INVALID_PORT = -2,   // invalid port number
    COM_ERR_NOT_OPEN = -3,       // port is not open
    COM_ERR_IO = -4,             // I/O error on an open port
    COM_ERR_NO_PORT = -6,        // no such serial port (device missing or not a serial device)
    COM_ERR_CANNOT_OPEN = -7,    // the port exists but is busy or refuses the open
    COM_ERR_BAD_PARAMETER = -11, // bit rate, parity, data or stop bits not possible
    COM_ERR_PERMISSION = -20,    // no permission to open the device (see the dialout group)
    COM_ERR_TIMEOUT = -99,       // the write did not complete within the port time-out
};

// Line status word bits (get_com_stat).
enum ComStat : int {
    COM_STAT_PARITY = 0x10,
    COM_STAT_OVERRUN = 0x20,
    COM_STAT_FRAMING = 0x40,
    COM_STAT_BREAK = 0x80,
};

inline constexpr int COM_MAX_PORT = 1000;

// parity: 0 none, 1 odd, 2 even; data_bits 5..8; stop_bits 1 or 2. The queue sizes are
// accepted for the interface's sake (the driver's buffers are used). Returns 0 or an error.
// device empty: COM<port>. A port that is already open is closed first.
int open_com_config(int port, const std::string& device, long baud, int parity = 0, int data_bits = 8,
                    int stop_bits = 1, int in_queue = 4096, int out_queue = 4096);
int close_com(int port); // 0, or COM_ERR_NOT_OPEN (harmless)
bool com_is_open(int port);
std::string com_device_path(int port);    // path the port number stands for (open or not)
std::string com_default_device(int port); // /dev/ttyS<port-1>

int set_com_time(int port, double seconds); // write time-out (reads never block)
int set_cts_mode(int port, bool on);        // hardware handshake
int set_x_mode(int port, bool on);          // XON/XOFF

int com_flush_in(int port);
int com_flush_out(int port);
int com_write(int port, const void* bytes, int count); // bytes written, or a negative error
int com_read(int port, void* buffer, int count);       // bytes read (0: nothing waiting), or negative
int com_in_q_len(int port);                            // bytes waiting to be read, or negative
int com_out_q_len(int port);                           // bytes not yet sent, or negative
// Waits up to max_seconds until bytes are waiting to be read, without dispatching any
// event; true when there are. For waits too short for anyone to notice.
bool com_wait_input(int port, double max_seconds);
// Overrun, framing, break and parity conditions counted by the driver (TIOCGICOUNT) since
// the previous query of this port; 0 where the driver keeps no counters (pseudo-terminals).
int get_com_stat(int port);

int return_rs232_err(); // error of the most recent serial call, 0 = none
const char* rs232_error_text(int code);

// Serial devices that exist on this machine (/dev/ttyS*, ttyUSB*, ttyACM*, /dev/serial/by-id),
// for the port list.
std::vector<std::string> detected_serial_devices();

} // namespace rt
