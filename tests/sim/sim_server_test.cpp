// The simulated unit behind its transports: TCP and pty served in-process on a thread,
// and the rivev-sim executable end to end.

#include "link/frame.h"
#include "link/orders.h"
#include "sim/sim_server.h"
#include "sim/sim_unit.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace sim;
using Clock = std::chrono::steady_clock;

namespace {

// result is parse_frame's code, positive for a complete frame. words is the frame length in bytes
// divided by two.
struct Reply {
    int result = 0;
    uint8_t order = 0;
    uint16_t value = 0;
    int words = 0;
};

// Reads until one frame is complete or the time is up, synchronising as the PC does.
std::optional<Reply> read_frame(int fd, int timeout_ms) {
    Exch rx{};
    FrameParser parser;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // The parser is tried before any read, so a second frame already in the buffer is returned
        // without waiting on the descriptor.
        const int r = parse_frame(parser, rx);
        // Every code other than PARSE_NEED_MORE ends the call, including failures; the callers
        // judge result.
        if (r != PARSE_NEED_MORE)
            return Reply{r, frame_order(rx.rx_buf), frame_value(rx.rx_buf), frame_length(rx.rx_buf) / 2};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        // A poll timeout or interruption returns to the loop top, where the remaining time is
        // computed again; past the deadline the call gives up.
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        uint8_t buf[1024];
        const ssize_t n = read(fd, buf, static_cast<std::size_t>(FRAME_MAX_SIZE - rx.rx_count));
        // Zero means the other side closed, negative a read error; either way there is no frame.
        if (n <= 0) return std::nullopt;
        frame_feed(rx, buf, static_cast<int>(n));
    }
}

// A single write; true only when the whole frame went out in it.
bool send_frame(int fd, uint8_t order, uint16_t value, const std::vector<uint16_t>& words = {}) {
    const auto f = make_frame(order, value, words);
    return write(fd, f.data(), f.size()) == static_cast<ssize_t>(f.size());
}

// Connects to the server over loopback. On failure the socket is closed and -1 returned.
int connect_tcp(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A unit and its server on a thread for the length of a test.
class Served {
  public:
    // unit_ is declared before server_, so it is built first and already exists when the server
    // gets it. The server thread starts only after open succeeded.
    explicit Served(SimConfig cfg) : unit_(cfg), server_(unit_) {
        std::string error;
        ok_ = server_.open(error);
        EXPECT_TRUE(ok_) << error;
        if (ok_) thread_ = std::thread([this] { server_.run(); });
    }
    // stop must come before join: the thread leaves run only after stop.
    ~Served() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    SimServer& server() { return server_; }

  private:
    SimUnit unit_;
    SimServer server_;
    bool ok_ = false;
    std::thread thread_;
};

SimConfig tcp_config() {
    SimConfig cfg;
    cfg.transport = Transport::Tcp;
    return cfg;
}

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

} // namespace

// close_after = 2 lets each connection get two replies before the unit hangs up. Two rounds show
// that the server accepts a new connection afterwards.
TEST(SimServerTcp, ServesRequestsAndClosesAfterNRepliesThenAcceptsAgain) {
    SimConfig cfg = tcp_config();
    cfg.close_after = 2;
    cfg.sensor = 9;
    Served s(cfg);
    ASSERT_GT(s.server().tcp_port(), 0);
    EXPECT_EQ(s.server().listening_line(),
              "LISTENING tcp 127.0.0.1:" + std::to_string(s.server().tcp_port()));

    for (int round = 0; round < 2; ++round) {
        const int fd = connect_tcp(s.server().tcp_port());
        ASSERT_GE(fd, 0);
        // The search carries SEARCH_WORDS zero words; its reply's value is the configured sensor,
        // 9.
        ASSERT_TRUE(send_frame(fd, ORD_SEARCH, 0, std::vector<uint16_t>(SEARCH_WORDS)));
        auto r = read_frame(fd, 2000);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->value, 9);
        ASSERT_TRUE(send_frame(fd, ORD_LIVE, LIVE_RUN));
        r = read_frame(fd, 2000);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->words, 36);
        // The unit hangs up after the second reply.
        uint8_t byte;
        pollfd p{fd, POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 2000), 1);
        // poll reports the descriptor as readable, and a read of 0 bytes means end of stream: the
        // unit closed the connection.
        EXPECT_EQ(read(fd, &byte, 1), 0);
        close(fd);
    }
}

TEST(SimServerTcp, AutosendSendsFramesUntilTheNextRequest) {
    SimConfig cfg = tcp_config();
    cfg.autosend_ms = 20;
    Served s(cfg);
    const int fd = connect_tcp(s.server().tcp_port());
    ASSERT_GE(fd, 0);
    // The first reply answers the autosend order itself; the unsent live frames follow every 20
    // ms.
    ASSERT_TRUE(send_frame(fd, ORD_AUTOSEND, AUTOSEND_START));
    auto r = read_frame(fd, 2000);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->order, ORD_AUTOSEND);
    for (int i = 0; i < 3; ++i) {
        r = read_frame(fd, 2000);
        ASSERT_TRUE(r);
        EXPECT_GT(r->result, 0);
        EXPECT_EQ(r->order, ORD_LIVE);
        EXPECT_EQ(r->words, 36);
    }
    ASSERT_TRUE(send_frame(fd, ORD_RESET, RESET_CHAN_BOTH));
    // Frames already under way may still come; the reset's reply ends them.
    for (r = read_frame(fd, 2000); r && r->order == ORD_LIVE; r = read_frame(fd, 2000)) {
    }
    ASSERT_TRUE(r);
    EXPECT_EQ(r->order, ORD_RESET);
    // After the reset reply, nothing more arrives within 200 ms, so autosend has ended.
    EXPECT_FALSE(read_frame(fd, 200));
    close(fd);
}

