/*
 * Implements the TCP client on QTcpSocket: each connection keeps a socket, a handler and handler
 * data in a map, under a handle counting up from 1. tcp_connect blocks in waitForConnected and
 * then wires readyRead and disconnected to the handler. A data-ready event goes straight to the
 * handler when it comes from the event loop, but it is queued while one of this library's own
 * waits runs. Connect and disconnect events are always queued. tcp_disconnect erases the entry
 * first, so queued deliveries find nothing.
 */
#include "shell/runtime/tcp_client.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QTcpSocket>

#include <map>
#include <memory>

namespace rt {
namespace {

// One open connection; data_pending is true while a queued data-ready delivery has not run yet, so
// readyRead queues at most one.
struct Connection {
    std::unique_ptr<QTcpSocket> socket;
    TcpCallback handler = nullptr;
    void* data = nullptr;
    bool data_pending = false;
};

std::map<unsigned, Connection>& connections() {
    static std::map<unsigned, Connection> c;
    return c;
}
// Only grows, so a closed connection's handle finds no entry in find.
unsigned g_next_handle = 1;
int g_blocking_calls = 0; // > 0 while this library waits inside one of its own calls

Connection* find(unsigned handle) {
    auto it = connections().find(handle);
    return it == connections().end() ? nullptr : &it->second;
}

void deliver(unsigned handle, int event) {
    Connection* c = find(handle);
    if (!c) return; // disconnected meanwhile
    if (event == TCP_DATAREADY) {
        // Clearing data_pending first lets the next readyRead queue again; the error argument is
        // always 0.
        c->data_pending = false;
        if (c->socket->bytesAvailable() <= 0) return; // an earlier event took the bytes
    }
    if (c->handler) c->handler(handle, event, 0, c->data);
}

// The handler runs when the event loop dispatches, never inside a blocking call of this
// library (waitForBytesWritten may read and signal readyRead): from there it is queued.
void post(unsigned handle, QObject* context, int event) {
    QMetaObject::invokeMethod(
        context, [handle, event] { deliver(handle, event); }, Qt::QueuedConnection);
}

int map_socket_error(QAbstractSocket::SocketError e) {
    switch (e) {
    case QAbstractSocket::ConnectionRefusedError:
        return TCP_ERR_CONNECTION_REFUSED;
    case QAbstractSocket::HostNotFoundError:
        return TCP_ERR_HOST_NOT_FOUND;
    case QAbstractSocket::SocketTimeoutError:
        return TCP_ERR_TIMEOUT;
    case QAbstractSocket::RemoteHostClosedError:
        return TCP_ERR_NOT_CONNECTED;
    default:
        return TCP_ERR_CONNECT_FAILED;
    }
}

} // namespace

int tcp_connect(const std::string& host, int port, int timeout_ms, TcpCallback handler, void* handler_data) {
    if (host.empty() || port < 1 || port > 65535) return TCP_ERR_BAD_ARGUMENT;
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QString::fromStdString(host), static_cast<quint16>(port));
    if (!socket->waitForConnected(timeout_ms)) {
        // A failure while the socket is still looking up or connecting counts as a timeout; only a
        // settled failure keeps its own code, e.g. a refused port gives
        // TCP_ERR_CONNECTION_REFUSED.
        const int code = socket->error() == QAbstractSocket::SocketTimeoutError ||
                                 socket->state() != QAbstractSocket::UnconnectedState
                             ? TCP_ERR_TIMEOUT
                             : map_socket_error(socket->error());
        socket->abort();
        return code;
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1); // frames are small: no Nagle delay
    const unsigned handle = g_next_handle++;
    QTcpSocket* s = socket.get();
    // readyRead fires both from the event loop and from inside Qt's waits in tcp_write and
    // tcp_read; g_blocking_calls tells the two apart.
    QObject::connect(s, &QTcpSocket::readyRead, s, [handle, s] {
        Connection* c = find(handle);
        // While a queued data-ready is pending, further signals add nothing: that one delivery
        // covers every byte that has arrived.
        if (!c || c->data_pending) return;
        if (g_blocking_calls > 0) {
            c->data_pending = true;
            post(handle, s, TCP_DATAREADY);
        } else {
            deliver(handle, TCP_DATAREADY); // straight from the event loop: no second pass
        }
    });
    QObject::connect(s, &QTcpSocket::disconnected, s, [handle, s] { post(handle, s, TCP_DISCONNECT); });
    connections()[handle] = Connection{std::move(socket), handler, handler_data, false};
    // The connect event is queued, so the handler sees it on a later dispatch, after tcp_connect
    // has returned the handle.
    post(handle, s, TCP_CONNECT);
    return static_cast<int>(handle);
}

