// Video mode against the simulated unit: the record reading sequence with its exact
// order-9 values and closing frame, its texts, what faulty records leave behind, and the
// video loop's reactions (channels Off and Once, a record-ready notice for a hidden trace,
// the recorder's requests).
#include "display/video_loop.h"

#include "display/graph_ctrl.h"
#include "display/osci1_ctrl.h"
#include "link/serial_com.h"
#include "resources/panel_handles.h"
#include "resources/status_line.h"
#include "resources/userif.h"
#include "runtime/runtime.h"
#include "tests/display/live_panels.h"
#include "tests/display/run_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <functional>
#include <regex>
#include <string>

namespace {

// The tests read the unit's actual port back from unit.port(). The hidden-trace test relies on the
// 40 ms record time. change runs last, so it can override any of these settings.
sim::SimConfig unit_config(const std::function<void(sim::SimConfig&)>& change = {}) {
    sim::SimConfig cfg;
    cfg.transport = sim::Transport::Tcp;
    cfg.tcp_port = 0;
    cfg.record_ms = 40;
    if (change) change(cfg);
    return cfg;
}

// The requests the program sent, as "order:value" separated by blanks (all of them carry
// no data: 8 bytes each).
std::string requests(const std::vector<uint8_t>& sent) {
    // Each request frame is 8 bytes: byte 1 is the order and bytes 2 and 3 a little-endian value,
    // so bytes 8, 84, 0 read "8:84". A trailing piece shorter than 8 bytes is left out.
    std::string out;
    for (std::size_t at = 0; at + 8 <= sent.size(); at += 8) {
        if (!out.empty()) out += ' ';
        out += std::to_string(sent[at + 1]) + ":" + std::to_string(sent[at + 2] | (sent[at + 3] << 8));
    }
    return out;
}

// Sets a control and sends the commit event, as a user's change would, so the program's callback
// sees the new value.
void operate(int panel, int control, double value) {
    rt::set_value(panel, control, value);
    rt::dispatch_event(panel, control, rt::EVT_COMMIT);
}

class VideoMode : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }

    // Every test starts with the link closed, no queued events, the three main buttons undimmed
    // and no plots. Both records are filled with SENTINEL so untouched() can tell whether a read
    // wrote them. Both channel modes are set to -1, which BothChannelsOffEndsAtOnce treats as Off.
    void SetUp() override {
        load_live_panels();
        reset_live_display();
        init_rs232(connect, 0, 0, -1);
        rt::clear_user_events();
        run = 0;
        for (int b : {CBTN_GO, CBTN_STOP, CBTN_VIDEO}) rt::set_dimmed(mpanel, b, false);
        rt::set_text(graph1, TEXT_STATUSLINE, "");
        for (int g : {OSCILLOGPH_A, OSCILLOGPH_B}) rt::delete_plot(graph1, g, -1);
        rt::delete_plot(osci1, OSCILLOGPH, -1);
        osci1_gphA[0] = osci1_gphB[0] = 0;
        osci_vis = 0;
        std::fill(std::begin(video_dataA), std::end(video_dataA), SENTINEL);
        std::fill(std::begin(video_dataB), std::end(video_dataB), SENTINEL);
        set_modes(-1, -1);
    }
    // Closing the link and draining events keeps one test's leftovers from reaching the next.
    void TearDown() override {
        init_rs232(connect, 0, 0, -1);
        rt::clear_user_events();
        rt::process_system_events();
    }
    void connect_to(int port) {
        ASSERT_EQ(init_tcp(connect, port, "127.0.0.1", 1), 1) << connect.status_text;
    }
    static void set_modes(int a, int b) {
        rt::set_value(tab6, RING_ONCEA, a);
        rt::set_value(tab6, RING_ONCEB, b);
    }
    static bool untouched(const uint16_t* record) {
        return std::all_of(record, record + RECORD_SAMPLES, [](uint16_t w) { return w == SENTINEL; });
    }
    static void video_mode() { press(mpanel, CBTN_VIDEO); }

    static constexpr uint16_t SENTINEL = 0x0ABC;
};

