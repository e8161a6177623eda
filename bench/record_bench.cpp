// Recorder benchmark: the run loop's frame rate while recording a data set per frame
// ("AUTO UNLIMITED" at interval 0) beside the plain run loop, both against rivev-sim on
// loopback TCP in alternating stretches; the cost of one stored data set; and how long SHOW
// GRAPH takes to read a record file of 32767 data lines and to open its graph. Prints
// figures, asserts nothing.
//
//   build/bench/record_bench [PATH_TO_RIVEV_SIM] [--seconds S]

#include "bench/bench_support.h"
#include "display/graph_ctrl.h"
#include "link/serial_com.h"
#include "recorder/rec_session.h"
#include "recorder/record_file.h"
#include "recorder/recorder.h"
#include "recorder/tab5_ctrl.h"
#include "resources/panel_handles.h"
#include "resources/resource_table.h"
#include "resources/userif.h"
#include "runtime/runtime.h"
#include "shell/panel_select.h"
#include "shell/run_control.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Measures what recording costs the run loop, against the real panels and a simulator. load_panels
// loads and shows the main, graph and TAB5 panels. main sets TAB5 to record every frame into a
// file in a temporary directory, then times single data sets alone. It alternates plain and
// recording stretches through run_for, each adding frame counts, window rates and CPU into that
// mode's Stretches, and counts the stored sets with data_lines. show_graph_figures then writes a
// long record file and times reading its columns through CountingPopups, then the whole SHOW GRAPH
// path.
void load_panels() {
    rt::set_resource_table(&resource_table());
    register_panel_select_callbacks();
    register_display_callbacks();
    register_run_control_callbacks();
    register_tab5_callbacks("R-OPT-MOD7 Rudaz E4.05");
    mpanel = rt::load_panel(0, MPANEL);
    osci1 = rt::load_panel(0, OSCI1);
    tab1 = rt::load_panel(mpanel, TAB1);
    tab2 = rt::load_panel(mpanel, TAB2);
    tab3 = rt::load_panel(mpanel, TAB2);
    tab5 = rt::load_panel(mpanel, TAB5);
    tab7 = rt::load_panel(mpanel, TAB7);
    tab9 = rt::load_panel(mpanel, TAB9);
    graph1 = rt::load_panel(mpanel, GRAPH1);
    popup1 = rt::load_panel(0, POPUP1);
    configure_STC(traces);
    rt::display_panel(mpanel);
    rt::display_panel(graph1);
    rt::display_panel(tab5);
    for (int b : {CBTN_GO, CBTN_STOP, CBTN_VIDEO}) rt::set_dimmed(mpanel, b, false);
}

// One mode's figures over all its stretches: each run_for call adds its frames to rates and its
// CPU time to cpu.
struct Stretches {
    WindowRates rates;
    double cpu = 0; // the program's CPU seconds in the stretches
    // CPU microseconds per frame over all stretches, 0 when no frame was counted; 0.3 CPU seconds
    // over 3000 frames gives 100 us.
    double cpu_us_per_frame() const {
        return rates.count() > 0 ? 1e6 * cpu / static_cast<double>(rates.count()) : 0;
    }
};

// Counts only lines that start with "*;" (rfind from position 0 only tests the start), so header
// lines are left out; a file that will not open gives 0.
long data_lines(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    long n = 0;
    std::string line;
    while (record_read_line(f, line)) n += line.rfind("*;", 0) == 0;
    std::fclose(f);
    return n;
}

// One stretch of the run loop, started by CBTN_GO or, recording, by START RECORD.
void run_for(double seconds, bool recording, Stretches& s) {
    // The stop is queued before the loop starts because the dispatch below returns only once
    // CBTN_STOP has ended the loop; the loop's own event processing fires this timer.
    QTimer::singleShot(static_cast<int>(seconds * 1000),
                       [] { rt::dispatch_event(mpanel, CBTN_STOP, rt::EVT_COMMIT); });
    // A precise 5 ms timer samples the frame counter during the loop so the rates can be split
    // into short windows; it is stopped before it leaves scope.
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sampler, &QTimer::timeout,
                     [&s] { s.rates.sample(rt::timer_seconds(), live_frame_count); });
    sampler.start(5);
    // CPU and rates start right before the dispatch and end right after it, so only the loop's run
    // is charged to the mode.
    const double cpu0 = cpu_seconds();
    s.rates.start(rt::timer_seconds(), live_frame_count);
    // Both modes run the same loop: recording starts it through TAB5's START RECORD, plain through
    // CBTN_GO.
    rt::dispatch_event(recording ? tab5 : mpanel, recording ? CMDB_STARTREC : CBTN_GO, rt::EVT_COMMIT);
    s.rates.finish(rt::timer_seconds(), live_frame_count);
    s.cpu += cpu_seconds() - cpu0;
    sampler.stop();
}

