// The runtime's event rules: which commits reach the user-event queue, in which order,
// programmer events, dispatching from inside a callback, timers, pop-ups.

#include "runtime/runtime.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <vector>

namespace {

// PANEL is the resource id loaded by the fixture; the other values are control ids on it.
enum { PANEL = 1, BTN_SWALLOW = 2, BTN_PASS = 3, BTN_LOOP = 4, TICKER = 5 };

// One panel with three buttons wired by callback name, plus a timer that starts disabled, so ticks
// occur only in the test that enables it.
std::vector<rt::PanelDef> table() {
    rt::PanelDef p;
    p.resource_id = PANEL;
    p.name = "TEST";
    p.width = 200;
    p.height = 100;
    auto button = [](int id, const char* name, const char* cb) {
        rt::ControlDef c;
        c.id = id;
        c.name = name;
        c.kind = rt::Kind::Button;
        c.label = name;
        c.width = 40;
        c.height = 20;
        c.callback = cb;
        return c;
    };
    p.controls = {button(BTN_SWALLOW, "SWALLOW", "cb_swallow"), button(BTN_PASS, "PASS", "cb_pass"),
                  button(BTN_LOOP, "LOOP", "cb_loop")};
    rt::ControlDef t;
    t.id = TICKER;
    t.name = "TICKER";
    t.kind = rt::Kind::Timer;
    t.value = 0.01;
    t.callback = "cb_tick";
    t.timer_enabled = false;
    p.controls.push_back(t);
    return {p};
}

// These counters are shared by the callbacks and the tests, and SetUp resets them.
int calls_swallow = 0, calls_pass = 0, ticks = 0, last_key = 0;
std::vector<int> seen_in_loop; // controls fetched from the queue by the loop

int cb_swallow(int, int, int event, void*, int, int) {
    if (event == rt::EVT_COMMIT) ++calls_swallow;
    // A nonzero return swallows the commit: the tests expect such commits never to reach the
    // user-event queue.
    return 1;
}
int cb_pass(int, int, int event, void*, int d1, int) {
    if (event == rt::EVT_COMMIT) ++calls_pass;
    if (event == rt::EVT_KEYPRESS) last_key = d1;
    // Returning 0 lets the commit pass on; a keypress stores its key, which arrives in d1.
    return 0;
}
int cb_tick(int, int, int event, void*, int, int) {
    if (event == rt::EVT_TIMER_TICK) ++ticks;
    return 0;
}
// A loop inside a button callback, as the run mode has: it serves the queue until it
// sees a press of PASS.
int cb_loop(int panel, int, int event, void*, int, int) {
    if (event != rt::EVT_COMMIT) return 0;
    // The zero-delay timer fires only once the loop below waits for events, so the three commits
    // arrive while this callback is still running.
    QTimer::singleShot(0, [panel] {
        rt::dispatch_event(panel, BTN_SWALLOW, rt::EVT_COMMIT);
        rt::dispatch_event(panel, BTN_PASS, rt::EVT_COMMIT);
        rt::dispatch_event(panel, BTN_PASS, rt::EVT_COMMIT);
    });
    // The 5-second limit keeps a failing test from hanging; the loop ends at the first event it
    // fetches, whatever its control.
    double until = rt::timer_seconds() + 5.0;
    while (rt::timer_seconds() < until) {
        int p, c, e;
        if (rt::get_user_event(&p, &c, &e)) {
            seen_in_loop.push_back(c);
            break;
        }
        rt::wait_for_events(until - rt::timer_seconds());
    }
    return 0;
}

class RuntimeEvents : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The table is static so it outlives the suite, and each callback is registered under the
        // name the table uses.
        static std::vector<rt::PanelDef> t = table();
        rt::register_callback("cb_swallow", cb_swallow);
        rt::register_callback("cb_pass", cb_pass);
        rt::register_callback("cb_loop", cb_loop);
        rt::register_callback("cb_tick", cb_tick);
        rt::set_resource_table(&t);
    }
    void SetUp() override {
        panel = rt::load_panel(0, PANEL);
        ASSERT_GT(panel, 0);
        // Clearing the queue keeps an event left by an earlier test from reaching this one.
        rt::clear_user_events();
        calls_swallow = calls_pass = ticks = last_key = 0;
        seen_in_loop.clear();
    }
    void TearDown() override { rt::discard_panel(panel); }
    int panel = 0;
};

TEST_F(RuntimeEvents, CommitsOutsideAnyCallbackDoNotGoStale) {
    // Dispatched outside any callback, the commit runs its callback but is not kept for a later
    // get_user_event.
    rt::dispatch_event(panel, BTN_PASS, rt::EVT_COMMIT);
    EXPECT_EQ(calls_pass, 1);
    int p, c, e;
    EXPECT_FALSE(rt::get_user_event(&p, &c, &e));
}

TEST_F(RuntimeEvents, LoopInsideCallbackSeesOnlyUnswallowedCommitsInOrder) {
    // The loop's three commits call SWALLOW once and PASS twice, and only the first PASS reaches
    // the loop.
    rt::dispatch_event(panel, BTN_LOOP, rt::EVT_COMMIT);
    EXPECT_EQ(calls_swallow, 1);
    EXPECT_EQ(calls_pass, 2);
    ASSERT_EQ(seen_in_loop, std::vector<int>{BTN_PASS});
    // The second press stayed queued while the loop ran; it went with the loop.
    int p, c, e;
    EXPECT_FALSE(rt::get_user_event(&p, &c, &e));
}