// With 4 blocks, channel A is read with order 9 values 2, 6, 4 and 0 and closed with 8:84; channel
// B uses each value plus one and closes with 8:168. The text gains one dot per request, so 4
// blocks plus the closing frame give "A....." before " Done. ".
TEST_F(VideoMode, EachBlockCountReadsItsBlocksInOrderAndClosesWithTheChannelsFrame) {
    SimulatedUnit unit(unit_config());
    ASSERT_TRUE(unit.ok());
    TcpTap tap(unit.port());
    ASSERT_GT(tap.port(), 0);
    connect_to(tap.port());
    const struct {
        int channel, blocks;
        const char* sent;
        const char* text;
    } cases[] = {
        {0, 4, "9:2 9:6 9:4 9:0 8:84", "A..... Done. "},
        {1, 4, "9:3 9:7 9:5 9:1 8:168", "B..... Done. "},
        {0, 2, "9:10 9:8 8:84", "A... Done. "},
        {1, 2, "9:11 9:9 8:168", "B... Done. "},
        {0, 1, "9:8 8:84", "A.. Done. "},
        {1, 1, "9:9 8:168", "B.. Done. "},
    };
    std::string expected_sent;
    for (const auto& c : cases) {
        char text[STATUS_TEXT_SIZE];
        std::snprintf(text, sizeof text, "%s", c.channel == 0 ? "A" : "B");
        uint16_t* dest = c.channel == 0 ? video_dataA : video_dataB;
        std::fill(dest, dest + RECORD_SAMPLES, SENTINEL);
        EXPECT_EQ(videodata_exchange(graph1, TEXT_STATUSLINE, c.channel, c.blocks, text, &rawdata, dest,
                                     RECORD_SAMPLES),
                  0);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(status_text(), c.text);
        EXPECT_FALSE(untouched(dest)) << c.channel << " " << c.blocks;
        // The simulated record carries its pulse after the trigger, its inputs toggle.
        const auto [lo, hi] = std::minmax_element(
            dest, dest + RECORD_SAMPLES, [](uint16_t a, uint16_t b) { return (a & 0xFFF) < (b & 0xFFF); });
        // Only the low 12 bits are compared; a spread above 1000 there shows that the pulse of the
        // simulated record arrived.
        EXPECT_GT((*hi & 0xFFF) - (*lo & 0xFFF), 1000);
        expected_sent += (expected_sent.empty() ? "" : " ") + std::string(c.sent);
    }
    // The tap saw exactly the sequences of the cases in order, with no other request between them.
    EXPECT_EQ(requests(tap.sent()), expected_sent);

    char text[STATUS_TEXT_SIZE] = "";
    // With panel 0, no raw buffer and a block count of 3, the call fails with -1 before sending
    // anything.
    EXPECT_EQ(videodata_exchange(0, 0, 0, 3, text, nullptr, video_dataA, RECORD_SAMPLES), -1);
    EXPECT_STREQ(text, "Function call error.");
    EXPECT_EQ(requests(tap.sent()), expected_sent); // nothing sent
}

// Each fault gets a fresh unit. Whatever the outcome, including the "position" fault that still
// reports success, video_dataA keeps its sentinel fill.
TEST_F(VideoMode, AFaultyRecordKeepsThePreviousOne) {
    const struct {
        const char* fault;
        int code;
        const char* text;
    } cases[] = {
        {"short", -13, "Insufficient number of bytes."},
        {"position", 0, "A.. Done. "}, // a write position outside the record: not taken
        {"silent", -4, "Timeout while receiving."},
    };
    for (const auto& c : cases) {
        SimulatedUnit unit(unit_config([&](sim::SimConfig& cfg) { cfg.record_fault = c.fault; }));
        ASSERT_TRUE(unit.ok());
        connect_to(unit.port());
        char text[STATUS_TEXT_SIZE] = "A";
        EXPECT_EQ(videodata_exchange(0, 0, 0, 1, text, &rawdata, video_dataA, RECORD_SAMPLES), c.code)
            << c.fault;
        EXPECT_STREQ(text, c.text) << c.fault;
        EXPECT_TRUE(untouched(video_dataA)) << c.fault;
        // Closes the link before the next case's unit replaces this one.
        init_rs232(connect, 0, 0, -1);
    }
}

// With both channels Off, video mode sends no request, shows the two oscillograph graphs instead
// of the strip chart and leaves the video button undimmed.
TEST_F(VideoMode, BothChannelsOffEndsAtOnce) {
    SimulatedUnit unit(unit_config());
    ASSERT_TRUE(unit.ok());
    TcpTap tap(unit.port());
    connect_to(tap.port());
    video_mode();
    EXPECT_EQ(status_text(), "Data aquisiton stopped.");
    EXPECT_EQ(requests(tap.sent()), "");
    EXPECT_TRUE(rt::is_visible(graph1, OSCILLOGPH_A));
    EXPECT_TRUE(rt::is_visible(graph1, OSCILLOGPH_B));
    EXPECT_FALSE(rt::is_visible(graph1, STRIPCHART));
    EXPECT_FALSE(rt::is_dimmed(mpanel, CBTN_VIDEO));
}

