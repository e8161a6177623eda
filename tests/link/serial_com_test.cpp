// exchange_frame, receive_frame, test_buttons and the transports
// against a scripted peer over TCP and over a pseudo-terminal.
#include "link/serial_com.h"

#include "resources/panel_handles.h"
#include "resources/userif.h"
#include "runtime/runtime.h"
#include "runtime/serial_port.h"
#include "runtime/tcp_client.h"
#include "tests/link/link_peer.h"
#include "tests/link/thread_peer.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace linktest;

namespace {

// Selects the link each parameterised LinkTest runs over: a local TCP connection to TcpPeer, or a
// pseudo-terminal whose slave the link opens as its serial device.
enum class Transport { Tcp, Pty };

// Fills n words with base, base+1, and so on, so copied replies are easy to check:
// counting_words(3) gives 0x0100, 0x0101, 0x0102, and a word's index can be read back as value
// minus base.
std::vector<uint16_t> counting_words(int n, uint16_t base = 0x0100) {
    std::vector<uint16_t> w(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) w[static_cast<std::size_t>(i)] = static_cast<uint16_t>(base + i);
    return w;
}

// Counts calls to connection_changed_hook; the fixtures reset it to 0 before each test.
int g_hook_calls = 0;
// -99 marks "hook never called", so a test that expects protocol_error 0 can tell a real call from
// no call.
int g_hook_protocol_error = -99;
// Installed as connection_changed_hook; keeps only the latest protocol_error, so tests check the
// count and the last value together.
void record_hook(Connect&, int protocol_error) {
    ++g_hook_calls;
    g_hook_protocol_error = protocol_error;
}

// Handles as start-up would set them.
void set_panel_handles() {
    // Distinct non-zero values, so test_buttons can tell the panels apart when it maps a queued
    // event to a result.
    mpanel = 101;
    tab2 = 102;
    tab3 = 103;
    tab5 = 105;
    tab7 = 107;
    tab9 = 109;
}

// Each test runs twice, once over TCP and once over a pseudo-terminal; SetUp opens the link to a
// fresh peer, and every scripted Action is used up by one request.
class LinkTest : public ::testing::TestWithParam<Transport> {
  protected:
    // The init_rs232(connect, 0, 0, -1) call closes every connection first, so no link or hook
    // state from an earlier test leaks in.
    void SetUp() override {
        set_panel_handles();
        init_rs232(connect, 0, 0, -1);
        rt::clear_user_events();
        exch_active = 0;
        g_hook_calls = 0;
        g_hook_protocol_error = -99;
        connection_changed_hook = record_hook;
        // init_tcp returns 1 on success; status_text is printed on failure to show why the connect
        // was refused.
        if (GetParam() == Transport::Tcp) {
            auto p = std::make_unique<TcpPeer>();
            ASSERT_GT(p->port(), 0);
            ASSERT_EQ(init_tcp(connect, p->port(), "127.0.0.1", 1), 1) << connect.status_text;
            peer = std::move(p);
        } else {
            auto p = std::make_unique<PtyPeer>();
            ASSERT_FALSE(p->device().empty());
            // The slave's path goes into connect.device before init_rs232, which then opens that
            // path; baud index 4 gives 115200, as the LinkBaud table shows.
            std::snprintf(connect.device, sizeof connect.device, "%s", p->device().c_str());
            ASSERT_EQ(init_rs232(connect, 1, 4, 1), 1) << connect.status_text;
            peer = std::move(p);
        }
    }
    // The link is closed before the peer is destroyed, and system events are processed last, so
    // anything queued by the close is handled before the next test starts.
    void TearDown() override {
        init_rs232(connect, 0, 0, -1);
        connection_changed_hook = nullptr;
        rt::clear_user_events();
        peer.reset();
        rt::process_system_events();
    }

    // Adapts a vector to exchange_frame's pointer-and-count form; an empty request is passed as
    // nullptr with count 0. capacity defaults to REPLY_CAPACITY_UNKNOWN, which the reply_max 0
    // tests show is refused when a reply buffer is given.
    int exchange(int order, int value, const std::vector<uint16_t>& request, uint16_t* reply, int reply_max,
                 int* count, int capacity = REPLY_CAPACITY_UNKNOWN) {
        return exchange_frame(connect, order, value, request.empty() ? nullptr : request.data(),
                              static_cast<int>(request.size()), reply, reply_max, count, capacity);
    }

