#pragma once
// A loopback TCP relay between the program and a simulated unit that keeps every byte the
// program sends, so that a test can check the exact request frames. One conversation; it
// runs on its own thread. (Socket code stays out of files that include link/serial_com.h,
// whose global `connect` clashes with the socket function.)

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class TcpTap {
  public:
    explicit TcpTap(int upstream_port);
    ~TcpTap();
    TcpTap(const TcpTap&) = delete;
    TcpTap& operator=(const TcpTap&) = delete;

    int port() const { return port_; } // 0 when the relay could not listen
    std::vector<uint8_t> sent() const; // everything the program has sent so far

  private:
    void serve();

    int upstream_port_;
    int listen_fd_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<uint8_t> sent_;
    std::thread thread_;
};
