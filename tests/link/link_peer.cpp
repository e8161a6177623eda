/*
 * Scripted fake control unit for the link tests. Bytes arriving over TCP or a pseudo-terminal go
 * through the same frame feeder and parser the link uses. Each complete request is recorded in
 * `requests` and starts the next scripted Action, which may run a callback, send its reply pieces
 * at once or spaced out on timers, and close the link. TcpPeer serves on a localhost ephemeral
 * port, and PtyPeer offers the slave side of a pseudo-terminal. Delivery and spaced sends both
 * depend on the Qt event loop running.
 */
#include "tests/link/link_peer.h"

#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace linktest {

Action reply(const Bytes& frame) {
    Action a;
    a.pieces.push_back(frame);
    return a;
}

// Each piece is `piece` bytes except possibly the last; for example, 80 bytes in pieces of 30 give
// 30, 30 and 20.
Action split(const Bytes& frame, std::size_t piece, int gap_ms) {
    Action a;
    for (std::size_t at = 0; at < frame.size(); at += piece)
        a.pieces.emplace_back(frame.begin() + static_cast<long>(at),
                              frame.begin() + static_cast<long>(std::min(frame.size(), at + piece)));
    a.gap_ms = gap_ms;
    return a;
}

// An empty Action records the request and sends nothing, which leaves the link to time out.
Action silence() {
    return Action{};
}

void Peer::received(const uint8_t* bytes, int n) {
    while (n > 0) {
        // frame_feed may take fewer than n bytes when the buffer is full, so the outer loop keeps
        // feeding until all bytes are used.
        const int took = frame_feed(rx_, bytes, n);
        bytes += took;
        n -= took;
        // Several requests can arrive in one read, so parsing repeats until more bytes are needed.
        for (;;) {
            const int r = parse_frame(parser_, rx_);
            if (r == PARSE_NEED_MORE) break;
            if (r > 0) {
                requests.emplace_back(rx_.rx_buf, rx_.rx_buf + r);
                frame_discard(parser_, rx_, r);
                // A request that arrives after the script is used up gets no reply.
                if (!script.empty()) {
                    Action a = std::move(script.front());
                    script.pop_front();
                    run(std::move(a));
                }
            } else {
                // A bad CRC drops the whole frame the header announced; any other error drops one
                // byte so the scan can resynchronise.
                frame_discard(parser_, rx_, r == PARSE_BAD_CRC ? parser_.expected_size : 1);
            }
        }
        // Stops when the buffer stays full and nothing more could be fed.
        if (took == 0) break;
    }
}

void Peer::run(Action a) {
    if (a.on_request) a.on_request();
    if (a.gap_ms == 0) {
        for (const Bytes& p : a.pieces) send(p);
        if (a.close_after) close_link();
        return;
    }
    // Spread the pieces over time through the event loop.
    auto shared = std::make_shared<Action>(std::move(a));
    auto index = std::make_shared<std::size_t>(0);
    auto step = std::make_shared<std::function<void()>>();
    *step = [this, shared, index, step] {
        if (*index < shared->pieces.size()) {
            send(shared->pieces[(*index)++]);
            QTimer::singleShot(shared->gap_ms, [step] { (*step)(); });
        } else {
            if (shared->close_after) close_link();
            *step = nullptr; // break the cycle
        }
    };
    (*step)();
}

// ---- TCP ------------------------------------------------------------------------------------

TcpPeer::TcpPeer() : server_(std::make_unique<QTcpServer>()) {
    // Port 0 lets the system choose; port() reports the chosen one.
    server_->listen(QHostAddress::LocalHost, 0);
    QObject::connect(server_.get(), &QTcpServer::newConnection, server_.get(), [this] {
        QTcpSocket* s = server_->nextPendingConnection();
        if (!s) return;
        // Only the latest connection is kept, and it is the one that replies are written to.
        client_ = s;
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
            const QByteArray data = s->readAll();
            received(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<int>(data.size()));
        });
    });
}

TcpPeer::~TcpPeer() {
    if (client_) client_->abort();
}

int TcpPeer::port() const {
    return server_->serverPort();
}

void TcpPeer::send(const Bytes& bytes) {
    // Sends made before a client connects are dropped.
    if (!client_) return;
    client_->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    client_->flush();
}

void TcpPeer::close_link() {
    if (client_) {
        client_->flush();
        client_->disconnectFromHost();
    }
    // Closing the server also stops it from accepting any new connection.
    server_->close();
}

// ---- pseudo-terminal ---------------------------------------------------------------------------

PtyPeer::PtyPeer() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    // On failure master_ stays negative, so send writes nothing and no notifier exists.
    if (master_ < 0) return;
    ::grantpt(master_);
    ::unlockpt(master_);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    device_ = ::ptsname(master_);
    // Holding the slave open keeps the master readable while the link closes and reopens
    // its port (no hang-up between the link's opens).
    slave_ = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    notifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        uint8_t buf[512];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0)
            received(buf, static_cast<int>(n));
        else if (n == 0 || errno != EAGAIN)
            notifier_->setEnabled(false); // slave closed (EIO)
    });
}

PtyPeer::~PtyPeer() {
    close_link();
}

void PtyPeer::send(const Bytes& bytes) {
    if (master_ >= 0) {
        // The count written is ignored.
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        (void)n;
    }
}

void PtyPeer::close_link() {
    // The notifier is removed before its descriptor is closed. Resetting both descriptors to -1
    // lets the destructor call this again without closing anything twice.
    notifier_.reset();
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    master_ = slave_ = -1;
}

} // namespace linktest
