#include "runtime/tcp_client.h"

#include "runtime/runtime.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rt {
namespace {

struct Connection {
    int fd = -1;
    TcpCallback handler = nullptr;
    void* data = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;
    bool closed = false;     // the server closed the connection, or it broke
    bool in_handler = false; // a data-ready event is being handled: reads never wait
    bool watching = true;    // the owner wants data-ready events (tcp_watch_input)
    bool held = false;       // the handler had no room: the bytes wait until it is watched again
    int reads = 0;           // successful reads, to see whether a handler took the waiting bytes
    // Bytes a short wait took from the socket (tcp_wait_input) that no read has taken yet.
    char early[4096];
    int early_from = 0, early_to = 0;
    double receive_timeout = -1; // the socket's current SO_RCVTIMEO
};

std::map<unsigned, Connection>& connections() {
    static std::map<unsigned, Connection> c;
    return c;
}
unsigned g_next_handle = 1;

Connection* find(unsigned handle) {
    auto it = connections().find(handle);
    return it == connections().end() ? nullptr : &it->second;
}

int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Waits for the socket to become readable or writable; false on time-out.
bool wait_for(int fd, short events, int timeout_ms) {
    const int64_t deadline = now_ms() + timeout_ms;
    for (;;) {
        pollfd p{fd, events, 0};
        const int left = static_cast<int>(std::max<int64_t>(0, deadline - now_ms()));
        const int n = poll(&p, 1, left);
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return true; // let the next call report the error
    }
}

void post_event(unsigned handle, int event) {
    QTimer::singleShot(0, qApp, [handle, event] {
        Connection* c = find(handle);
        if (c && c->handler) c->handler(handle, event, 0, c->data);
    });
}

// The socket is watched only while the owner wants its bytes and the handler has room for
// them; otherwise they wait in the kernel and wake no one.
void update_notifier(Connection& c) {
    if (c.notifier) c.notifier->setEnabled(!c.closed && c.watching && !c.held);
}

void mark_closed(unsigned handle, Connection& c) {
    if (c.closed) return;
    c.closed = true;
    update_notifier(c);
    post_event(handle, TCP_DISCONNECT);
}

// Reads and drops what is waiting, at most DRAIN_LIMIT bytes: a peer that never stops
// sending cannot keep the caller here. The count, or -1 when the connection ended.
constexpr int DRAIN_LIMIT = 64 * 1024;
int drain(unsigned handle, Connection& c) {
    char scratch[4096];
    int dropped = c.early_to - c.early_from;
    c.early_from = c.early_to = 0;
    while (dropped < DRAIN_LIMIT) {
        const ssize_t n = recv(c.fd, scratch, sizeof scratch, MSG_DONTWAIT);
        if (n > 0) {
            dropped += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            mark_closed(handle, c);
            return -1;
        }
        break;
    }
    return dropped;
}

// Bytes are waiting: the handler reads what it can take. When it takes nothing (its
// buffer is full), the bytes stay where they are and the socket is no longer watched, so
// they neither wake the event loop again and again nor get lost; tcp_watch_input offers
// them again once the owner has made room.
void on_readable(unsigned handle) {
    Connection* c = find(handle);
    if (!c || c->closed) return;
    int reads_before;
    do {
        reads_before = c->reads;
        c->in_handler = true;
        if (c->handler) c->handler(handle, TCP_DATAREADY, 0, c->data);
        c = find(handle); // the handler may have disconnected
        if (c) c->in_handler = false;
        // Bytes taken early by tcp_wait_input wake no one: offer them while the handler
        // takes some, as the event loop would for bytes still in the socket.
    } while (c && !c->closed && c->reads != reads_before && c->early_to > c->early_from);
    if (c && !c->closed && c->reads == reads_before) {
        c->held = true;
        update_notifier(*c);
    }
}

int connect_error(int err) {
    switch (err) {
    case ECONNREFUSED:
        return TCP_ERR_CONNECTION_REFUSED;
    case ETIMEDOUT:
        return TCP_ERR_TIMEOUT;
    default:
        return TCP_ERR_CONNECT_FAILED;
    }
}

// One address: a non-blocking connect bounded by the deadline. Returns the socket or a
// negative error.
int connect_address(const addrinfo& a, int64_t deadline) {
    const int fd = socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
    if (fd < 0) return TCP_ERR_CONNECT_FAILED;
    if (::connect(fd, a.ai_addr, a.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            const int code = connect_error(errno);
            close(fd);
            return code;
        }
        // A host that does not answer takes the whole budget: the event loop is served
        // meanwhile.
        while (!wait_for(fd, POLLOUT, static_cast<int>(std::clamp<int64_t>(deadline - now_ms(), 0, 10)))) {
            if (now_ms() >= deadline) {
                close(fd);
                return TCP_ERR_TIMEOUT;
            }
            wait_for_events(0.0);
        }
        int err = 0;
        socklen_t len = sizeof err;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            close(fd);
            return connect_error(err != 0 ? err : errno);
        }
    }
    return fd;
}

} // namespace

