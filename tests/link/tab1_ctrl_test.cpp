// The connection panel on the runtime layer (offscreen), against a scripted unit over TCP:
// the log and dimming states, the baud change with its texts and the reconnection that
// follows it, the key press that pairs, and the port entries the history accepts.
#include "link/tab1_ctrl.h"

#include "link/identification.h"
#include "link/orders.h"
#include "resources/resource_table.h"
#include "resources/userif.h"
#include "resources/panel_handles.h"
#include "runtime/runtime.h"
#include "tests/link/link_peer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace linktest;

namespace {

constexpr const char* TITLE = "R-OPT-MOD7 Rudaz E4.05";

// Reads the whole status line on the graph1 panel, so each expectation compares its full text.
std::string status_line() {
    return rt::get_text(graph1, TEXT_STATUSLINE);
}
// Splits the connection log into lines; an empty vector means the call under test appended
// nothing.
std::vector<std::string> log_lines() {
    return rt::textbox_lines(tab1, TEXT_CONNECTSTAT);
}
// True only when all eight link controls, three on tab1 and five on mpanel, are dimmed.
// link_controls_undimmed needs all eight undimmed, so a half-dimmed state fails both checks.
bool link_controls_dimmed() {
    return rt::is_dimmed(tab1, CMDB_COMACCEPT) && rt::is_dimmed(tab1, CMDB_CHANGEBAUD) &&
           rt::is_dimmed(tab1, CMDB_EXPORT_HWFILE) && rt::is_dimmed(mpanel, CBTN_SEND) &&
           rt::is_dimmed(mpanel, CBTN_GET) && rt::is_dimmed(mpanel, CBTN_GO) &&
           rt::is_dimmed(mpanel, CBTN_VIDEO) && rt::is_dimmed(mpanel, CBTN_STOP);
}
bool link_controls_undimmed() {
    return !rt::is_dimmed(tab1, CMDB_COMACCEPT) && !rt::is_dimmed(tab1, CMDB_CHANGEBAUD) &&
           !rt::is_dimmed(tab1, CMDB_EXPORT_HWFILE) && !rt::is_dimmed(mpanel, CBTN_SEND) &&
           !rt::is_dimmed(mpanel, CBTN_GET) && !rt::is_dimmed(mpanel, CBTN_GO) &&
           !rt::is_dimmed(mpanel, CBTN_VIDEO) && !rt::is_dimmed(mpanel, CBTN_STOP);
}

// No pop-up may wait for an operator here; none is expected.
class NoPopups : public rt::Popups {
  public:
    // message and confirm record a failure instead of waiting for an operator. confirm answers
    // false, so the code goes on along its refusing branch; file_select and xy_graph are allowed
    // and do nothing.
    void message(std::string_view, std::string_view) override { ADD_FAILURE() << "message pop-up"; }
    bool confirm(std::string_view, std::string_view) override {
        ADD_FAILURE() << "confirm pop-up";
        return false;
    }
    std::string file_select(const rt::FileRequest&) override { return {}; }
    void xy_graph(std::string_view, const std::vector<double>&, const std::vector<double>&) override {}
};

class Tab1 : public ::testing::Test {
  protected:
    // Runs once for the suite. The pop-up sink is static, so its pointer stays valid for every
    // test, and the table and callbacks are installed before any panel loads. tab1, tab5 and
    // graph1 are loaded inside mpanel; mpanel and osci1 are loaded at top level.
    static void SetUpTestSuite() {
        static NoPopups popups;
        rt::set_popups(&popups);
        rt::set_resource_table(&resource_table());
        register_tab1_callbacks(TITLE);
        mpanel = rt::load_panel(0, MPANEL);
        osci1 = rt::load_panel(0, OSCI1);
        tab1 = rt::load_panel(mpanel, TAB1);
        tab5 = rt::load_panel(mpanel, TAB5);
        graph1 = rt::load_panel(mpanel, GRAPH1);
    }
    // Each test starts from a reset link record, no exchange in progress, an empty log and a fresh
    // peer, so no port, script or request list carries over.
    void SetUp() override {
        init_rs232(connect, 0, 0, -1);
        exch_active = 0;
        rt::textbox_clear(tab1, TEXT_CONNECTSTAT);
        peer = std::make_unique<TcpPeer>();
        // The panel names the peer: TCP/IP, 127.0.0.1 at the top of the list, its port.
        rt::set_value(tab1, RING_COMMODE, 1);
        rt::ring_clear(tab1, COMB_IPADDRESS);
        rt::ring_insert(tab1, COMB_IPADDRESS, 0, "127.0.0.1", 0);
        rt::set_text(tab1, TEXT_PORTNUM, std::to_string(peer->port()));
    }
    // The link is reset before the peer goes away, and pending events are then handled so nothing
    // queued by this test runs in the next one.
    void TearDown() override {
        init_rs232(connect, 0, 0, -1);
        peer.reset();
        rt::process_system_events();
    }
    // Queues the three replies one pairing consumes, in the order it asks. The search reply
    // carries 42, which the tests read back as connect.sensor_number.
    void script_pairing() {
        peer->script.push_back(reply(make_frame(ORD_SEARCH, 42)));
        peer->script.push_back(
            reply(make_frame(ORD_VERSION, 0, {0x2058, 0x3456, 0x302E, 0x0035}))); // "X V4.05"
        peer->script.push_back(reply(make_frame(ORD_PASSWORD, PW_REPLY_NO_PROTECTION)));
    }
    // Runs the event loop until the peer has seen n requests (or 5 s passed).
    bool await_requests(std::size_t n) {
        // Waits in 50 ms slices up to the deadline, then handles the events left from the last
        // request. Callers assert on the result instead of hanging.
        const double end = rt::timer_seconds() + 5.0;
        while (peer->requests.size() < n && rt::timer_seconds() < end) rt::wait_for_events(0.05);
        rt::process_system_events();
        return peer->requests.size() >= n;
    }