TEST_F(VideoMode, OnceReadsOneRecordThenTheLoopEnds) {
    SimulatedUnit unit(unit_config());
    ASSERT_TRUE(unit.ok());
    TcpTap tap(unit.port());
    connect_to(tap.port());
    set_modes(1, -1);
    // An x scale of 512 makes the record two blocks, read as 9:10 then 9:8.
    operate(graph1, RING_POPUP_XSCALE, 512); // two blocks
    rt::dispatch_event(graph1, CMDB_ACVIDEO, rt::EVT_COMMIT);
    // Its condition never holds, so this driver only reports, through timed_out, a loop that did
    // not end by itself.
    Driver watchdog(10.0);
    watchdog.when([] { return false; }, [] {}).start();
    video_mode();
    EXPECT_FALSE(watchdog.timed_out());
    EXPECT_EQ(status_text(), "Data aquisiton stopped.");
    const std::string sent = requests(tap.sent());
    // One or more 8:3 polls come before the record is ready, then the two block reads and A's
    // closing frame; further polls after that are allowed.
    EXPECT_TRUE(std::regex_match(sent, std::regex("(8:3 )+9:10 9:8 8:84( 8:3)*"))) << sent;
    EXPECT_FALSE(untouched(video_dataA));
    EXPECT_TRUE(untouched(video_dataB));
    EXPECT_GE(rt::plot_count(graph1, OSCILLOGPH_A), 1);
    EXPECT_EQ(rt::plot_count(graph1, OSCILLOGPH_B), 0);
    EXPECT_EQ(rt::plot_count(osci1, OSCILLOGPH), osci1_gphA[0]);
    EXPECT_EQ(rt::get_value(tab6, RING_ONCEA), 1); // only the loop's copy changed
    EXPECT_FALSE(rt::is_dimmed(mpanel, CBTN_GO));
    rt::dispatch_event(osci1, 0, rt::EVT_CLOSE);
}

TEST_F(VideoMode, ANoticeForAHiddenTraceReadsNothing) {
    SimulatedUnit unit(unit_config());
    ASSERT_TRUE(unit.ok());
    TcpTap tap(unit.port());
    connect_to(tap.port());
    set_modes(0, -1);
    // Unchecking CHKB_VALA hides trace A, so the record-ready notice for A must not lead to any
    // block read.
    operate(graph1, CHKB_VALA, 0);
    const uint64_t before = frames_shown();
    const double until = rt::timer_seconds() + 0.2;
    // Stop is pressed only after at least 10 frames and 0.2 s, well past the 40 ms at which the
    // record is ready, so many polls have seen the notice.
    Driver driver;
    // The record is ready after 40 ms and stays announced; polls go on, no block is read.
    driver
        .when([&] { return frames_shown() >= before + 10 && rt::timer_seconds() > until; },
              [] { press(mpanel, CBTN_STOP); })
        .start();
    video_mode();
    EXPECT_FALSE(driver.timed_out());
    EXPECT_EQ(status_text(), "Stopped.");
    const std::string sent = requests(tap.sent());
    EXPECT_EQ(sent.find("9:"), std::string::npos) << sent;
    EXPECT_TRUE(untouched(video_dataA));
}

TEST_F(VideoMode, AutoKeepsReadingBothChannelsUntilARecorderRequest) {
    SimulatedUnit unit(unit_config());
    ASSERT_TRUE(unit.ok());
    TcpTap tap(unit.port());
    connect_to(tap.port());
    set_modes(0, 0);
    Driver driver;
    // The manual-record button is pressed once B's closing frame has been followed by two polls,
    // so the loop has gone round again after reading B.
    driver
        .when([&] { return requests(tap.sent()).find("8:168 8:3 8:3") != std::string::npos; },
              [] { press(tab5, CMDB_MANUALREC); })
        .start();
    video_mode();
    EXPECT_FALSE(driver.timed_out());
    // The recorder's request ends the loop and leaves this message rather than "Stopped.".
    EXPECT_EQ(status_text(), "Not allowed in VIDEO mode.");
    const std::string sent = requests(tap.sent());
    // With the x scale left as set up, each record is read as the one-block sequence, for A and
    // for B.
    EXPECT_NE(sent.find("9:8 8:84"), std::string::npos) << sent;
    EXPECT_NE(sent.find("9:9 8:168"), std::string::npos) << sent;
    EXPECT_FALSE(untouched(video_dataA));
    EXPECT_FALSE(untouched(video_dataB));
    EXPECT_FALSE(rt::is_dimmed(mpanel, CBTN_VIDEO));
}

} // namespace