// Replaces the program's pop-ups while columns are read. Messages are printed, confirmations
// refused and file requests answered with an empty path, and xy_graph keeps only the title and
// point count instead of opening a window, so no dialog waits for input during the timing.
class CountingPopups : public rt::Popups {
  public:
    std::size_t points = 0;
    std::string title;
    void message(std::string_view t, std::string_view text) override {
        std::printf("  pop-up: %.*s %.*s\n", int(t.size()), t.data(), int(text.size()), text.data());
    }
    bool confirm(std::string_view, std::string_view) override { return false; }
    std::string file_select(const rt::FileRequest&) override { return {}; }
    void xy_graph(std::string_view t, const std::vector<double>& x, const std::vector<double>&) override {
        title = t;
        points = x.size();
    }
};

// dir must already exist; the file is written there and left for the caller to remove.
void show_graph_figures(const std::string& dir) {
    const std::string path = dir + "/long.csv";
    record_file_create(path.c_str());
    RecordHeaderInfo info;
    std::string text = record_header_text(info, 1, 32767, 0);
    char line[RECORD_LINE_MAX];
    LiveFrame frame{};
    // Each line gets different values: raw wraps at 4096, result grows by 1000 per line up to
    // 32766000, and channel B's smooth runs negative.
    for (int i = 0; i < 32767; ++i) {
        frame.chan[0].raw = static_cast<int16_t>(i % 4096);
        frame.chan[0].counter = i;
        frame.chan[0].result = i * 1000;
        frame.chan[1].smooth = static_cast<int16_t>(-i);
        // record_data_line writes into line and returns the length to append; the whole file is
        // built in memory and written by one append after the loop.
        text.append(line, record_data_line(line, sizeof line, static_cast<uint32_t>(i), "12:00:00", frame));
    }
    record_file_append(path.c_str(), text.data(), text.size());
    std::printf("SHOW GRAPH of a record file with 32767 data lines (%.1f MB):\n",
                static_cast<double>(fs::file_size(path)) / 1e6);

    CountingPopups counting;
    rt::set_popups(&counting);
    for (const char* label : {"raw A (short)", "result A (float)", "smoothed{val B} (short)"}) {
        // Column index passed to show_record_column for each label: raw A is 2, result A is 0, and
        // the smoothed B value is 19.
        const int column = std::string(label) == "raw A (short)"      ? 2
                           : std::string(label) == "result A (float)" ? 0
                                                                      : 19;
        // The fastest of five reads is kept. points comes from the last read.
        double best = 1e9;
        for (int i = 0; i < 5; ++i) {
            const double t0 = rt::timer_seconds();
            show_record_column(path.c_str(), column, label);
            best = std::min(best, rt::timer_seconds() - t0);
        }
        std::printf("  read and parse, %-24s %7.1f ms (best of 5), %zu points\n", label, 1000 * best,
                    counting.points);
    }
    // With the default pop-ups back, the final run opens the real graph window.
    rt::set_popups(nullptr);
    // The whole way as the operator sees it: column line, column, and the graph window shown
    // and painted once.
    std::snprintf(file_pathname, FILE_PATHNAME_SIZE, "%s", path.c_str());
    const double t0 = rt::timer_seconds();
    rt::dispatch_event(tab5, CMDB_SHOWGRAPH, rt::EVT_COMMIT);
    // SHOW GRAPH brings up popup1; ring entry 2 and SELECT choose the column, and processEvents
    // lets the window paint once before the clock is read.
    rt::ring_set_index(popup1, RING_GRAPH_SELECTION, 2);
    rt::dispatch_event(popup1, CMDB_SELECT, rt::EVT_COMMIT);
    QApplication::processEvents();
    std::printf("  SHOW GRAPH to the graph window shown (Qt, offscreen):   %7.1f ms\n",
                1000 * (rt::timer_seconds() - t0));
}

} // namespace

