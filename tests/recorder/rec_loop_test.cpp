// The recorder inside the run loop against the simulated unit (in-process, loopback TCP):
// each mode's storing and texts, the record file it leaves, the autosend wait, file faults,
// and SHOW GRAPH's column choice and graph.
#include "recorder/rec_session.h"
#include "recorder/record_file.h"
#include "recorder/recorder.h"
#include "recorder/tab5_ctrl.h"

#include "link/serial_com.h"
#include "resources/panel_handles.h"
#include "resources/userif.h"
#include "runtime/runtime.h"
#include "shell/run_control.h"
#include "tests/display/live_panels.h"
#include "tests/display/run_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Stands in for the runtime's popups so that tests can read what would have been shown. Messages
// and confirmations are logged as "title|text". Each file request is logged and answered with
// file_answer. Each xy_graph call overwrites the stored graph, so only the last one can be
// checked.
class RecordedPopups : public rt::Popups {
  public:
    // Holds every message, confirmation and file request in order; tests compare its size to count
    // how many popups appeared.
    std::vector<std::string> shown; // "title|text"
    // An empty answer acts as a cancelled file choice, as the last graph test relies on.
    std::string file_answer;
    std::string graph_title;
    std::vector<double> graph_x, graph_y;

    void message(std::string_view title, std::string_view text) override {
        shown.push_back(std::string(title) + "|" + std::string(text));
    }
    // Logs the question like a message and always answers no.
    bool confirm(std::string_view title, std::string_view text) override {
        message(title, text);
        return false;
    }
    std::string file_select(const rt::FileRequest& r) override {
        shown.push_back("file|" + r.title + "|" + r.pattern);
        return file_answer;
    }
    void xy_graph(std::string_view title, const std::vector<double>& x,
                  const std::vector<double>& y) override {
        graph_title = title;
        graph_x = x;
        graph_y = y;
    }
};

// A missing file opens in a failed state and gives an empty vector; lines come back without their
// newlines.
std::vector<std::string> file_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The data lines' indexes, in file order.
std::vector<long> data_indexes(const std::string& path) {
    std::vector<long> indexes;
    for (const std::string& line : file_lines(path))
        if (line.rfind("*;", 0) == 0) indexes.push_back(std::stol(line.substr(2)));
    return indexes;
}

long count_lines_starting(const std::string& path, const std::string& lead) {
    long n = 0;
    // rfind at position 0 is a prefix test; each match adds 1.
    for (const std::string& line : file_lines(path)) n += line.rfind(lead, 0) == 0;
    return n;
}

// For example, sequence(0, 3) gives {0, 1, 2}, the indexes a three-set recording leaves.
std::vector<long> sequence(long from, long count) {
    std::vector<long> v;
    for (long i = 0; i < count; ++i) v.push_back(from + i);
    return v;
}

std::string text(int panel, int control) {
    return rt::get_text(panel, control);
}

// The number at the start of a text such as "12 data recorded ...".
long leading_number(const std::string& s) {
    // Returns -1 for an empty text or one that does not start with a digit, so a wait such as ">=
    // 20" stays false until a count is shown. stol stops at the first non-digit, so "12 data
    // recorded ..." gives 12.
    return s.empty() || !std::isdigit(static_cast<unsigned char>(s[0])) ? -1 : std::stol(s);
}

// Uses TCP with port 0; tests then connect to whatever unit.port() reports. The optional callback
// adjusts the simulated unit, for example its delay, autosend period or dropping.
sim::SimConfig unit_config(const std::function<void(sim::SimConfig&)>& change = {}) {
    sim::SimConfig cfg;
    cfg.transport = sim::Transport::Tcp;
    cfg.tcp_port = 0;
    if (change) change(cfg);
    return cfg;
}

