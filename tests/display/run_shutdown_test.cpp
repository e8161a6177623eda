// Closing the main window while the run loop polls: the loop ends before the program does.
// A program of its own, because the close request ends the event loop for good.
#include "shell/run_control.h"

#include "link/serial_com.h"
#include "resources/panel_handles.h"
#include "resources/userif.h"
#include "runtime/runtime.h"
#include "tests/display/live_panels.h"
#include "tests/display/run_fixture.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(RunModeShutdown, ClosingTheMainWindowEndsTheLoop) {
    std::signal(SIGPIPE, SIG_IGN);
    load_live_panels();
    reset_live_display();
    for (int b : {CBTN_GO, CBTN_STOP, CBTN_VIDEO}) rt::set_dimmed(mpanel, b, false);
    sim::SimConfig cfg;
    cfg.transport = sim::Transport::Tcp;
    SimulatedUnit unit(cfg);
    ASSERT_TRUE(unit.ok());
    ASSERT_EQ(init_tcp(connect, unit.port(), "127.0.0.1", 1), 1);

    const uint64_t before = frames_shown();
    uint64_t at_close = 0;
    Driver driver;
    driver
        .when([&] { return frames_shown() >= before + 3; },
              [&] {
                  at_close = frames_shown();
                  rt::dispatch_event(mpanel, 0, rt::EVT_CLOSE);
              })
        .start();
    run_mode();
    EXPECT_FALSE(driver.timed_out());
    EXPECT_TRUE(rt::quit_requested());
    EXPECT_EQ(frames_shown(), at_close);
    EXPECT_EQ(status_text(), "Stopped.");
    EXPECT_FALSE(rt::is_dimmed(mpanel, CBTN_GO));
    EXPECT_EQ(exch_active, 0);
    init_rs232(connect, 0, 0, -1);
}

} // namespace