    std::unique_ptr<TcpPeer> peer;
};

TEST_F(Tab1, UpdateGuiLogsStatusAndDimsByState) {
    struct Case {
        int connected, protocol_error;
        const char* ident;
        std::vector<std::string> appended;
        const char* status;
        bool dimmed;
    };
    // Each append starts with an empty line, and the two-line status text becomes two entries. The
    // status line takes the ident only while connected without error, so an empty ident leaves
    // "before" in place. A protocol error adds its line only when a link existed.
    const Case cases[] = {
        {1, 0, "UNIT V4.05", {"", "LINE ONE", "LINE TWO"}, "UNIT V4.05", false},
        {1, 0, "", {"", "LINE ONE", "LINE TWO"}, "before", false},
        {1, 1, "UNIT V4.05", {"", "CONNECT PROTOCOL ERROR:", "LINE ONE", "LINE TWO"}, "No connection", true},
        {0, 1, "UNIT V4.05", {"", "LINE ONE", "LINE TWO"}, "No connection", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.connected) + "/" + std::to_string(c.protocol_error));
        rt::textbox_clear(tab1, TEXT_CONNECTSTAT);
        rt::set_text(graph1, TEXT_STATUSLINE, "before");
        connect.connected = c.connected;
        std::snprintf(connect.status_text, sizeof connect.status_text, "LINE ONE\nLINE TWO");
        std::snprintf(connect.ident_text, sizeof connect.ident_text, "%s", c.ident);
        connect_update_gui(connect, c.protocol_error);
        EXPECT_EQ(log_lines(), c.appended);
        EXPECT_EQ(status_line(), c.status);
        EXPECT_TRUE(c.dimmed ? link_controls_dimmed() : link_controls_undimmed());
        // A protocol error resets the link only if it was connected: case {1,1} ends with 0 and an
        // empty ident, while case {0,1} keeps "UNIT V4.05".
        EXPECT_EQ(connect.connected, c.protocol_error && c.connected ? 0 : c.connected);
        EXPECT_STREQ(connect.ident_text, c.protocol_error && c.connected ? "" : c.ident);
    }

    // The log keeps its last line in view.
    for (int i = 0; i < 30; ++i) connect_update_gui(connect, 0);
    // Thirty more appends push the count past the box height; with 100 lines and 10 visible rows,
    // the first visible line must be 90.
    const int lines = rt::textbox_line_count(tab1, TEXT_CONNECTSTAT);
    const int visible = rt::get_attr(tab1, TEXT_CONNECTSTAT, rt::Attr::VisibleLines);
    ASSERT_GT(lines, visible);
    EXPECT_EQ(rt::get_attr(tab1, TEXT_CONNECTSTAT, rt::Attr::FirstVisibleLine), lines - visible);
}

TEST_F(Tab1, ChangeBaudTextsThenPairsAgain) {
    const char* texts[] = {
        "Connection reset: b:9600, d:8, s:1, p:None",
        "Connection reset: b:19200, d:8, s:1, p:None",
        "Connection reset: b:38400, d:8, s:1, p:None",
        "Connection reset: b:57600, d:8, s:1, p:None",
        "Connection reset: b:115200, d:8, s:1, p:None",
        "Failure!",
        "Failure!",
    };
    // Indices 0 to 4 select the five baud rates of the texts; 5 and 6 must end in "Failure!".
    for (int index = 0; index <= 6; ++index) {
        SCOPED_TRACE(index);
        // Calling SetUp and TearDown by hand gives each index a fresh peer and a reset link; the
        // fixture still runs them once more around the whole test.
        SetUp();
        ASSERT_EQ(init_tcp(connect, peer->port(), "127.0.0.1", 1), 1);
        rt::set_value(tab1, RING_SELBAUD, index);
        // The baud reply goes ahead of the pairing replies because the baud order is the first
        // request, carrying the ring index as its value.
        peer->script.push_back(reply(make_frame(ORD_BAUD, 0)));
        script_pairing();
        rt::dispatch_event(tab1, CMDB_CHANGEBAUD, rt::EVT_COMMIT);
        EXPECT_EQ(status_line(), texts[index]);
        ASSERT_GE(peer->requests.size(), 1u);
        EXPECT_EQ(peer->requests[0], make_frame(ORD_BAUD, static_cast<uint16_t>(index)));
        EXPECT_TRUE(log_lines().empty()); // a baud change logs nothing by itself

        // The queued key press on CONNECT pairs again.
        ASSERT_TRUE(await_requests(4));
        EXPECT_EQ(peer->requests[1], make_frame(ORD_SEARCH, 0, std::vector<uint16_t>(16, 0)));
        EXPECT_EQ(connect.sensor_number, 42);
        EXPECT_FALSE(rt::is_dimmed(tab1, CMDB_COMACCEPT));
        TearDown();
    }
}

