// The linearisation panel against the simulated unit (in-process, loopback TCP): loading,
// checking, the nine-part transfer with its exact blocks and texts, a transfer that fails
// half-way, reading the descriptions back, and commands ignored while a loop runs.
#include "linearisation/tab9_ctrl.h"

#include "link/identification.h"
#include "link/serial_com.h"
#include "resources/panel_handles.h"
#include "resources/resource_table.h"
#include "resources/status_line.h"
#include "resources/userif.h"
#include "runtime/runtime.h"
#include "sim/sim_config.h"
#include "sim/sim_server.h"
#include "sim/sim_unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Scripted dialogs: every popup is logged to seen as "kind title|text", confirm answers from the
// confirms queue and says no once it is empty, and file_select hands out queued paths, returning
// an empty string, which the panel treats as a cancel, once they run out.
struct ScriptedPopups : rt::Popups {
    std::deque<bool> confirms;
    std::deque<std::string> files;
    std::vector<std::string> seen;
    void message(std::string_view title, std::string_view text) override {
        seen.push_back("message " + std::string(title) + "|" + std::string(text));
    }
    bool confirm(std::string_view title, std::string_view text) override {
        seen.push_back("confirm " + std::string(title) + "|" + std::string(text));
        if (confirms.empty()) return false;
        const bool answer = confirms.front();
        confirms.pop_front();
        return answer;
    }
    std::string file_select(const rt::FileRequest& r) override {
        seen.push_back("file " + r.title + "|" + r.pattern + "|" + r.directory);
        if (files.empty()) return {};
        std::string f = files.front();
        files.pop_front();
        return f;
    }
    void xy_graph(std::string_view, const std::vector<double>&, const std::vector<double>&) override {}
};

// Simulated unit served over loopback TCP on its own thread for the lifetime of the object.
class Unit {
  public:
    // Members are built in declaration order, cfg_ before unit_ before server_, which these
    // initialisers depend on; the thread starts only if the server opened.
    explicit Unit(sim::SimConfig cfg) : cfg_(std::move(cfg)), unit_(cfg_), server_(unit_) {
        std::string error;
        if (server_.open(error)) thread_ = std::thread([this] { server_.run(); });
    }
    ~Unit() {
        // Stop first so run() can return, then join.
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    int port() const { return server_.tcp_port(); }
    // Maps a flash address to its block index in steps of 0x100 from 0x1300: 0x1300 is block 0
    // (descriptions), 0x1400 block 1, 0x1800 block 5.
    const std::array<uint16_t, sim::FLASH_BLOCK_WORDS>& block(uint16_t address) const {
        return unit_.flash_block((address - 0x1300) >> 8);
    }

  private:
    sim::SimConfig cfg_;
    sim::SimUnit unit_;
    sim::SimServer server_;
    std::thread thread_;
};

// TCP with port 0; tests connect through Unit::port(), which reports the port the server is
// actually on. drop_every leaves requests unanswered: with 5, the fifth one.
sim::SimConfig config(int drop_every = 0) {
    sim::SimConfig cfg;
    cfg.transport = sim::Transport::Tcp;
    cfg.tcp_port = 0;
    cfg.drop_every = drop_every;
    return cfg;
}

// Writes count falling readings 1024, 1023, … followed by tail verbatim, such as description
// lines.
std::string values_file(const std::string& dir, const std::string& name, int count,
                        const std::string& tail = "") {
    const std::string path = dir + "/" + name;
    std::ofstream out(path);
    for (int i = 0; i < count; ++i) out << 1024 - i << "\n";
    out << tail;
    return path;
}

std::vector<std::string> lines(int control) {
    return rt::textbox_lines(tab9, control);
}

std::string plot_text_items(int panel, int control) {
    // Texts are the only items whose count differs between the outcomes checked here.
    return std::to_string(rt::plot_count(panel, control));
}

class Tab9 : public ::testing::Test {
  protected:
    // SIGPIPE is ignored so a write to a socket the simulator closed fails with an error instead
    // of ending the test process. The static flag loads the resource table and panels once per
    // process even if the suite is set up again, since the panel handles are globals shared by
    // every test.
    static void SetUpTestSuite() {
        std::signal(SIGPIPE, SIG_IGN);
        static bool loaded = false;
        if (loaded) return;
        loaded = true;
        rt::set_resource_table(&resource_table());
        register_tab9_callbacks();
        mpanel = rt::load_panel(0, MPANEL);
        tab9 = rt::load_panel(mpanel, TAB9);
        graph1 = rt::load_panel(mpanel, GRAPH1);
    }
    void SetUp() override {
        rt::set_popups(&popups);
        char pattern[] = "/tmp/rivev_tab9_XXXXXX";
        dir = mkdtemp(pattern);
        linear_fileA[0] = linear_fileB[0] = '\0';
        last_directory[0] = '\0';
        run = 0;
        // 0x11 in every byte makes each entry 0x1111, the marker tests use to recognise an
        // untouched table.
        std::memset(linear_dataA, 0x11, sizeof linear_dataA);
        std::memset(linear_dataB, 0x11, sizeof linear_dataB);
        // TearDown makes the same call, so every test starts and ends on the same link setup.
        init_rs232(connect, 0, 0, -1);
    }
    void TearDown() override {
        init_rs232(connect, 0, 0, -1);
        std::filesystem::remove_all(dir);
    }
    void press(int control) { rt::dispatch_event(tab9, control, rt::EVT_COMMIT); }
    // init_tcp returns 1 on success; the test stops otherwise.
    void connect_to(const Unit& unit) { ASSERT_EQ(init_tcp(connect, unit.port(), "127.0.0.1", 1), 1); }

