/*
 * Runs a scripted peer on its own thread behind a loopback TCP listener whose port the system
 * picks. run accepts the program's connection and starts the script, which talks through
 * read_request and send_bytes. The destructor stops it. The atomic stop_ flag is shared by the
 * test thread and the script thread, and both helpers give up with false once it is set.
 */
#include "tests/link/thread_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

// sin_port is zero, so bind takes any free port and getsockname reads it back; if bind or listen
// fails, port_ stays 0.
ThreadPeer::ThreadPeer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 1) != 0) return;
    socklen_t len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
}

// Shutting the connection down before the join makes a script blocked in recv or send return; the
// descriptors are closed only after the thread has ended.
ThreadPeer::~ThreadPeer() {
    stop_ = true;
    if (fd_ >= 0) shutdown(fd_, SHUT_RDWR); // a blocked send or receive returns
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
    close(listener_);
}

// accept runs on the calling thread, so run blocks until the program has connected.
void ThreadPeer::run(std::function<void(ThreadPeer&)> act) {
    fd_ = accept(listener_, nullptr, nullptr);
    thread_ = std::thread([this, act = std::move(act)] { act(*this); });
}

// recv may deliver fewer bytes than asked, so the loop gathers all eight; 0 or an error ends it
// with false.
bool ThreadPeer::read_request() {
    uint8_t b[8];
    std::size_t got = 0;
    while (got < sizeof b && !stop_) {
        const ssize_t n = recv(fd_, b + got, sizeof b - got, 0);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return got == sizeof b;
}

bool ThreadPeer::send_bytes(const uint8_t* bytes, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        if (stop_) return false;
        // MSG_NOSIGNAL turns a closed connection into an error return instead of SIGPIPE.
        const ssize_t k = send(fd_, bytes + done, n - done, MSG_NOSIGNAL);
        if (k <= 0) return false;
        done += static_cast<std::size_t>(k);
    }
    return true;
}

// Counts only the calling thread; for example 1 s 200000 µs of user time plus 300000 µs of system
// time give 1.5.
double thread_cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