namespace {

NameResolver& resolver() {
    static NameResolver r = ::getaddrinfo;
    return r;
}

// A name lookup on a thread of its own, so that a resolver that does not answer holds no
// one up: the caller waits only within its time budget, serving the event loop, and
// leaves the lookup behind when the budget is spent (it frees its own result then).
struct Lookup {
    std::mutex m;
    bool done = false, abandoned = false;
    int rc = EAI_AGAIN;
    addrinfo* result = nullptr;
};

int resolve(const std::string& host, const std::string& service, int64_t deadline, addrinfo** found) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // An address needs no lookup.
    hints.ai_flags = AI_NUMERICHOST;
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, found) == 0) return 0;
    hints.ai_flags = 0;
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host, service, hints, r = resolver()] {
        addrinfo* result = nullptr;
        const int rc = r(host.c_str(), service.c_str(), &hints, &result);
        const std::lock_guard<std::mutex> lock(lookup->m);
        if (lookup->abandoned) {
            if (rc == 0 && result) freeaddrinfo(result);
            return;
        }
        lookup->rc = rc;
        lookup->result = result;
        lookup->done = true;
    }).detach();
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(lookup->m);
            if (lookup->done) {
                *found = lookup->result;
                return lookup->rc == 0 && lookup->result ? 0 : TCP_ERR_HOST_NOT_FOUND;
            }
            if (now_ms() >= deadline) {
                lookup->abandoned = true;
                return TCP_ERR_TIMEOUT;
            }
        }
        wait_for_events(std::min<int64_t>(10, deadline - now_ms()) / 1000.0);
    }
}

} // namespace

void set_name_resolver(NameResolver r) {
    resolver() = r ? r : ::getaddrinfo;
}

int tcp_connect(const std::string& host, int port, int timeout_ms, TcpCallback handler, void* handler_data) {
    if (host.empty() || port < 1 || port > 65535) return TCP_ERR_BAD_ARGUMENT;
    // One budget for the lookup and the connect.
    const int64_t deadline = now_ms() + timeout_ms;
    addrinfo* found = nullptr;
    if (const int rc = resolve(host, std::to_string(port), deadline, &found); rc != 0) return rc;
    int fd = TCP_ERR_CONNECT_FAILED;
    for (addrinfo* a = found; a && fd < 0 && now_ms() <= deadline; a = a->ai_next)
        fd = connect_address(*a, deadline);
    freeaddrinfo(found);
    if (fd < 0) return fd;

    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one); // frames are small: no Nagle delay
    // Blocking from here on: every read and write that must not wait says so (MSG_DONTWAIT),
    // and tcp_wait_input waits in the receive itself.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const unsigned handle = g_next_handle++;
    Connection& c = connections()[handle];
    c.fd = fd;
    c.handler = handler;
    c.data = handler_data;
    c.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(c.notifier.get(), &QSocketNotifier::activated, c.notifier.get(),
                     [handle] { on_readable(handle); });
    post_event(handle, TCP_CONNECT);
    return static_cast<int>(handle);
}

int tcp_write(unsigned handle, const void* bytes, int count, int timeout_ms) {
    Connection* c = find(handle);
    if (!c) return TCP_ERR_INVALID_HANDLE;
    if (count < 0 || (count > 0 && bytes == nullptr)) return TCP_ERR_BAD_ARGUMENT;
    if (c->closed) return TCP_ERR_NOT_CONNECTED;
    const auto* p = static_cast<const char*>(bytes);
    int done = 0;
    const int64_t deadline = now_ms() + timeout_ms;
    while (done < count) {
        const ssize_t n =
            send(c->fd, p + done, static_cast<size_t>(count - done), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!wait_for(c->fd, POLLOUT, static_cast<int>(std::max<int64_t>(0, deadline - now_ms()))))
                return TCP_ERR_TIMEOUT;
            continue;
        }
        if (errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN) {
            mark_closed(handle, *c);
            return TCP_ERR_NOT_CONNECTED;
        }
        return TCP_ERR_WRITE_FAILED;
    }
    return count;
}