    // Owns the scripted peer; tests push Actions onto peer->script and read whole request frames
    // back from peer->requests.
    std::unique_ptr<Peer> peer;
};

// A request with no payload is 8 bytes on the wire: 0x55, the order, the value low byte first
// (0xFC, 0x00), a length of 0 in two bytes, then two more bytes.
TEST_P(LinkTest, LiveFrameOf36Words) {
    const auto words = counting_words(36);
    peer->script.push_back(reply(make_frame(8, 0x00FC, words)));
    uint16_t buf[36] = {};
    int count = -1;
    EXPECT_EQ(exchange(8, 0x00FC, {}, buf, 36, &count), 0);
    EXPECT_EQ(count, 36);
    EXPECT_EQ(std::vector<uint16_t>(buf, buf + 36), words);
    ASSERT_EQ(peer->requests.size(), 1u);
    EXPECT_EQ(peer->requests[0], (Bytes{0x55, 0x08, 0xFC, 0x00, 0x00, 0x00, 0xAA, 0xF1}));
    // data_in keeps the reply's header after the call, so order and value can be read back from
    // it.
    EXPECT_EQ(frame_order(data_in), 8);
    EXPECT_EQ(frame_value(data_in), 0x00FC);
    EXPECT_EQ(exch_active, 0);
    // data_out holds bytes 0..6 and the payload; the header CRC only went on the wire.
    EXPECT_EQ(0, std::memcmp(data_out, peer->requests[0].data(), 7));
}

// Snapshot of the link's state taken from inside the deferred callback; the -1 starting values
// show whether the callback ever ran.
struct DeferredWorkSeen {
    int runs = 0;
    int exch_active = -1;
    int order_out = -1;
};
// Runs as deferred work; it records exch_active and the order already in data_out, which shows
// when in the transaction it was called.
void note_deferred_work(void* seen) {
    auto* s = static_cast<DeferredWorkSeen*>(seen);
    ++s->runs;
    s->exch_active = exch_active;
    s->order_out = frame_order(data_out);
}

// One deferred job can be pending at a time: registering a second runs the first at once, and the
// second waits until the next request has actually been written.
TEST_P(LinkTest, DeferredWorkRunsOnceWhileTheNextRequestIsOut) {
    peer->script.push_back(reply(make_frame(8, 0x00FC, counting_words(36))));
    peer->script.push_back(reply(make_frame(104, 1)));
    uint16_t buf[36];
    int count = 0;
    DeferredWorkSeen first, second;
    defer_until_request_out(note_deferred_work, &first);
    defer_until_request_out(note_deferred_work, &second); // runs the pending one first
    EXPECT_EQ(first.runs, 1);
    EXPECT_EQ(second.runs, 0);
    EXPECT_EQ(exchange(8, 0x00FC, {}, buf, 36, &count), 0);
    EXPECT_EQ(second.runs, 1);
    EXPECT_EQ(second.exch_active, 1) << "runs inside the transaction";
    EXPECT_EQ(second.order_out, 8) << "after the new request was built and written";
    // A second exchange must not run the same deferred job again.
    EXPECT_EQ(exchange(104, 1, {}, nullptr, 0, nullptr), 0);
    EXPECT_EQ(second.runs, 1) << "runs once";
}

// Value 0x1300 appears as 0x00, 0x13, the length field as 2 bytes (0x02, 0x00), and the single
// payload word 0x0100 as 0x00, 0x01, low byte first.
TEST_P(LinkTest, RequestPayloadGoesOutLittleEndian) {
    peer->script.push_back(reply(make_frame(184, 0x1300, counting_words(256))));
    uint16_t buf[256];
    int count = 0;
    EXPECT_EQ(exchange(184, 0x1300, {0x0100}, buf, 256, &count), 0);
    ASSERT_EQ(peer->requests.size(), 1u);
    EXPECT_EQ(peer->requests[0], (Bytes{0x55, 0xB8, 0x00, 0x13, 0x02, 0x00, 0x57, 0x07, 0x00, 0x01}));
    EXPECT_EQ(count, 256);
}

// 256 words are the largest request allowed: 8 header bytes plus 512 payload bytes give the 520
// checked below.
TEST_P(LinkTest, FullSizeRequestOf256Words) {
    peer->script.push_back(reply(make_frame(182, 0x1300)));
    EXPECT_EQ(exchange(182, 0x1300, counting_words(256), nullptr, 0, nullptr), 0);
    ASSERT_EQ(peer->requests.size(), 1u);
    EXPECT_EQ(peer->requests[0].size(), 520u);
}

// A reply of 30 words when 36 were asked for still copies the 30 words and sets count, but the
// call returns LINK_FRAME_SIZE (-13); buf[30] staying 0 shows nothing is copied past the reply.
TEST_P(LinkTest, ShortReplyCopiesWordsAndGivesMinus13) {
    const auto words = counting_words(30);
    peer->script.push_back(reply(make_frame(8, 0, words)));
    uint16_t buf[36] = {};
    int count = -1;
    EXPECT_EQ(exchange(8, 0x00FC, {}, buf, 36, &count), LINK_FRAME_SIZE);
    EXPECT_EQ(count, 30);
    EXPECT_EQ(std::vector<uint16_t>(buf, buf + 30), words);
    EXPECT_EQ(buf[30], 0);
}

// A longer reply is not an error: 40 words arrive, only reply_max (36) are copied, and buf[36]
// stays 0.
TEST_P(LinkTest, LongerReplyIsLimitedToReplyMax) {
    peer->script.push_back(reply(make_frame(2, 0, counting_words(40))));
    uint16_t buf[41] = {};
    int count = -1;
    EXPECT_EQ(exchange(2, 0, {}, buf, 36, &count), 0);
    EXPECT_EQ(count, 36);
    EXPECT_EQ(buf[36], 0); // nothing past reply_max
}

// reply_max 0 means "take what the reply holds", bounded by capacity: 100 words fit into a
// capacity of 128.
TEST_P(LinkTest, ReplyMaxZeroCopiesEveryWordWithinTheCapacity) {
    const auto words = counting_words(100);
    peer->script.push_back(reply(make_frame(7, 0, words)));
    uint16_t buf[128] = {};
    int count = -1;
    EXPECT_EQ(exchange(7, 0, {}, buf, 0, &count, 128), 0);
    EXPECT_EQ(count, 100);
    EXPECT_EQ(std::vector<uint16_t>(buf, buf + 100), words);
}

// 36 words into a capacity of 10: the first 10 are copied (buf[9] is 0x0109), count is 10, the
// result is LINK_FRAME_TOO_LONG, and the 0xEEEE guard words past the capacity stay untouched.
TEST_P(LinkTest, ReplyMaxZeroNeverWritesPastTheCapacity) {
    peer->script.push_back(reply(make_frame(7, 0, counting_words(36))));
    uint16_t buf[12];
    std::fill(std::begin(buf), std::end(buf), 0xEEEE);
    int count = -1;
    EXPECT_EQ(exchange(7, 0, {}, buf, 0, &count, 10), LINK_FRAME_TOO_LONG);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(buf[9], 0x0100 + 9);
    EXPECT_EQ(buf[10], 0xEEEE);
    EXPECT_EQ(buf[11], 0xEEEE);
}

// reply_max 0 with a buffer but no capacity is refused before anything is sent; count keeps its
// -1.
TEST_P(LinkTest, ReplyMaxZeroWithoutCapacityIsRefusedAndSendsNothing) {
    uint16_t buf[128];
    int count = -1;
    EXPECT_EQ(exchange(7, 0, {}, buf, 0, &count), LINK_CALL_ERROR);
    EXPECT_EQ(count, -1);
    // Gives any written bytes 50 ms to reach the peer before checking that nothing arrived.
    rt::wait_for_events(0.05);
    EXPECT_TRUE(peer->requests.empty());
    // Without a buffer nothing is copied, so no capacity is needed.
    peer->script.push_back(reply(make_frame(4, 0, counting_words(3))));
    // A null buffer with reply_max 0 is accepted; count comes back 0 although the reply carries 3
    // words.
    EXPECT_EQ(exchange(4, 0, {}, nullptr, 0, &count), 0);
    EXPECT_EQ(count, 0);
}

// A 300-word payload is 600 bytes; the call returns LINK_FRAME_TOO_LONG without touching count.
// The reply's value 0x4242 differs from the requested 0, so finding it in data_in shows the reply
// header was stored.
TEST_P(LinkTest, ReplyLongerThanDataInIsRefused) {
    peer->script.push_back(reply(make_frame(194, 0x4242, counting_words(300))));
    uint16_t buf[256];
    int count = -1;
    EXPECT_EQ(exchange(194, 0, {}, buf, 256, &count), LINK_FRAME_TOO_LONG);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(frame_value(data_in), 0x4242); // header kept, nothing overflowed
}

// A reply with order 0 gives LINK_UNKNOWN_ORDER whatever order was sent.
TEST_P(LinkTest, OrderZeroReplyIsUnknownOrder) {
    peer->script.push_back(reply(make_frame(0, 0)));
    EXPECT_EQ(exchange(77, 0, {}, nullptr, 0, nullptr), LINK_UNKNOWN_ORDER);
}

// The reply's order need not match the request's: 9 answers 5 and the call succeeds.
TEST_P(LinkTest, AnyNonZeroReplyOrderIsAccepted) {
    peer->script.push_back(reply(make_frame(9, 0)));
    EXPECT_EQ(exchange(5, 0, {}, nullptr, 0, nullptr), 0);
}

// A frame that came in before the request (an autosend frame still on its way) is not
// taken for the reply: the serial port flushes its input, the TCP link drops what waits.
TEST_P(LinkTest, FrameFromBeforeTheRequestIsNotTakenForTheReply) {
    // Runs the event loop for 0.1 s so the TCP peer can accept its one client before anything is
    // pushed.
    const double until = rt::timer_seconds() + 0.1; // the peer takes the connection
    while (rt::timer_seconds() < until) rt::wait_for_events(until - rt::timer_seconds());
    peer->push_bytes(make_frame(8, 0, counting_words(36)));
    // The frame waits in the system's buffer: nothing dispatches events meanwhile, as while
    // the run loop shows a frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The real reply differs from the stale one in order (2 against 8) and length (228 against 36
    // words), so taking the stale frame would fail the count and order checks.
    const auto words = counting_words(228, 0x2000);
    peer->script.push_back(reply(make_frame(2, 0, words)));
    uint16_t buf[228] = {};
    int count = -1;
    EXPECT_EQ(exchange(2, 0, {}, buf, 228, &count), 0);
    EXPECT_EQ(count, 228);
    EXPECT_EQ(frame_order(data_in), 2);
    EXPECT_EQ(buf[227], words[227]);
}

// With order 8, the reply's value picks the result: 2 gives LINK_VIDEO_B, 1 LINK_VIDEO_A, 3
// LINK_VIDEO_AB, and 4 gives 0.
TEST_P(LinkTest, Order8Value2GivesVideoCode4) {
    peer->script.push_back(reply(make_frame(8, 2, counting_words(36))));
    uint16_t buf[36];
    int count = 0;
    EXPECT_EQ(exchange(8, 3, {}, buf, 36, &count), LINK_VIDEO_B);
    peer->script.push_back(reply(make_frame(8, 1)));
    EXPECT_EQ(exchange(8, 3, {}, nullptr, 0, nullptr), LINK_VIDEO_A);
    peer->script.push_back(reply(make_frame(8, 3)));
    EXPECT_EQ(exchange(8, 3, {}, nullptr, 0, nullptr), LINK_VIDEO_AB);
    peer->script.push_back(reply(make_frame(8, 4)));
    EXPECT_EQ(exchange(8, 3, {}, nullptr, 0, nullptr), 0);
}

// The noise holds 0x55 bytes followed by partial headers; the parser must drop them and still find
// the real frame, which arrives in pieces 5 ms apart.
TEST_P(LinkTest, NoiseAndSplitReplyAreAssembled) {
    Bytes stream = {0x00, 0x55, 0x55, 0x08, 0xFC, 0x55, 0x01, 0x02, 0x03, 0x55};
    const Bytes frame = make_frame(8, 0x00FC, counting_words(36));
    stream.insert(stream.end(), frame.begin(), frame.end());
    peer->script.push_back(split(stream, 7, 5));
    uint16_t buf[36];
    int count = 0;
    EXPECT_EQ(exchange(8, 0x00FC, {}, buf, 36, &count), 0);
    EXPECT_EQ(count, 36);
    EXPECT_EQ(buf[35], 0x0100 + 35);
}

// Junk with many 0x55 bytes in it, none of them starting a valid header.
Bytes junk(std::size_t n) {
    // Seeded with a fixed value, so every run produces the same junk.
    Bytes b(n);
    uint32_t x = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        // A linear congruential step; about one byte in three is set to 0x55, the rest come from
        // the state's middle bits.
        x = x * 1103515245u + 12345u;
        b[i] = (x >> 16) % 3 == 0 ? 0x55 : static_cast<uint8_t>(x >> 8);
    }
    // Any 0x55 whose eight bytes pass the CRC check is turned into 0x54, so no window scanned here
    // is accepted as a header; the loop stops 8 bytes before the end.
    for (std::size_t p = 0; p + 8 <= n; ++p)
        if (b[p] == 0x55 && crc8_update_stream(CRC8_INIT, b.data() + p, 8) == 0) b[p] = 0x54;
    return b;
}