int tcp_write(unsigned handle, const void* bytes, int count, int timeout_ms) {
    Connection* c = find(handle);
    if (!c) return TCP_ERR_INVALID_HANDLE;
    if (count < 0 || (count > 0 && bytes == nullptr)) return TCP_ERR_BAD_ARGUMENT;
    QTcpSocket& s = *c->socket;
    if (s.state() != QAbstractSocket::ConnectedState) return TCP_ERR_NOT_CONNECTED;
    if (s.write(static_cast<const char*>(bytes), count) != count) return TCP_ERR_WRITE_FAILED;
    // flush hands what it can to the system now; only a remainder makes the call wait.
    s.flush();
    if (s.bytesToWrite() > 0) {
        ++g_blocking_calls;
        const bool written = s.waitForBytesWritten(timeout_ms);
        --g_blocking_calls;
        // A timeout with the link still up gives TCP_ERR_TIMEOUT; a dropped link gives
        // TCP_ERR_NOT_CONNECTED.
        if (!written)
            return s.state() == QAbstractSocket::ConnectedState ? TCP_ERR_TIMEOUT : TCP_ERR_NOT_CONNECTED;
    }
    return count;
}

int tcp_read(unsigned handle, void* buffer, int count, int timeout_ms) {
    Connection* c = find(handle);
    if (!c) return TCP_ERR_INVALID_HANDLE;
    if (count < 0 || (count > 0 && buffer == nullptr)) return TCP_ERR_BAD_ARGUMENT;
    // A count of 0 returns at once without waiting, even on a closed socket.
    if (count == 0) return 0;
    QTcpSocket& s = *c->socket;
    if (s.bytesAvailable() <= 0) {
        // Buffered bytes are still returned after the server closed; only an empty buffer reports
        // the closed state.
        if (s.state() != QAbstractSocket::ConnectedState) return TCP_ERR_NOT_CONNECTED;
        ++g_blocking_calls;
        const bool ready = s.waitForReadyRead(timeout_ms);
        --g_blocking_calls;
        // Bytes present after the wait count as success, even when the wait returned false.
        if (!ready && s.bytesAvailable() <= 0) return TCP_ERR_TIMEOUT;
    }
    const qint64 n = s.read(static_cast<char*>(buffer), count);
    if (n < 0) return TCP_ERR_READ_FAILED;
    return static_cast<int>(n);
}

int tcp_disconnect(unsigned handle) {
    auto it = connections().find(handle);
    if (it == connections().end()) return TCP_ERR_INVALID_HANDLE;
    // Erasing the entry first makes any later deliver for this handle a no-op.
    std::unique_ptr<QTcpSocket> socket = std::move(it->second.socket);
    connections().erase(it);
    socket->disconnect(); // no more signals to our handlers
    socket->abort();
    // This can run inside a handler called from this socket's own readyRead, where the socket must
    // outlive the call.
    socket.release()->deleteLater(); // queued deliveries bound to it are dropped with it
    return 0;
}

bool tcp_is_connected(unsigned handle) {
    Connection* c = find(handle);
    return c && c->socket->state() == QAbstractSocket::ConnectedState;
}

// Unlisted codes, positive ones included, get "Unknown TCP error" followed by the number.
std::string tcp_error_text(int code) {
    switch (code) {
    case 0:
        return "No error";
    case TCP_ERR_INVALID_HANDLE:
        return "Invalid connection handle";
    case TCP_ERR_CONNECT_FAILED:
        return "Unable to establish connection";
    case TCP_ERR_HOST_NOT_FOUND:
        return "Host not found";
    case TCP_ERR_CONNECTION_REFUSED:
        return "Connection refused";
    case TCP_ERR_TIMEOUT:
        return "Time-out";
    case TCP_ERR_NOT_CONNECTED:
        return "Connection closed by the server";
    case TCP_ERR_WRITE_FAILED:
        return "Write failed";
    case TCP_ERR_READ_FAILED:
        return "Read failed";
    case TCP_ERR_BAD_ARGUMENT:
        return "Invalid argument";
    default:
        return "Unknown TCP error " + std::to_string(code);
    }
}

} // namespace rt
