#pragma once
// A misbehaving unit on a thread of its own, for the waits that must keep serving the
// event loop: the scripted peer runs inside that loop and so cannot show a wait that
// stops serving it. It listens on 127.0.0.1 and, once the program has connected, runs
// its script on the connection from the thread (a reply trickling in byte by byte, junk
// without end, ...). Kept apart from the link's headers (the link's `connect` record and
// the socket function do not go together in one file).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

class ThreadPeer {
  public:
    ThreadPeer();
    ~ThreadPeer();
    ThreadPeer(const ThreadPeer&) = delete;
    ThreadPeer& operator=(const ThreadPeer&) = delete;
    int port() const { return port_; }
    // Accepts the program's connection, then runs `act` on it from the thread.
    void run(std::function<void(ThreadPeer&)> act);
    // In the script: reads one request without payload (8 bytes); false when the
    // connection ended or the peer is stopping.
    bool read_request();
    // Sends all bytes; false when the connection ended or the peer is stopping.
    bool send_bytes(const uint8_t* bytes, std::size_t n);

  private:
    std::atomic<bool> stop_{false};
    int listener_ = -1, fd_ = -1, port_ = 0;
    std::thread thread_;
};

// CPU seconds the calling thread has used.
double thread_cpu_seconds();