// Each case pushes one script entry and runs one exchange, so script and requests stay in step
// across the loop.
TEST_P(LinkTest, JunkOfAnyLengthBeforeAReplyIsSkipped) {
    // More junk arrives at once than the receive buffer holds: the bytes behind it wait
    // until the parser has made room, none is lost.
    struct Case {
        // Number of junk bytes sent ahead of the frame in the same reply.
        std::size_t junk;
        int order, words;
    };
    // The last case, 1024 - 8, places the real header at byte 1016 of the stream.
    for (const Case c :
         {Case{600, 184, 256}, Case{1100, 7, 14}, Case{5000, 8, 36}, Case{1024 - 8, 184, 256}}) {
        SCOPED_TRACE(c.junk);
        Bytes stream = junk(c.junk);
        const auto words = counting_words(c.words);
        const Bytes frame = make_frame(static_cast<uint8_t>(c.order), 0, words);
        stream.insert(stream.end(), frame.begin(), frame.end());
        peer->script.push_back(reply(stream));
        std::vector<uint16_t> buf(256);
        int count = 0;
        // reply_max equals the frame's word count, so a complete reply returns 0 with count equal
        // to c.words.
        EXPECT_EQ(exchange(c.order, 0, {}, buf.data(), c.words, &count), 0);
        EXPECT_EQ(count, c.words);
        EXPECT_EQ(buf[static_cast<std::size_t>(c.words - 1)], words.back());
    }
}

// A positive reply_max with no buffer is refused before the request is written, and exch_active is
// left at 0.
TEST_P(LinkTest, ReplyMaxWithoutABufferIsACallError) {
    int count = 0;
    EXPECT_EQ(exchange(8, 0x00FC, {}, nullptr, 36, &count), LINK_CALL_ERROR);
    EXPECT_TRUE(peer->requests.empty());
    EXPECT_EQ(exch_active, 0);
}

// The first frame's header CRC byte (index 7) is flipped; it carries words from 0x7000, so buf[0]
// being 0x0100 proves the second frame was the one taken.
TEST_P(LinkTest, BadHeaderCrcIsSkippedAndTheNextFrameTaken) {
    Bytes bad = make_frame(8, 0x00FC, counting_words(36, 0x7000));
    bad[7] ^= 0x5A;
    Bytes stream = bad;
    const Bytes good = make_frame(8, 0x00FC, counting_words(36));
    stream.insert(stream.end(), good.begin(), good.end());
    peer->script.push_back(reply(stream));
    uint16_t buf[36];
    int count = 0;
    EXPECT_EQ(exchange(8, 0x00FC, {}, buf, 36, &count), 0);
    EXPECT_EQ(buf[0], 0x0100);
}