// Every test starts from an idle display, a closed link, no queued events and a fresh empty record
// file in its own directory. The popups are routed into popups_.
class Recorder : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // With SIGPIPE ignored, writing to a loopback socket the other side has closed returns an
        // error instead of ending the test process.
        std::signal(SIGPIPE, SIG_IGN);
        // The static flag keeps the panels from being loaded a second time within the process.
        static bool loaded = false;
        if (!loaded) {
            // TAB5's callbacks are bound when the panel loads.
            register_tab5_callbacks("R-OPT-MOD7 Rudaz E4.05");
            load_live_panels();
            popup1 = rt::load_panel(0, POPUP1);
            loaded = true;
        }
    }

    // The order matters. The link and events are reset before the buttons are undimmed, and the
    // record file must exist before file_pathname points at it.
    void SetUp() override {
        reset_live_display();
        init_rs232(connect, 0, 0, -1);
        rt::clear_user_events();
        run = 0;
        for (int b : {CBTN_GO, CBTN_STOP, CBTN_VIDEO}) rt::set_dimmed(mpanel, b, false);
        rt::set_text(graph1, TEXT_STATUSLINE, "");
        rt::set_popups(&popups_);
        // The process id and test name keep directories apart across tests and concurrent runs.
        dir_ = fs::temp_directory_path() / ("rivev_rec_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // This clears anything left by an earlier run with the same name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "Record.csv").string();
        // Each test starts with an existing record file; tests that need it missing remove it
        // themselves.
        ASSERT_EQ(record_file_create(path_.c_str()), 0);
        // snprintf truncates to the buffer and always terminates it.
        std::snprintf(file_pathname, sizeof file_pathname, "%s", path_.c_str());
    }
    // Drains events left by the test and hides popup1, so the next test sees it closed. The popups
    // are detached before popups_ is destroyed with the fixture.
    void TearDown() override {
        init_rs232(connect, 0, 0, -1);
        rt::clear_user_events();
        rt::process_system_events();
        rt::remove_popup(popup1);
        rt::set_popups(nullptr);
        fs::remove_all(dir_);
    }

    void connect_to(int port) {
        // init_tcp answers 1 when connected; on failure the link's status text is printed.
        ASSERT_EQ(init_tcp(connect, port, "127.0.0.1", 1), 1) << connect.status_text;
    }

    // Only the mode gets a commit event, which runs its callback and relays out the buttons. The
    // interval and count are set without an event and are read when a recording starts.
    void choose_mode(int mode, int interval, int count) {
        rt::set_value(tab5, EDIT_SELECTRECMODE, mode);
        rt::dispatch_event(tab5, EDIT_SELECTRECMODE, rt::EVT_COMMIT);
        rt::set_value(tab5, EDIT_INTERVAL, interval);
        rt::set_value(tab5, EDIT_NBRRECORDS, count);
    }

    // Idle means no recording flag, a grey start button, and the mode, file and graph controls
    // usable again.
    void expect_recorder_idle() {
        EXPECT_EQ(record_to_file, 0);
        EXPECT_EQ(rt::get_color(tab5, CMDB_STARTREC, rt::Attr::Color), rt::rgb(224, 224, 224));
        EXPECT_FALSE(rt::is_dimmed(tab5, EDIT_SELECTRECMODE));
        EXPECT_FALSE(rt::is_dimmed(tab5, CMDB_SELECTFILE));
        EXPECT_FALSE(rt::is_dimmed(tab5, CMDB_SHOWGRAPH));
    }

    // This must outlive its registration with set_popups, which TearDown removes.
    RecordedPopups popups_;
    fs::path dir_;
    std::string path_;
};