TEST(SimServerTcp, TimingFaultsAndWireSpeedOnlyEverDelay) {
    // Lower bounds only: a slow machine can only add time.
    struct Case {
        const char* name;
        long baud;
        int delay_ms;
        bool split;
        uint8_t order;
        double min_ms;
    };
    // At 9600 baud, ten bits per byte take 10/9.6 ms each, so 88 bytes need at least 91.7 ms. For
    // the split case, 464/12 in integer arithmetic is 38, minus 1 gives 37 ms.
    const Case cases[] = {
        {"9600 baud: 8 + 80 bytes of 10 bits", 9600, 0, false, ORD_LIVE, 88 * 10 / 9.6},
        {"delay", 0, 150, false, ORD_SEARCH, 150},
        {"split: 464 bytes in pieces of at most 12, 1 ms apart", 0, 0, true, ORD_READ_PARA, 464 / 12 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimConfig cfg = tcp_config();
        cfg.baud = c.baud;
        cfg.delay_ms = c.delay_ms;
        cfg.split = c.split;
        Served s(cfg);
        const int fd = connect_tcp(s.server().tcp_port());
        ASSERT_GE(fd, 0);
        const auto t0 = Clock::now();
        // The live order carries LIVE_RUN as its value; the search order carries 16 zero words.
        ASSERT_TRUE(send_frame(fd, c.order, c.order == ORD_LIVE ? LIVE_RUN : 0,
                               c.order == ORD_SEARCH ? std::vector<uint16_t>(16) : std::vector<uint16_t>{}));
        const auto r = read_frame(fd, 5000);
        ASSERT_TRUE(r);
        EXPECT_GT(r->result, 0);
        EXPECT_EQ(r->order, c.order);
        EXPECT_GE(ms_since(t0), c.min_ms);
        close(fd);
    }
}

namespace {

// O_NOCTTY keeps the pty from becoming the controlling terminal. Raw mode stops the line
// discipline from changing bytes such as 0x0D and 0x0A.
int open_slave(const std::string& path, speed_t speed) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return fd;
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    cfsetspeed(&t, speed);
    tcsetattr(fd, TCSANOW, &t);
    return fd;
}

} // namespace

TEST(SimServerPty, SurvivesReopenAndFollowsTheBaudOrder) {
    SimConfig cfg;
    cfg.transport = Transport::Pty;
    Served s(cfg);
    const std::string path = s.server().pty_path();
    // rfind with start position 0 matches only at the beginning, so this is a starts-with check.
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u);
    EXPECT_EQ(s.server().listening_line(), "LISTENING pty " + path);

    int fd = open_slave(path, B19200);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(send_frame(fd, ORD_SEARCH, 0, std::vector<uint16_t>(SEARCH_WORDS)));
    ASSERT_TRUE(read_frame(fd, 2000));
    close(fd);

    // Closed and reopened by the PC: served again, bytes 0x0D/0x0A pass unchanged.
    fd = open_slave(path, B19200);
    ASSERT_GE(fd, 0);
    // 228 words of 0x0D0A fill the frame with carriage return and line feed bytes; a pty not in
    // raw mode could change them.
    ASSERT_TRUE(send_frame(fd, ORD_WRITE_PARA, 0, std::vector<uint16_t>(228, 0x0D0A)));
    auto r = read_frame(fd, 2000);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->order, ORD_WRITE_PARA);

    // After order 190 the unit understands only the new speed.
    ASSERT_TRUE(send_frame(fd, ORD_BAUD, 4));
    r = read_frame(fd, 2000);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->order, ORD_BAUD);
    ASSERT_TRUE(send_frame(fd, ORD_LIVE, LIVE_RUN));
    EXPECT_FALSE(read_frame(fd, 300));
    close(fd);
    fd = open_slave(path, B115200);
    ASSERT_GE(fd, 0);
    // tcflush drops whatever is still pending in both directions from the old speed, so the next
    // frame starts clean.
    tcflush(fd, TCIOFLUSH);
    ASSERT_TRUE(send_frame(fd, ORD_LIVE, LIVE_RUN));
    r = read_frame(fd, 2000);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->words, 36);
    close(fd);
}

TEST(SimExecutable, ListensAnswersAndEndsOnSigterm) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        // The child's stdout now goes into the pipe; port 0 lets the system choose a free port,
        // and the LISTENING line reports it.
        execl(RIVEV_SIM_EXE, RIVEV_SIM_EXE, "--tcp", "0", "--sensor", "77", static_cast<char*>(nullptr));
        // _exit runs only if execl failed, and it leaves the forked child without running the
        // parent's cleanup.
        _exit(127);
    }
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char line[128] = {};
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);
    int port = 0;
    // The first line the executable prints carries the port it listens on.
    ASSERT_EQ(std::sscanf(line, "LISTENING tcp 127.0.0.1:%d\n", &port), 1) << line;

    const int fd = connect_tcp(port);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(send_frame(fd, ORD_SEARCH, 0, std::vector<uint16_t>(SEARCH_WORDS)));
    const auto r = read_frame(fd, 2000);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->order, ORD_SEARCH);
    EXPECT_EQ(r->value, 77);
    close(fd);

    // SIGTERM must end the executable with exit status 0.
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // fclose also closes the pipe's read end, which fdopen handed to the stream.
    fclose(f);
}
