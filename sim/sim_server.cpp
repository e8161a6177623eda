#include "sim/sim_server.h"

#include "sim/stamped_read.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace sim {
namespace {

int64_t now_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void set_nonblocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

constexpr int64_t kSplitPauseUs = 1000;             // pause between the pieces of a split reply
constexpr int64_t kHangupPollUs = 20000;            // how often a closed pty is checked for a reopen
constexpr std::size_t kAutosendBacklog = 64 * 1024; // no more autosend frames beyond this
// At an emulated speed the last stretch before a piece is due is waited out on the clock:
// a timed wake-up comes late by tens of microseconds, a visible share of a fast line's
// frame time.
constexpr int64_t kOnTimeUs = 150;

} // namespace

SimServer::SimServer(SimUnit& unit)
    : unit_(unit), cfg_(unit.config()), baud_(unit.config().baud), split_rng_(unit.config().seed + 7) {
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

SimServer::~SimServer() {
    for (int fd : {listen_fd_, client_fd_, wake_[0], wake_[1]})
        if (fd >= 0) close(fd);
}

bool SimServer::open(std::string& error) {
    if (cfg_.transport == Transport::Tcp) {
        listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listen_fd_ < 0) return error = std::strerror(errno), false;
        const int one = 1;
        setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // Stamping turned on now, not at the first request: turning it on takes a while.
        setsockopt(listen_fd_, SOL_SOCKET, SO_TIMESTAMPNS, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(cfg_.tcp_port));
        if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(listen_fd_, 4) != 0)
            return error = std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno), false;
        socklen_t len = sizeof addr;
        getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        tcp_port_ = ntohs(addr.sin_port);
        return true;
    }
    if (cfg_.transport == Transport::Pty) {
        client_fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (client_fd_ < 0 || grantpt(client_fd_) != 0 || unlockpt(client_fd_) != 0)
            return error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno), false;
        char name[128];
        if (ptsname_r(client_fd_, name, sizeof name) != 0) return error = "ptsname failed", false;
        pty_path_ = name;
        // Raw bytes both ways: no echo, no line editing, no translation of CR/LF.
        termios t{};
        tcgetattr(client_fd_, &t);
        cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        tcsetattr(client_fd_, TCSANOW, &t);
        set_nonblocking(client_fd_);
        begin_session();
        return true;
    }
    error = "no transport chosen";
    return false;
}

std::string SimServer::listening_line() const {
    if (cfg_.transport == Transport::Tcp) return "LISTENING tcp 127.0.0.1:" + std::to_string(tcp_port_);
    return "LISTENING pty " + pty_path_;
}

void SimServer::stop() {
    stop_.store(true);
    if (wake_[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] ssize_t r = write(wake_[1], &c, 1);
    }
}

void SimServer::begin_session() {
    unit_.connection_opened();
    out_.clear();
    queued_bytes_ = 0;
    blocked_ = false;
    muted_ = false;
    autosend_was_on_ = false;
    tx_free_us_ = rx_free_us_ = 0;
}

void SimServer::accept_client() {
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The kernel stamps each request when it arrives: an emulated line times the request
    // from when the PC sent it, not from when this loop got round to reading it.
    setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &one, sizeof one);
    client_fd_ = fd;
    begin_session();
}

void SimServer::drop_client() {
    if (cfg_.transport == Transport::Tcp) {
        if (client_fd_ >= 0) close(client_fd_);
        client_fd_ = -1;
        begin_session();
    } else {
        // A serial line cannot be hung up from the unit's side: the unit goes silent until
        // the PC closes and reopens the port.
        out_.clear();
        queued_bytes_ = 0;
        muted_ = true;
    }
}

void SimServer::schedule(const uint8_t* bytes, std::size_t n, int64_t earliest_us, bool split) {
    double cursor = static_cast<double>(earliest_us);
    if (!out_.empty()) cursor = std::max(cursor, static_cast<double>(out_.back().at_us));
    const double per_byte = byte_us();
    if (per_byte > 0) cursor = std::max(cursor, tx_free_us_);
    // At an emulated speed the bytes leave in pieces of about 2 ms of line time.
    const std::size_t line_piece =
        per_byte > 0 ? std::max<std::size_t>(1, static_cast<std::size_t>(baud_ / 5000)) : n;
    std::size_t pos = 0;
    while (pos < n) {
        std::size_t c = std::min(n - pos, line_piece);
        if (split) c = std::min<std::size_t>(c, static_cast<std::size_t>(split_rng_.range(1, 12)));
        cursor += static_cast<double>(c) * per_byte; // a piece is out when its last byte is
        out_.push_back(Segment{static_cast<int64_t>(std::ceil(cursor)), {bytes + pos, bytes + pos + c}});
        queued_bytes_ += c;
        pos += c;
        if (split && pos < n) cursor += kSplitPauseUs;
    }
    if (per_byte > 0) tx_free_us_ = cursor;
}