    ScriptedPopups popups;
    std::string dir;
};

TEST_F(Tab9, LoadShowsTheFileItsCurveAndLinearityError) {
    const std::string file = values_file(dir, "Sensor.TXT", 1024, "x0..10\nx4711\n");
    popups.files.push_back(file);
    press(CMDB_LOAD_LINFILE_B);
    // last_directory was cleared in SetUp, so the dialog opens with an empty directory.
    EXPECT_EQ(popups.seen.at(0), "file Select linearisation file|*.txt;*.csv;*.dat|");
    EXPECT_STREQ(linear_fileB, file.c_str()); // the case is kept
    EXPECT_STREQ(last_directory, (dir + "/").c_str());
    EXPECT_EQ(rt::get_text(tab9, STRG_LINEAR_FILE_B), "Sensor.TXT");
    EXPECT_EQ(lines(TEXT_LINEAR_INFO_B),
              (std::vector<std::string>{"Range [mm]:    0..10", "Ser.No.:       4711",
                                        "Sensortype:    ", "Linearized by: ", "Linearized at: "}));
    // This colour marks descriptions taken from a file; descriptions read from the unit show
    // white.
    EXPECT_EQ(rt::get_color(tab9, TEXT_LINEAR_INFO_B, rt::Attr::Color), (rt::Color{236, 233, 216}));
    EXPECT_TRUE(rt::is_visible(graph1, OSCILLOGPH_B));
    EXPECT_FALSE(rt::is_visible(graph1, STRIPCHART));
    double lo, hi;
    rt::get_x_range(graph1, OSCILLOGPH_B, &lo, &hi);
    EXPECT_EQ(hi, 4096);
    EXPECT_EQ(rt::plot_count(graph1, OSCILLOGPH_B), 3); // measured, ideal, the error text
    // A load displays only: the table is untouched.
    EXPECT_EQ(linear_dataB[5], 0x1111);

    // Cancelled: nothing changes.
    press(CMDB_LOAD_LINFILE_B);
    EXPECT_STREQ(linear_fileB, file.c_str());

    press(CMDB_CLEAR_LINFILE_B);
    EXPECT_STREQ(linear_fileB, "");
    EXPECT_EQ(rt::get_text(tab9, STRG_LINEAR_FILE_B), "<no file selected>");
    EXPECT_TRUE(lines(TEXT_LINEAR_INFO_B).empty());
    EXPECT_EQ(rt::plot_count(graph1, OSCILLOGPH_B), 0);
}

TEST_F(Tab9, CheckGeneratesTablesAndEnablesSendingOnlyWhenBothAreGood) {
    std::snprintf(linear_fileA, sizeof linear_fileA, "%s", values_file(dir, "a.txt", 1024).c_str());
    // Channel B without a file: the operator takes the standard curve.
    popups.confirms = {true};
    press(CMDB_CHECK_LIN);
    EXPECT_EQ(popups.seen.at(0), "confirm No linearisation data file for chan B|No linearisation data file "
                                 "selected.\nUse a standard transfer curve instead?");
    EXPECT_FALSE(rt::is_dimmed(tab9, CMDB_SEND_LIN));
    EXPECT_EQ(linear_dataA[0], 0);
    // Ideal file: entry 1023 is about 1022/1024 · 32767 ≈ 32703, while B's default table gives
    // trunc(1023/1024 · 32767) = 32735.
    EXPECT_NEAR(linear_dataA[1023], 32703, 1);
    EXPECT_EQ(linear_dataB[1023], 32735);
    EXPECT_EQ(rt::get_text(tab9, STRG_LINEAR_FILE_B), "<default transfer curve>");
    EXPECT_EQ(lines(TEXT_LINEAR_INFO_B).at(0), "Range [mm]:    *****");
    EXPECT_EQ(plot_text_items(graph1, OSCILLOGPH_A), "3"); // table, "Data OK.", the fit's residual
    EXPECT_LT(linear_fit[0].residual_max, 1e-6);

    // Declined, and a file that fails: sending stays dimmed, the failed table is kept.
    std::snprintf(linear_fileA, sizeof linear_fileA, "%s", values_file(dir, "short.txt", 1023).c_str());
    // A marker in the table shows that a failed check keeps the previous contents.
    linear_dataA[7] = 1234;
    popups.confirms = {false};
    press(CMDB_CHECK_LIN);
    EXPECT_TRUE(rt::is_dimmed(tab9, CMDB_SEND_LIN));
    EXPECT_EQ(linear_dataA[7], 1234);
    EXPECT_EQ(rt::plot_count(graph1, OSCILLOGPH_A), 1); // the failure text alone

    // A file that cannot be opened says so.
    std::snprintf(linear_fileA, sizeof linear_fileA, "%s", dir.c_str());
    press(CMDB_CHECK_LIN);
    EXPECT_NE(std::find(popups.seen.begin(), popups.seen.end(), "message Error|Could not open file"),
              popups.seen.end());
    EXPECT_EQ(lines(TEXT_LINEAR_INFO_A), std::vector<std::string>{"Could not open specified file!"});
}

TEST_F(Tab9, SendWritesNineBlocksAndReadsTheDescriptionsBack) {
    Unit unit(config());
    connect_to(unit);
    std::snprintf(linear_fileA, sizeof linear_fileA, "%s",
                  values_file(dir, "a.txt", 1024, "x0..10\nxA-1\nxOPT\nxme\nxtoday\n").c_str());
    std::snprintf(linear_fileB, sizeof linear_fileB, "%s", values_file(dir, "b.txt", 1024).c_str());
    press(CMDB_CHECK_LIN);
    ASSERT_FALSE(rt::is_dimmed(tab9, CMDB_SEND_LIN));
    press(CMDB_SEND_LIN);
    // Nine parts: four table blocks per channel and one description block.
    EXPECT_EQ(rt::get_text(graph1, TEXT_STATUSLINE), "Part 9 of 9 ... OK.");
    EXPECT_EQ(rt::get_value(graph1, NUMR_STATUSLEFT), 100.0);
    EXPECT_TRUE(rt::is_dimmed(tab9, CMDB_SEND_LIN)); // a send needs a new check
    // Channel A's 1024 entries go to blocks 0x1400..0x1700, B's to 0x1800..0x1B00, 256 words each,
    // compared bit for bit through uint16_t.
    for (int part = 0; part < 4; ++part)
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(unit.block(0x1400 + 0x100 * part)[i],
                      static_cast<uint16_t>(linear_dataA[256 * part + i]));
            ASSERT_EQ(unit.block(0x1800 + 0x100 * part)[i],
                      static_cast<uint16_t>(linear_dataB[256 * part + i]));
        }
    std::string info;
    // Each word holds two characters, low byte first.
    for (uint16_t w : unit.block(0x1300)) info += {static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)};
    // Going through c_str() compares only up to the first zero byte, so padding after the text is
    // ignored.
    EXPECT_EQ(info.substr(0, 256).c_str(),
              std::string("Range [mm]:    0..10\nSer.No.:       A-1\nSensortype:    "
                          "OPT\nLinearized by: me\nLinearized at: today\n"));
    // B had no descriptions, so its half carries the five labels with empty values.
    EXPECT_EQ(info.substr(256).c_str(), std::string("Range [mm]:    \nSer.No.:       \nSensortype:    \n"
                                                    "Linearized by: \nLinearized at: \n"));
    EXPECT_EQ(info[255], '\0');

    // Read back: the descriptions as the unit holds them.
    rt::textbox_clear(tab9, TEXT_LINEAR_INFO_A);
    // Clearing the box first proves the lines come from the unit, not from the earlier check.
    press(CMDB_REFRESH_LIN);
    EXPECT_EQ(rt::get_text(graph1, TEXT_STATUSLINE), "Success.");
    EXPECT_EQ(lines(TEXT_LINEAR_INFO_A).at(3), "Linearized by: me");
    EXPECT_EQ(lines(TEXT_LINEAR_INFO_B).size(), 5u);
    EXPECT_EQ(rt::get_text(tab9, STRG_LINEAR_FILE_A), "<data from flash memory>");
    EXPECT_EQ(rt::get_color(tab9, TEXT_LINEAR_INFO_A, rt::Attr::Color), (rt::Color{255, 255, 255}));
}

