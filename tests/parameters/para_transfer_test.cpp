// SEND and GET between para_pc and the simulated unit's RAM and EEPROM or a parameter
// file, from the main panel and from the run loop, and the hardware-information export:
// the orders that reach the unit, the status texts, and what happens to para_pc.
#include "parameters/para_transfer.h"

#include "link/orders.h"
#include "link/serial_com.h"
#include "parameters/gui_update.h"
#include "parameters/para_file.h"
#include "parameters/para_file_popup.h"
#include "parameters/para_hwfile.h"
#include "parameters/para_record.h"
#include "resources/panel_handles.h"
#include "resources/status_line.h"
#include "resources/userif.h"
#include "runtime/runtime.h"
#include "sim/sim_params.h"
#include "sim/sim_server.h"
#include "sim/sim_unit.h"
#include "tests/display/live_panels.h"
#include "tests/display/run_fixture.h"
#include "tests/display/tcp_tap.h"
#include "toolbox/ini_document.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// File pop-ups answered from a queue (empty answer: cancelled); messages remembered.
class QueuedPopups : public rt::Popups {
  public:
    // Answers for file_select, taken front first; a test queues one path per expected pop-up.
    std::deque<std::string> files;
    // Each message is stored as "title: text", so a test can compare whole lines.
    std::vector<std::string> messages;
    // Every file request is kept, even when the queue is empty, so tests can check its title,
    // pattern and save flag.
    std::vector<rt::FileRequest> requests;
    void message(std::string_view title, std::string_view text) override {
        messages.push_back(std::string(title) + ": " + std::string(text));
    }
    // Every confirmation is declined.
    bool confirm(std::string_view, std::string_view) override { return false; }
    std::string file_select(const rt::FileRequest& request) override {
        requests.push_back(request);
        if (files.empty()) return {};
        std::string f = files.front();
        files.pop_front();
        return f;
    }
    void xy_graph(std::string_view, const std::vector<double>&, const std::vector<double>&) override {}
};