// Each control is coded H (hidden), VD (visible and dimmed) or VE (visible and enabled), in
// rec_controls order. For example, manual mode (2) hides START and STOP and shows the capture
// button.
TEST_F(Recorder, ButtonSetsPerModeAndWhileRecording) {
    // (visible, dimmed) of SELECTRECMODE, INTERVAL, NBRRECORDS, AUTOSENDCOND, STARTREC,
    // STOPREC, MANUALREC, SELECTFILE, SHOWGRAPH.
    const char* const want[4] = {"VE VE VE VD VE VE H VE VE", "VE VE VD VD VE VE H VE VE",
                                 "VE VD VD VD H H VE VE VE", "VE VD VD VE VE VE H VE VE"};
    // Builds the code string for the controls' current state.
    auto shown = [] {
        std::string s;
        for (int c : rec_controls) {
            if (!s.empty()) s += " ";
            s += rt::is_visible(tab5, c) ? (rt::is_dimmed(tab5, c) ? "VD" : "VE") : "H";
        }
        return s;
    };
    for (int mode = 0; mode < 4; ++mode) {
        choose_mode(mode, 1, 1000);
        EXPECT_EQ(recorder.mode, mode);
        EXPECT_EQ(shown(), want[mode]) << "mode " << mode;
    }
    choose_mode(0, 1, 1000);
    // Recording state: everything is dimmed except STOP RECORD, and START turns red. Passing 0
    // must restore the mode's own set.
    set_rec_buttons(1, recorder);
    EXPECT_EQ(shown(), "VD VD VD VD VD VE H VD VD");
    EXPECT_EQ(rt::get_color(tab5, CMDB_STARTREC, rt::Attr::Color), rt::rgb(255, 0, 0));
    set_rec_buttons(0, recorder);
    EXPECT_EQ(shown(), want[0]);
}

// Mode 0 with interval 2 and count 3 records three sets over 2 × 3 = 6 s. The driver's steps run
// inside the loop that the START press begins. press returns once the last step presses STOP.
TEST_F(Recorder, AutoLimitedStoresOneSetPerIntervalThenStops) {
    SimulatedUnit unit(unit_config());
    ASSERT_TRUE(unit.ok());
    connect_to(unit.port());
    choose_mode(0, 2, 3);
    std::string first_sets, first_time, end_time;
    double first_percent = -1, started = 0, ended = 0;
    bool running_look = false;
    uint64_t mark = 0;
    // Each then/when step acts inside the running loop; the final STOP press is what lets
    // press(tab5, CMDB_STARTREC) return.
    Driver driver(20.0);
    driver
        .then([&] {
            first_sets = text(tab5, TEXT_RECVALUES);
            first_time = text(tab5, TEXT_TIMEREM);
            first_percent = rt::get_value(tab5, NUMS_TIMEREM);
            running_look = rt::get_color(tab5, CMDB_STARTREC, rt::Attr::Color) == rt::rgb(255, 0, 0) &&
                           rt::is_dimmed(tab5, CMDB_STARTREC) && !rt::is_dimmed(tab5, CMDB_STOPREC) &&
                           rt::is_dimmed(tab5, EDIT_SELECTRECMODE) && record_to_file == 2;
        })
        .when([] { return text(tab5, TEXT_TIMEREM) == "All data recorded."; },
              [&] {
                  ended = rt::timer_seconds();
                  end_time = text(tab5, TEXT_RECVALUES);
                  // Records the frame count so the next step can see that polling continues after
                  // the recording.
                  mark = frames_shown();
              })
        // The loop goes on polling after the recording.
        .when([&] { return frames_shown() > mark + 5; }, [] { press(mpanel, CBTN_STOP); })
        .start();
    started = rt::timer_seconds();
    press(tab5, CMDB_STARTREC);
    EXPECT_FALSE(driver.timed_out());
    // At the start all 3 sets remain, the full 6 s is left, and no time has passed, hence 0
    // percent.
    EXPECT_EQ(first_sets, "3 of 3 remaining ...");
    EXPECT_EQ(first_time, "0 Days, 0 Hours, 0 Min., 6 Sec., ");
    EXPECT_EQ(first_percent, 0.0);
    EXPECT_TRUE(running_look);
    EXPECT_EQ(end_time, "0 of 3 remaining ...");
    EXPECT_EQ(rt::get_value(tab5, NUMS_RECVALUES), 100.0);
    // Each set waits more than the interval after the one before.
    EXPECT_GE(ended - started, 6.0);
    EXPECT_EQ(status_text(), "Stopped.");
    expect_recorder_idle();

    // Exactly three data lines, indexes 0 to 2, under a single header block.
    EXPECT_EQ(data_indexes(path_), sequence(0, 3));
    EXPECT_EQ(
        count_lines_starting(path_, "Recording mode:; AUTO LIMITED: one value each 2 sec., 3 values max;"),
        1);
    EXPECT_EQ(count_lines_starting(path_, "#;index;timestamp;;"), 1);
    EXPECT_EQ(count_lines_starting(path_, "Panel ID:; No ID entered;"), 1);
}

