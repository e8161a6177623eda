#pragma once
// Transports of the simulated unit: a TCP server on 127.0.0.1 that serves one client at
// a time, or a pseudo-terminal. One poll loop moves the bytes and does the timing: the
// emulated wire speed, delays, replies in pieces and the autosend frames.

#include "sim/sim_unit.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace sim {

class SimServer {
  public:
    explicit SimServer(SimUnit& unit);
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Opens the transport of the unit's configuration. False, with the reason, on failure.
    bool open(std::string& error);
    // "LISTENING tcp 127.0.0.1:PORT" or "LISTENING pty /dev/pts/N".
    std::string listening_line() const;
    int tcp_port() const { return tcp_port_; }
    const std::string& pty_path() const { return pty_path_; }

    // Serves until stop(). Run it on one thread; the unit belongs to that thread meanwhile.
    void run();
    // Ends run() soon; callable from any thread and from a signal handler.
    void stop();

  private:
    struct Segment {
        int64_t at_us;
        std::vector<uint8_t> bytes;
        std::size_t sent = 0;
    };

    void accept_client();
    void drop_client();
    void begin_session();
    void read_input(int64_t now);
    bool write_output(int64_t now); // false when the transport would block
    void schedule(const uint8_t* bytes, std::size_t n, int64_t earliest_us, bool split);
    void serve_autosend(int64_t now);
    double byte_us() const { return baud_ > 0 ? 10.0e6 / static_cast<double>(baud_) : 0.0; }

    SimUnit& unit_;
    const SimConfig& cfg_;
    int listen_fd_ = -1;
    int client_fd_ = -1; // the TCP conversation or the pty master
    int wake_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    int tcp_port_ = -1;
    std::string pty_path_;

    long baud_ = 0;           // emulated speed, bit/s
    long expected_speed_ = 0; // pty: the line speed the unit uses since order 190
    double tx_free_us_ = 0, rx_free_us_ = 0;
    std::deque<Segment> out_;
    std::size_t queued_bytes_ = 0;
    bool blocked_ = false;    // the last write would have blocked
    bool pty_hangup_ = false; // the PC has closed the pty
    bool muted_ = false;      // pty: the connection was dropped, ignore input until a reopen
    bool autosend_was_on_ = false;
    int64_t next_autosend_us_ = 0;
    Rng split_rng_;
    std::vector<uint8_t> frame_;
};

// Speed set on the terminal behind a pty master (its slave side), in bit/s, or -1.
long pty_line_speed(int master_fd);

} // namespace sim
