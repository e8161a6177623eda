// Run mode end to end against the simulated unit: frames on the numerics and the history,
// the rate text, stop requests, the norm and reset requests with their exact frames, and
// how the loop ends on each fault of the unit.
#include "shell/run_control.h"

#include "link/serial_com.h"
#include "parameters/para_record.h"
#include "resources/panel_handles.h"
#include "resources/userif.h"
#include "runtime/runtime.h"
#include "tests/display/live_panels.h"
#include "tests/display/run_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <functional>
#include <regex>
#include <vector>

namespace {

using Bytes = std::array<uint8_t, 8>;
constexpr Bytes LIVE_POLL = {0x55, 0x08, 0xFC, 0x00, 0x00, 0x00, 0xAA, 0xF1};
constexpr Bytes NORM_ORDER = {0x55, 0x1C, 0x00, 0x00, 0x00, 0x00, 0xAA, 0xF1};
constexpr Bytes RESET_ORDER = {0x55, 0x1D, 0x03, 0x00, 0x00, 0x00, 0xAA, 0x88};

sim::SimConfig unit_config(const std::function<void(sim::SimConfig&)>& faults = {}) {
    sim::SimConfig cfg;
    cfg.transport = sim::Transport::Tcp;
    cfg.tcp_port = 0;
    if (faults) faults(cfg);
    return cfg;
}

class RunMode : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }

    void SetUp() override {
        load_live_panels();
        reset_live_display();
        init_rs232(connect, 0, 0, -1);
        rt::clear_user_events();
        run = 0;
        // The connection panel undims the run buttons once a unit is connected.
        for (int b : {CBTN_GO, CBTN_STOP, CBTN_VIDEO}) rt::set_dimmed(mpanel, b, false);
        rt::set_text(graph1, TEXT_STATUSLINE, "");
    }
    void TearDown() override {
        init_rs232(connect, 0, 0, -1);
        rt::clear_user_events();
        rt::process_system_events();
    }

    void connect_to(int port) {
        ASSERT_EQ(init_tcp(connect, port, "127.0.0.1", 1), 1) << connect.status_text;
    }

    // Buttons and readouts as a loop leaves them; without a link RUN and VIDEO stay dimmed.
    void expect_idle_after_error() {
        const bool dimmed = connect.connected < 1;
        EXPECT_EQ(rt::is_dimmed(mpanel, CBTN_GO), dimmed);
        EXPECT_EQ(rt::is_dimmed(mpanel, CBTN_VIDEO), dimmed);
        EXPECT_EQ(rt::get_color(mpanel, CBTN_GO, rt::Attr::Color), rt::rgb(224, 224, 224));
        EXPECT_EQ(rt::get_color(mpanel, CBTN_VIDEO, rt::Attr::Color), rt::rgb(224, 224, 224));
        EXPECT_EQ(rt::get_value(graph1, NUMR_STATUSLINE), 0.0);
        EXPECT_EQ(rt::get_value(graph1, NUMR_STATUSLEFT), 100.0);
        EXPECT_EQ(run, 0);
        EXPECT_EQ(exch_active, 0);
    }

    // The numerics and the newest row of the history show the same frame.
    void expect_numerics_match_history() {
        const double* newest = stc_data[STC_ROWS - 1];
        EXPECT_EQ(rt::get_value(graph1, NUMR_RAWA), newest[STC_RAW]);
        EXPECT_EQ(rt::get_value(graph1, NUMR_VALA), newest[STC_VALUE]);
        EXPECT_EQ(rt::get_value(graph1, NUMR_MAXB), newest[STC_CHANNEL_COLS + STC_MAX]);
        EXPECT_EQ(rt::get_value(graph1, NUMR_RESULTB), newest[STC_CHANNEL_COLS + STC_RESULT]);
    }

    // A fault leaves the last frame received as the one shown: the failed transaction
    // brought nothing into rawdata or the history.
    void expect_last_frame_shown() {
        double row[STC_COLS];
        stc_build_row(rawdata, para_pc, row);
        for (int col = 0; col < STC_COLS; ++col)
            EXPECT_EQ(stc_data[STC_ROWS - 1][col], row[col]) << "column " << col;
        EXPECT_EQ(rt::get_value(graph1, NUMR_RAWA), rawdata.chan[0].raw);
        EXPECT_EQ(rt::get_value(graph1, NUMR_SMOOTHB), rawdata.chan[1].smooth);
        EXPECT_EQ(rt::get_value(graph1, NUMS_ANALOGOUT), rawdata.analog_out);
    }
};

