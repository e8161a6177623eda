#pragma once
// A unit that floods the link: it listens on 127.0.0.1 and, once the program has
// connected, sends junk (no 0x55, so no frame start) from a thread of its own until it is
// destroyed. Socket code stays out of the files that include the link's headers.

#include <atomic>
#include <thread>

class FloodPeer {
  public:
    FloodPeer();
    ~FloodPeer();
    FloodPeer(const FloodPeer&) = delete;
    FloodPeer& operator=(const FloodPeer&) = delete;
    int port() const { return port_; }
    void start(); // accepts the program's connection, then floods
    long long sent() const { return sent_; }

  private:
    std::atomic<bool> stop_{false};
    std::atomic<long long> sent_{0};
    int listener_ = -1, fd_ = -1, port_ = 0;
    std::thread thread_;
};