// The unit on its own thread behind a tap that keeps the program's requests. Its sets
// may be prepared before it starts serving.
class Unit {
  public:
    // cfg_ is built before unit_, and unit_ before server_, following the order in which the
    // members are declared; the initialiser list depends on that order. prepare edits the unit's
    // sets before the server opens, so the first request already sees them. The thread starts only
    // when open succeeds, but the tap is made either way.
    explicit Unit(const std::function<void(sim::SimConfig&)>& faults = {},
                  const std::function<void(sim::SimUnit&)>& prepare = {})
        : cfg_(config(faults)), unit_(cfg_), server_(unit_) {
        if (prepare) prepare(unit_);
        std::string error;
        ok_ = server_.open(error);
        if (ok_) thread_ = std::thread([this] { server_.run(); });
        tap_ = std::make_unique<TcpTap>(server_.tcp_port());
    }
    // The tap goes first. stop() comes before join(), which waits for run() to return.
    ~Unit() {
        tap_.reset();
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    int port() const { return tap_->port(); }
    bool ok() const { return ok_ && tap_->port() > 0; }
    // Order numbers of the requests so far.
    std::vector<int> orders() const {
        std::vector<int> out;
        const std::vector<uint8_t> bytes = tap_->sent();
        std::size_t at = 0;
        while (at + 8 <= bytes.size()) {
            out.push_back(bytes[at + 1]);
            at += 8 + (bytes[at + 4] | (bytes[at + 5] << 8));
        }
        return out;
    }

  private:
    static sim::SimConfig config(const std::function<void(sim::SimConfig&)>& faults) {
        sim::SimConfig cfg;
        cfg.transport = sim::Transport::Tcp;
        if (faults) faults(cfg);
        return cfg;
    }
    sim::SimConfig cfg_;
    sim::SimUnit unit_;
    sim::SimServer server_;
    std::thread thread_;
    std::unique_ptr<TcpTap> tap_;
    bool ok_ = false;
};

ParaRecord record_of(const sim::ParaSet& set) {
    ParaRecord r{};
    para_decode(set.words.data(), r);
    return r;
}

// Compares the whole record byte for byte; records here start zeroed with {} before being filled.
bool same(const ParaRecord& a, const ParaRecord& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Reads in binary mode, so the file's CRLF line ends stay as written.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Transfer : public ::testing::Test {
  protected:
    // SIGPIPE is ignored, so a write on a socket whose unit has gone returns an error rather than
    // ending the test process. The version string given to the hardware-file callbacks is what the
    // export test reads back.
    static void SetUpTestSuite() {
        std::signal(SIGPIPE, SIG_IGN);
        register_para_transfer_callbacks();
        register_para_hwfile_callbacks("R-OPT-MOD7 Rudaz E4.05");
        register_parameter_callbacks();
        load_live_panels();
        // The rest of the panels that show the record, as start-up loads them.
        rt::ring_insert(tab2, RING_CHAN, 0, "1", 0);
        rt::ring_insert(tab3, RING_CHAN, 0, "1", 1);
        rt::ring_insert(tab3, RING_CHAN, 1, "2", 0);
        rt::ring_insert(tab3, RING_CHAN, -1, "OFF", -1);
        rt::ring_set_index(tab3, RING_CHAN, 1);
        tab4 = rt::load_panel(mpanel, TAB4);
        tab6 = rt::load_panel(mpanel, TAB6);
        tab8 = rt::load_panel(mpanel, TAB8);
        tab10 = rt::load_panel(mpanel, TAB10);
        tab11 = rt::load_panel(mpanel, TAB11);
        fill_condition_rings();
    }
    // Each test starts with the buttons undimmed, no memory target chosen (all three radios at 0),
    // an empty status line, zeroed para_pc and para_rd, no limit sets, and its own temporary
    // directory.
    void SetUp() override {
        reset_live_display();
        init_rs232(connect, 0, 0, -1);
        rt::clear_user_events();
        run = 0;
        rt::set_popups(&popups);
        for (int b : {CBTN_GO, CBTN_STOP, CBTN_VIDEO, CBTN_SEND, CBTN_GET}) rt::set_dimmed(mpanel, b, false);
        for (int r : {RBTN_MEMRAM, RBTN_MEMEEPROM, RBTN_MEMFILE}) rt::set_value(mpanel, r, 0);
        rt::set_text(graph1, TEXT_STATUSLINE, "");
        para_pc = para_rd = ParaRecord{};
        pt_para_min = pt_para_max = nullptr;
        char tmpl[] = "/tmp/para_transfer_XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    // The popups pointer is cleared before the fixture, which owns popups, is destroyed. The
    // temporary directory is removed along with everything a test wrote.
    void TearDown() override {
        init_rs232(connect, 0, 0, -1);
        rt::clear_user_events();
        rt::process_system_events();
        rt::set_popups(nullptr);
        fs::remove_all(dir);
    }
    // init_tcp returns 1 on success; on failure, the connection's status text shows why.
    void connect_to(const Unit& unit) {
        ASSERT_TRUE(unit.ok());
        ASSERT_EQ(init_tcp(connect, unit.port(), "127.0.0.1", 1), 1) << connect.status_text;
    }
    // Chooses RAM, EEPROM or file as the place SEND and GET use, by pressing that radio button.
    void target(int radio) { press(mpanel, radio); }

    QueuedPopups popups;
    fs::path dir;
};

// A set that differs from the factory set and stays inside the unit's limits.
ParaRecord edited_set() {
    // Starts from the unit's factory set and moves power[0] and channel B's trig2 one step: down
    // when above the lower limit, else up. A default of 100 with lower limit 0 becomes 99, while a
    // value sitting on its lower limit goes up, never below it.
    ParaRecord r = record_of(sim::para_defaults());
    const ParaRecord lower = record_of(sim::para_lower_limits());
    r.power[0] = static_cast<int16_t>(r.power[0] > lower.power[0] ? r.power[0] - 1 : r.power[0] + 1);
    r.chan[1].trig2 = static_cast<int16_t>(r.chan[1].trig2 > lower.chan[1].trig2 ? r.chan[1].trig2 - 1
                                                                                 : r.chan[1].trig2 + 1);
    return r;
}

// The operator's edit: the set is shown on the panels, which SEND takes it from.
void edit(const ParaRecord& r) {
    // update_PARA shows the record on the panels, and SEND then takes the set back from them.
    para_pc = r;
    update_PARA(para_pc);
}

// What GET leaves in para_pc for the set it read: that set as the panels show it.
bool shows(const ParaRecord& read) {
    // Runs the read set through update_PARA on a copy, so the record passed in stays untouched.
    ParaRecord shown = read;
    update_PARA(shown);
    return same(para_pc, shown);
}

} // namespace

// Alternates RAM and EEPROM sends and gets. An EEPROM GET first loads the EEPROM into RAM and then
// reads, and an EEPROM SEND writes RAM and then stores it.
TEST_F(Transfer, SendAndGetKeepRamAndEepromApart) {
    Unit unit;
    connect_to(unit);
    const ParaRecord factory = record_of(sim::para_defaults());

    target(RBTN_MEMRAM);
    edit(edited_set());
    press(mpanel, CBTN_SEND);
    EXPECT_EQ(status_text(), "Sending data ... Done. ");
    // para_pc is copied after SEND, once it holds what was taken from the panels.
    const ParaRecord sent = para_pc; // as taken from the panels
    ASSERT_FALSE(same(sent, factory));

    target(RBTN_MEMEEPROM);
    press(mpanel, CBTN_GET); // the EEPROM still holds the factory set, and now RAM does too
    EXPECT_EQ(status_text(), "Load from ROM ... Done. Reading data ... Done. ");
    EXPECT_TRUE(same(para_rd, factory));
    EXPECT_TRUE(shows(factory));

    edit(sent);
    press(mpanel, CBTN_SEND);
    EXPECT_EQ(status_text(), "Sending data ... Done.  Store to ROM ... Done. ");
    EXPECT_TRUE(same(para_pc, sent));

    target(RBTN_MEMRAM);
    // Clearing para_rd first means a match can only come from this GET.
    para_rd = ParaRecord{};
    press(mpanel, CBTN_GET);
    EXPECT_EQ(status_text(), "Reading data ... Done. ");
    EXPECT_TRUE(same(para_rd, sent));
    EXPECT_TRUE(shows(sent));

    target(RBTN_MEMEEPROM);
    para_rd = ParaRecord{};
    press(mpanel, CBTN_GET);
    EXPECT_TRUE(same(para_rd, sent)); // stored in the EEPROM by the second SEND

    // Five presses give eight orders: each EEPROM press sends two, and each RAM press sends one.
    EXPECT_EQ(unit.orders(),
              (std::vector<int>{ORD_WRITE_PARA, ORD_LOAD_EEPROM, ORD_READ_PARA, ORD_WRITE_PARA,
                                ORD_STORE_EEPROM, ORD_READ_PARA, ORD_LOAD_EEPROM, ORD_READ_PARA}));
    // After the sequence the SEND button is back to plain grey and GET is not dimmed.
    EXPECT_EQ(rt::get_color(mpanel, CBTN_SEND, rt::Attr::Color), rt::rgb(224, 224, 224));
    EXPECT_FALSE(rt::is_dimmed(mpanel, CBTN_GET));
}

// drop_order makes the simulated unit ignore one order, so the program's wait for the answer times
// out.
TEST_F(Transfer, AFailingStepEndsTheSequenceWithItsMessage) {
    {
        Unit unit([](sim::SimConfig& c) { c.drop_order = ORD_WRITE_PARA; });
        connect_to(unit);
        target(RBTN_MEMEEPROM);
        edit(edited_set());
        press(mpanel, CBTN_SEND);
        EXPECT_EQ(status_text(), "Timeout while receiving.");
        EXPECT_EQ(unit.orders(), (std::vector<int>{ORD_WRITE_PARA})); // no store after a failed send
        EXPECT_FALSE(rt::is_dimmed(mpanel, CBTN_SEND));
    }
    // The same call SetUp uses puts the connection back before the second unit is made.
    init_rs232(connect, 0, 0, -1);
    {
        Unit unit([](sim::SimConfig& c) { c.drop_order = ORD_LOAD_EEPROM; });
        connect_to(unit);
        target(RBTN_MEMEEPROM);
        const ParaRecord before = edited_set();
        para_pc = before;
        press(mpanel, CBTN_GET);
        EXPECT_EQ(status_text(), "Timeout while receiving."); // not "Reading data ... "
        EXPECT_EQ(unit.orders(), (std::vector<int>{ORD_LOAD_EEPROM}));
        // A failed EEPROM load leaves para_pc as it was.
        EXPECT_TRUE(same(para_pc, before));
    }
}

// With all three target radios at 0, each button only writes its opening text: no order reaches
// the unit and no file is asked for.
TEST_F(Transfer, SendWithoutTargetSendsNothing) {
    Unit unit;
    connect_to(unit);
    para_pc = edited_set();
    press(mpanel, CBTN_SEND);
    EXPECT_EQ(status_text(), "Sending data ... ");
    press(mpanel, CBTN_GET);
    EXPECT_EQ(status_text(), "Reading data ... ");
    EXPECT_TRUE(unit.orders().empty());
    EXPECT_TRUE(popups.requests.empty());
}

TEST_F(Transfer, PlausibilityErrorsFailTheTransferAndGetDiscardsTheSet) {
    // The unit's RAM holds two fields beyond their limits.
    Unit unit({}, [](sim::SimUnit& u) {
        u.ram().set16(sim::off::POWER_A, sim::para_upper_limits().s16(sim::off::POWER_A) + 1);
        // PARA_B_SHIFT moves channel A's trigger 1 offset to channel B's, while the limit itself
        // is read at the A offset.
        u.ram().set16(sim::off::TRIG1 + sim::PARA_B_SHIFT, sim::para_lower_limits().s16(sim::off::TRIG1) - 1);
    });
    connect_to(unit);
    target(RBTN_MEMRAM);
    const ParaRecord before = edited_set();
    para_pc = before;
    press(mpanel, CBTN_GET);
    // The two out-of-limit fields give the count 2, and the failed GET leaves para_pc alone.
    EXPECT_EQ(status_text(), "2 plausibility check errors!");
    EXPECT_TRUE(same(para_pc, before));

    // Sent to the EEPROM, an implausible set fails at the send and is not stored. (Trigger 2
    // is on no panel: the panels carry it through unchanged.)
    target(RBTN_MEMEEPROM);
    ParaRecord bad = before;
    bad.chan[1].trig2 = static_cast<int16_t>(record_of(sim::para_upper_limits()).chan[1].trig2 + 1);
    edit(bad);
    press(mpanel, CBTN_SEND);
    EXPECT_EQ(status_text(), "1 plausibility check errors!");
    // Only the earlier GET's read and this SEND's write reach the unit; no store order follows the
    // rejected write.
    EXPECT_EQ(unit.orders(), (std::vector<int>{ORD_READ_PARA, ORD_WRITE_PARA}));

    uint16_t words[PARA_WORDS];
    char text[STATUS_TEXT_SIZE] = "Sending data ... ";
    para_encode(bad, words);
    // Called directly with the RAM target, parameter_exchange also gives -14 for the same set, so
    // the RAM path checks plausibility too.
    EXPECT_EQ(parameter_exchange(TRANSFER_SEND_RAM, 0, text, words, PARA_WORDS, nullptr, 0), -14);
}

// With the file target chosen, SEND and GET go through file pop-ups; this test creates no unit.
TEST_F(Transfer, FilesSavedAndLoaded) {
    // Before any connection: no limit items.
    const fs::path file = dir / "Line A" / "Set One.INI";
    fs::create_directories(file.parent_path());
    target(RBTN_MEMFILE);
    EXPECT_FALSE(rt::is_dimmed(mpanel, CBTN_SEND));
    edit(edited_set());
    popups.files = {file.string()};
    press(mpanel, CBTN_SEND);
    EXPECT_EQ(status_text(), "Sending data ... Done.");
    const ParaRecord saved = para_pc;
    ASSERT_EQ(popups.requests.size(), 1u);
    EXPECT_EQ(popups.requests[0].title, "R-OPT-MOD7 Parameter File");
    EXPECT_EQ(popups.requests[0].pattern, "*.ini");
    EXPECT_TRUE(popups.requests[0].save);
    const std::string text = slurp(file);
    // No limits have been read, so no limit items are written.
    EXPECT_EQ(text.find("Max. value"), std::string::npos);
    // The file opens with channel A's power section and uses CRLF line ends.
    EXPECT_EQ(text.rfind("[ChanA Power]\r\nValue = ", 0), 0u);
    EXPECT_STREQ(para_pathname, file.c_str()); // the chosen case is kept
    // last_directory keeps the chosen file's directory with a trailing slash.
    EXPECT_EQ(std::string(last_directory), (dir / "Line A").string() + "/");

    // Read back into a cleared set.
    para_pc = ParaRecord{};
    popups.files = {file.string()};
    press(mpanel, CBTN_GET);
    EXPECT_EQ(status_text(), "Reading data ... Done.");
    // What the file keeps of the set (no reserved words, only the listed condition bits).
    IniDocument doc;
    para_to_ini(doc, saved, nullptr, nullptr);
    ParaRecord expected{};
    ASSERT_EQ(para_from_ini(doc, expected), 0);
    EXPECT_TRUE(same(para_rd, expected));
    EXPECT_TRUE(shows(expected));
}

// Cancelled pop-ups, unreadable or out-of-range files and an unwritable path each report their
// error and leave para_pc as it was.
TEST_F(Transfer, FileFailuresLeaveTheSetAndTheOldFileAlone) {
    target(RBTN_MEMFILE);
    edit(edited_set());
    press(mpanel, CBTN_SEND); // cancelled; para_pc is what the panels hold
    EXPECT_EQ(status_text(), "Error while saving file.");
    const ParaRecord before = para_pc;
    press(mpanel, CBTN_GET); // cancelled
    EXPECT_EQ(status_text(), "Error while reading file.");
    EXPECT_TRUE(popups.messages.empty());
    EXPECT_TRUE(same(para_pc, before));

    const fs::path garbage = dir / "garbage.ini";
    // The length is given explicitly, so the embedded zero bytes are written too: 16 bytes that
    // are not ini text.
    std::ofstream(garbage, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const fs::path out_of_range = dir / "range.ini";
    // 70000 does not fit a 16-bit field, so the whole read fails.
    std::ofstream(out_of_range, std::ios::binary) << "[ChanA Power]\r\nValue = 70000\r\n";
    // The third path is never created. All three fail the same way, each with a single message.
    for (const fs::path& f : {garbage, out_of_range, dir / "vanished.ini"}) {
        popups.messages.clear();
        popups.files = {f.string()};
        press(mpanel, CBTN_GET);
        EXPECT_EQ(status_text(), "Error while reading file.") << f;
        EXPECT_EQ(popups.messages, (std::vector<std::string>{"Error: Error while reading ini-file"})) << f;
        EXPECT_TRUE(same(para_pc, before)) << f;
    }

    // A file that cannot be written: the directory is a file.
    popups.files = {(garbage / "x.ini").string()};
    press(mpanel, CBTN_SEND);
    EXPECT_EQ(status_text(), "Error while saving file.");
    // The existing file keeps its 16 bytes.
    EXPECT_EQ(slurp(garbage).size(), 16u);

    // A file without the IIR section keeps the filter being edited.
    const fs::path partial = dir / "partial.ini";
    std::ofstream(partial, std::ios::binary) << "[ChanA Power]\r\nValue = 7\r\n";
    popups.files = {partial.string()};
    // Reading a file starts from the set being edited: only power[0] changes, and everything else
    // in para_rd is what para_pc held before.
    press(mpanel, CBTN_GET);
    EXPECT_EQ(status_text(), "Reading data ... Done.");
    ParaRecord expected = before;
    expected.power[0] = 7;
    EXPECT_TRUE(same(para_rd, expected));
}

TEST_F(Transfer, HardwareExportWritesIdentificationWordsAndTheUnitsSet) {
    Unit unit;
    connect_to(unit);
    const fs::path file = dir / "HW Info.ini";
    popups.files = {file.string()};
    // The export callback is called directly with a commit event. It reads the unit's set, its
    // version and its hardware information, in that order, and then writes one ini file.
    CC_CMDB_EXPORT_HWFILE(tab1, CMDB_EXPORT_HWFILE, rt::EVT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(unit.orders(), (std::vector<int>{ORD_READ_PARA, ORD_VERSION, ORD_HWINFO}));
    ASSERT_EQ(popups.requests.size(), 1u);
    EXPECT_EQ(popups.requests[0].title, "Export harware info to file");
    IniDocument ini;
    ASSERT_EQ(ini.read_file(file.string()), 0);
    ASSERT_GE(ini.sections().size(), 3u);
    EXPECT_EQ(ini.sections()[0].name, "GENERAL INFO");
    EXPECT_EQ(ini.sections()[1].name, "HARDWARE INFO");
    EXPECT_EQ(ini.sections()[2].name, "ChanA Power");
    std::string s;
    ASSERT_EQ(ini.get_string("GENERAL INFO", "RIVEV VERSION:", s), IniGet::Found);
    EXPECT_EQ(s, "R-OPT-MOD7 Rudaz E4.05");
    ASSERT_EQ(ini.get_string("GENERAL INFO", "FIRMWARE VERSION:", s), IniGet::Found);
    EXPECT_EQ(s, sim::SimConfig{}.version);
    ASSERT_EQ(ini.get_string("HARDWARE INFO", "DATA", s), IniGet::Found);
    // DATA holds the hardware information as 1024 hex characters, two per byte.
    ASSERT_EQ(s.size(), 1024u);
    EXPECT_EQ(s.substr(0, 12), "4f52374d0103"); // "RO" "M7", revision 1.3
    // No limits have been read, so the set is written without limit items.
    EXPECT_EQ(ini.raw("ChanA Power", "Max. value"), nullptr);
    ParaRecord back{};
    ASSERT_EQ(para_from_ini(ini, back), 0);
    // The set section holds what the unit held, here its factory power value.
    EXPECT_EQ(back.power[0], record_of(sim::para_defaults()).power[0]);
    EXPECT_EQ(std::string(last_directory), dir.string() + "/");

    CC_CMDB_EXPORT_HWFILE(tab1, CMDB_EXPORT_HWFILE, rt::EVT_COMMIT, nullptr, 0, 0); // cancelled
    EXPECT_EQ(status_text(), "No file selected.\n\nNo data was exported.");
}

// SEND and GET to the EEPROM are pressed from inside the run loop, between its polls.
TEST_F(Transfer, SendAndGetWhileTheRunLoopPolls) {
    Unit unit;
    connect_to(unit);
    target(RBTN_MEMEEPROM);
    edit(edited_set());
    ParaRecord sent{};
    std::vector<std::string> seen;
    uint64_t frames_at_send = 0;
    Driver driver;
    // The driver presses SEND once more than three frames have been shown, GET once the store text
    // appears, and STOP five frames after the send; seen records the status line at the two
    // transfer points.
    driver
        .when([] { return frames_shown() > 3; },
              [&] {
                  frames_at_send = frames_shown();
                  press(mpanel, CBTN_SEND);
              })
        .when([&] { return status_text().find("Store to ROM") != std::string::npos; },
              [&] {
                  seen.push_back(status_text());
                  sent = para_pc;
                  para_rd = ParaRecord{};
                  press(mpanel, CBTN_GET);
              })
        .when([&] { return status_text().find("Load from ROM") != std::string::npos; },
              [&] { seen.push_back(status_text()); })
        .when([&] { return frames_shown() > frames_at_send + 5; }, [] { press(mpanel, CBTN_STOP); });
    driver.start();
    run_mode();
    EXPECT_FALSE(driver.timed_out());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "Sending data ... Done.  Store to ROM ... Done. ");
    EXPECT_EQ(seen[1], "Load from ROM ... Done. Reading data ... Done. ");
    // The EEPROM GET returns what the SEND stored.
    EXPECT_TRUE(same(para_rd, sent));
    EXPECT_FALSE(same(sent, ParaRecord{}));
    const std::vector<int> orders = unit.orders();
    int stores = 0, loads = 0;
    // Poll orders interleave with the transfer, so only counts are checked: exactly one store and
    // one load.
    for (int o : orders) {
        stores += o == ORD_STORE_EEPROM;
        loads += o == ORD_LOAD_EEPROM;
    }
    EXPECT_EQ(stores, 1);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(orders.back(), ORD_LIVE); // polling went on after both
}
