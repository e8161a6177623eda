/*
 * Relays one loopback TCP conversation between the program and a simulated unit on a thread of its
 * own, keeping a copy of every byte the program sends. The constructor binds a listening socket to
 * a free loopback port and starts serve(). serve() accepts a single client, connects to the unit's
 * port and copies data both ways until either side closes or a send falls short. sent_ is shared
 * between that thread and sent() under mutex_. The destructor wakes the thread through the pipe
 * before joining it.
 */
#include "tests/display/tcp_tap.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    return a;
}

} // namespace

TcpTap::TcpTap(int upstream_port) : upstream_port_(upstream_port) {
    // If the wake pipe cannot be made, nothing else is set up: port() stays 0 and no thread runs.
    if (pipe(wake_) != 0) return;
    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the system pick a free port, which getsockname then reads back into port_.
    sockaddr_in a = loopback(0);
    if (listen_fd_ < 0 || bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(listen_fd_, 1) != 0)
        return;
    socklen_t len = sizeof a;
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // The thread starts last, once listen_fd_ and wake_ are ready for serve().
    thread_ = std::thread([this] { serve(); });
}

TcpTap::~TcpTap() {
    stop_ = true;
    // The byte makes the pipe readable, so a serve() blocked in poll() wakes and sees stop_.
    // Nothing reads it, so every later poll returns at once as well.
    if (wake_[1] >= 0) [[maybe_unused]]
        auto n = write(wake_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
    for (int fd : {listen_fd_, wake_[0], wake_[1]})
        if (fd >= 0) close(fd);
}

std::vector<uint8_t> TcpTap::sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

void TcpTap::serve() {
    pollfd accept_fds[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // Waits until a connection is pending; an event on the pipe alone loops back to the stop_
    // check.
    while (!stop_ && poll(accept_fds, 2, -1) >= 0 && (accept_fds[0].revents & POLLIN) == 0) {
    }
    if (stop_) return;
    const int client = accept(listen_fd_, nullptr, nullptr);
    const int unit = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(upstream_port_);
    if (client < 0 || unit < 0 || ::connect(unit, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        for (int fd : {client, unit})
            if (fd >= 0) close(fd);
        return;
    }
    // Client bytes are recorded before they are forwarded; unit bytes are only forwarded. End of
    // stream, a read error or a short send ends the relay, and MSG_NOSIGNAL keeps a closed peer
    // from raising SIGPIPE.
    uint8_t buf[4096];
    pollfd fds[3] = {{client, POLLIN, 0}, {unit, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    while (!stop_ && poll(fds, 3, -1) >= 0) {
        if (fds[0].revents != 0) {
            const ssize_t n = read(client, buf, sizeof buf);
            if (n <= 0) break;
            {
                std::lock_guard lock(mutex_);
                sent_.insert(sent_.end(), buf, buf + n);
            }
            if (send(unit, buf, static_cast<size_t>(n), MSG_NOSIGNAL) != n) break;
        }
        if (fds[1].revents != 0) {
            const ssize_t n = read(unit, buf, sizeof buf);
            if (n <= 0) break;
            if (send(client, buf, static_cast<size_t>(n), MSG_NOSIGNAL) != n) break;
        }
    }
    close(client);
    close(unit);
}