TEST_F(RunMode, PollsShowsEveryFrameReportsTheRateAndStops) {
    SimulatedUnit unit(unit_config());
    ASSERT_TRUE(unit.ok());
    connect_to(unit.port());
    const uint64_t before = frames_shown();
    bool running_look = false;
    std::string rate_text;
    Driver driver;
    driver
        .when([&] { return frames_shown() >= before + 5; },
              [&] {
                  running_look =
                      rt::is_dimmed(mpanel, CBTN_GO) && rt::is_dimmed(mpanel, CBTN_VIDEO) &&
                      rt::get_color(mpanel, CBTN_GO, rt::Attr::Color) == rt::rgb(255, 0, 0) &&
                      rt::get_color(mpanel, CBTN_VIDEO, rt::Attr::Color) == rt::rgb(224, 224, 224) &&
                      status_text() == "Reading 0 frames per second.";
              })
        .when([] { return status_text() != "Reading 0 frames per second."; },
              [&] {
                  rate_text = status_text();
                  press(mpanel, CBTN_STOP);
              })
        .start();
    run_mode();
    EXPECT_FALSE(driver.timed_out());
    EXPECT_TRUE(running_look);
    EXPECT_TRUE(
        std::regex_match(rate_text, std::regex(R"(Reading [1-9][0-9]*\.[0-9]{6} frames per second\.)")))
        << rate_text;
    EXPECT_EQ(status_text(), "Stopped.");
    expect_idle_after_error();
    expect_numerics_match_history();
    EXPECT_TRUE(rt::is_visible(graph1, STRIPCHART));
}

TEST_F(RunMode, NormAndResetRequestsSendTheirOrdersAndTheLoopGoesOn) {
    SimulatedUnit unit(unit_config());
    ASSERT_TRUE(unit.ok());
    TcpTap tap(unit.port());
    ASSERT_GT(tap.port(), 0);
    connect_to(tap.port());
    uint64_t mark = frames_shown();
    std::string after_norm, after_reset;
    Driver driver;
    driver.when([&] { return frames_shown() >= mark + 3; }, [&] { press(tab7, CMDB_NORM_NOW); })
        .when([&] { return status_text().rfind("Ordering unit to acquire", 0) == 0; },
              [&] { mark = frames_shown(); })
        // The request's text stays until the next rate window closes.
        .when([&] { return frames_shown() >= mark + 3; },
              [&] {
                  after_norm = status_text();
                  press(tab3, CMDB_RESET);
              })
        .when([&] { return status_text().rfind("Ordering unit to reset", 0) == 0; },
              [&] { mark = frames_shown(); })
        .when([&] { return frames_shown() >= mark + 3; },
              [&] {
                  after_reset = status_text();
                  press(mpanel, CBTN_STOP);
              })
        .start();
    run_mode();
    EXPECT_FALSE(driver.timed_out());
    EXPECT_EQ(after_norm, "Ordering unit to acquire norm factor ... Done. ");
    EXPECT_EQ(after_reset, "Ordering unit to reset channels A and B ... Done. ");

    const std::vector<uint8_t> sent = tap.sent();
    ASSERT_EQ(sent.size() % 8, 0u);
    std::vector<char> kinds; // L live poll, N norm, R reset
    for (std::size_t at = 0; at < sent.size(); at += 8) {
        Bytes b;
        std::copy_n(sent.begin() + static_cast<long>(at), 8, b.begin());
        kinds.push_back(b == LIVE_POLL ? 'L' : b == NORM_ORDER ? 'N' : b == RESET_ORDER ? 'R' : '?');
    }
    const std::string order(kinds.begin(), kinds.end());
    EXPECT_EQ(order.find('?'), std::string::npos) << order;
    EXPECT_TRUE(std::regex_match(order, std::regex("L{4,}NL{3,}RL{3,}"))) << order;
}

