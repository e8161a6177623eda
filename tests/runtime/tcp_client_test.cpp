// The TCP client's short wait on the link alone (tcp_wait_input): bytes it takes reach the
// data-ready handler at once, also when the handler takes them in parts, and wait (in
// the client or in the kernel) while the handler has no room or nobody watches.
#include "runtime/tcp_client.h"

#include "runtime/runtime.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <netdb.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Sink {
    int room_per_call = 1 << 20; // most bytes the handler takes per data-ready event
    std::string got;
    int calls = 0;
};

int take(unsigned handle, int event, int, void* data) {
    if (event != rt::TCP_DATAREADY) return 0;
    auto& sink = *static_cast<Sink*>(data);
    ++sink.calls;
    if (sink.room_per_call == 0) return 0;
    char buf[4096];
    const int n = rt::tcp_read(handle, buf, std::min<int>(sink.room_per_call, sizeof buf), 0);
    if (n > 0) sink.got.append(buf, static_cast<size_t>(n));
    return 0;
}

class TcpWait : public ::testing::Test {
  protected:
    void SetUp() override {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ASSERT_EQ(listen(listener_, 1), 0);
        socklen_t len = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        handle_ = rt::tcp_connect("127.0.0.1", ntohs(a.sin_port), 2000, take, &sink_);
        ASSERT_GT(handle_, 0);
        peer_ = accept(listener_, nullptr, nullptr);
        ASSERT_GE(peer_, 0);
    }
    void TearDown() override {
        rt::tcp_disconnect(static_cast<unsigned>(handle_));
        close(peer_);
        close(listener_);
    }
    void peer_sends(const std::string& s) {
        ASSERT_EQ(send(peer_, s.data(), s.size(), 0), (ssize_t)s.size());
    }
    bool wait(double seconds) { return rt::tcp_wait_input(static_cast<unsigned>(handle_), seconds); }

    Sink sink_;
    int listener_ = -1, peer_ = -1, handle_ = 0;
};

TEST_F(TcpWait, NothingComingTimesOutWithoutTheHandler) {
    // Zero and sub-microsecond limits too: a socket time limit of zero would wait forever.
    for (double limit : {0.005, 0.0, 1e-9}) {
        EXPECT_FALSE(wait(limit)) << limit;
        EXPECT_EQ(sink_.calls, 0) << limit;
    }
}

TEST_F(TcpWait, BytesReachTheHandlerAtOnceEvenInParts) {
    sink_.room_per_call = 3;
    peer_sends("0123456789");
    ASSERT_TRUE(wait(1.0));
    EXPECT_EQ(sink_.got, "0123456789");
    // Nothing is left over to be read twice.
    EXPECT_FALSE(wait(0.005));
    EXPECT_EQ(sink_.got, "0123456789");
}

TEST_F(TcpWait, BytesTheHandlerHasNoRoomForWaitUntilItIsWatchedAgain) {
    sink_.room_per_call = 0;
    peer_sends("first");
    ASSERT_TRUE(wait(1.0));
    EXPECT_EQ(sink_.got, "");
    // Held: the bytes wake no one, and they are not lost.
    rt::wait_for_events(0.02);
    EXPECT_EQ(sink_.calls, 1);
    sink_.room_per_call = 100;
    peer_sends("second");
    rt::tcp_watch_input(static_cast<unsigned>(handle_), true);
    for (int i = 0; i < 50 && sink_.got.size() < 11; ++i) rt::wait_for_events(0.02);
    EXPECT_EQ(sink_.got, "firstsecond");
}

TEST_F(TcpWait, AnUnwatchedConnectionKeepsItsBytesInTheKernel) {
    rt::tcp_watch_input(static_cast<unsigned>(handle_), false);
    peer_sends("later");
    rt::wait_for_events(0.05);
    EXPECT_EQ(sink_.calls, 0);
    rt::tcp_watch_input(static_cast<unsigned>(handle_), true);
    for (int i = 0; i < 50 && sink_.got.empty(); ++i) rt::wait_for_events(0.02);
    EXPECT_EQ(sink_.got, "later");
}

TEST_F(TcpWait, DiscardingInputDropsABoundedAmount) {
    rt::tcp_watch_input(static_cast<unsigned>(handle_), false);
    const std::string block(64 * 1024, 'x');
    peer_sends(block);
    peer_sends(block);
    rt::wait_for_events(0.05);
    const int dropped = rt::tcp_discard_input(static_cast<unsigned>(handle_));
    EXPECT_GT(dropped, 0);
    EXPECT_LE(dropped, 64 * 1024 + 4096);
    EXPECT_GT(rt::tcp_discard_input(static_cast<unsigned>(handle_)), 0); // the rest is still there
}

TEST_F(TcpWait, PeerClosingEndsTheConnection) {
    close(peer_);
    peer_ = -1;
    EXPECT_FALSE(wait(1.0));
    EXPECT_FALSE(rt::tcp_is_connected(static_cast<unsigned>(handle_)));
}

// A resolver that does not answer until it is let go.
std::mutex g_resolver_m;
std::condition_variable g_resolver_cv;
bool g_resolver_released = false;
int g_resolver_calls = 0;
int silent_resolver(const char*, const char*, const addrinfo*, addrinfo**) {
    std::unique_lock<std::mutex> lock(g_resolver_m);
    ++g_resolver_calls;
    g_resolver_cv.wait(lock, [] { return g_resolver_released; });
    return EAI_AGAIN;
}

TEST(TcpConnect, AResolverThatDoesNotAnswerTakesNoMoreThanTheBudgetAndTheWindowStaysAlive) {
    rt::set_name_resolver(silent_resolver);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(5);
    const double start = rt::timer_seconds();
    EXPECT_EQ(rt::tcp_connect("unit.invalid", 10001, 300, nullptr, nullptr), rt::TCP_ERR_TIMEOUT);
    const double took = rt::timer_seconds() - start;
    {
        const std::lock_guard<std::mutex> lock(g_resolver_m);
        EXPECT_EQ(g_resolver_calls, 1);
        EXPECT_FALSE(g_resolver_released); // the lookup still hangs: nobody waited for it
        g_resolver_released = true;
    }
    g_resolver_cv.notify_all();
    rt::set_name_resolver(nullptr);
    EXPECT_GE(took, 0.29);
    EXPECT_GE(ticks, 5); // the event loop was served while the lookup hung
    // Addresses need no lookup at all.
    EXPECT_EQ(rt::tcp_connect("127.0.0.1", 1, 300, nullptr, nullptr), rt::TCP_ERR_CONNECTION_REFUSED);
}

} // namespace