// Mode 0 with interval 0 stores every frame until 20 are stored. A second START after the end
// appends a second run to the same file.
TEST_F(Recorder, IntervalZeroStoresEveryFrameAndASecondStartAppends) {
    // A slow unit, so that the operator sees the recording before it has ended.
    SimulatedUnit unit(unit_config([](sim::SimConfig& c) { c.delay_ms = 10; }));
    ASSERT_TRUE(unit.ok());
    connect_to(unit.port());
    choose_mode(0, 0, 20);
    std::string time_text;
    double time_percent = -1;
    Driver driver;
    driver
        .then([&] {
            time_text = text(tab5, TEXT_TIMEREM);
            time_percent = rt::get_value(tab5, NUMS_TIMEREM);
        })
        .when([] { return text(tab5, TEXT_TIMEREM) == "All data recorded."; },
              [] { press(tab5, CMDB_STARTREC); }) // request -11 while polling
        .when([] { return record_to_file == 2; }, [] {})
        .when([] { return text(tab5, TEXT_TIMEREM) == "All data recorded."; },
              [] { press(mpanel, CBTN_STOP); })
        .start();
    press(tab5, CMDB_STARTREC);
    EXPECT_FALSE(driver.timed_out());
    // No time to count down at interval 0.
    EXPECT_EQ(time_text, "0 Days, 0 Hours, 0 Min., 0 Sec., ");
    // With interval 0 the total time is zero, and the percent of a zero total is 100.
    EXPECT_EQ(time_percent, 100.0);

    std::vector<long> want = sequence(0, 20);
    const std::vector<long> again = sequence(0, 20);
    want.insert(want.end(), again.begin(), again.end());
    // Both runs restart their indexes at 0, so the file holds 0 to 19 twice, each under its own
    // "File created" line.
    EXPECT_EQ(data_indexes(path_), want);
    EXPECT_EQ(count_lines_starting(path_, "File created:; "), 2);
    EXPECT_EQ(count_lines_starting(path_, "Recording mode:"), 0);
    EXPECT_EQ(file_lines(path_)[0], "R-OPT-MOD7 record file:");

    // Choosing the file again empties it; the path keeps its case.
    popups_.file_answer = path_;
    press(tab5, CMDB_SELECTFILE);
    // The file request shows the dialog's title and the patterns it offers.
    EXPECT_EQ(popups_.shown.back(), "file|Select record file|*.csv;*.txt;*.dat");
    EXPECT_EQ(text(tab5, TEXT_RECFILE), "Record.csv");
    EXPECT_EQ(std::string(file_pathname), path_);
    // Only the title line is left after the file is chosen again.
    EXPECT_EQ(file_lines(path_), std::vector<std::string>{"R-OPT-MOD7 record file:"});
}