TEST_F(Tab9, ATransferFailingAtPartThreeSendsNothingAfterIt) {
    Unit unit(config(5)); // the fifth request, part 3's announcement, gets no reply
    connect_to(unit);
    // Snapshots of blocks the failed transfer must not reach.
    const auto part3_before = unit.block(0x1600);
    const auto part5_before = unit.block(0x1800);
    const auto info_before = unit.block(0x1300);
    popups.confirms = {true, true};
    press(CMDB_CHECK_LIN);
    ASSERT_FALSE(rt::is_dimmed(tab9, CMDB_SEND_LIN));
    // The standard tables equal the unit's factory ones; marks show what arrives.
    linear_dataA[0] = 77;
    linear_dataA[512] = 99;
    linear_dataB[0] = 55;
    // Called directly to get its return code; parts 1 and 2 complete, part 3 times out.
    EXPECT_EQ(send_linear_tables(), LINK_RECEIVE_TIMEOUT);
    EXPECT_EQ(rt::get_text(graph1, TEXT_STATUSLINE), link_result_message(LINK_RECEIVE_TIMEOUT));
    // Progress stays at the value reached before the failure, 78.
    EXPECT_EQ(rt::get_value(graph1, NUMR_STATUSLEFT), 100.0 - 5.5 * 4);
    // Part 1 arrived, as its marker shows, while part 3, part 5 and the description block stay as
    // they were.
    EXPECT_EQ(unit.block(0x1400)[0], 77);
    EXPECT_EQ(unit.block(0x1600), part3_before);
    EXPECT_EQ(unit.block(0x1800), part5_before);
    EXPECT_EQ(unit.block(0x1300), info_before);
}