void SimServer::read_input(int64_t now) {
    uint8_t buf[4096];
    ssize_t n;
    int64_t sent_at = now; // when the PC sent the bytes, as far as known
    if (cfg_.transport == Transport::Tcp) {
        int64_t age_ns = -1;
        n = read_with_age(client_fd_, buf, sizeof buf, age_ns);
        if (age_ns >= 0 && age_ns < 1000000000) sent_at = std::min(now, now_us() - age_ns / 1000);
    } else {
        n = read(client_fd_, buf, sizeof buf);
    }
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        if (cfg_.transport == Transport::Tcp) {
            drop_client();
        } else {
            pty_hangup_ = true; // EIO: the PC closed the pty
            begin_session();
        }
        return;
    }
    if (n < 0 || muted_) return;

    double arrival = static_cast<double>(now);
    if (byte_us() > 0) {
        // The request occupies the PC→unit direction of the line for its bytes' time.
        rx_free_us_ =
            std::max(rx_free_us_, static_cast<double>(sent_at)) + static_cast<double>(n) * byte_us();
        arrival = rx_free_us_;
    }
    // After order 190 a unit on a serial line understands only the new speed.
    if (expected_speed_ > 0 && pty_line_speed(client_fd_) != expected_speed_) return;

    const int64_t earliest = static_cast<int64_t>(std::ceil(arrival)) + int64_t{1000} * cfg_.delay_ms;
    unit_.handle_bytes(buf, static_cast<std::size_t>(n),
                       [&](const uint8_t* b, std::size_t len) { schedule(b, len, earliest, cfg_.split); });
    const int index = unit_.take_baud_change();
    if (index >= 0 && cfg_.transport == Transport::Pty) {
        expected_speed_ = BAUD_TABLE[index];
        if (baud_ > 0) baud_ = BAUD_TABLE[index];
    }
}

bool SimServer::write_output(int64_t now) {
    while (!out_.empty() && out_.front().at_us <= now) {
        Segment& s = out_.front();
        const std::size_t left = s.bytes.size() - s.sent;
        ssize_t n;
        if (cfg_.transport == Transport::Tcp)
            n = send(client_fd_, s.bytes.data() + s.sent, left, MSG_NOSIGNAL);
        else
            n = write(client_fd_, s.bytes.data() + s.sent, left);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return false;
            if (cfg_.transport == Transport::Tcp) drop_client();
            return true; // a pty write error shows as a hang-up on the next poll
        }
        s.sent += static_cast<std::size_t>(n);
        queued_bytes_ -= static_cast<std::size_t>(n);
        if (s.sent < s.bytes.size()) return false;
        out_.pop_front();
    }
    return true;
}

void SimServer::serve_autosend(int64_t now) {
    const bool on = unit_.autosend_active() && !muted_;
    if (on && !autosend_was_on_) next_autosend_us_ = now + int64_t{1000} * cfg_.autosend_ms;
    autosend_was_on_ = on;
    if (!on || now < next_autosend_us_ || queued_bytes_ > kAutosendBacklog) return;
    frame_.resize(FRAME_HEADER_SIZE + 2 * LIVE_WORDS);
    const int size = unit_.build_autosend_frame(frame_.data());
    schedule(frame_.data(), static_cast<std::size_t>(size), now, false);
    // A slow line sends them back to back instead of piling them up.
    next_autosend_us_ =
        std::max<int64_t>(now + int64_t{1000} * cfg_.autosend_ms, static_cast<int64_t>(tx_free_us_));
}

void SimServer::run() {
    // The emulated wire speed is timed by poll wake-ups; the default slack of 50 us each
    // would add up to a visible share of a fast line's frame time.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    while (!stop_.load()) {
        int64_t now = now_us();
        const bool connected = client_fd_ >= 0 && !pty_hangup_;
        if (connected) {
            blocked_ = !write_output(now);
            if (client_fd_ >= 0 && unit_.close_requested() && out_.empty() && !muted_) drop_client();
        }
        if (client_fd_ >= 0 && !pty_hangup_) serve_autosend(now);

        int64_t wake_at = INT64_MAX;
        if (client_fd_ >= 0 && !pty_hangup_) {
            if (!out_.empty() && !blocked_) {
                const int64_t due = out_.front().at_us;
                if (byte_us() > 0 && due - now <= kOnTimeUs) {
                    while (now_us() < due) {
                    }
                    continue;
                }
                wake_at = std::min(wake_at, byte_us() > 0 ? due - kOnTimeUs : due);
            }
            if (autosend_was_on_) wake_at = std::min(wake_at, next_autosend_us_);
        }
        if (pty_hangup_) wake_at = std::min(wake_at, now + kHangupPollUs);

        pollfd fds[2];
        nfds_t nfds = 0;
        fds[nfds++] = {wake_[0], POLLIN, 0};
        int io = -1;
        if (cfg_.transport == Transport::Tcp && client_fd_ < 0) {
            io = static_cast<int>(nfds);
            fds[nfds++] = {listen_fd_, POLLIN, 0};
        } else if (client_fd_ >= 0 && !pty_hangup_) {
            io = static_cast<int>(nfds);
            fds[nfds++] = {client_fd_, static_cast<short>(POLLIN | (blocked_ ? POLLOUT : 0)), 0};
        }

        timespec ts{};
        timespec* timeout = nullptr;
        if (wake_at != INT64_MAX) {
            const int64_t wait = std::max<int64_t>(0, wake_at - now);
            ts.tv_sec = wait / 1000000;
            ts.tv_nsec = (wait % 1000000) * 1000;
            timeout = &ts;
        }
        if (ppoll(fds, nfds, timeout, nullptr) < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) {
            char drain[64];
            while (read(wake_[0], drain, sizeof drain) > 0) {
            }
        }
        now = now_us();

        if (pty_hangup_) {
            // The PC closed the pty; it is back once the master no longer reports a hang-up.
            pollfd p{client_fd_, POLLIN, 0};
            if (poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP)) {
                pty_hangup_ = false;
                begin_session();
            }
            continue;
        }
        if (io < 0) continue;
        const short rev = fds[io].revents;
        if (cfg_.transport == Transport::Tcp && client_fd_ < 0) {
            if (rev & POLLIN) accept_client();
            continue;
        }
        if (rev & (POLLIN | POLLERR)) {
            read_input(now);
        } else if (rev & POLLHUP) {
            if (cfg_.transport == Transport::Tcp) {
                drop_client();
            } else {
                pty_hangup_ = true;
                begin_session();
            }
        }
    }
}

} // namespace sim