// Mode 1 has no count limit. STOP RECORD ends the storing after at least 20 sets, and the loop
// keeps polling until STOP.
TEST_F(Recorder, UnlimitedStopsByUserWhileTheLoopGoesOn) {
    SimulatedUnit unit(unit_config());
    ASSERT_TRUE(unit.ok());
    connect_to(unit.port());
    choose_mode(1, 0, 1000);
    long recorded = -1;
    uint64_t mark = 0;
    Driver driver;
    driver
        .when([] { return leading_number(text(tab5, TEXT_RECVALUES)) >= 20; },
              [] { press(tab5, CMDB_STOPREC); })
        .when([] { return text(tab5, TEXT_TIMEREM) == "Stopped by user."; },
              [&] {
                  recorded = leading_number(text(tab5, TEXT_RECVALUES));
                  mark = frames_shown();
              })
        .when([&] { return frames_shown() > mark + 5; }, [] { press(mpanel, CBTN_STOP); })
        .start();
    press(tab5, CMDB_STARTREC);
    EXPECT_FALSE(driver.timed_out());
    EXPECT_EQ(rt::get_value(tab5, NUMS_TIMEREM), 0.0);
    EXPECT_EQ(rt::get_value(tab5, NUMS_RECVALUES), 0.0);
    expect_recorder_idle();
    // The count is read after the stop, so it matches the number of data lines written.
    EXPECT_EQ(data_indexes(path_), sequence(0, recorded));
    EXPECT_EQ(count_lines_starting(path_, "Recording mode:"), 0);
}

// The run loop is entered twice, and three captures are made in each. Each capture waits until the
// file holds the lines of all earlier ones, so one press gives one line.
TEST_F(Recorder, ManualCapturesWriteOneHeaderPerLoop) {
    SimulatedUnit unit(unit_config());
    ASSERT_TRUE(unit.ok());
    connect_to(unit.port());
    choose_mode(2, 1, 1000);

    // Not running: the capture button says so and nothing is stored.
    press(tab5, CMDB_MANUALREC);
    ASSERT_EQ(popups_.shown.size(), 1u);
    EXPECT_EQ(popups_.shown[0],
              "Communication with sensor stopped.|Please enter 'RUN' mode to use this function.");

    for (long loop = 0; loop < 2; ++loop) {
        std::string last_text;
        Driver driver;
        for (long i = 0; i < 3; ++i)
            driver.when(
                [&, i] { return frames_shown() > 0 && data_indexes(path_).size() == size_t(3 * loop + i); },
                [] { press(tab5, CMDB_MANUALREC); });
        driver
            .when([&] { return data_indexes(path_).size() == size_t(3 * loop + 3); },
                  [&] {
                      last_text = status_text();
                      press(mpanel, CBTN_STOP);
                  })
            .start();
        // Blocks until the last step presses STOP.
        run_mode();
        EXPECT_FALSE(driver.timed_out());
        EXPECT_EQ(last_text, "Storing data ... Success.");
    }
    std::vector<long> want = sequence(0, 3);
    want.insert(want.end(), {0, 1, 2});
    // Indexes restart at 0 with each run of the loop, and each run writes its own MANUAL header.
    EXPECT_EQ(data_indexes(path_), want);
    EXPECT_EQ(count_lines_starting(path_, "Recording mode:; MANUAL;"), 2);
    // Only the refusal before the first run appeared.
    EXPECT_EQ(popups_.shown.size(), 1u);
}

// An empty file_pathname makes a manual capture fail with a popup. run drops back to 0, ending the
// loop, so run_mode returns without a STOP press.
TEST_F(Recorder, ManualCaptureWithoutFileEndsTheLoop) {
    SimulatedUnit unit(unit_config());
    ASSERT_TRUE(unit.ok());
    connect_to(unit.port());
    choose_mode(2, 1, 1000);
    file_pathname[0] = '\0';
    Driver driver;
    driver.when([] { return frames_shown() > 0; }, [] { press(tab5, CMDB_MANUALREC); }).start();
    run_mode();
    EXPECT_FALSE(driver.timed_out());
    ASSERT_EQ(popups_.shown.size(), 1u);
    EXPECT_EQ(popups_.shown[0], "File error!|No file selected.");
    EXPECT_EQ(run, 0);
}

