/*
 * Implements the flooding unit: the constructor binds a loopback listener on a port the system
 * picks, start blocks in accept, then a thread sends a fixed 4096-byte block until stop_ is set or
 * send fails. The destructor stops and joins that thread.
 */
#include "bench/flood_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

FloodPeer::FloodPeer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On a failed bind or listen, port_ stays 0.
    if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 1) != 0) return;
    socklen_t len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
}

FloodPeer::~FloodPeer() {
    stop_ = true;
    // shutdown wakes a send that is blocked on a full buffer, so the join can return.
    if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
    close(listener_);
}

void FloodPeer::start() {
    fd_ = accept(listener_, nullptr, nullptr);
    thread_ = std::thread([this] {
        unsigned char junk[4096];
        for (unsigned i = 0; i < sizeof junk; ++i)
            junk[i] = static_cast<unsigned char>((i * 37u + 11u) % 251u);
        for (unsigned char& b : junk)
            if (b == 0x55) b = 0x56;
        while (!stop_) {
            const ssize_t n = send(fd_, junk, sizeof junk, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent_ += n;
        }
    });
}