// Byte 30 lies in the payload, after the 8-byte header, so the header passes and the payload CRC
// fails; count stays -1.
TEST_P(LinkTest, BadPayloadCrcGivesMinus5) {
    Bytes frame = make_frame(8, 0x00FC, counting_words(36));
    frame[30] ^= 0x01;
    peer->script.push_back(reply(frame));
    uint16_t buf[36];
    int count = -1;
    EXPECT_EQ(exchange(8, 0x00FC, {}, buf, 36, &count), LINK_CRC_ERROR);
    EXPECT_EQ(count, -1);
    // A CRC error leaves the link connected, unlike the transmit errors tested in LinkRecord.
    EXPECT_EQ(connect.connected, 1); // only transmit errors change the connection
}

// Bytes 4 and 5 carry the length low byte first: 0x03FA is 1018, two more than the 1016 allowed,
// so the header is refused at once.
TEST_P(LinkTest, HeaderAnnouncingMoreThan1016BytesGivesMinus1000) {
    Bytes h = {0x55, 0x08, 0x00, 0x00, 0xFA, 0x03, 0xAA}; // length 1018
    h.push_back(crc8_update_stream(CRC8_INIT, h.data(), 7));
    peer->script.push_back(reply(h));
    EXPECT_EQ(exchange(8, 0, {}, nullptr, 0, nullptr), LINK_HEADER_TOO_LONG);
}

// The peer stays silent, so the call returns after the receive window: at least 1.95 s, with 30 s
// as a loose upper bound for slow machines.
TEST_P(LinkTest, SilenceTimesOutAfterTheReceiveWindow) {
    peer->script.push_back(silence());
    const double start = rt::timer_seconds();
    EXPECT_EQ(exchange(8, 0, {}, nullptr, 0, nullptr), LINK_RECEIVE_TIMEOUT);
    const double took = rt::timer_seconds() - start;
    EXPECT_GE(took, 1.95);
    EXPECT_LT(took, 30.0);
    EXPECT_EQ(exch_active, 0);
}

// User plus system CPU time of the whole process, in seconds, read with getrusage.
double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST_P(LinkTest, WaitingDoesNotSpin) {
    // A busy loop would burn about the whole 2 s window; a blocked wait almost nothing.
    peer->script.push_back(silence());
    const double cpu = cpu_seconds();
    EXPECT_EQ(exchange(8, 0, {}, nullptr, 0, nullptr), LINK_RECEIVE_TIMEOUT);
    // Less than 1 s of CPU over a 2 s timeout shows the wait blocks instead of polling in a busy
    // loop.
    EXPECT_LT(cpu_seconds() - cpu, 1.0);
}

// 0x03F8 is exactly 1016, so the header is accepted and the link waits for a payload that never
// comes, ending in a receive timeout.
TEST_P(LinkTest, HeaderOf1016BytesIsWaitedFor) {
    Bytes h = {0x55, 0x08, 0x00, 0x00, 0xF8, 0x03, 0xAA}; // length 1016
    h.push_back(crc8_update_stream(CRC8_INIT, h.data(), 7));
    peer->script.push_back(reply(h));
    EXPECT_EQ(exchange(8, 0, {}, nullptr, 0, nullptr), LINK_RECEIVE_TIMEOUT);
}

TEST_P(LinkTest, PeerClosingMidFrameTimesOutWithoutSpinning) {
    // Half a reply, then the peer goes (TCP: closes the connection; pty: the master closes,
    // and the descriptor stays readable with nothing to read).
    const Bytes frame = make_frame(8, 0x00FC, counting_words(36));
    // Only the first 30 bytes of the frame are sent, in pieces 50 ms apart, then the peer drops
    // the link.
    Action a = split(Bytes(frame.begin(), frame.begin() + 30), 15, 50);
    a.close_after = true;
    peer->script.push_back(a);
    const double cpu = cpu_seconds();
    EXPECT_EQ(exchange(8, 0x00FC, {}, nullptr, 0, nullptr), LINK_RECEIVE_TIMEOUT);
    EXPECT_LT(cpu_seconds() - cpu, 1.0);
}

TEST_P(LinkTest, StopPressedDuringTheTransactionIsReturnedWithDataIn) {
    // Both event kinds on the stop button must stop the transaction.
    for (int event : {static_cast<int>(rt::EVT_PROGRAMMER), static_cast<int>(rt::EVT_COMMIT)}) {
        // on_request posts the stop while the link is waiting; the reply still arrives in pieces
        // 20 ms apart and is received whole.
        Action a = split(make_frame(8, 0x00FC, counting_words(36)), 40, 20);
        a.on_request = [event] { rt::post_user_event(mpanel, CBTN_STOP, event); };
        peer->script.push_back(a);
        uint16_t buf[36] = {};
        int count = 0;
        // data_in is cleared first, so finding order 8 and value 0x00FC afterwards shows this
        // reply filled it.
        std::memset(data_in, 0, sizeof data_in);
        // The result is LINK_STOP, yet count is 36: the press is reported after the reply has been
        // read.
        EXPECT_EQ(exchange(8, 0x00FC, {}, buf, 36, &count), LINK_STOP) << "event " << event;
        EXPECT_EQ(count, 36);
        EXPECT_EQ(frame_order(data_in), 8);
        EXPECT_EQ(frame_value(data_in), 0x00FC);
    }
}

// Two presses arrive during one transaction: the first (send) becomes the result, and the second
// (stop) stays queued for test_buttons, which then finds the queue empty.
TEST_P(LinkTest, TwoPressesLatchOneAndLeaveTheOtherQueued) {
    Action a = split(make_frame(8, 0x00FC, counting_words(36)), 40, 20);
    a.on_request = [] {
        rt::post_user_event(mpanel, CBTN_SEND, rt::EVT_COMMIT);
        rt::post_user_event(mpanel, CBTN_STOP, rt::EVT_COMMIT);
    };
    peer->script.push_back(a);
    EXPECT_EQ(exchange(8, 0x00FC, {}, nullptr, 0, nullptr), LINK_REQ_SEND);
    int p = 0, c = 0, e = 0;
    EXPECT_EQ(test_buttons(&p, &c, &e), LINK_STOP);
    EXPECT_EQ(p, mpanel);
    EXPECT_EQ(c, CBTN_STOP);
    EXPECT_EQ(e, rt::EVT_COMMIT);
    EXPECT_EQ(test_buttons(&p, &c, &e), 0);
}