TEST_F(Tab1, ChangeBaudWithoutLinkShowsTheErrorAndStillReconnects) {
    // Without init_tcp there is no link when the baud change commits, so only pairing replies are
    // queued, and the search is the first request the peer sees.
    script_pairing();
    rt::set_value(tab1, RING_SELBAUD, 2);
    rt::dispatch_event(tab1, CMDB_CHANGEBAUD, rt::EVT_COMMIT);
    EXPECT_EQ(status_line(), "No connection established with control unit.");
    EXPECT_STREQ(connect.status_text, "NO CONNECTION");
    EXPECT_TRUE(log_lines().empty());
    ASSERT_TRUE(await_requests(3));
    EXPECT_EQ(peer->requests[0], make_frame(ORD_SEARCH, 0, std::vector<uint16_t>(16, 0)));
}

TEST_F(Tab1, OnlyAKeyThatOperatesTheButtonPairs) {
    // Keys that move the focus on (Tab, Shift+Tab = Backtab, the arrows) and a lead byte.
    for (int key : {0x01000001, 0x01000002, 0x01000012, 0x01000013, 0x01000014, 0x01000015,
                    rt::KEY_VIRTUAL | rt::KEY_LEAD_BYTE})
        EXPECT_EQ(rt::dispatch_event(tab1, CMDB_TRYCONNECT, rt::EVT_KEYPRESS, key), 0) << key;
    EXPECT_TRUE(log_lines().empty());
    exch_active = 1; // a transaction in progress: the link is left alone
    rt::dispatch_event(tab1, CMDB_TRYCONNECT, rt::EVT_COMMIT);
    exch_active = 0;
    EXPECT_TRUE(log_lines().empty());
    EXPECT_EQ(connect.connected, 0);

    // Space pairs inside the dispatch itself: all three requests reach the peer before it returns,
    // with no await_requests.
    script_pairing();
    // The key is swallowed, so that the button does not also take it as a press.
    EXPECT_EQ(rt::dispatch_event(tab1, CMDB_TRYCONNECT, rt::EVT_KEYPRESS, ' '), 1);
    EXPECT_EQ(peer->requests.size(), 3u);
    EXPECT_EQ(status_line(), "Checking password setting ... Success.");
    EXPECT_EQ(connect.connected, 1);
    // Return pairs too, like the baud change's simulated key.
    for (int key : {rt::KEY_RETURN, rt::KEY_ENTER, rt::KEY_VIRTUAL}) {
        script_pairing();
        const std::size_t before = peer->requests.size();
        EXPECT_EQ(rt::dispatch_event(tab1, CMDB_TRYCONNECT, rt::EVT_KEYPRESS, key), 1) << key;
        EXPECT_GT(peer->requests.size(), before) << key;
    }
}

// Accepted entries are a number, bare or after "COM" in any case, trimmed, without leading zeros
// and up to 255, which becomes "COMn", or a path under /dev/ kept as typed. Trailing letters,
// numbers above 255 or too long, a bare or negative "COM", empty input, a name outside /dev/ and a
// path with a newline give "".
TEST(PortHistory, EntriesTheListKeeps) {
    const std::pair<const char*, const char*> cases[] = {
        {"7", "COM7"},
        {"COM7", "COM7"},
        {"com7", "COM7"},
        {" 12 ", "COM12"},
        {"007", "COM7"},
        {"255", "COM255"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/serial/by-id/usb-FTDI_X-if00-port0", "/dev/serial/by-id/usb-FTDI_X-if00-port0"},
        {"3a", ""},
        {"com300", ""},
        {"256", ""},
        {"COM", ""},
        {"COM-1", ""},
        {"99999999999999999999", ""},
        {"", ""},
        {"ttyUSB0", ""},
        {"/dev/tty\nUSB0", ""},
    };
    for (const auto& [typed, entry] : cases) EXPECT_EQ(port_history_entry(typed), entry) << typed;
}

} // namespace