// The first START, with no file, is refused but the loop keeps polling. The second START records
// until the file is deleted under it. The abort must then leave polling running ("Reading ..."
// status) until STOP.
TEST_F(Recorder, StartWithoutFileAndDeletedFile) {
    SimulatedUnit unit(unit_config());
    ASSERT_TRUE(unit.ok());
    connect_to(unit.port());
    choose_mode(1, 0, 1000);
    std::string gone = path_;
    file_pathname[0] = '\0';
    bool after_refusal = false;
    Driver driver;
    driver
        .when([] { return frames_shown() > 0; },
              [&] {
                  // The refused start left the loop polling, not recording.
                  after_refusal = record_to_file == 0 && run == 1;
                  std::snprintf(file_pathname, sizeof file_pathname, "%s", gone.c_str());
                  press(tab5, CMDB_STARTREC);
              })
        .when([] { return leading_number(text(tab5, TEXT_RECVALUES)) >= 5; }, [&] { fs::remove(gone); })
        .when([] { return text(tab5, TEXT_TIMEREM) == "Record aborted."; }, [] {})
        .when([] { return status_text().rfind("Reading", 0) == 0; }, [] { press(mpanel, CBTN_STOP); })
        .start();
    press(tab5, CMDB_STARTREC);
    EXPECT_FALSE(driver.timed_out());
    EXPECT_TRUE(after_refusal);
    ASSERT_EQ(popups_.shown.size(), 2u);
    EXPECT_EQ(popups_.shown[0], "File error!|No file selected.");
    EXPECT_EQ(popups_.shown[1], "File error!|Record aborted.");
    // The abort must not write to the missing path.
    EXPECT_FALSE(fs::exists(gone)) << "a deleted record file is not created again";
    expect_recorder_idle();
}

// The unit sends a frame every 20 ms by itself. TcpTap sits between program and unit and keeps
// every byte the program sends, so the test can prove the program stops polling.
TEST_F(Recorder, AutoTriggeredStoresTheFramesTheUnitSends) {
    SimulatedUnit unit(unit_config([](sim::SimConfig& c) { c.autosend_ms = 20; }));
    ASSERT_TRUE(unit.ok());
    TcpTap tap(unit.port());
    ASSERT_GT(tap.port(), 0);
    connect_to(tap.port());
    // Mode 3 waits for the unit's frames instead of polling.
    choose_mode(3, 1, 1000);
    std::string frames_text;
    long recorded = -1;
    Driver driver;
    driver
        .when([] { return leading_number(text(tab5, TEXT_RECVALUES)) >= 10; },
              [&] {
                  frames_text = status_text();
                  recorded = leading_number(text(tab5, TEXT_RECVALUES));
                  // A send or get press is ignored while waiting; STOP RECORD ends the loop.
                  press(mpanel, CBTN_SEND);
                  press(tab5, CMDB_STOPREC);
              })
        .start();
    press(tab5, CMDB_STARTREC);
    EXPECT_FALSE(driver.timed_out());
    EXPECT_EQ(status_text(), "Stopped.");
    EXPECT_TRUE(std::regex_match(frames_text, std::regex("[1-9][0-9]* autosend frames received\\.")))
        << frames_text;
    EXPECT_EQ(leading_number(frames_text), recorded);
    // Exactly one AUTOTRIGGERED header is written for the whole recording.
    EXPECT_EQ(count_lines_starting(path_, "Recording mode:; AUTOTRIGGERED;"), 1);
    // Every frame received while recording was stored, in order.
    const std::vector<long> indexes = data_indexes(path_);
    // Frames can arrive between reading the count and the stop, so the file may hold more lines
    // than were counted, but never fewer.
    EXPECT_GE(static_cast<long>(indexes.size()), recorded);
    EXPECT_EQ(indexes, sequence(0, static_cast<long>(indexes.size())));
    expect_recorder_idle();

    // The program sent order 30 with value 1 once, and no poll after it.
    const std::vector<uint8_t> sent = tap.sent();
    const uint8_t start_autosend[8] = {0x55, 0x1E, 0x01, 0x00, 0x00, 0x00, 0xAA, 0};
    // Exactly 8 bytes means the start order was the only thing sent. The last byte is not
    // compared.
    ASSERT_EQ(sent.size(), 8u);
    EXPECT_TRUE(std::equal(sent.begin(), sent.begin() + 7, start_autosend));
}