// The stop press was taken during the wait, but the timeout wins and the press is not left in the
// queue; test_buttons accepts null out-pointers.
TEST_P(LinkTest, LatchedRequestIsDroppedWithTheTimeOut) {
    Action a = silence();
    a.on_request = [] { rt::post_user_event(mpanel, CBTN_STOP, rt::EVT_COMMIT); };
    peer->script.push_back(a);
    EXPECT_EQ(exchange(8, 0, {}, nullptr, 0, nullptr), LINK_RECEIVE_TIMEOUT);
    EXPECT_EQ(test_buttons(nullptr, nullptr, nullptr), 0);
}

// A timer calls exchange_frame while the outer call is still waiting; the peer stays silent on the
// request, and the reply is pushed by hand at 300 ms, after the nested attempt.
TEST_P(LinkTest, SecondCallWhileOneWaitsGetsBusy) {
    int nested = 99;
    QTimer::singleShot(
        100, [&nested] { nested = exchange_frame(connect, 5, 0, nullptr, 0, nullptr, 0, nullptr); });
    Action a = silence();
    peer->script.push_back(a);
    // The reply comes late: the nested call runs inside the wait first.
    QTimer::singleShot(300, [this] { peer->push_bytes(make_frame(8, 0)); });
    EXPECT_EQ(exchange(8, 0, {}, nullptr, 0, nullptr), 0);
    EXPECT_EQ(nested, LINK_BUSY);
    // Only the outer request reached the peer, so the busy call wrote nothing.
    EXPECT_EQ(peer->requests.size(), 1u); // the nested call sent nothing
}

// Each call is refused before sending: 257 words, a count of 3 with no data, reply_max 257, and
// reply_max -1.
TEST_P(LinkTest, RequestOf257WordsIsRefusedAndSendsNothing) {
    const auto words = counting_words(257);
    EXPECT_EQ(exchange(1, 0, words, nullptr, 0, nullptr), LINK_CALL_ERROR);
    EXPECT_EQ(exchange_frame(connect, 1, 0, nullptr, 3, nullptr, 0, nullptr), LINK_CALL_ERROR);
    EXPECT_EQ(exchange_frame(connect, 1, 0, nullptr, 0, nullptr, 257, nullptr), LINK_CALL_ERROR);
    EXPECT_EQ(exchange_frame(connect, 1, 0, nullptr, 0, nullptr, -1, nullptr), LINK_CALL_ERROR);
    rt::wait_for_events(0.05);
    EXPECT_TRUE(peer->requests.empty());
    EXPECT_EQ(exch_active, 0);
}

// The tick callback captures nothing, so it reaches the local counter through a static pointer set
// just before.
TEST_P(LinkTest, ReceiveFrameTakesAnAutosendFrame) {
    int ticks = 0;
    static int* tick_counter;
    tick_counter = &ticks;
    // The frame arrives at 400 ms while ticks are requested every 0.1 s, so at least one tick runs
    // before it.
    QTimer::singleShot(400, [this] { peer->push_bytes(make_frame(8, 0, counting_words(36))); });
    uint16_t buf[36];
    int count = 0;
    EXPECT_EQ(receive_frame(
                  connect, [] { ++*tick_counter; }, 0.1, buf, 36, &count),
              LINK_AUTOSEND);
    EXPECT_EQ(count, 36);
    EXPECT_GE(ticks, 1);
    EXPECT_EQ(exch_active, 0);
}

TEST_P(LinkTest, ReceiveFrameStopsOnAStopPress) {
    // A commit on the stop-recording button ends receive_frame with LINK_STOP.
    QTimer::singleShot(100, [] { rt::post_user_event(tab5, CMDB_STOPREC, rt::EVT_COMMIT); });
    EXPECT_EQ(receive_frame(connect, nullptr, 0, nullptr, 0, nullptr), LINK_STOP);
}

TEST_P(LinkTest, ReceiveFrameDiscardsSendAndGetButReturnsOtherRequests) {
    // The get press at 50 ms is discarded and the wait goes on until the frame at 200 ms, which is
    // returned as LINK_AUTOSEND.
    QTimer::singleShot(50, [] { rt::post_user_event(mpanel, CBTN_GET, rt::EVT_COMMIT); });
    QTimer::singleShot(200, [this] { peer->push_bytes(make_frame(8, 0)); });
    EXPECT_EQ(receive_frame(connect, nullptr, 0, nullptr, 0, nullptr), LINK_AUTOSEND);
    // A manual-record press is not discarded: receive_frame returns LINK_REQ_MANUALREC before the
    // frame is taken.
    QTimer::singleShot(50, [] { rt::post_user_event(tab5, CMDB_MANUALREC, rt::EVT_COMMIT); });
    QTimer::singleShot(200, [this] { peer->push_bytes(make_frame(8, 0)); });
    EXPECT_EQ(receive_frame(connect, nullptr, 0, nullptr, 0, nullptr), LINK_REQ_MANUALREC);
}

TEST_P(LinkTest, ReceiveFrameWantsOrder8) {
    // An autosend frame with order 9 is refused as LINK_UNKNOWN_ORDER.
    QTimer::singleShot(50, [this] { peer->push_bytes(make_frame(9, 0)); });
    EXPECT_EQ(receive_frame(connect, nullptr, 0, nullptr, 0, nullptr), LINK_UNKNOWN_ORDER);
}

TEST_P(LinkTest, ReceiveFrameShortReplyGivesMinus13) {
    // 20 words against a reply_max of 36 gives LINK_FRAME_SIZE, with count still set to 20.
    QTimer::singleShot(50, [this] { peer->push_bytes(make_frame(8, 0, counting_words(20))); });
    uint16_t buf[36];
    int count = 0;
    EXPECT_EQ(receive_frame(connect, nullptr, 0, buf, 36, &count), LINK_FRAME_SIZE);
    EXPECT_EQ(count, 20);
}

// Names the two instances Tcp and Pty in the test output.
INSTANTIATE_TEST_SUITE_P(Transports, LinkTest, ::testing::Values(Transport::Tcp, Transport::Pty),
                         [](const auto& info) { return info.param == Transport::Tcp ? "Tcp" : "Pty"; });

// ---- transmit errors and the connection record ----------------------------------------------

class LinkRecord : public ::testing::Test {
  protected:
    // Starts without any open link and with the hook recording, so each test builds the connection
    // record it needs by hand.
    void SetUp() override {
        set_panel_handles();
        init_rs232(connect, 0, 0, -1);
        exch_active = 0;
        g_hook_calls = 0;
        connection_changed_hook = record_hook;
    }
    // Closes whatever the test opened and processes events so pending closes finish before the
    // next test.
    void TearDown() override {
        init_rs232(connect, 0, 0, -1);
        connection_changed_hook = nullptr;
        rt::process_system_events();
    }
};