int tcp_read(unsigned handle, void* buffer, int count, int timeout_ms) {
    Connection* c = find(handle);
    if (!c) return TCP_ERR_INVALID_HANDLE;
    if (count < 0 || (count > 0 && buffer == nullptr)) return TCP_ERR_BAD_ARGUMENT;
    if (count == 0) return 0;
    if (c->early_to > c->early_from) {
        const int n = std::min(count, c->early_to - c->early_from);
        std::memcpy(buffer, c->early + c->early_from, static_cast<size_t>(n));
        c->early_from += n;
        ++c->reads;
        return n;
    }
    bool waited = false;
    for (;;) {
        if (c->closed) return TCP_ERR_NOT_CONNECTED;
        const ssize_t n = recv(c->fd, buffer, static_cast<size_t>(count), MSG_DONTWAIT);
        if (n > 0) {
            ++c->reads;
            return static_cast<int>(n);
        }
        if (n == 0) {
            mark_closed(handle, *c);
            return TCP_ERR_NOT_CONNECTED;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            mark_closed(handle, *c);
            return TCP_ERR_READ_FAILED;
        }
        // Inside a data-ready event the bytes are there or gone: never block the loop there.
        if (waited || c->in_handler || !wait_for(c->fd, POLLIN, timeout_ms)) return TCP_ERR_TIMEOUT;
        waited = true;
    }
}

int tcp_discard_input(unsigned handle) {
    Connection* c = find(handle);
    if (!c) return TCP_ERR_INVALID_HANDLE;
    if (c->closed) return TCP_ERR_NOT_CONNECTED;
    const int dropped = drain(handle, *c);
    return dropped < 0 ? TCP_ERR_NOT_CONNECTED : dropped;
}

bool tcp_wait_input(unsigned handle, double max_seconds) {
    Connection* c = find(handle);
    if (!c || c->closed) return false;
    if (c->early_to <= c->early_from) {
        // One blocking receive with a time limit: the reply is taken the moment it comes,
        // with one system call instead of a poll and a read.
        if (max_seconds != c->receive_timeout) {
            // At least a microsecond: a time limit of zero would mean none.
            const auto us = std::max<long long>(1, std::llround(max_seconds * 1e6));
            timeval t{static_cast<time_t>(us / 1000000), static_cast<suseconds_t>(us % 1000000)};
            setsockopt(c->fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
            c->receive_timeout = max_seconds;
        }
        ssize_t n;
        while ((n = recv(c->fd, c->early, sizeof c->early, 0)) < 0 && errno == EINTR) {
        }
        if (n == 0) {
            mark_closed(handle, *c);
            return false;
        }
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK) mark_closed(handle, *c);
            return false;
        }
        c->early_from = 0;
        c->early_to = static_cast<int>(n);
    }
    on_readable(handle);
    return true;
}

void tcp_watch_input(unsigned handle, bool watch) {
    Connection* c = find(handle);
    if (!c || (c->watching == watch && !c->held)) return;
    const bool offer_early = watch && c->early_to > c->early_from;
    c->watching = watch;
    c->held = false;
    update_notifier(*c);
    // Bytes already taken from the socket wake no notifier: offer them from the event loop.
    if (offer_early)
        QTimer::singleShot(0, qApp, [handle] {
            Connection* x = find(handle);
            if (x && x->watching && !x->held && x->early_to > x->early_from) on_readable(handle);
        });
}

int tcp_disconnect(unsigned handle) {
    auto it = connections().find(handle);
    if (it == connections().end()) return TCP_ERR_INVALID_HANDLE;
    it->second.notifier.reset(); // before the socket it watches
    close(it->second.fd);
    connections().erase(it); // events still queued for the handle find nothing
    return 0;
}

bool tcp_is_connected(unsigned handle) {
    Connection* c = find(handle);
    return c && !c->closed;
}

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