// With frames every 2.5 s and interval 1, the remaining-time text shows the time spent waiting for
// the next frame, and the status line shows the same text. Recording is stopped after the first
// stored frame.
TEST_F(Recorder, AutosendWaitCountsTheWaitingTime) {
    SimulatedUnit unit(unit_config([](sim::SimConfig& c) { c.autosend_ms = 2500; }));
    ASSERT_TRUE(unit.ok());
    connect_to(unit.port());
    choose_mode(3, 1, 1000);
    std::string waiting, status_while_waiting;
    Driver driver;
    driver
        .when([] { return text(tab5, TEXT_TIMEREM) == "0 Days, 0 Hours, 0 Min., 1 Sec., "; },
              [&] {
                  waiting = text(tab5, TEXT_TIMEREM);
                  status_while_waiting = status_text();
              })
        .when([] { return text(tab5, TEXT_RECVALUES) == "1 data recorded ..."; },
              [] { press(tab5, CMDB_STOPREC); })
        .start();
    press(tab5, CMDB_STARTREC);
    EXPECT_FALSE(driver.timed_out());
    EXPECT_EQ(status_while_waiting, "0 Days, 0 Hours, 0 Min., 1 Sec., ");
    // Exactly one data line, index 0, is stored before the stop.
    EXPECT_EQ(data_indexes(path_), sequence(0, 1));
}

// With drop_every set to 1, the start order gets no answer. START then shows one communication
// popup, ends the loop with run at 0, and returns without any driver.
TEST_F(Recorder, AutosendStartWithoutAnswerEndsTheLoop) {
    SimulatedUnit unit(unit_config([](sim::SimConfig& c) { c.drop_every = 1; }));
    ASSERT_TRUE(unit.ok());
    connect_to(unit.port());
    choose_mode(3, 1, 1000);
    press(tab5, CMDB_STARTREC);
    ASSERT_EQ(popups_.shown.size(), 1u);
    EXPECT_EQ(popups_.shown[0], "Communication error!|Starting autosend failed.");
    EXPECT_EQ(run, 0);
    expect_recorder_idle();
}

// A record file of n data sets with raw A = index % 1000.
void write_record_file(const std::string& path, long n) {
    // Recreating the file empties it before the header and data are added.
    ASSERT_EQ(record_file_create(path.c_str()), 0);
    RecordHeaderInfo info;
    // The whole file content is built in memory and appended in one call.
    std::string text = record_header_text(info, 1, 32767, 0);
    char line[RECORD_LINE_MAX];
    LiveFrame frame{};
    for (long i = 0; i < n; ++i) {
        frame.chan[0].raw = static_cast<int16_t>(i % 1000);
        frame.chan[1].result = static_cast<int32_t>(i * 32768);
        // record_data_line fills line and returns the length to append. Result B is i × 32768,
        // which the graph test expects to plot as i/2; for example, index 3 gives 98304, shown as
        // 1.5.
        text.append(line, record_data_line(line, sizeof line, static_cast<uint32_t>(i), "12:00:00", frame));
    }
    ASSERT_EQ(record_file_append(path.c_str(), text.data(), text.size()), 0);
}