// Checks the guards in their order: no connection, then a transaction already active (which stays
// set at 1 after the busy call), then a mode other than 0 (serial) or 1 (TCP).
TEST_F(LinkRecord, EarlyReturns) {
    EXPECT_EQ(exchange_frame(connect, 8, 0, nullptr, 0, nullptr, 0, nullptr), LINK_NO_CONNECTION);
    connect.connected = 1;
    exch_active = 1;
    EXPECT_EQ(exchange_frame(connect, 8, 0, nullptr, 0, nullptr, 0, nullptr), LINK_BUSY);
    EXPECT_EQ(receive_frame(connect, nullptr, 0, nullptr, 0, nullptr), LINK_BUSY);
    EXPECT_EQ(exch_active, 1);
    exch_active = 0;
    connect.mode = 2;
    EXPECT_EQ(exchange_frame(connect, 8, 0, nullptr, 0, nullptr, 0, nullptr), LINK_CALL_ERROR);
    EXPECT_EQ(exch_active, 0);
    EXPECT_EQ(g_hook_calls, 0);
    // Work deferred to the next request does not stay behind when none goes out.
    DeferredWorkSeen seen;
    // Deferred work still runs once when the request is refused, so it is not carried over to a
    // later transaction.
    defer_until_request_out(note_deferred_work, &seen);
    EXPECT_EQ(exchange_frame(connect, 8, 0, nullptr, 0, nullptr, 0, nullptr), LINK_CALL_ERROR);
    EXPECT_EQ(seen.runs, 1);
}

TEST_F(LinkRecord, SerialTransmitErrorNamesTheOldPortAndLosesTheLink) {
    // A link record that claims COM5 while the port is not open: the write fails.
    connect.connected = 1;
    connect.mode = 0;
    connect.port_open = 1;
    connect.com_port = 5;
    connect.baud_rate = 115200;
    connect.sensor_number = 7;
    std::snprintf(connect.ident_text, sizeof connect.ident_text, "R-OPT-MOD7 V4.05");
    EXPECT_EQ(exchange_frame(connect, 8, 0, nullptr, 0, nullptr, 0, nullptr), LINK_SEND_ERROR);
    // After the failure the record falls back: COM1 at 19200 baud, sensor 0, empty ident,
    // disconnected, with port_open left at 1; the hook runs once with protocol_error 0.
    EXPECT_STREQ(connect.status_text, "PORT: COM5 IS NOT OPEN");
    EXPECT_EQ(connect.connected, 0);
    EXPECT_EQ(connect.port_open, 1);
    EXPECT_EQ(connect.com_port, 1);
    EXPECT_EQ(connect.baud_rate, 19200);
    EXPECT_EQ(connect.sensor_number, 0);
    EXPECT_STREQ(connect.ident_text, "");
    EXPECT_EQ(g_hook_calls, 1);
    EXPECT_EQ(g_hook_protocol_error, 0);
    EXPECT_EQ(exch_active, 0);
    // With connected now 0, the next call stops at the first guard.
    EXPECT_EQ(exchange_frame(connect, 8, 0, nullptr, 0, nullptr, 0, nullptr), LINK_NO_CONNECTION);
}

TEST_F(LinkRecord, SerialTransmitErrorNamesTheDevicePath) {
    PtyPeer peer;
    std::snprintf(connect.device, sizeof connect.device, "%s", peer.device().c_str());
    ASSERT_EQ(init_rs232(connect, 1, 4, 1), 1);
    // Closes COM 1 behind the link's back; the record still believes the port is open.
    rt::close_com(1); // the port goes away under the link
    EXPECT_EQ(exchange_frame(connect, 8, 0, nullptr, 0, nullptr, 0, nullptr), LINK_SEND_ERROR);
    EXPECT_EQ(std::string(connect.status_text), "PORT: " + peer.device() + " IS NOT OPEN");
    // The error text names the device path, and connect.device is cleared afterwards.
    EXPECT_STREQ(connect.device, "");
}

TEST_F(LinkRecord, SerialWriteToAVanishedDeviceReportsNoPort) {
    // An unplugged adapter answers writes with ENODEV, ENXIO or EIO; a pseudo-terminal
    // whose other side went away with EIO.
    PtyPeer peer;
    std::snprintf(connect.device, sizeof connect.device, "%s", peer.device().c_str());
    ASSERT_EQ(init_rs232(connect, 1, 4, 1), 1);
    // Closing the master makes writes to the slave fail, which the link reports with the "NO
    // SERIAL PORT FOUND ON" text.
    peer.close_link();
    EXPECT_EQ(exchange_frame(connect, 8, 0x00FC, nullptr, 0, nullptr, 0, nullptr), LINK_SEND_ERROR);
    EXPECT_EQ(std::string(connect.status_text), "NO SERIAL PORT FOUND ON: " + peer.device());
    EXPECT_EQ(connect.connected, 0);
}

TEST_F(LinkRecord, TcpTransmitErrorAfterTheServerLeft) {
    auto peer = std::make_unique<TcpPeer>();
    ASSERT_EQ(init_tcp(connect, peer->port(), "127.0.0.1", 1), 1);
    connect.sensor_number = 3;
    // Gives the server 0.1 s to accept before it closes the connection.
    rt::wait_for_events(0.1); // the server accepts
    peer->close_link();
    peer.reset();
    // Let the client see the close.
    for (int i = 0; i < 50 && rt::tcp_is_connected(connect.tcp_handle); ++i) rt::wait_for_events(0.02);
    EXPECT_EQ(exchange_frame(connect, 8, 0, nullptr, 0, nullptr, 0, nullptr), LINK_SEND_ERROR);
    EXPECT_STREQ(connect.status_text, "Connection closed by the server");
    EXPECT_EQ(connect.connected, 0);
    // A TCP send error clears connected and the sensor number but leaves mode 1 and port_open 1.
    EXPECT_EQ(connect.port_open, 1);
    EXPECT_EQ(connect.mode, 1);
    EXPECT_EQ(connect.sensor_number, 0);
    EXPECT_EQ(g_hook_calls, 1);
}