TEST_F(RunMode, FaultsOfTheUnitEndTheLoopWithTheirMessage) {
    struct Case {
        const char* name;
        std::function<void(sim::SimConfig&)> faults;
        const char* message;
        int frames; // shown before the fault
    };
    const Case cases[] = {
        {"no answer", [](sim::SimConfig& c) { c.drop_every = 4; }, "Timeout while receiving.", 3},
        {"bad crc", [](sim::SimConfig& c) { c.bad_crc_every = 4; }, "CRC8 error on received frame.", 3},
        {"order 0", [](sim::SimConfig& c) { c.unknown_order = 8; }, "Unknown order number.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // A history from an earlier run: a fault must not disturb it.
        for (int row = 0; row < STC_ROWS; ++row) stc_data[row][STC_RAW] = 1000 + row;
        SimulatedUnit unit(unit_config(c.faults));
        ASSERT_TRUE(unit.ok());
        connect_to(unit.port());
        const uint64_t before = frames_shown();
        Driver watchdog;
        watchdog.when([] { return false; }, [] {}).start();
        run_mode();
        EXPECT_FALSE(watchdog.timed_out());
        EXPECT_EQ(status_text(), c.message);
        EXPECT_EQ(frames_shown() - before, static_cast<uint64_t>(c.frames));
        expect_idle_after_error();
        for (int row = 0; row < STC_ROWS - c.frames; ++row)
            EXPECT_EQ(stc_data[row][STC_RAW], 1000 + row + c.frames) << "row " << row;
        if (c.frames > 0) expect_last_frame_shown();
        TearDown();
    }
}

TEST_F(RunMode, ADroppedConnectionEndsTheLoop) {
    SimulatedUnit unit(unit_config([](sim::SimConfig& c) { c.close_after = 4; }));
    ASSERT_TRUE(unit.ok());
    connect_to(unit.port());
    const uint64_t before = frames_shown();
    Driver watchdog;
    watchdog.when([] { return false; }, [] {}).start();
    run_mode();
    EXPECT_FALSE(watchdog.timed_out());
    EXPECT_EQ(frames_shown() - before, 4u);
    // Whether the write already fails or the reply never comes depends on when the
    // system reports the closed connection.
    EXPECT_TRUE(status_text() == "Error while sending." || status_text() == "Timeout while receiving.")
        << status_text();
    expect_idle_after_error();
    expect_last_frame_shown();
}

TEST_F(RunMode, NoiseAndRepliesInPiecesKeepTheLoopRunning) {
    struct Case {
        const char* name;
        std::function<void(sim::SimConfig&)> faults;
    };
    const Case cases[] = {
        {"noise", [](sim::SimConfig& c) { c.noise = true; }},
        {"pieces", [](sim::SimConfig& c) { c.split = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SimulatedUnit unit(unit_config(c.faults));
        ASSERT_TRUE(unit.ok());
        connect_to(unit.port());
        const uint64_t before = frames_shown();
        Driver driver;
        driver.when([&] { return frames_shown() >= before + 30; }, [] { press(mpanel, CBTN_STOP); }).start();
        run_mode();
        EXPECT_FALSE(driver.timed_out());
        EXPECT_EQ(status_text(), "Stopped.");
        expect_numerics_match_history();
        TearDown();
    }
}

TEST_F(RunMode, GoOrVideoPressedDuringTheLoopStopsIt) {
    for (int button : {CBTN_GO, CBTN_VIDEO}) {
        SCOPED_TRACE(button);
        SetUp();
        SimulatedUnit unit(unit_config());
        ASSERT_TRUE(unit.ok());
        connect_to(unit.port());
        const uint64_t before = frames_shown();
        uint64_t at_press = 0;
        Driver driver;
        driver
            .when([&] { return frames_shown() >= before + 3; },
                  [&] {
                      at_press = frames_shown();
                      press(mpanel, button);
                  })
            .start();
        run_mode();
        EXPECT_FALSE(driver.timed_out());
        EXPECT_EQ(status_text(), "Stopped.");
        // The press ends the transaction in progress: that frame is not shown.
        EXPECT_EQ(frames_shown(), at_press);
        expect_idle_after_error();
        TearDown();
    }
}

TEST_F(RunMode, AKeyOnStopEndsTheLoopOnlyWhenItOperatesTheButton) {
    // Clicking RUN leaves the focus on STOP: the keys that only move the focus on must not
    // stop anything, and a key that operates the button ends the loop exactly as a click.
    const int tab = 0x01000001, right = 0x01000014;
    for (int key : {rt::KEY_SPACE, rt::KEY_RETURN, rt::KEY_VIRTUAL}) {
        SCOPED_TRACE(key);
        SetUp();
        SimulatedUnit unit(unit_config());
        ASSERT_TRUE(unit.ok());
        connect_to(unit.port());
        const uint64_t before = frames_shown();
        uint64_t after_focus_keys = 0;
        std::string status_after_focus_keys;
        Driver driver;
        driver
            .when([&] { return frames_shown() >= before + 3; },
                  [&] {
                      rt::dispatch_event(mpanel, CBTN_STOP, rt::EVT_KEYPRESS, tab);
                      rt::dispatch_event(mpanel, CBTN_STOP, rt::EVT_KEYPRESS, right);
                      after_focus_keys = frames_shown();
                  })
            .when([&] { return frames_shown() >= after_focus_keys + 3; },
                  [&] {
                      status_after_focus_keys = status_text();
                      rt::dispatch_event(mpanel, CBTN_STOP, rt::EVT_KEYPRESS, key);
                  })
            .start();
        run_mode();
        EXPECT_FALSE(driver.timed_out());
        EXPECT_NE(status_after_focus_keys, "Stopped.");
        EXPECT_EQ(status_text(), "Stopped.");
        expect_idle_after_error();
        TearDown();
    }
}

TEST_F(RunMode, DisconnectDuringTheLoopEndsItAndDimsWhatNeedsTheLink) {
    SimulatedUnit unit(unit_config());
    ASSERT_TRUE(unit.ok());
    connect_to(unit.port());
    const uint64_t before = frames_shown();
    Driver driver;
    driver.when([&] { return frames_shown() >= before + 3; },
                [] { rt::dispatch_event(tab1, CMDB_DISCONNECT, rt::EVT_COMMIT); })
        .start();
    const double start = rt::timer_seconds();
    run_mode();
    EXPECT_FALSE(driver.timed_out());
    EXPECT_LT(rt::timer_seconds() - start, 1.5); // at once, not after a receive window
    EXPECT_EQ(connect.connected, 0);
    EXPECT_EQ(run, 0);
    EXPECT_EQ(exch_active, 0);
    for (int b : {CBTN_GO, CBTN_VIDEO, CBTN_STOP, CBTN_SEND, CBTN_GET})
        EXPECT_TRUE(rt::is_dimmed(mpanel, b)) << b;
    // A press on the dimmed RUN would start nothing: the loop ends at its first poll.
    run_mode();
    EXPECT_EQ(status_text(), "No connection established with control unit.");
}

TEST_F(RunMode, WithoutAConnectionTheLoopEndsAtOnce) {
    const uint64_t before = frames_shown();
    run_mode();
    EXPECT_EQ(status_text(), "No connection established with control unit.");
    EXPECT_EQ(frames_shown(), before);
    expect_idle_after_error();
}

TEST_F(RunMode, StopButtonOutsideTheLoop) {
    rt::set_dimmed(mpanel, CBTN_GO, true);
    run = 1;
    // The lead byte of a double-byte character is not a press.
    rt::dispatch_event(mpanel, CBTN_STOP, rt::EVT_KEYPRESS, 'a' | rt::KEY_LEAD_BYTE);
    EXPECT_EQ(run, 1);
    EXPECT_TRUE(rt::is_dimmed(mpanel, CBTN_GO));
    // The recorder's stop button only hands its press on.
    EXPECT_EQ(rt::dispatch_event(tab5, CMDB_STOPREC, rt::EVT_COMMIT), 0);
    EXPECT_EQ(run, 1);
    EXPECT_EQ(status_text(), "");
    // Tab only moves the focus on.
    EXPECT_EQ(rt::dispatch_event(mpanel, CBTN_STOP, rt::EVT_KEYPRESS, 0x01000001), 0);
    EXPECT_EQ(run, 1);
    EXPECT_EQ(status_text(), "");
    // A key that operates the button is swallowed, so that the button does not take it
    // as a second press.
    EXPECT_EQ(rt::dispatch_event(mpanel, CBTN_STOP, rt::EVT_KEYPRESS, rt::KEY_VIRTUAL), 1);
    EXPECT_EQ(status_text(), "Stopped.");
    expect_idle_after_error();
    EXPECT_EQ(rt::dispatch_event(mpanel, CBTN_STOP, rt::EVT_RIGHT_CLICK), 1);
    EXPECT_EQ(rt::dispatch_event(mpanel, CBTN_GO, rt::EVT_RIGHT_CLICK), 1);
    EXPECT_EQ(status_text(), "Stopped.");
}

} // namespace
