#pragma once
// A scripted control unit for the link's tests: it parses the PC's requests with the
// link's own parser and answers each with the next scripted action. It runs inside the
// event loop (the link's waits dispatch it), over TCP (a local QTcpServer) or a
// pseudo-terminal (the link opens the slave as its serial device).

#include "link/frame.h"

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QSocketNotifier;

namespace linktest {

using Bytes = std::vector<uint8_t>;

struct Action {
    std::vector<Bytes> pieces; // sent one after the other, gap_ms apart (none: silence)
    int gap_ms = 0;
    bool close_after = false;         // drop the link after the pieces
    std::function<void()> on_request; // runs when the request arrives (inside the link's wait)
};

Action reply(const Bytes& frame);
Action split(const Bytes& frame, std::size_t piece, int gap_ms);
Action silence();

class Peer {
  public:
    virtual ~Peer() = default;
    std::deque<Action> script;
    std::vector<Bytes> requests;                 // every request received, whole frames
    void push_bytes(const Bytes& b) { send(b); } // unsolicited (autosend)
    virtual void close_link() = 0;

  protected:
    virtual void send(const Bytes& bytes) = 0;
    void received(const uint8_t* bytes, int n);

  private:
    void run(Action a);
    Exch rx_{};
    FrameParser parser_;
};

// Listens on 127.0.0.1 (free port); one client.
class TcpPeer : public Peer {
  public:
    TcpPeer();
    ~TcpPeer() override;
    int port() const;
    void close_link() override;

  protected:
    void send(const Bytes& bytes) override;

  private:
    std::unique_ptr<QTcpServer> server_;
    QTcpSocket* client_ = nullptr;
};

// The master side of a pseudo-terminal; device() is the slave's path.
class PtyPeer : public Peer {
  public:
    PtyPeer();
    ~PtyPeer() override;
    const std::string& device() const { return device_; }
    void close_link() override;

  protected:
    void send(const Bytes& bytes) override;

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string device_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace linktest