// The ring offers 20 columns, and each value equals its position. Index 2 plots raw A and index 10
// plots result B, against the data set numbers 0 to 4. DISCARD closes the popup without any graph
// or message.
TEST_F(Recorder, ShowGraphOffersTheColumnsAndPlotsTheChosenOne) {
    write_record_file(path_, 5);
    press(tab5, CMDB_SHOWGRAPH);
    ASSERT_TRUE(rt::get_panel_attr(popup1, rt::PanelAttr::Visible));
    ASSERT_EQ(rt::ring_count(popup1, RING_GRAPH_SELECTION), 20);
    EXPECT_EQ(rt::ring_label(popup1, RING_GRAPH_SELECTION, 0), "result A (float)");
    EXPECT_EQ(rt::ring_label(popup1, RING_GRAPH_SELECTION, 19), "smoothed{val B} (short)");
    EXPECT_EQ(rt::ring_value(popup1, RING_GRAPH_SELECTION, 19), 19);

    rt::ring_set_index(popup1, RING_GRAPH_SELECTION, 2);
    press(popup1, CMDB_SELECT);
    EXPECT_FALSE(rt::get_panel_attr(popup1, rt::PanelAttr::Visible));
    EXPECT_EQ(popups_.graph_title, "raw A (short)");
    EXPECT_EQ(popups_.graph_x, (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(popups_.graph_y, (std::vector<double>{0, 1, 2, 3, 4}));

    press(tab5, CMDB_SHOWGRAPH);
    rt::ring_set_index(popup1, RING_GRAPH_SELECTION, 10);
    press(popup1, CMDB_SELECT);
    EXPECT_EQ(popups_.graph_title, "result B (float)");
    EXPECT_EQ(popups_.graph_y, (std::vector<double>{0, 0.5, 1, 1.5, 2}));

    popups_.graph_title.clear();
    press(tab5, CMDB_SHOWGRAPH);
    // DISCARD must not call xy_graph; the cleared title proves that no graph was drawn.
    press(popup1, CMDB_DISCARD);
    EXPECT_FALSE(rt::get_panel_attr(popup1, rt::PanelAttr::Visible));
    EXPECT_EQ(popups_.graph_title, "");
    EXPECT_TRUE(popups_.shown.empty());
}

// 40000 sets are more than the graph takes. The first 32767 are plotted, numbered 0 to 32766, and
// the title states the cut.
TEST_F(Recorder, ShowGraphOfALongFileSaysWhereItIsCut) {
    write_record_file(path_, 40000);
    press(tab5, CMDB_SHOWGRAPH);
    rt::ring_set_index(popup1, RING_GRAPH_SELECTION, 2);
    press(popup1, CMDB_SELECT);
    EXPECT_EQ(popups_.graph_title, "raw A (short) (first 32767 of 40000 data sets)");
    ASSERT_EQ(popups_.graph_x.size(), 32767u);
    EXPECT_EQ(popups_.graph_x.back(), 32766);
}

// Three presses meet three refusals: no path set, a path whose file was removed, and a file
// without the record layout. The column popup never opens.
TEST_F(Recorder, ShowGraphRefusesMissingAndForeignFiles) {
    file_pathname[0] = '\0';
    press(tab5, CMDB_SHOWGRAPH);
    fs::remove(path_);
    std::snprintf(file_pathname, sizeof file_pathname, "%s", path_.c_str());
    press(tab5, CMDB_SHOWGRAPH);
    {
        std::ofstream out(path_, std::ios::binary);
        // Bytes that are not a record file, followed by a line that looks like data.
        const char binary[] = "\x7f"
                              "ELF\0\0\x01;;\n*;1;2;3;\n";
        out.write(binary, sizeof binary - 1);
    }
    press(tab5, CMDB_SHOWGRAPH);
    EXPECT_EQ(popups_.shown,
              (std::vector<std::string>{"File error!|The selected file does not exist.",
                                        "File error!|The selected file does not exist.",
                                        "File error!|The selected file holds no recorded columns."}));
    EXPECT_FALSE(rt::get_panel_attr(popup1, rt::PanelAttr::Visible));

    // Cancelling the file choice forgets the file.
    popups_.file_answer.clear();
    press(tab5, CMDB_SELECTFILE);
    EXPECT_EQ(popups_.shown.back(), "File error!|No file selected.");
    // The cancelled choice clears both the stored path and the file name shown on the panel.
    EXPECT_EQ(std::string(file_pathname), "");
    EXPECT_EQ(text(tab5, TEXT_RECFILE), "");
}

} // namespace