TEST_F(Tab9, CommandsWaitWhileALoopRuns) {
    std::snprintf(linear_fileA, sizeof linear_fileA, "%s", values_file(dir, "a.txt", 1024).c_str());
    // With a loop marked running, each command must do nothing: no dialog, no table change, no
    // cleared file name.
    run = 1;
    popups.files.push_back(linear_fileA);
    press(CMDB_LOAD_LINFILE_A);
    press(CMDB_CHECK_LIN);
    press(CMDB_CLEAR_LINFILE_A);
    press(CMDB_REFRESH_LIN);
    run = 0;
    EXPECT_TRUE(popups.seen.empty());
    EXPECT_EQ(linear_dataA[0], 0x1111);
    EXPECT_STRNE(linear_fileA, "");
}

TEST_F(Tab9, DescriptionsReadWhenAcceptingAreShown) {
    // The hook must be set once the suite is loaded; it takes the two description halves, A then
    // B.
    ASSERT_NE(lin_info_read_hook, nullptr);
    lin_info_read_hook("Range [mm]:    1..2\nSer.No.:       9\n", "");
    EXPECT_EQ(lines(TEXT_LINEAR_INFO_A),
              (std::vector<std::string>{"Range [mm]:    1..2", "Ser.No.:       9"}));
    EXPECT_TRUE(lines(TEXT_LINEAR_INFO_B).empty());
    EXPECT_EQ(rt::get_text(tab9, STRG_LINEAR_FILE_B), "<data from flash memory>");
    // refresh_linear_info called with 0 and a null pointer must return 0.
    EXPECT_EQ(refresh_linear_info(0, nullptr), 0);
}

} // namespace