TEST_F(LinkRecord, SerialOpenTexts) {
    PtyPeer peer;
    std::snprintf(connect.device, sizeof connect.device, "%s", peer.device().c_str());
    // Baud index 8 gives 750000, the last entry of the LinkBaud table.
    EXPECT_EQ(init_rs232(connect, 1, 8, 1), 1);
    EXPECT_EQ(std::string(connect.status_text),
              "RIVEV CONNECTED TO " + peer.device() + "\nb:750000 d:8 s:1 p:none");
    EXPECT_EQ(connect.baud_rate, 750000);
    EXPECT_EQ(connect.mode, 0);
    EXPECT_EQ(connect.port_open, 1);
    EXPECT_EQ(connect.com_port, 1);

    // Out of range: nothing in the record changes.
    EXPECT_EQ(init_rs232(connect, 256, 4, 1), 1);
    EXPECT_EQ(init_rs232(connect, 3, 9, 1), 1);
    EXPECT_EQ(connect.baud_rate, 750000);

    // With no device path the port number alone names the port; 0 is invalid, returns 0, and
    // resets the record to COM1 at 19200.
    connect.device[0] = '\0';
    EXPECT_EQ(init_rs232(connect, 0, 4, 1), 0);
    EXPECT_STREQ(connect.status_text, "INVALID NUMBER: COM0");
    EXPECT_EQ(connect.com_port, 1);
    EXPECT_EQ(connect.baud_rate, 19200);

    EXPECT_EQ(init_rs232(connect, 200, 4, 1), 0); // /dev/ttyS199 does not exist
    EXPECT_STREQ(connect.status_text, "NO SERIAL PORT ON: COM200");
    EXPECT_EQ(connect.connected, 0);
    EXPECT_EQ(connect.port_open, 0);

    // A path that does not exist is refused with the path in the text, and connect.device is
    // cleared.
    std::snprintf(connect.device, sizeof connect.device, "/dev/rivev-no-such-port");
    EXPECT_EQ(init_rs232(connect, 1, 4, 1), 0);
    EXPECT_STREQ(connect.status_text, "NO SERIAL PORT ON: /dev/rivev-no-such-port");
    EXPECT_STREQ(connect.device, "");

    // Both -1 and 0 as the last argument close everything with the same text.
    EXPECT_EQ(init_rs232(connect, 0, 0, -1), 0);
    EXPECT_STREQ(connect.status_text, "ALL CONNECTIONS CLOSED");
    EXPECT_EQ(init_rs232(connect, 0, 0, 0), 0);
    EXPECT_STREQ(connect.status_text, "ALL CONNECTIONS CLOSED");
}

TEST_F(LinkRecord, PermissionDeniedNamesTheDialoutGroup) {
    // Opening a device as another user needs root to switch users first.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to open a device as another user";
    PtyPeer peer; // its slave is root's, mode 0620 group tty: "nobody" may not open it
    // Mode 0600 leaves the slave readable and writable by its owner only.
    ASSERT_EQ(::chmod(peer.device().c_str(), 0600), 0);
    std::snprintf(connect.device, sizeof connect.device, "%s", peer.device().c_str());
    // The child drops to uid and gid 65534 and tries the open; _exit skips the exit handlers the
    // child inherited, and its exit code carries the result to the parent.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        const int rc = init_rs232(connect, 1, 4, 1);
        const std::string text = connect.status_text;
        // The text must begin with the permission message naming the device and mention the
        // dialout group somewhere.
        const bool ok = rc == 0 && text.find("NO PERMISSION TO OPEN " + peer.device()) == 0 &&
                        text.find("dialout") != std::string::npos;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: could not drop privileges; 1: wrong result or text";
}

TEST_F(LinkRecord, SerialOpenClosesATcpConversationFirst) {
    TcpPeer tcp;
    ASSERT_EQ(init_tcp(connect, tcp.port(), "127.0.0.1", 1), 1);
    // Keeps the TCP handle so the test can check it after the serial open.
    const unsigned handle = connect.tcp_handle;
    EXPECT_EQ(std::string(connect.status_text),
              "RIVEV CONNECTED TO SERVER\n\"127.0.0.1\"\nvia PORT:" + std::to_string(tcp.port()));
    PtyPeer pty;
    std::snprintf(connect.device, sizeof connect.device, "%s", pty.device().c_str());
    // Port 3 with baud index 4 (115200); the TCP connection must be closed by the serial open.
    EXPECT_EQ(init_rs232(connect, 3, 4, 1), 1);
    EXPECT_FALSE(rt::tcp_is_connected(handle));
    EXPECT_EQ(connect.com_port, 3);
    EXPECT_EQ(connect.baud_rate, 115200);
    EXPECT_EQ(std::string(connect.status_text),
              "RIVEV CONNECTED TO " + pty.device() + "\nb:115200 d:8 s:1 p:none");
    // With a device path set, port_label reports the path rather than a COM name.
    EXPECT_EQ(port_label(connect), pty.device());
}

TEST_F(LinkRecord, FailedTcpConnect) {
    int port = 0;
    {
        // The peer takes a free port and releases it when the scope ends, so the connect below
        // finds nothing listening.
        TcpPeer closed; // take a free port, then free it again
        port = closed.port();
    }
    EXPECT_EQ(init_tcp(connect, port, "127.0.0.1", 1), 0);
    // A failed connect keeps mode 1 but resets tcp_port to 1, clears host and marks the link
    // closed.
    EXPECT_STREQ(connect.status_text, "COULD NOT CONNECT TO SERVER");
    EXPECT_EQ(connect.mode, 1);
    EXPECT_EQ(connect.tcp_port, 1);
    EXPECT_STREQ(connect.host, "");
    EXPECT_EQ(connect.port_open, 0);
    EXPECT_EQ(connect.connected, 0);
}

// Maps each result code to its long message and short text; codes without an entry (0, -8, -1000)
// give empty strings for both.
TEST(LinkResults, MessagesAndShortTexts) {
    struct Row {
        int code;
        const char* message;
        const char* short_text;
    };
    const Row rows[] = {
        {1, "Transmit busy.", "TRANSMIT BUSY"},
        {-1, "Function call error.", "FUNCTION CALL ERROR"},
        {-2, "Error while sending.", "ERROR WHILE SENDING"},
        {-3, "Timeout while sending.", "TIMEOUT WHILE SENDING"},
        {-4, "Timeout while receiving.", "TIMEOUT WHILE RECEIVING"},
        {-5, "CRC8 error on received frame.", "CRC8 ERROR ON FRAME"},
        {-6, "Stopped by user.", "STOPPED BY USER"},
        {-7, "Wrong baudrate.", "WRONG BAUDRATE"},
        {-13, "Not enough bytes in received frame.", "FRAME SIZE ERROR"},
        {-15, "Unknown order number.", "UNKNOWN ORDER NUMBER"},
        {-17, "No connection established with control unit.", "NO CONNECTION"},
        {-19, "Received frame too long.", "FRAME TOO LONG"},
        {0, "", ""},
        {-8, "", ""},
        {-1000, "", ""},
    };
    for (const Row& r : rows) {
        EXPECT_STREQ(link_result_message(r.code), r.message) << r.code;
        EXPECT_STREQ(link_result_short_text(r.code), r.short_text) << r.code;
    }
}

// Baud index 0 to 8 map to the rates below, with 750000 last and out of ascending order; anything
// outside gives -1.
TEST(LinkBaud, IndexTable) {
    const int rates[] = {9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600, 750000};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(baud_rate_of_index(i), rates[i]);
    EXPECT_EQ(baud_rate_of_index(9), -1);
    EXPECT_EQ(baud_rate_of_index(-1), -1);
}

// ---- test_buttons ----------------------------------------------------------------------------------

struct ButtonCase {
    // A pointer to the handle variable rather than its value, since the handles are only set by
    // set_panel_handles at run time.
    int* panel;
    int control;
    int event;
    // The value test_buttons should return for this event.
    int expected;
};

