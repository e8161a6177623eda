#pragma once
// TCP client on a POSIX socket watched by the event loop: a connection is an unsigned
// handle; an event handler with handler data receives data-ready, connect and disconnect
// events.
//
// The handler is called only while the event loop dispatches (rt::wait_for_events,
// rt::get_user_event, rt::process_system_events), never from inside tcp_write or tcp_read.
// A data-ready event comes while bytes are waiting and the connection is watched. Bytes
// the handler does not take are never dropped: they stay queued (in the socket or in the
// client) and the connection is not watched until tcp_watch_input(handle, true) says
// that the handler has room again.

#include <string>

struct addrinfo;

namespace rt {

enum TcpEvent : int { TCP_DATAREADY = 1, TCP_CONNECT = 2, TCP_DISCONNECT = 3 };

enum TcpError : int {
    TCP_ERR_INVALID_HANDLE = -1,
    TCP_ERR_CONNECT_FAILED = -2,
    TCP_ERR_HOST_NOT_FOUND = -3,
    TCP_ERR_CONNECTION_REFUSED = -4,
    TCP_ERR_TIMEOUT = -5,
    TCP_ERR_NOT_CONNECTED = -6, // the server closed the connection
    TCP_ERR_WRITE_FAILED = -7,
    TCP_ERR_READ_FAILED = -8,
    TCP_ERR_BAD_ARGUMENT = -9,
};

using TcpCallback = int (*)(unsigned handle, int event, int error, void* data);

// Returns when connected or when timeout_ms passed, the host name's lookup included; the
// event loop is served meanwhile. Returns a handle > 0 or a negative error.
int tcp_connect(const std::string& host, int port, int timeout_ms, TcpCallback handler, void* handler_data);
// Queues the bytes and waits up to timeout_ms until they are handed to the system.
// Returns count, or a negative error.
int tcp_write(unsigned handle, const void* bytes, int count, int timeout_ms);
// Reads up to count bytes; when none are waiting, waits up to timeout_ms for some.
// Returns the number read (> 0 unless count is 0), or a negative error (TCP_ERR_TIMEOUT).
int tcp_read(unsigned handle, void* buffer, int count, int timeout_ms);
// Drops the bytes waiting to be read (the serial port's "flush input queue"), at most
// 64 KiB of them, so that a peer that floods the connection cannot hold the caller.
// Returns how many were dropped, or a negative error.
int tcp_discard_input(unsigned handle);
// Waits up to max_seconds for bytes on the connection without dispatching anything else;
// when they come, the data-ready handler runs at once, as the event loop would run it.
// True when it ran. Meant for waits too short for anyone to notice the paused window.
bool tcp_wait_input(unsigned handle, double max_seconds);
// Whether data-ready events are wanted (a new connection is watched). While a connection
// is not watched its bytes wait in the kernel and cost nothing; watching again also
// resumes a connection whose handler had no room, and offers the bytes it holds.
void tcp_watch_input(unsigned handle, bool watch);
int tcp_disconnect(unsigned handle); // 0, or TCP_ERR_INVALID_HANDLE (harmless)
bool tcp_is_connected(unsigned handle);
std::string tcp_error_text(int code);

// The name lookup tcp_connect uses (getaddrinfo); tests put in one that does not answer.
// Null restores getaddrinfo.
using NameResolver = int (*)(const char* host, const char* service, const addrinfo* hints, addrinfo** result);
void set_name_resolver(NameResolver resolver);

} // namespace rt