TEST_F(RuntimeEvents, PressesLeftWhenTheLoopEndsDoNotReachTheNextLoop) {
    rt::dispatch_event(panel, BTN_LOOP, rt::EVT_COMMIT); // leaves one PASS press queued
    seen_in_loop.clear();
    // This press is scheduled before the second loop starts, so it arrives while that loop runs.
    QTimer::singleShot(0, [this] { rt::dispatch_event(panel, BTN_PASS, rt::EVT_COMMIT); });
    rt::dispatch_event(panel, BTN_LOOP, rt::EVT_COMMIT);
    // The second loop takes a press made while it runs, not the first loop's leftover.
    ASSERT_FALSE(seen_in_loop.empty());
    int p, c, e;
    EXPECT_FALSE(rt::get_user_event(&p, &c, &e));
}

TEST_F(RuntimeEvents, ProgrammerEventsQueueInPostingOrder) {
    rt::post_user_event(panel, BTN_PASS, rt::EVT_PROGRAMMER);
    rt::post_user_event(panel, BTN_SWALLOW, rt::EVT_PROGRAMMER);
    int p, c, e;
    ASSERT_TRUE(rt::get_user_event(&p, &c, &e));
    EXPECT_EQ(p, panel);
    EXPECT_EQ(c, BTN_PASS);
    // The event comes back as 1000, the value the test expects EVT_PROGRAMMER to carry.
    EXPECT_EQ(e, 1000);
    ASSERT_TRUE(rt::get_user_event(&p, &c, &e));
    EXPECT_EQ(c, BTN_SWALLOW);
    EXPECT_EQ(calls_pass + calls_swallow, 0); // posting runs no callback
}

TEST_F(RuntimeEvents, FakeKeystrokeReachesActiveControlWhenEventsAreProcessed) {
    last_key = 0;
    rt::set_active_control(panel, BTN_PASS);
    // The keystroke reaches the active control as a keypress with its key in d1, not as a commit.
    rt::fake_keystroke(rt::KEY_VIRTUAL);
    EXPECT_EQ(last_key, 0); // queued, not delivered at once
    rt::process_system_events();
    EXPECT_EQ(last_key, rt::KEY_VIRTUAL);
    EXPECT_EQ(calls_pass, 0);
}

TEST_F(RuntimeEvents, SuspendedTimersDeliverNoTicks) {
    rt::set_timer_enabled(panel, TICKER, true);
    double until = rt::timer_seconds() + 0.2;
    while (rt::timer_seconds() < until) rt::wait_for_events(until - rt::timer_seconds());
    EXPECT_GT(ticks, 0);
    rt::suspend_timer_callbacks();
    // The count is reset after suspending, so ticks delivered before suspension do not affect the
    // check.
    ticks = 0;
    until = rt::timer_seconds() + 0.1;
    while (rt::timer_seconds() < until) rt::wait_for_events(until - rt::timer_seconds());
    EXPECT_EQ(ticks, 0);
    rt::resume_timer_callbacks();
    // Resuming and disabling leave the timer in the state the next test starts from.
    rt::set_timer_enabled(panel, TICKER, false);
}

TEST_F(RuntimeEvents, PopupsGoThroughTheInstalledImplementation) {
    struct Fake : rt::Popups {
        std::vector<std::string> seen;
        void message(std::string_view t, std::string_view) override { seen.emplace_back(t); }
        bool confirm(std::string_view t, std::string_view) override {
            seen.emplace_back(t);
            return true;
        }
        // The fake returns a name inside the requested directory, so the expected path shows that
        // the request reached it.
        std::string file_select(const rt::FileRequest& r) override { return r.directory + "/x.ini"; }
        void xy_graph(std::string_view, const std::vector<double>&, const std::vector<double>&) override {}
    } fake;
    rt::set_popups(&fake);
    rt::popups().message("File error!", "No file selected.");
    EXPECT_TRUE(rt::popups().confirm("Q", "?"));
    EXPECT_EQ(rt::popups().file_select({"/tmp", "*.ini", "t", true, false}), "/tmp/x.ini");
    EXPECT_EQ(fake.seen, (std::vector<std::string>{"File error!", "Q"}));
    // The fake is local to this test, so it is uninstalled before it goes out of scope.
    rt::set_popups(nullptr);
}

TEST(RuntimeControls, RingItemsKeepTheSelectionWhenItemsAreInsertedBeforeIt) {
    // This table of its own holds one ring, and set_resource_table replaces the table the
    // RuntimeEvents suite installed.
    static std::vector<rt::PanelDef> t = [] {
        rt::PanelDef p;
        p.resource_id = 9;
        p.name = "RINGS";
        p.width = 100;
        p.height = 50;
        rt::ControlDef r;
        r.id = 2;
        r.name = "RING";
        r.kind = rt::Kind::Ring;
        r.width = 60;
        r.height = 20;
        p.controls = {r};
        return std::vector<rt::PanelDef>{p};
    }();
    rt::set_resource_table(&t);
    int panel = rt::load_panel(0, 9);
    rt::ring_insert(panel, 2, -1, "a", 10);
    rt::ring_insert(panel, 2, -1, "b", 20);
    rt::ring_set_index(panel, 2, 1);
    // Inserting z at 0 gives [z, a, b]; the selection follows b from index 1 to 2, and the value
    // stays 20.
    rt::ring_insert(panel, 2, 0, "z", 5);
    EXPECT_EQ(rt::ring_index(panel, 2), 2);
    EXPECT_EQ(rt::get_value(panel, 2), 20);
    // Deleting from 0 with count -1 empties the ring and leaves no selection, so the index is -1.
    rt::ring_delete(panel, 2, 0, -1);
    EXPECT_EQ(rt::ring_index(panel, 2), -1);
    EXPECT_EQ(rt::ring_count(panel, 2), 0);
    rt::discard_panel(panel);
}

} // namespace