// ---- a misbehaving unit on its own thread ----------------------------------------------------
// The scripted peer above runs in the program's own event loop, so it cannot show a wait
// that stops serving that loop. This one writes from a thread: a reply trickling in byte
// by byte, or junk without end.

// The longest gap between two ticks of a 2 ms timer, and their number: how well the event
// queue was served.
struct QueueWatch {
    // A 2 ms precise timer ticks only while the event loop is being served, so its tick count and
    // longest gap measure how well a wait kept dispatching events.
    QueueWatch() {
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const double now = rt::timer_seconds();
            // The first tick only sets last, since there is no earlier tick to measure a gap from.
            if (last > 0) longest = std::max(longest, now - last);
            last = now;
            ++ticks;
        });
        timer.start(2);
    }
    QTimer timer;
    double last = 0, longest = 0;
    int ticks = 0;
};

// Uses LinkRecord's set-up: no open link, hook recording.
class MisbehavingUnit : public LinkRecord {};

TEST_F(MisbehavingUnit, TheEventQueueIsServedWhileAReplyTricklesIn) {
    ThreadPeer peer;
    ASSERT_EQ(init_tcp(connect, peer.port(), "127.0.0.1", 1), 1);
    // The thread reads one request, then sends the 8-byte header and 72-byte payload one byte per
    // millisecond.
    peer.run([](ThreadPeer& p) {
        if (!p.read_request()) return;
        const Bytes frame = make_frame(8, 0x00FC, counting_words(36));
        // A byte every millisecond: faster than the link's short wait gives up.
        for (uint8_t b : frame) {
            if (!p.send_bytes(&b, 1)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // Starts measuring only once the transaction is about to run.
    QueueWatch watch;
    uint16_t buf[36];
    int count = 0;
    // Arguments follow exchange_frame's order: connect, order, value, request, request count,
    // reply, reply_max, count.
    EXPECT_EQ(exchange_frame(connect, 8, 0x00FC, nullptr, 0, buf, 36, &count), 0);
    EXPECT_EQ(count, 36);
    // About 80 ms of trickle: a queue served every 5 ms or so ticks several times.
    EXPECT_GE(watch.ticks, 3);
}

TEST_F(MisbehavingUnit, AFloodNeitherStarvesTheEventQueueNorCostsACoreWhileNobodyWaits) {
    ThreadPeer peer;
    ASSERT_EQ(init_tcp(connect, peer.port(), "127.0.0.1", 1), 1);
    // Sends until a write fails, which ends the thread once the connection goes.
    peer.run([](ThreadPeer& p) {
        // Junk without end (no 0x55 in it, so no header can form across two blocks).
        Bytes noise = junk(4096);
        // junk() puts 0x55 in about one byte in three; replacing every 0x55 with 0x56 leaves no
        // byte that can start a header.
        for (uint8_t& b : noise)
            if (b == 0x55) b = 0x56;
        while (p.send_bytes(noise.data(), noise.size())) {
        }
    });
    // Nobody waits for the unit: its bytes wake no one.
    const double cpu = thread_cpu_seconds();
    const double start = rt::timer_seconds();
    while (rt::timer_seconds() - start < 0.5) rt::wait_for_events(0.5);
    EXPECT_LT(thread_cpu_seconds() - cpu, 0.25);
    // A transaction in the flood: the event queue is served all through its window.
    {
        QueueWatch watch;
        // No frame can form in the flood, so the transaction ends in LINK_RECEIVE_TIMEOUT.
        EXPECT_EQ(exchange_frame(connect, 8, 0x00FC, nullptr, 0, nullptr, 0, nullptr), LINK_RECEIVE_TIMEOUT);
        // At least 20 ticks over the 2 s window shows the event queue kept being served during the
        // flood.
        EXPECT_GE(watch.ticks, 20); // about one every 5 ms over 2 s, 20 at the least
    }
    // A receive timeout, like the CRC error, leaves the link connected.
    EXPECT_EQ(connect.connected, 1);
}

// Each case posts one event and reads it back; test_buttons reports panel, control and event even
// when its result is 0, for example a left click on the stop button.
TEST(TestButtons, MapsTheQueuedEvent) {
    set_panel_handles();
    rt::clear_user_events();
    const int commit = rt::EVT_COMMIT, prog = rt::EVT_PROGRAMMER, click = rt::EVT_LEFT_CLICK;
    // The same control ID gives different results on different panels: CMDB_RESET gives -18 on
    // tab2 and tab3 but 0 on tab7.
    const ButtonCase cases[] = {
        {&mpanel, CBTN_STOP, commit, -6},
        {&mpanel, CBTN_STOP, prog, -6},
        {&mpanel, CBTN_VIDEO, commit, -6},
        {&mpanel, CBTN_GO, prog, -6},
        {&mpanel, CBTN_SEND, commit, -8},
        {&mpanel, CBTN_GET, prog, -9},
        {&mpanel, CBTN_STOP, click, 0},
        {&tab5, CMDB_STARTREC, commit, -11},
        {&tab5, CMDB_MANUALREC, commit, -10},
        {&tab5, CMDB_STOPREC, commit, -12},
        {&tab5, CMDB_STOPREC, prog, 0},
        {&tab7, CMDB_NORM_NOW, commit, -16},
        {&tab2, CMDB_RESET, commit, -18},
        {&tab3, CMDB_RESET, commit, -18},
        {&tab9, CMDB_CLEAR_LINFILE_A, commit, -6},
        {&tab9, CMDB_CLEAR_LINFILE_B, commit, -6},
        {&tab9, CMDB_LOAD_LINFILE_A, commit, -6},
        {&tab9, CMDB_LOAD_LINFILE_B, commit, -6},
        {&tab9, CMDB_SEND_LIN, commit, -6},
        {&tab9, CMDB_CHECK_LIN, commit, -6},
        {&tab9, CMDB_REFRESH_LIN, commit, -6},
        {&tab7, CMDB_RESET, commit, 0},
        {&mpanel, CMDB_NORM_NOW, commit, 0},
    };
    for (const ButtonCase& c : cases) {
        rt::post_user_event(*c.panel, c.control, c.event);
        int p = 0, ctl = 0, e = 0;
        EXPECT_EQ(test_buttons(&p, &ctl, &e), c.expected) << "panel " << *c.panel << " control " << c.control;
        EXPECT_EQ(p, *c.panel);
        EXPECT_EQ(ctl, c.control);
        EXPECT_EQ(e, c.event);
    }
    // With the queue empty the result is 0 and the panel out-value is set to 0.
    int p = 1, ctl = 1, e = 1;
    EXPECT_EQ(test_buttons(&p, &ctl, &e), 0);
    EXPECT_EQ(p, 0);
}

} // namespace
