#pragma once
// The connection a front end is started with (rivev --connect TARGET): parsed from its text,
// then put into the connection panel as an operator would type it, so that pressing CONNECT
// pairs with it and the history keeps it like a typed entry.
//
//   tcp:HOST:PORT          a server name or address and a TCP port 1..65535
//   serial:PORT[@BAUD]     a port as the port field takes it (COM3, 3, /dev/ttyUSB0, a
//                          pseudo-terminal's path) and one of the panel's baud rates

#include <string>
#include <string_view>

inline constexpr const char* CONNECT_TARGET_FORMS = "tcp:HOST:PORT or serial:PORT[@BAUD]";

struct ConnectTarget {
    bool tcp = false;
    std::string host;    // tcp
    int tcp_port = 0;    // tcp
    std::string port;    // serial: the entry the port history keeps ("COM3", "/dev/ttyUSB0")
    int baud_index = -1; // serial: RING_SELBAUD's value; -1 keeps the panel's
};

// Empty on success; otherwise what is wrong with the text, in a few words.
std::string parse_connect_target(std::string_view text, ConnectTarget& out);

// Fills TAB1 (interface, address or port with its history, TCP port, baud rate) through its
// callbacks, as typing would. The panels must be loaded.
void apply_connect_target(const ConnectTarget& target);