// The one positional argument is the simulator path; --seconds sets the total time, shared equally
// between plain and recording stretches.
int main(int argc, char** argv) {
    std::string sim_path = kDefaultSim;
    double seconds = 6.0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) {
            seconds = std::stod(argv[++i]);
        } else if (a == "-h" || a == "--help") {
            std::printf("usage: record_bench [PATH_TO_RIVEV_SIM] [--seconds S]\n");
            return 0;
        } else {
            sim_path = a;
        }
    }
    // The platform variable must be set before QApplication is built, since Qt reads it then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    rt::prepare_process();
    QApplication app(argc, argv);
    load_panels();

    // The process id keeps parallel runs out of each other's directory; the directory is removed
    // at the end.
    const std::string dir =
        fs::temp_directory_path().string() + "/rivev_record_bench_" + std::to_string(getpid());
    fs::create_directories(dir);
    const std::string path = dir + "/bench.csv";
    record_file_create(path.c_str());
    std::snprintf(file_pathname, FILE_PATHNAME_SIZE, "%s", path.c_str());
    rt::set_value(tab5, EDIT_SELECTRECMODE, REC_AUTO_UNLIMITED);
    // The mode is committed through its event so the program's callback applies it; interval 0
    // then records a data set on every frame.
    rt::dispatch_event(tab5, EDIT_SELECTRECMODE, rt::EVT_COMMIT);
    rt::set_value(tab5, EDIT_INTERVAL, 0);

    // One data set alone: time of day, line, open, append, close.
    {
        constexpr int kSets = 20000;
        const double t0 = rt::timer_seconds();
        // Each call writes one data set to the file named in file_pathname; 20000 calls average
        // out the timer's resolution.
        for (int i = 0; i < kSets; ++i) print_file_dataset(file_pathname, static_cast<uint32_t>(i), rawdata);
        std::printf("print_file_dataset alone: %.1f us per data set\n", 1e6 * (rt::timer_seconds() - t0) / kSets);
        TimeRecord elapsed{}, total{};
        const double t1 = rt::timer_seconds();
        for (int i = 0; i < kSets; ++i) {
            // elapsed advances one second per call and the set count wraps below 32767, so each
            // call formats different figures against a total of 32767.
            inc_sec_on_struct(elapsed);
            set_rec_info(REC_AUTO_UNLIMITED, elapsed, total, static_cast<unsigned>(i % 32767), 32767);
        }
        std::printf("set_rec_info alone (TAB5 shown): %.1f us per call\n\n", 1e6 * (rt::timer_seconds() - t1) / kSets);
        // The file is created again before the run-loop stretches record into it, so data_lines
        // counts their sets.
        record_file_create(path.c_str());
    }

    Sim sim;
    // --tcp 0 leaves the port to the simulator; sim.port() gives the one it took.
    if (!sim.start(sim_path, QStringList{"--tcp", "0"})) {
        std::printf("rivev-sim did not start (%s)\n", sim_path.c_str());
        return 1;
    }
    if (init_tcp(connect, sim.port(), "127.0.0.1", 1) != 1) {
        std::printf("no connection to rivev-sim\n");
        return 1;
    }
    constexpr double kStretch = 0.5;
    Stretches plain, recording;
    // Whole turns of one plain and one recording stretch each, rounded and at least one: 6 s gives
    // 6 / 0.5 / 2 = 6 turns, 3 s per mode.
    const int turns = std::max(1, static_cast<int>(seconds / kStretch / 2 + 0.5));
    for (int turn = 0; turn < turns; ++turn) {
        // Odd turns record first, so neither mode always runs right after the other.
        const bool record_first = turn % 2 == 1;
        run_for(kStretch, record_first, record_first ? recording : plain);
        run_for(kStretch, !record_first, record_first ? plain : recording);
    }
    // Ends the connection to the simulator before the figures are printed.
    init_rs232(connect, 0, 0, -1);
    std::printf(
        "Run loop against rivev-sim on loopback TCP, %d stretches of %.1f s each way, taking turns.\n", turns,
        kStretch);
    std::printf("Rates as \"mean | median of 0.1 s windows\".\n");
    std::printf("  plain run loop:                         %7.0f | %7.0f frames/s\n", plain.rates.mean(),
                plain.rates.median());
    std::printf("  recording a data set per frame:         %7.0f | %7.0f frames/s, %ld sets stored\n",
                recording.rates.mean(), recording.rates.median(), data_lines(path));
    std::printf("  share of the plain rate:                %6.1f %% | %6.1f %%\n",
                100 * recording.rates.mean() / plain.rates.mean(),
                100 * recording.rates.median() / plain.rates.median());
    std::printf("  program's CPU per frame:                %7.1f us plain, %.1f us recording\n\n",
                plain.cpu_us_per_frame(), recording.cpu_us_per_frame());

    // Reads only the file it writes into dir; the whole directory goes afterwards.
    show_graph_figures(dir);
    fs::remove_all(dir);
    return 0;
}
